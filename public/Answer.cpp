/*
 * Reads an HTTP answer's facts (status, length, last change, ETag, whether the body's end is
 * checked, whether it is a web page, and its content encoding) into a TAnswer, then judges whether
 * a download must be refused. ReadAnswer runs on an opened request, and RefusalOf takes its result
 * with the target's file name.
 */
#include "public/Answer.h"

#include "platform/DateTime.h"
#include "platform/FileSystem.h"
#include "platform/HttpText.h"
#include "platform/Text.h"

namespace inet = platform::inet;

namespace {

// A target that is itself a web page may be one.
bool IsHtmlFileName(const std::string& FileName) {
    const std::string Name = platform::ExtractFileName(FileName);
    const std::string::size_type Dot = Name.find_last_of('.');
    // Only the last dot counts: "notes.tar.htm" gives ".htm". A name with no dot gives an empty
    // extension, which matches neither.
    const std::string Ext = Dot == std::string::npos ? std::string() : Name.substr(Dot);
    return platform::SameText(Ext, ".html") || platform::SameText(Ext, ".htm");
}

} // namespace

TAnswer ReadAnswer(inet::TRequest& Request) {
    TAnswer Answer;
    inet::HttpQueryInfoNumber(Request, inet::HTTP_QUERY_STATUS_CODE | inet::HTTP_QUERY_FLAG_NUMBER,
                              Answer.Status);
    inet::HttpQueryInfoNumber(Request, inet::HTTP_QUERY_CONTENT_LENGTH | inet::HTTP_QUERY_FLAG_NUMBER,
                              Answer.Facts.Length);
    platform::TSystemTime Time;
    if (!inet::HttpQueryInfoSystemTime(
            Request, inet::HTTP_QUERY_LAST_MODIFIED | inet::HTTP_QUERY_FLAG_SYSTEMTIME, Time) ||
        !platform::EncodeDateTime(Time, Answer.Facts.LastModified)) {
        // Zero stands for an unknown time, whether the header was missing or its time could not be
        // encoded.
        Answer.Facts.LastModified = 0;
    }
    inet::HttpQueryHeader(Request, "ETag", Answer.Facts.ETag);
    Answer.EndChecked = inet::HttpBodyEndIsChecked(Request);
    std::string Type;
    Answer.WebPage = inet::HttpQueryInfo(Request, inet::HTTP_QUERY_CONTENT_TYPE, Type) &&
                     platform::http::IsHtmlMediaType(Type);
    inet::HttpQueryHeader(Request, "Content-Encoding", Answer.ContentEncoding);
    return Answer;
}

std::optional<TFailureKind> RefusalOf(const TAnswer& Answer, const std::string& FileName) {
    // An HTML answer is accepted only when the target is itself an HTML file, so an error page is
    // not saved as an installer.
    if (Answer.WebPage && !IsHtmlFileName(FileName)) {
        return TFailureKind::NotAnInstaller;
    }
    // This check comes second, so a page answered for a non-HTML target is reported as
    // NotAnInstaller even when it is also encoded.
    if (platform::http::IsEncoded(Answer.ContentEncoding)) {
        return TFailureKind::Encoded;
    }
    return std::nullopt;
}
