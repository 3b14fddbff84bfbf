// One answer of the server (the HEAD's, the GET's) as the download reads it: what it says about the file,
// whether a cut of its body would show, and whether it can be the file at all. Every answer of a download
// is read here, so that each is held to the same rules.
#pragma once

#include "platform/Inet.h"
#include "public/DownloadFailure.h"
#include "public/ResumeDecision.h"

#include <cstdint>
#include <optional>
#include <string>

struct TAnswer {
    std::uint64_t Status = 0;
    TEntityFacts Facts;          // Content-Length (0 when none), Last-Modified (0 when none or no date), ETag
    bool EndChecked = false;     // a body cut short fails its read (platform::inet::HttpBodyEndIsChecked)
    bool WebPage = false;        // a Content-Type of text/html
    std::string ContentEncoding; // "" when none
};

// The answer of a request whose response headers have arrived.
TAnswer ReadAnswer(platform::inet::TRequest& Request);

// Why an answer cannot be the file FileName; none when it can:
// - a web page (a network that wants a log-in answers with its page), unless the target is one itself;
// - a body in a Content-Encoding such as gzip: the client asks for none, so such an answer comes from a
//   broken or meddling server, and its bytes are not the file's.
std::optional<TFailureKind> RefusalOf(const TAnswer& Answer, const std::string& FileName);
