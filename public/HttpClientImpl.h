// The download client: THttpClient with its settings and the factory of the shared one. Its requests run on
// the request machinery (public/ClientRequest.h), the file download is TDownloadCall (public/DownloadCall.h),
// and its texts and small file pieces are public/ClientText.h and public/ClientFiles.h.
//
// Threads: as IHttpClient says, a client belongs to one thread at a time, and to the thread of a call for
// the whole call. Debug builds check it: a call, or a setter, on another thread while a call runs fails an
// assertion.
#pragma once

#include "public/ClientSettings.h"
#include "public/DownloadFailure.h"
#include "public/HttpClientIntf.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class THttpClient : public IHttpClient, public std::enable_shared_from_this<THttpClient> {
public:
    THttpClient();

    std::string GetAgent() override { return FSettings.Agent; }
    THttpAccessType GetAccessType() override { return FSettings.AccessType; }
    std::int32_t GetTimeOut() override { return FSettings.TimeOut; }
    std::string GetProxy() override { return FSettings.Proxy; }
    std::string GetProxyUser() override { return FSettings.ProxyUser; }
    std::string GetProxyPassword() override { return FSettings.ProxyPassword; }
    std::int64_t GetMaxFileSize() override { return FSettings.MaxFileSize; }
    std::int32_t GetBufferSize() override { return FSettings.BufferSize; }
    std::int32_t GetRetryCount() override { return FSettings.RetryCount; }
    bool GetResume() override { return FSettings.Resume; }
    TBeforeDownloadEvent GetOnBeforeDownload() override { return FSettings.OnBeforeDownload; }
    std::string GetLastError() override { return FLastError; }
    void SetAgent(const std::string& Value) override {
        CheckThread();
        FSettings.Agent = Value;
    }
    void SetAccessType(THttpAccessType Value) override {
        CheckThread();
        FSettings.AccessType = Value;
    }
    void SetTimeOut(std::int32_t Value) override {
        CheckThread();
        FSettings.TimeOut = Value;
    }
    void SetProxy(const std::string& Value) override {
        CheckThread();
        FSettings.Proxy = Value;
    }
    void SetProxyUser(const std::string& Value) override {
        CheckThread();
        FSettings.ProxyUser = Value;
    }
    void SetProxyPassword(const std::string& Value) override {
        CheckThread();
        FSettings.ProxyPassword = Value;
    }
    void SetMaxFileSize(std::int64_t Value) override {
        CheckThread();
        FSettings.MaxFileSize = Value;
    }
    void SetBufferSize(std::int32_t Value) override {
        CheckThread();
        FSettings.BufferSize = Value;
    }
    void SetRetryCount(std::int32_t Value) override {
        CheckThread();
        FSettings.RetryCount = Value;
    }
    void SetResume(bool Value) override {
        CheckThread();
        FSettings.Resume = Value;
    }
    void SetOnBeforeDownload(TBeforeDownloadEvent Value) override {
        CheckThread();
        FSettings.OnBeforeDownload = std::move(Value);
    }
    TStopCheck GetStopCheck() override { return FSettings.StopCheck; }
    void SetStopCheck(TStopCheck Value) override {
        CheckThread();
        FSettings.StopCheck = std::move(Value);
    }
    std::optional<platform::TEd25519Key> GetInstallerKey() override { return FSettings.InstallerKey; }
    void SetInstallerKey(std::optional<platform::TEd25519Key> Value) override {
        CheckThread();
        FSettings.InstallerKey = Value;
    }
    std::optional<platform::TPublisherPin> GetInstallerPublisher() override {
        return FSettings.InstallerPublisher;
    }
    void SetInstallerPublisher(std::optional<platform::TPublisherPin> Value) override {
        CheckThread();
        FSettings.InstallerPublisher = Value;
    }
    std::int32_t GetConnections() override { return FSettings.Connections; }
    void SetConnections(std::int32_t Value) override {
        CheckThread();
        FSettings.Connections = Value;
    }
    // How the last DownloadFile call failed; none when it did not (or was stopped).
    std::optional<TDownloadFailure> GetLastFailure() const { return FLastFailure; }

    std::shared_ptr<IHttpClient> Clone() override;
    void Reset() override;
    bool Head(const std::string& URL, IHttpHeaders* Headers) override;
    bool ParseURL(const std::string& URL, TURLParts& Parts) override;
    std::string NewTempFilePath(const std::string& Suffix) override;
    std::int32_t DownloadFile(const std::string& URL, const std::string& FileName,
                              THttpDownloadCallback Callback, std::int32_t Tag,
                              IHttpHeaders* Headers) override;
    bool DeleteDownloadFiles(const std::string& FileName) override;
    std::string GetStateFileName(const std::string& FileName) override;
    std::string GetTempFileName(const std::string& FileName) override;
    std::int64_t GetDownloadedSize(const std::string& FileName) override;
    bool Get(const std::string& URL, IHttpHeaders* Headers, IHttpResponseHeaders* ResponseHeaders,
             std::string& Response) override;
    bool GetToStream(const std::string& URL, IHttpHeaders* Headers, IHttpResponseHeaders* ResponseHeaders,
                     IByteStream* Response) override;
    bool Post(const std::string& URL, IHttpHeaders* Headers, IHttpResponseHeaders* ResponseHeaders,
              const std::string& RequestText, std::string& Response) override;
    bool PostStream(const std::string& URL, IHttpHeaders* Headers, IHttpResponseHeaders* ResponseHeaders,
                    IByteStream* Body, std::string& Response) override;
    bool PostToStream(const std::string& URL, IHttpHeaders* Headers, IHttpResponseHeaders* ResponseHeaders,
                      const std::string& RequestText, IByteStream* Response) override;
    bool PostStreamToStream(const std::string& URL, IHttpHeaders* Headers,
                            IHttpResponseHeaders* ResponseHeaders, IByteStream* Body,
                            IByteStream* Response) override;
    bool Request(const std::string& Verb, const std::string& URL, IHttpHeaders* Headers,
                 IHttpResponseHeaders* ResponseHeaders, const std::string& RequestText,
                 std::string& Response) override;

    // The general request behind the request operations; its failure text goes into Response (when given).
    bool _HttpRequest(const std::string& Verb, const std::string& URL, IHttpHeaders* Headers,
                      IHttpResponseHeaders* ResponseHeaders, IByteStream* Body, IByteStream* Response);

private:
    TClientSettings FSettings;
    std::string FLastError;
    std::optional<TDownloadFailure> FLastFailure;

    // The thread inside a call of this client; none between calls.
    std::atomic<std::thread::id> FCallThread{};
    friend class TInCall;
    // Debug builds: asserts that no other thread is inside a call of this client.
    void CheckThread() const;
};
