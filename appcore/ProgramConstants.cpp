/*
 * Builds a mirror's installer address by appending the fixed installer path, and tells whether an
 * address points at the loopback interface: the platform's URL cracker splits it, and the host is
 * then checked by name or as a dotted IPv4 address.
 */
#include "appcore/ProgramConstants.h"

#include "platform/UrlCrack.h"

#include <algorithm>
#include <cctype>

std::string MirrorAddress(const std::string& Mirror) {
    return Mirror + KInstallerPath;
}

bool IsLoopbackAddress(const std::string& Address) {
    platform::TUrlComponents Parts;
    if (!platform::CrackUrl(Address, Parts)) {
        return false;
    }
    std::string Host = Parts.HostName;
    std::transform(Host.begin(), Host.end(), Host.begin(),
                   [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    if (Host == "localhost" || Host == "::1") {
        return true;
    }
    // Four decimal octets of 0 to 255, the first one 127.
    int Octets = 0;
    std::size_t At = 0;
    while (At <= Host.size()) {
        const std::size_t Dot = std::min(Host.find('.', At), Host.size());
        const std::string Octet = Host.substr(At, Dot - At);
        if (Octet.empty() || Octet.size() > 3 ||
            !std::all_of(Octet.begin(), Octet.end(), [](unsigned char C) { return std::isdigit(C) != 0; }) ||
            std::stoi(Octet) > 255 || (Octets == 0 && Octet != "127")) {
            return false;
        }
        ++Octets;
        At = Dot + 1;
    }
    return Octets == 4;
}
