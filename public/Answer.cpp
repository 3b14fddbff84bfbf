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
        Answer.Facts.LastModified = 0;
    }
    inet::HttpQueryHeader(Request, "ETag", Answer.Facts.ETag);
    Answer.EndChecked = inet::HttpBodyEndIsChecked(Request);
    if (!inet::HttpQueryInfo(Request, inet::HTTP_QUERY_CONTENT_TYPE, Answer.ContentType)) {
        Answer.ContentType.clear();
    }
    Answer.WebPage = !Answer.ContentType.empty() && platform::http::IsHtmlMediaType(Answer.ContentType);
    inet::HttpQueryHeader(Request, "Content-Encoding", Answer.ContentEncoding);
    std::string Range;
    platform::http::TContentRange Parsed;
    if (inet::HttpQueryHeader(Request, "Content-Range", Range) &&
        platform::http::ParseContentRange(Range, Parsed)) {
        Answer.Range = Parsed;
    }
    return Answer;
}

std::optional<TFailureKind> RefusalOf(const TAnswer& Answer, const std::string& FileName) {
    if (Answer.WebPage && !IsHtmlFileName(FileName)) {
        return TFailureKind::NotAnInstaller;
    }
    if (platform::http::IsEncoded(Answer.ContentEncoding)) {
        return TFailureKind::Encoded;
    }
    return std::nullopt;
}

std::optional<TFailureKind> PartFault(const TAnswer& Answer, TByteRange Asked, std::uint64_t Length) {
    if (!Answer.Range || Answer.Range->First != Asked.First || Answer.Range->Last + 1 != Asked.End) {
        return TFailureKind::RangeMismatch;
    }
    if (Answer.Range->Complete != Length ||
        (Answer.Facts.Length > 0 && Answer.Facts.Length != Asked.Size())) {
        return TFailureKind::SizeMismatch;
    }
    return std::nullopt;
}

bool SameFileAs(const TAnswer& Answer, const TAnswer& First) {
    return Answer.Facts.ETag == First.Facts.ETag && Answer.Facts.LastModified == First.Facts.LastModified &&
           Answer.ContentType == First.ContentType;
}
