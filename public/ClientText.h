// The texts of the download client: the two URL encoders that make an address with Chinese characters safe
// to send, the two formatters of a progress report's speed and remaining time, and the system's message for
// an error code as the failure texts append it. Stateless; nothing here raises for ordinary input.
#pragma once

#include <cstdint>
#include <string>

// Percent-encodes the runs of characters above U+0080 as UTF-8 and leaves everything else as written.
std::string EncodeURL(const std::string& Text);
// Percent-encodes every byte of the UTF-8 text outside letters, digits and !$'()*-.@_ ; a blank becomes
// "+"; the walk ends at a zero byte.
std::string URLEncodeUTF8(const std::string& Text);
// "1.50KB/s"; "--" for a negative rate or not a number.
std::string FormatSpeed(double BytesPerSecond);
// "01:02:03", "1天 " from one day on, "大于999天..." above 999 days, "--:--:--" when negative.
std::string FormatRemainTime(std::int64_t Milliseconds);

// The system text of an error code (of the thread's last error code without one), trailing blanks and full
// stops removed.
std::string SystemErrorText(int Code);
std::string SystemErrorText();
