// The Qt user-interface loop that the transfer hand-off (appcore/TransferHandOff.h) runs a transfer in: a
// posted event wakes the thread, a local QEventLoop with a 50 ms QTimer waits, and the application's quit
// (which ends every running loop) is served on directly until the transfer has ended.
#pragma once

#include <memory>

#include "appcore/UiLoop.h"

class TQtUiLoop final : public IUiLoop {
public:
    // Made on the user-interface thread, which then runs RunUntil.
    TQtUiLoop();
    ~TQtUiLoop() override;
    TQtUiLoop(const TQtUiLoop&) = delete;
    TQtUiLoop& operator=(const TQtUiLoop&) = delete;

    void Wake() override;
    void RunUntil(const TLoopHooks& Hooks) override;

private:
    class TWaker;
    std::unique_ptr<TWaker> FWaker;
};
