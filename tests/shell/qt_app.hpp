#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace vornic::testing {

// One application object for the whole test program: queued calls need its event loop.
inline QCoreApplication& qt_app() {
    static int argc = 1;
    static char name[] = "vornic_shell_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the UI thread's events until the condition holds or the deadline passes.
inline bool process_until(const std::function<bool()>& done, int timeout_ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace vornic::testing
