#include "winforms/f_UiLoop.h"

#include <utility>

TWin32UiLoop::TWin32UiLoop()
    : FWaker([this] {
          // A wake only wakes; it holds nothing to read. One left over from an earlier loop finds none.
          if (FHooks != nullptr) {
              FHooks->Serve();
          }
      }) {}

void TWin32UiLoop::Wake() {
    FWaker.Wake(); // posts and returns, whatever thread asks
}

void TWin32UiLoop::RunUntil(const TLoopHooks& Hooks) {
    const TLoopHooks* const Outer = std::exchange(FHooks, &Hooks);
    const bool Ended =
        winui::RunLoopUntil([&Hooks] { return Hooks.Done(); }, KUiLoopTickMs, [&Hooks] { Hooks.Tick(); });
    if (!Ended && !Hooks.Done()) {
        // The program was asked to end (WM_QUIT, left in the queue for the outermost loop). The transfer
        // still needs its reports answered, so the window's messages are served on until it has ended.
        Hooks.Interrupted();
        while (!Hooks.Done()) {
            winui::PumpAllButQuit(KUiLoopTickMs);
            Hooks.Tick();
        }
    }
    FHooks = Outer;
}
