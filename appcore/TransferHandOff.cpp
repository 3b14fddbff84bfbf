#include "appcore/TransferHandOff.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// What the worker and the user-interface thread share, guarded by its mutex: one report at a time waiting
// for its answer, and the transfer's end. Every piece of data goes through here; a wake carries nothing.
struct TMailbox {
    std::mutex Mutex;
    std::condition_variable AnswerGiven;
    const THttpDownloadInfo* Info =
        nullptr; // a report waiting to be handled (it lives on the worker's stack)
    bool* Stop = nullptr;
    bool Answered = false;
    std::exception_ptr Raised;
    bool Finished = false;
    int Result = -1;
};

} // namespace

int RunTransfer(IUiLoop& Loop, const TTransfer& Transfer, const THttpDownloadCallback& OnReport,
                const std::function<void()>& OnLoopInterrupted, const std::function<bool()>& StopRequested) {
    TMailbox Box;

    // Written on the user-interface thread, read by the worker's stop check. Shared, so that a client that
    // keeps the check after the call never reads a flag that is gone.
    const auto StopFlag = std::make_shared<std::atomic<bool>>(false);
    const TStopCheck StopCheck = [StopFlag] { return StopFlag->load(std::memory_order_relaxed); };
    const auto PollStop = [&] {
        if (StopRequested && StopRequested()) {
            StopFlag->store(true, std::memory_order_relaxed);
        }
    };

    // The worker waits here until the report has been handled, so Info and Stop stay valid meanwhile.
    const THttpDownloadCallback Relay = [&](const THttpDownloadInfo& Info, bool& Stop) {
        std::unique_lock<std::mutex> Lock(Box.Mutex);
        Box.Info = &Info;
        Box.Stop = &Stop;
        Box.Answered = false;
        Loop.Wake();
        Box.AnswerGiven.wait(Lock, [&] { return Box.Answered; });
        const std::exception_ptr Raised = std::exchange(Box.Raised, nullptr);
        Lock.unlock();
        if (Raised) {
            std::rethrow_exception(Raised);
        }
    };

    TLoopHooks Hooks;
    Hooks.Done = [&] {
        const std::lock_guard<std::mutex> Lock(Box.Mutex);
        return Box.Finished;
    };
    Hooks.Serve = [&] {
        std::unique_lock<std::mutex> Lock(Box.Mutex);
        if (Box.Info == nullptr) {
            return; // a wake for the end, or one already served
        }
        const THttpDownloadInfo* Info = std::exchange(Box.Info, nullptr);
        bool* Stop = Box.Stop;
        Lock.unlock(); // the handler may run the loop meanwhile
        std::exception_ptr Raised;
        try {
            OnReport(*Info, *Stop);
        } catch (...) {
            Raised = std::current_exception();
        }
        Lock.lock();
        Box.Raised = Raised;
        Box.Answered = true;
        Box.AnswerGiven.notify_one();
    };
    Hooks.Tick = PollStop;
    Hooks.Interrupted = [&] {
        if (OnLoopInterrupted) {
            OnLoopInterrupted();
        }
        PollStop();
    };

    std::thread Worker([&] {
        int Outcome = -1;
        try {
            Outcome = Transfer(Relay, StopCheck);
        } catch (...) {
            Outcome = -1; // the client catches its own errors; this guards the thread against the rest
        }
        const std::lock_guard<std::mutex> Lock(Box.Mutex);
        Box.Finished = true;
        Box.Result = Outcome;
        Loop.Wake();
    });

    Loop.RunUntil(Hooks);
    Worker.join();
    return Box.Result;
}
