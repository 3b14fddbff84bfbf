// The settings of a download client as one value: what the setters of IHttpClient change, Reset restores
// (all but the hook, the stop check, the key and the publisher) and Clone copies, and what the client's
// requests and downloads read.
#pragma once

#include "platform/Publisher.h"
#include "platform/Signature.h"
#include "public/HttpClientIntf.h"

#include <cstdint>
#include <optional>
#include <string>

struct TClientSettings {
    std::string Agent;
    THttpAccessType AccessType = atPreconfig;
    std::int32_t TimeOut = 60000;
    std::string Proxy;
    std::string ProxyUser;
    std::string ProxyPassword;
    std::int64_t MaxFileSize = 2097152000;
    std::int32_t BufferSize = 131072;
    std::int32_t RetryCount = 1;
    bool Resume = false;
    std::int32_t Connections = 4;
    TBeforeDownloadEvent OnBeforeDownload;
    TStopCheck StopCheck;
    std::optional<platform::TEd25519Key> InstallerKey;
    std::optional<platform::TPublisherPin> InstallerPublisher;
};
