#include "public/InstallerCheck.h"

#include "platform/LastError.h"
#include "public/ClientText.h"

#include <cstdint>
#include <cstdio>
#include <utility>

namespace {

// A system code in the form its documentation uses, such as "0x80096010".
std::string CodeText(int Code) {
    char Text[16];
    std::snprintf(Text, sizeof(Text), "0x%08X", static_cast<unsigned>(static_cast<std::uint32_t>(Code)));
    return Text;
}

} // namespace

bool ChecksInstaller(const TClientSettings& Settings) {
    return Settings.InstallerKey.has_value() || Settings.InstallerPublisher.has_value();
}

TInstallerCheck::TInstallerCheck(IHttpClient& Client, std::string URL, const TClientSettings& Settings,
                                 std::function<bool()> StopRequested)
    : FPublisher(Settings.InstallerPublisher) {
    if (Settings.InstallerKey) {
        FSignature.emplace(Client, std::move(URL), *Settings.InstallerKey, std::move(StopRequested));
    }
}

TSignatureVerdict TInstallerCheck::Check(const std::string& FileName) {
    if (FSignature) {
        const TSignatureVerdict Verdict = FSignature->Check(FileName);
        if (Verdict != TSignatureVerdict::Valid) {
            FReason = FSignature->Reason();
            return Verdict;
        }
    }
    FReason.clear();
    return FPublisher ? CheckPublisher(FileName) : TSignatureVerdict::Valid;
}

// Every verdict on an Authenticode signature is one on the file's own bytes: the signature travels inside
// them. Only a file that cannot be read, or a build that cannot check, leaves the bytes unjudged.
TSignatureVerdict TInstallerCheck::CheckPublisher(const std::string& FileName) {
    const platform::TPublisherCheck Check = platform::VerifyFilePublisher(FileName, *FPublisher);
    const int Code = platform::GetLastError();
    switch (Check) {
    case platform::TPublisherCheck::Valid:
        return TSignatureVerdict::Valid;
    case platform::TPublisherCheck::Unsigned:
        FReason = "安装包没有 Authenticode 签名";
        return TSignatureVerdict::Invalid;
    case platform::TPublisherCheck::BadSignature:
        FReason = "Authenticode 签名与文件不符（" + CodeText(Code) + "）";
        return TSignatureVerdict::Invalid;
    case platform::TPublisherCheck::UntrustedChain:
        FReason = "签名证书链不受信任（" + CodeText(Code) + "）";
        return TSignatureVerdict::Invalid;
    case platform::TPublisherCheck::OtherPublisher:
        FReason = "签名者不是指定的发行者";
        return TSignatureVerdict::Invalid;
    case platform::TPublisherCheck::Unreadable:
        FReason = SystemErrorText(Code);
        return TSignatureVerdict::Unavailable;
    default:
        FReason = "此系统无法校验 Authenticode 签名";
        return TSignatureVerdict::Unavailable;
    }
}
