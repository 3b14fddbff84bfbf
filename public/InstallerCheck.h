// Whether a downloaded file is the maker's installer, as the client's settings ask: with the maker's key, the
// signature the mirror serves beside it (public/InstallerSignature.h); with a pinned publisher, the
// Authenticode signature the file carries (platform/Publisher.h); with both, both. Without either, every
// file is taken.
//
// One object per download call, made at its first check: the key's signature is fetched once and kept for
// the call's other checks.
#pragma once

#include "platform/Publisher.h"
#include "public/ClientSettings.h"
#include "public/InstallerSignature.h"

#include <functional>
#include <optional>
#include <string>

class IHttpClient;

// Whether the settings ask for any check of the installer.
bool ChecksInstaller(const TClientSettings& Settings);

class TInstallerCheck {
public:
    TInstallerCheck(IHttpClient& Client, std::string URL, const TClientSettings& Settings,
                    std::function<bool()> StopRequested);

    // Invalid: the file's own bytes fail (a changed byte, another key's or publisher's signature, none at
    // all for the publisher); Unavailable: no verdict on the bytes (no signature could be had, the file
    // could not be read, or this build cannot check a publisher).
    TSignatureVerdict Check(const std::string& FileName);
    // Why the last check did not find the file valid, for an administrator: the signature's reasons
    // (TInstallerSignature::Reason) or the publisher's, such as "安装包没有 Authenticode 签名".
    const std::string& Reason() const { return FReason; }

private:
    std::optional<TInstallerSignature> FSignature;
    const std::optional<platform::TPublisherPin> FPublisher;
    std::string FReason;

    TSignatureVerdict CheckPublisher(const std::string& FileName);
};
