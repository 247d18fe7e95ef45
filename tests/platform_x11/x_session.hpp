#pragma once

#include <xcb/xcb.h>
#include <sys/types.h>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vornic::testing {

using namespace std::chrono_literals;
using Deadline = std::chrono::steady_clock::time_point;

inline Deadline deadline_in(std::chrono::milliseconds ms) { return std::chrono::steady_clock::now() + ms; }

// What a finished program left behind.
struct ProgramResult {
    int exit_code = -1;  // -1 when it was killed by a signal or by the timeout
    bool timed_out = false;
    std::string out;
    std::string err;
    bool ok() const { return exit_code == 0 && !timed_out; }
};

struct RunOptions {
    std::string stdin_data;                                // written to the program, then stdin is closed
    std::chrono::milliseconds timeout = 10s;               // the program is killed after this
    std::vector<std::pair<std::string, std::string>> env;  // extra or replaced variables
};

// This process's environment with the given variables added or replaced.
std::vector<std::string> program_environment(const std::vector<std::pair<std::string, std::string>>& extra);
// Runs a program and waits for it (up to the timeout), capturing stdout and stderr. A program that forks a
// background child (xclip -i) returns when the direct child exits.
ProgramResult run_program(const std::vector<std::string>& argv, const RunOptions& options = {});

// A program running in the background with pipes to its stdin and stdout (stderr goes to the test's
// stderr). Terminated and reaped when destroyed.
class BackgroundProgram {
public:
    BackgroundProgram(pid_t pid, int pidfd, int stdin_fd, int stdout_fd);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    pid_t pid() const { return pid_; }
    // Writes to the program's stdin; false when it no longer reads.
    bool write(const std::string& text);
    void close_stdin();
    // The next line of its stdout (without the line end); none at the deadline or at the end of output.
    std::optional<std::string> read_line(Deadline deadline);
    // Waits for a line that satisfies the predicate, skipping the others.
    std::optional<std::string> wait_for_line(const std::function<bool(const std::string&)>& pred, Deadline deadline);
    // Waits until the program has ended; its exit code, or none at the deadline.
    std::optional<int> wait_exit(Deadline deadline);
    // SIGTERM, then SIGKILL when it does not end within a short deadline.
    void terminate();

private:
    pid_t pid_;
    int pidfd_;
    int stdin_fd_;
    int stdout_fd_;
    std::string buffer_;
    bool reaped_ = false;
    int exit_code_ = -1;
};

struct XSessionOptions {
    int width = 1920;
    int height = 1080;
    int depth = 24;
    bool window_manager = true;  // openbox, ready before start() returns
    bool shm = true;             // false starts the server without the MIT-SHM extension
    std::chrono::milliseconds start_timeout = 15s;
};

// A private X server (Xvfb -displayfd) with openbox on it, torn down with everything this object started.
// Each test (or suite) starts its own. Readiness is awaited on conditions with deadlines, never by sleeping.
// The journeys and scripts/run get their desktop from scripts/x-session; this fixture starts its two
// processes itself: it needs a connection of its own anyway and awaits openbox through its events (up to
// a probe window openbox has managed, which the script does not wait for), it starts servers the script
// does not (without MIT-SHM, with -noreset), and it reaps its children through pidfds, so a test that
// fails or is killed leaves no supervising shell with a server behind it.
class XSession {
public:
    static std::expected<std::unique_ptr<XSession>, std::string> start(XSessionOptions options = {});
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // ":N", for DISPLAY or xcb_connect.
    const std::string& display() const { return display_; }
    const XSessionOptions& options() const { return options_; }
    // The fixture's own connection (for reading properties or waiting on the root window).
    xcb_connection_t* connection() const { return conn_; }
    xcb_screen_t* screen() const { return screen_; }
    // Points this process's DISPLAY at the server, for code that connects to the default display.
    // Call it before the test starts threads of its own.
    void set_display_env() const;

    // run_program with DISPLAY set to this server.
    ProgramResult run(const std::vector<std::string>& argv, const RunOptions& options = {}) const;
    // Starts a program with DISPLAY set to this server and leaves it running.
    std::expected<std::unique_ptr<BackgroundProgram>, std::string> spawn(
        const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env = {}) const;

    // Waits on the fixture's connection until an event satisfies the predicate (the predicate sees every
    // event; the caller selects the events it needs first). False at the deadline.
    bool wait_for_event(const std::function<bool(const xcb_generic_event_t&)>& pred, Deadline deadline) const;
    // A root window property as raw bytes (any type); none when it is not set.
    std::optional<std::vector<uint8_t>> root_property(const std::string& name) const;
    xcb_atom_t atom(const std::string& name) const;

private:
    XSession() = default;
    std::expected<void, std::string> start_server();
    std::expected<void, std::string> start_window_manager();
    std::vector<std::string> environment(const std::vector<std::pair<std::string, std::string>>& extra) const;

    XSessionOptions options_;
    std::string display_;
    xcb_connection_t* conn_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    std::unique_ptr<BackgroundProgram> server_;
    std::unique_ptr<BackgroundProgram> window_manager_;
};

}  // namespace vornic::testing
