// add-root-cert CERT: adds the certificate in the file CERT (DER, or PEM "-----BEGIN CERTIFICATE-----") to
// the machine's trusted roots (the system store "ROOT" of LOCAL_MACHINE), replacing an equal one. Ends with
// 0 when it is there, 1 (with a line on standard error) when not, 2 when used wrongly.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// after <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int Fail(const char* What) {
    std::fprintf(stderr, "add-root-cert: %s (error %lu)\n", What, ::GetLastError());
    return 1;
}

// The DER bytes of a certificate file: as they are, or decoded from PEM.
std::vector<BYTE> DerOf(const std::string& Content) {
    std::vector<BYTE> Der(Content.begin(), Content.end());
    if (Content.find("-----BEGIN") == std::string::npos) {
        return Der;
    }
    DWORD Size = 0;
    if (!::CryptStringToBinaryA(Content.data(), static_cast<DWORD>(Content.size()), CRYPT_STRING_BASE64HEADER,
                                nullptr, &Size, nullptr, nullptr)) {
        return {};
    }
    Der.assign(Size, 0);
    if (!::CryptStringToBinaryA(Content.data(), static_cast<DWORD>(Content.size()), CRYPT_STRING_BASE64HEADER,
                                Der.data(), &Size, nullptr, nullptr)) {
        return {};
    }
    Der.resize(Size);
    return Der;
}

} // namespace

int wmain(int Argc, wchar_t** Argv) {
    if (Argc != 2) {
        std::fprintf(stderr, "usage: add-root-cert CERT\n");
        return 2;
    }
    std::ifstream File(Argv[1], std::ios::binary);
    const std::string Content((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
    if (!File || Content.empty()) {
        std::fprintf(stderr, "add-root-cert: cannot read the certificate file\n");
        return 1;
    }
    const std::vector<BYTE> Der = DerOf(Content);
    if (Der.empty()) {
        return Fail("no certificate in the file");
    }
    const HCERTSTORE Store =
        ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT");
    if (Store == nullptr) {
        return Fail("cannot open the machine's root store");
    }
    const bool Added = ::CertAddEncodedCertificateToStore(Store, X509_ASN_ENCODING, Der.data(),
                                                          static_cast<DWORD>(Der.size()),
                                                          CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != 0;
    const int Result = Added ? 0 : Fail("the store refused the certificate");
    ::CertCloseStore(Store, 0);
    return Result;
}
