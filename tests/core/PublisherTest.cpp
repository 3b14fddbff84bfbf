// The publisher pin's text form, and which builds can check a publisher at all.
#include "platform/Publisher.h"
#include "platform/LastError.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using platform::ParsePublisherPin;
using platform::TPublisherPin;

// The pin's text form is exactly 64 hex digits, two per byte, in either case. Anything else yields
// std::nullopt rather than a partial pin.
TEST(PublisherPin, OnlySixtyFourHexDigitsAreAPin) {
    const std::string Lower = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
    TPublisherPin Expected{};
    for (std::size_t At = 0; At < Expected.size(); ++At) {
        // Each byte repeats the digit pairs of Lower: at index 5, (5 % 16) * 0x11 = 0x55, matching
        // the pair "55". The pattern restarts at index 16, as the text does.
        Expected[At] = static_cast<std::uint8_t>((At % 16) * 0x11);
    }
    EXPECT_EQ(ParsePublisherPin(Lower), Expected);
    std::string Upper = Lower;
    for (char& C : Upper) {
        // The cast to unsigned char keeps std::toupper defined for every char value; digits stay
        // as they are and a to f become A to F.
        C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    }
    EXPECT_EQ(ParsePublisherPin(Upper), Expected) << "either case";

    // Each refused text is close to a pin: one digit short or over, a non-hex letter, a blank or a
    // trailing line end, another encoding of the bytes, a prefix, or separators.
    const struct {
        const char* Name;
        std::string Text;
    } Refused[] = {
        {"empty", ""},
        {"63 digits", Lower.substr(1)},
        {"65 digits", Lower + "0"},
        {"a letter beyond f", "g" + Lower.substr(1)},
        {"a blank inside", Lower.substr(0, 31) + " " + Lower.substr(32)},
        {"a line end after it", Lower.substr(0, 63) + "\n"},
        {"base64 of 32 bytes", "ABEiM0RVZneImaq7zN3u/wARIjNEVWZ3iJmqu8zd7v8="},
        {"with a 0x prefix", "0x" + Lower.substr(2)},
        {"colon-separated pairs", "00:11:22:33:44:55:66:77:88:99:aa:bb:cc:dd:ee:ff:00:11:22:33:44"},
    };
    for (const auto& C : Refused) {
        EXPECT_EQ(ParsePublisherPin(C.Text), std::nullopt) << C.Name;
    }
}

#ifndef _WIN32
// Authenticode is the Windows system's check: elsewhere no file is ever taken as the publisher's.
TEST(PublisherPin, NoBuildButTheWindowsOneCanCheckAPublisher) {
    // Here the capability reports false and the check answers Unavailable even for a file that
    // exists, so no caller can take such a build's answer as a pass.
    EXPECT_FALSE(platform::CanVerifyPublishers());
    EXPECT_EQ(platform::VerifyFilePublisher("/bin/sh", TPublisherPin{}),
              platform::TPublisherCheck::Unavailable);
}
#endif
