#include "forms/f_UiLoop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

// Lives on the user-interface thread; every event posted to it serves the running loop's hooks there.
class TQtUiLoop::TWaker : public QObject {
public:
    const TLoopHooks* Hooks = nullptr; // the running loop's; none between loops
    QPointer<QEventLoop> Loop;

protected:
    void customEvent(QEvent*) override {
        // The event only wakes; it holds nothing to read. A wake left over from an earlier loop finds none.
        if (Hooks == nullptr) {
            return;
        }
        Hooks->Serve();
        if (Hooks != nullptr && Hooks->Done() && Loop) {
            Loop->quit();
        }
    }
};

TQtUiLoop::TQtUiLoop() : FWaker(std::make_unique<TWaker>()) {}

TQtUiLoop::~TQtUiLoop() = default;

void TQtUiLoop::Wake() {
    // Thread-safe; Qt takes the event over and deletes it once it is delivered.
    QCoreApplication::postEvent(FWaker.get(), new QEvent(QEvent::User));
}

void TQtUiLoop::RunUntil(const TLoopHooks& Hooks) {
    Q_ASSERT(FWaker->thread() == QThread::currentThread());
    QEventLoop loop;
    const TLoopHooks* const outer = FWaker->Hooks;
    const QPointer<QEventLoop> outerLoop = FWaker->Loop;
    FWaker->Hooks = &Hooks;
    FWaker->Loop = &loop;

    QTimer tick;
    tick.setInterval(KUiLoopTickMs);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        Hooks.Tick();
        if (Hooks.Done()) {
            loop.quit();
        }
    });
    tick.start();

    if (!Hooks.Done()) {
        loop.exec();
    }
    if (!Hooks.Done()) {
        // Something quit the event loops (an application quit ends every running loop, and every later one
        // at once). The transfer still needs its reports answered, so events are served directly until it
        // has ended.
        Hooks.Interrupted();
        while (!Hooks.Done()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    tick.stop();
    FWaker->Hooks = outer;
    FWaker->Loop = outerLoop;
}
