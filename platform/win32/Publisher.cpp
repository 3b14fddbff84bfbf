// The publisher check of the Windows build: the system's Authenticode verification (WinVerifyTrust with the
// generic verify action), then the signer's chain and key as the verification left them.
//
// WinVerifyTrust alone is not enough: it catches a changed byte and a missing signature, but some systems
// (Wine among them) answer 0 for a chain that ends in no trusted root. So the chain's own trust status must
// be free of errors too, and the signer's key must be the pinned one: the SHA-256 of the DER
// SubjectPublicKeyInfo of the certificate the chain was built for.
#include "platform/win32/WindowsApi.h"

// after <windows.h>, in this order: the trust headers need the cryptography's types
#include <bcrypt.h>
#include <wincrypt.h>
#include <wintrust.h>
// after <wintrust.h>
#include <softpub.h>

#include "platform/LastError.h"
#include "platform/Publisher.h"
#include "platform/win32/FileHandle.h"
#include "platform/win32/WideText.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

TPublisherCheck Failed(TPublisherCheck Check, std::uint32_t Code) {
    SetLastError(static_cast<int>(Code));
    return Check;
}

// What a failed verification's status says: no signature to check (none in the file, or a file of a kind
// that cannot carry one), a signature whose certificates do not lead to trust, or one that does not hold.
TPublisherCheck FailureOf(LONG Status) {
    switch (static_cast<std::uint32_t>(Status)) {
    case static_cast<std::uint32_t>(TRUST_E_NOSIGNATURE):
    case static_cast<std::uint32_t>(TRUST_E_SUBJECT_FORM_UNKNOWN):
    case static_cast<std::uint32_t>(TRUST_E_PROVIDER_UNKNOWN):
        return TPublisherCheck::Unsigned;
    case static_cast<std::uint32_t>(CERT_E_EXPIRED):
    case static_cast<std::uint32_t>(CERT_E_VALIDITYPERIODNESTING):
    case static_cast<std::uint32_t>(CERT_E_UNTRUSTEDROOT):
    case static_cast<std::uint32_t>(CERT_E_CHAINING):
    case static_cast<std::uint32_t>(CERT_E_UNTRUSTEDTESTROOT):
    case static_cast<std::uint32_t>(CERT_E_REVOKED):
    case static_cast<std::uint32_t>(CERT_E_WRONG_USAGE):
    case static_cast<std::uint32_t>(TRUST_E_EXPLICIT_DISTRUST):
        return TPublisherCheck::UntrustedChain;
    default:
        return TPublisherCheck::BadSignature;
    }
}

// One verification's state, released (WTD_STATEACTION_CLOSE) when the object goes.
class TTrustVerification {
public:
    TTrustVerification(const std::wstring& Path, HANDLE File) {
        FFile.cbStruct = sizeof(FFile);
        FFile.pcwszFilePath = Path.c_str();
        FFile.hFile = File;
        FData.cbStruct = sizeof(FData);
        FData.dwUIChoice = WTD_UI_NONE;
        FData.fdwRevocationChecks = WTD_REVOKE_NONE;
        FData.dwUnionChoice = WTD_CHOICE_FILE;
        FData.pFile = &FFile;
        FData.dwStateAction = WTD_STATEACTION_VERIFY;
        // Nothing from the network: the chain is built from what the machine holds.
        FData.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;
        FStatus = Call();
    }
    ~TTrustVerification() {
        FData.dwStateAction = WTD_STATEACTION_CLOSE;
        Call();
    }
    TTrustVerification(const TTrustVerification&) = delete;
    TTrustVerification& operator=(const TTrustVerification&) = delete;

    LONG Status() const { return FStatus; }

    // The chain built for the primary signer; none when the verification left none.
    const CERT_CHAIN_CONTEXT* SignerChain() const {
        CRYPT_PROVIDER_DATA* const Provider = ::WTHelperProvDataFromStateData(FData.hWVTStateData);
        CRYPT_PROVIDER_SGNR* const Signer =
            Provider != nullptr ? ::WTHelperGetProvSignerFromChain(Provider, 0, FALSE, 0) : nullptr;
        return Signer != nullptr ? Signer->pChainContext : nullptr;
    }

private:
    LONG Call() {
        GUID Action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
        // INVALID_HANDLE_VALUE as the window: there is no interactive user to ask.
        return ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &Action, &FData);
    }

    WINTRUST_FILE_INFO FFile{};
    WINTRUST_DATA FData{};
    LONG FStatus = 0;
};

// The SHA-256 of bytes by the system's own hash (CNG); none when it fails.
std::optional<TPublisherPin> Sha256(const BYTE* Data, DWORD Size) {
    BCRYPT_ALG_HANDLE Algorithm = nullptr;
    if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&Algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
        return std::nullopt;
    }
    TPublisherPin Digest{};
    BCRYPT_HASH_HANDLE Hash = nullptr;
    bool Done = BCRYPT_SUCCESS(::BCryptCreateHash(Algorithm, &Hash, nullptr, 0, nullptr, 0, 0));
    if (Done) {
        Done = BCRYPT_SUCCESS(::BCryptHashData(Hash, const_cast<BYTE*>(Data), Size, 0)) &&
               BCRYPT_SUCCESS(::BCryptFinishHash(Hash, Digest.data(), static_cast<ULONG>(Digest.size()), 0));
        ::BCryptDestroyHash(Hash);
    }
    ::BCryptCloseAlgorithmProvider(Algorithm, 0);
    return Done ? std::optional<TPublisherPin>(Digest) : std::nullopt;
}

// The pin of a certificate: the SHA-256 of its SubjectPublicKeyInfo in DER; none when it cannot be had.
std::optional<TPublisherPin> KeyPinOf(const CERT_CONTEXT& Certificate) {
    BYTE* Encoded = nullptr;
    DWORD Size = 0;
    if (!::CryptEncodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO,
                               &Certificate.pCertInfo->SubjectPublicKeyInfo, CRYPT_ENCODE_ALLOC_FLAG, nullptr,
                               &Encoded, &Size)) {
        return std::nullopt;
    }
    const std::optional<TPublisherPin> Pin = Sha256(Encoded, Size);
    ::LocalFree(Encoded);
    return Pin;
}

} // namespace

bool CanVerifyPublishers() {
    return true;
}

TPublisherCheck VerifyFilePublisher(const std::string& FileName, const TPublisherPin& Pin) {
    // Opened here, so that a file that cannot be read is told from one that is not signed, and the check
    // reads the file this handle holds. Others may go on writing it (the download's own handle does not).
    const std::wstring Path = win32::WidePath(FileName);
    const win32::TFileHandle File(::CreateFileW(Path.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!File.Valid()) {
        return Failed(TPublisherCheck::Unreadable, ::GetLastError());
    }
    const TTrustVerification Verification(Path, File.Get());
    const LONG Status = Verification.Status();
    if (Status != 0) {
        return Failed(FailureOf(Status), static_cast<std::uint32_t>(Status));
    }
    const CERT_CHAIN_CONTEXT* const Chain = Verification.SignerChain();
    if (Chain == nullptr || Chain->cChain == 0 || Chain->rgpChain[0]->cElement == 0) {
        return Failed(TPublisherCheck::UntrustedChain, static_cast<std::uint32_t>(CERT_E_CHAINING));
    }
    if (Chain->TrustStatus.dwErrorStatus != CERT_TRUST_NO_ERROR) {
        return Failed(TPublisherCheck::UntrustedChain, Chain->TrustStatus.dwErrorStatus);
    }
    const std::optional<TPublisherPin> Signer = KeyPinOf(*Chain->rgpChain[0]->rgpElement[0]->pCertContext);
    if (!Signer) {
        return Failed(TPublisherCheck::BadSignature, ::GetLastError());
    }
    if (*Signer != Pin) {
        return Failed(TPublisherCheck::OtherPublisher, 0);
    }
    SetLastError(ERROR_SUCCESS);
    return TPublisherCheck::Valid;
}

} // namespace platform
