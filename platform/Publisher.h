// The publisher of a Windows program: the Authenticode signature it carries, as the system verifies it, and
// the key of its signer, pinned by the SHA-256 of the DER SubjectPublicKeyInfo of the signing certificate
// (64 hex digits in text, the form the build option and keltrima-get's --publisher take).
//
// Plain C++: the system's trust calls stay inside the implementation file, chosen per platform. Only the
// Windows build can check (WinVerifyTrust); elsewhere every check is Unavailable.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

constexpr std::size_t PublisherPinSize = 32;

using TPublisherPin = std::array<std::uint8_t, PublisherPinSize>;

// A pin from its text; none unless the text is exactly 64 hex digits (either case).
std::optional<TPublisherPin> ParsePublisherPin(std::string_view Hex);

enum class TPublisherCheck {
    Valid,          // a signature the system verifies, a chain without error, and the pinned signer
    Unsigned,       // the file carries no Authenticode signature (or is no program that could)
    BadSignature,   // the signature does not hold for the file's bytes; the last error is the system's code
    UntrustedChain, // the signer's chain has an error (no trusted root, expired, not for code signing); the
                    // last error holds the chain's error bits or the system's code
    OtherPublisher, // a sound signature of another key than the pinned one
    Unreadable,     // the file cannot be opened; the last error says why
    Unavailable,    // this build cannot check Authenticode at all (every build but the Windows one)
};

// Whether this build can check publishers: only the Windows build can.
bool CanVerifyPublishers();

// Checks the file's Authenticode signature against the pin: the system's verification without a user
// interface and without revocation checks (nothing is fetched from the network), then the signer chain's
// trust status, then the signer's key.
TPublisherCheck VerifyFilePublisher(const std::string& FileName, const TPublisherPin& Pin);

} // namespace platform
