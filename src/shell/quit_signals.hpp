#pragma once

#include <functional>
#include <string_view>

namespace vornic {

// The system's requests to end the program (a logout, `kill`, Ctrl+C in a terminal) are turned into
// the same quit as the tray's quit item: the handler only records the signal, and on_quit runs later
// on the event loop with the signal's name ("SIGTERM"). Built once, after the application object.
// Where the system sends no such signals (Windows) this does nothing.
class QuitSignals {
public:
    explicit QuitSignals(std::function<void(std::string_view signal_name)> on_quit);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    struct Impl;
    Impl* impl_;
};

// A write past a file-size limit (`ulimit -f`) fails with an error the caller reports instead of
// ending the process. Call it first thing; processes started later keep it.
void ignore_file_size_signal();

}  // namespace vornic
