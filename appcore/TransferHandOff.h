// Runs one blocking transfer off the user-interface thread. The user-interface thread waits in its own loop
// (IUiLoop), so its windows keep painting, moving and taking clicks however long a read blocks, and every
// report of the transfer is handed to it and answered there (Stop included) before the transfer goes on.
#pragma once

#include <functional>

#include "appcore/UiLoop.h"
#include "public/HttpClientIntf.h"

// The transfer: runs on the worker thread and gets the callback to hand to the client and the stop check to
// set on it (safe to ask on the worker thread); its result is returned.
using TTransfer = std::function<int(const THttpDownloadCallback& Relay, const TStopCheck& StopCheck)>;

// OnReport runs on the user-interface thread for every report, while the worker waits for it. An exception it
// raises is raised again on the worker, inside the client's call, as if the callback had run there.
// Everything the two threads share passes through one mutex, so ThreadSanitizer sees all of it.
// OnLoopInterrupted: called once on the user-interface thread when something ends its loop (an application
// quit) before the transfer has ended; the reports are answered on until the worker has ended.
// StopRequested: asked on the user-interface thread every tick while the transfer runs (and after
// OnLoopInterrupted); once it has answered true, the stop check answers true, so the transfer ends within
// moments even while it waits for a silent server. May be empty.
// A transfer that raises counts as failed (-1). Returns when the worker has ended and is joined.
int RunTransfer(IUiLoop& Loop, const TTransfer& Transfer, const THttpDownloadCallback& OnReport,
                const std::function<void()>& OnLoopInterrupted,
                const std::function<bool()>& StopRequested = nullptr);
