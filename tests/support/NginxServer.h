// nginx from Debian as the well-behaved peer of a test: a minimal configuration in a temporary folder,
// started in the foreground on a free loopback port, serving the files below Root(), stopped by its PID
// when the object goes. Below "/dav/" it also takes PUT and DELETE (files land below Root()/dav/). A rate
// limit ("256k" a second for each connection) makes a transfer last long enough to be interrupted, or makes
// nginx a mirror that caps each connection.
#pragma once

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class TNginxServer {
public:
    // Throws std::runtime_error when nginx does not come up. With Ipv6 it listens on [::1] as well, on the
    // same port (check testsupport::HasIpv6Loopback first). LimitRate: nginx's limit_rate, empty for none; a
    // capped connection sends in pieces of 64 KiB, so that the cap holds from its first second on.
    // LimitRateAfter: nginx's limit_rate_after, the bytes of each answer sent before the cap holds.
    explicit TNginxServer(bool Ipv6 = false, const std::string& LimitRate = {},
                          const std::string& LimitRateAfter = {});
    ~TNginxServer() = default;

    unsigned short Port() const { return FPort; }
    // "http://127.0.0.1:<port>"
    std::string BaseUrl() const;
    // "http://[::1]:<port>" (with Ipv6)
    std::string BaseUrlIpv6() const;
    // The folder served as "/".
    std::string Root() const { return FDir.File("www"); }
    // Writes a file to be served at "/" + Name and returns its path on disk.
    std::string AddFile(const std::string& Name, const std::string& Content) const;
    // nginx's error log, for a failing test's message.
    std::string ErrorLog() const;

    // One line of the access log: nginx's number of the TCP connection the request came on, the method,
    // the path (decoded, its bytes as they were), the status, the request's Range header (empty when it had
    // none) and the body bytes sent (of an answer that a client cut off too: the bytes that left nginx).
    struct TLogEntry {
        unsigned long Connection = 0;
        std::string Method;
        std::string Uri;
        int Status = 0;
        std::string Range;
        std::uint64_t BytesSent = 0;
    };
    // The requests answered so far, in order (nginx writes a line when it has answered).
    std::vector<TLogEntry> AccessLog() const;

private:
    TTempDir FDir;
    TChildProcess FProcess;
    unsigned short FPort = 0;
};

} // namespace testsupport
