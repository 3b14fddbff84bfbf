// Loopback ports over Winsock.
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {

// Winsock wants a start before the first socket; once for the test program.
void StartWinsock() {
    // The lambda runs once per process as a static local initialiser, so a failed start is
    // remembered and every later call throws again without retrying WSAStartup.
    static const bool Started = [] {
        WSADATA Data;
        return WSAStartup(MAKEWORD(2, 2), &Data) == 0;
    }();
    if (!Started) {
        throw std::runtime_error("Winsock did not start");
    }
}

sockaddr_in Loopback(unsigned short Port) {
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    A.sin_port = htons(Port);
    return A;
}

} // namespace

unsigned short FreeLoopbackPort() {
    StartWinsock();
    const SOCKET S = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 asks the system to pick a free port on bind; getsockname then reads back the number
    // it chose.
    sockaddr_in A = Loopback(0);
    int Len = sizeof A;
    const bool Ok = S != INVALID_SOCKET && ::bind(S, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0 &&
                    ::getsockname(S, reinterpret_cast<sockaddr*>(&A), &Len) == 0;
    // The socket is closed before returning, so the port is only known to have been free at that
    // moment.
    if (S != INVALID_SOCKET) {
        ::closesocket(S);
    }
    if (!Ok) {
        throw std::runtime_error("no free port");
    }
    return ntohs(A.sin_port);
}

bool HasIpv6Loopback() {
    StartWinsock();
    const SOCKET S = ::socket(AF_INET6, SOCK_STREAM, 0);
    // sin6_port stays zero, so this only checks that an IPv6 socket can bind to ::1 at all.
    sockaddr_in6 A{};
    A.sin6_family = AF_INET6;
    A.sin6_addr = in6addr_loopback;
    const bool Ok = S != INVALID_SOCKET && ::bind(S, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0;
    if (S != INVALID_SOCKET) {
        ::closesocket(S);
    }
    return Ok;
}

bool WaitForPort(unsigned short Port, int TimeoutMs) {
    StartWinsock();
    // With TimeoutMs of 0 or less, the loop never runs and the result is false without a single
    // connect.
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (std::chrono::steady_clock::now() < End) {
        const SOCKET S = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in A = Loopback(Port);
        // Each pass uses a fresh socket, because a socket whose connect failed is not reused here.
        const bool Ok = S != INVALID_SOCKET && ::connect(S, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0;
        if (S != INVALID_SOCKET) {
            ::closesocket(S);
        }
        if (Ok) {
            return true;
        }
        Pause(20);
    }
    return false;
}

} // namespace testsupport
