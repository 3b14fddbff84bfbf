/*
 * Implements the client: the factory of the shared instance, a guard that ties a client to the
 * thread of a running call, settings reset and copy, the side files' names, the download and the
 * request operations. Every request operation ends in _HttpRequest, which builds a fresh
 * TClientRequests over the client's settings and LastError. DownloadFile instead hands a
 * TDownloadClient view of the client to a TDownloadCall and runs it. Both hold a TInCall for the
 * whole call, so a setter or call from another thread meanwhile fails a debug assertion.
 */
#include "public/HttpClientImpl.h"

#include "public/ClientFiles.h"
#include "public/ClientRequest.h"
#include "public/DownloadCall.h"

#include "platform/FileSystem.h"
#include "platform/Process.h"

#include <cassert>
#include <memory>

namespace {

// The shared client: empty until the first GetHttpClient, released when the program's statics go.
std::shared_ptr<IHttpClient> SharedClient;

} // namespace

// Made on the first call and kept, so every later caller gets the same client.
std::shared_ptr<IHttpClient> GetHttpClient() {
    if (!SharedClient) {
        SharedClient = std::make_shared<THttpClient>();
    }
    return SharedClient;
}

// Marks the calling thread as the one inside a call of the client for the object's life (calls may nest
// on one thread); debug builds assert that no other thread is inside one already.
class TInCall {
public:
    // FPrevious keeps the thread that was already inside, so a nested call on the same thread puts
    // it back on exit instead of clearing it. CheckThread runs before the store, so it compares
    // against the outer call's thread.
    explicit TInCall(THttpClient& Client) : FClient(Client), FPrevious(Client.FCallThread.load()) {
        Client.CheckThread();
        Client.FCallThread.store(std::this_thread::get_id());
    }
    ~TInCall() { FClient.FCallThread.store(FPrevious); }
    TInCall(const TInCall&) = delete;
    TInCall& operator=(const TInCall&) = delete;

private:
    THttpClient& FClient;
    std::thread::id FPrevious;
};

// ---------------------------------------------------------------------------------------------------
// THttpClient: settings, file names and the download
// ---------------------------------------------------------------------------------------------------

THttpClient::THttpClient() {
    Reset();
}

void THttpClient::CheckThread() const {
    // Passes when no call runs (the default id) or when the caller is the thread already inside
    // one.
    const std::thread::id InCall = FCallThread.load();
    assert((InCall == std::thread::id() || InCall == std::this_thread::get_id()) &&
           "a client belongs to the thread of a running call");
    (void)InCall;
}

void THttpClient::Reset() {
    CheckThread();
    // The hook, the stop check, the key and the publisher stay.
    TClientSettings Defaults;
    // The agent defaults to the running executable's file name.
    Defaults.Agent = platform::ExtractFileName(platform::ExecutablePath());
    Defaults.OnBeforeDownload = std::move(FSettings.OnBeforeDownload);
    Defaults.StopCheck = std::move(FSettings.StopCheck);
    Defaults.InstallerKey = FSettings.InstallerKey;
    Defaults.InstallerPublisher = FSettings.InstallerPublisher;
    FSettings = std::move(Defaults);
}

std::shared_ptr<IHttpClient> THttpClient::Clone() {
    // The copy gets the settings, hook and stop check included, and the last error text. It does
    // not get the last failure, and no thread is marked as inside a call.
    auto Copy = std::make_shared<THttpClient>();
    Copy->FSettings = FSettings;
    Copy->FLastError = FLastError;
    return Copy;
}

bool THttpClient::ParseURL(const std::string& URL, TURLParts& Parts) {
    return ::ParseURL(URL, Parts);
}

std::string THttpClient::NewTempFilePath(const std::string& Suffix) {
    return TempFolder + NewGUIDString() + Suffix;
}

std::string THttpClient::GetStateFileName(const std::string& FileName) {
    return platform::ChangeFileExt(FileName, ".sdc");
}

std::string THttpClient::GetTempFileName(const std::string& FileName) {
    return FileName + ".tmp";
}

std::int64_t THttpClient::GetDownloadedSize(const std::string& FileName) {
    const std::string Temp = GetTempFileName(FileName);
    // While a temporary file exists its size is the progress so far; without one, the target's own
    // size is reported.
    return GetFileSize64(IsFilePresent(Temp) ? Temp : FileName);
}

std::int32_t THttpClient::DownloadFile(const std::string& URL, const std::string& FileName,
                                       THttpDownloadCallback Callback, std::int32_t Tag,
                                       IHttpHeaders* Headers) {
    TInCall InCall(*this);
    // Cleared first, so GetLastFailure after this call describes only this call.
    FLastFailure.reset();
    // The client's settings and records are passed by reference, so the call writes LastError and
    // LastFailure in place. weak_from_this is empty when the client is not owned by a shared_ptr.
    const TDownloadClient Client{*this, weak_from_this(), FSettings, FLastError, FLastFailure};
    // The call object is a temporary, so it is destroyed before InCall, and the thread mark is
    // cleared only after the call has ended.
    return TDownloadCall(Client, URL, FileName, std::move(Callback), Tag, Headers).Run();
}

bool THttpClient::DeleteDownloadFiles(const std::string& FileName) {
    const std::string Temp = GetTempFileName(FileName);
    // The state file's name comes from the temporary name here, the name the state file sits
    // beside.
    const std::string State = GetStateFileName(Temp);
    for (const std::string& Name : {FileName, Temp, State}) {
        if (IsFilePresent(Name)) {
            platform::DeleteFile(Name); // a failed deletion is ignored
        }
    }
    // Always true, whether or not the files existed or could be deleted.
    return true;
}

bool THttpClient::_HttpRequest(const std::string& Verb, const std::string& URL, IHttpHeaders* Headers,
                               IHttpResponseHeaders* ResponseHeaders, IByteStream* Body,
                               IByteStream* Response) {
    TInCall InCall(*this);
    // A fresh request object per call: only the settings and LastError carry over from one request
    // to the next.
    return TClientRequests(FSettings, FLastError)
        ._HttpRequest(Verb, URL, Headers, ResponseHeaders, Body, Response);
}

// ---------------------------------------------------------------------------------------------------
// The request operations
// ---------------------------------------------------------------------------------------------------

bool THttpClient::Head(const std::string& URL, IHttpHeaders* Headers) {
    return _HttpRequest("HEAD", URL, Headers, nullptr, nullptr, nullptr);
}

bool THttpClient::Get(const std::string& URL, IHttpHeaders* Headers, IHttpResponseHeaders* ResponseHeaders,
                      std::string& Response) {
    // Response is cleared before the request and then filled from the stream even when the request
    // fails, so on failure it holds whatever the stream received.
    Response.clear();
    TMemoryStream Stream;
    const bool Result = GetToStream(URL, Headers, ResponseHeaders, &Stream);
    Response = Stream.Data();
    return Result;
}

bool THttpClient::GetToStream(const std::string& URL, IHttpHeaders* Headers,
                              IHttpResponseHeaders* ResponseHeaders, IByteStream* Response) {
    return _HttpRequest("GET", URL, Headers, ResponseHeaders, nullptr, Response);
}

bool THttpClient::Post(const std::string& URL, IHttpHeaders* Headers, IHttpResponseHeaders* ResponseHeaders,
                       const std::string& RequestText, std::string& Response) {
    // The request text is wrapped as the body stream, and the answer is collected in memory and
    // copied out.
    TMemoryStream Body(RequestText);
    TMemoryStream Stream;
    const bool Result = PostStreamToStream(URL, Headers, ResponseHeaders, &Body, &Stream);
    Response = Stream.Data();
    return Result;
}

bool THttpClient::PostStream(const std::string& URL, IHttpHeaders* Headers,
                             IHttpResponseHeaders* ResponseHeaders, IByteStream* Body,
                             std::string& Response) {
    TMemoryStream Stream;
    const bool Result = PostStreamToStream(URL, Headers, ResponseHeaders, Body, &Stream);
    Response = Stream.Data();
    return Result;
}

bool THttpClient::PostToStream(const std::string& URL, IHttpHeaders* Headers,
                               IHttpResponseHeaders* ResponseHeaders, const std::string& RequestText,
                               IByteStream* Response) {
    TMemoryStream Body(RequestText);
    return PostStreamToStream(URL, Headers, ResponseHeaders, &Body, Response);
}

bool THttpClient::PostStreamToStream(const std::string& URL, IHttpHeaders* Headers,
                                     IHttpResponseHeaders* ResponseHeaders, IByteStream* Body,
                                     IByteStream* Response) {
    return _HttpRequest("POST", URL, Headers, ResponseHeaders, Body, Response);
}

bool THttpClient::Request(const std::string& Verb, const std::string& URL, IHttpHeaders* Headers,
                          IHttpResponseHeaders* ResponseHeaders, const std::string& RequestText,
                          std::string& Response) {
    TMemoryStream Body(RequestText);
    TMemoryStream Stream;
    const bool Result = _HttpRequest(Verb, URL, Headers, ResponseHeaders, &Body, &Stream);
    Response = Stream.Data();
    return Result;
}
