// The text form of a publisher pin, shared by every platform's publisher check.
#include "platform/Publisher.h"

namespace platform {

namespace {

int HexDigit(char C) {
    if (C >= '0' && C <= '9') {
        return C - '0';
    }
    if (C >= 'a' && C <= 'f') {
        return C - 'a' + 10;
    }
    if (C >= 'A' && C <= 'F') {
        return C - 'A' + 10;
    }
    return -1;
}

} // namespace

std::optional<TPublisherPin> ParsePublisherPin(std::string_view Hex) {
    if (Hex.size() != 2 * PublisherPinSize) {
        return std::nullopt;
    }
    TPublisherPin Pin{};
    for (std::size_t At = 0; At < Pin.size(); ++At) {
        const int High = HexDigit(Hex[2 * At]);
        const int Low = HexDigit(Hex[2 * At + 1]);
        if (High < 0 || Low < 0) {
            return std::nullopt;
        }
        Pin[At] = static_cast<std::uint8_t>(High * 16 + Low);
    }
    return Pin;
}

} // namespace platform
