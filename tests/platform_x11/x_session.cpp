/*
 * Runs the programs that the X11 tests need: a private Xvfb server, openbox on it when asked for,
 * and helper programs that either run to completion or stay in the background. Every child is
 * started by spawn_process, which returns a pid to reap and a pidfd that can be polled for the
 * exit together with the pipes. XSession::start brings up the server first, learns its display
 * number through a pipe, connects, and only then starts the window manager. Each wait is bound to
 * a deadline, so a hung program fails a test instead of blocking it. BackgroundProgram owns its
 * process and descriptors and ends the process when destroyed.
 */
#include "x_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "xcb_connect.hpp"
#include "xcb_support.hpp"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace vornic::testing {
namespace {

// A deadline that has passed gives 0, so poll looks once and returns; a negative number would make
// it wait forever. The upper bound, about 12 days, keeps the value within an int.
int remaining_ms(Deadline deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return int(std::clamp<int64_t>(left.count(), 0, 1 << 30));
}

// The default argument reads errno at the call. posix_spawnp returns its error code instead, so
// that caller passes it in.
std::string errno_text(const std::string& what, int err = errno) { return what + ": " + std::strerror(err); }

struct Pipe {
    int read = -1;
    int write = -1;
};

// Both ends close on exec, so a child gets only the ends that are duplicated for it. A stray copy
// of a write end in another child would keep the reader from ever seeing the end of the stream.
std::expected<Pipe, std::string> make_pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(errno_text("pipe2"));
    return Pipe{fds[0], fds[1]};
}

// Resetting to -1 makes a second call harmless and lets poll skip the entry, as it ignores
// negative descriptors.
void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Where a child's standard stream comes from: an fd of ours, /dev/null, or the test's own.
struct Redirect {
    enum class Kind { Inherit, DevNull, Fd } kind = Kind::Inherit;
    int fd = -1;
};
Redirect from_fd(int fd) { return {Redirect::Kind::Fd, fd}; }
const Redirect kDevNull{Redirect::Kind::DevNull, -1};
const Redirect kInherit{};

// The pidfd becomes readable when the process ends. The process still has to be reaped with
// waitpid through its pid.
struct Spawned {
    pid_t pid;
    int pidfd;
};

std::expected<Spawned, std::string> spawn_process(const std::vector<std::string>& argv,
                                                  const std::vector<std::string>& env, Redirect in, Redirect out,
                                                  Redirect err, std::optional<std::pair<int, int>> extra_fd = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const Redirect redirects[3] = {in, out, err};
    for (int target = 0; target < 3; ++target) {
        const auto& r = redirects[target];
        // The duplicate does not carry close-on-exec, so the child keeps it while the original
        // closes.
        if (r.kind == Redirect::Kind::Fd) posix_spawn_file_actions_adddup2(&actions, r.fd, target);
        if (r.kind == Redirect::Kind::DevNull)
            posix_spawn_file_actions_addopen(&actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    if (extra_fd) posix_spawn_file_actions_adddup2(&actions, extra_fd->first, extra_fd->second);

    // The test process ignores SIGPIPE; its children get the default back.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // An ignored signal stays ignored across exec, so without this a child writing to a closed
    // pipe would get an error where it normally ends.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    // The pointers refer into argv and env, which outlive the call, and both arrays must end with
    // a null pointer. argv needs at least the program name.
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return std::unexpected(errno_text("could not start " + argv[0], rc));
    // The child has not been waited for yet, so its pid cannot have been reused even if it has
    // already ended.
    int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) {
        auto text = errno_text("pidfd_open");
        // Without a pidfd nobody could wait for the child with a deadline, so it is killed and
        // reaped here rather than left running.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return std::unexpected(text);
    }
    fcntl(pidfd, F_SETFD, FD_CLOEXEC);
    return Spawned{pid, pidfd};
}

// A process ended by a signal has no exit code and is reported as -1.
int exit_code_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Reads what is there without blocking; false at the end of the stream.
bool drain(int fd, std::string& into) {
    // The descriptor must be non-blocking: the loop stops when read reports EAGAIN, and on a
    // blocking pipe it would hang once the pipe is empty. Errors other than EINTR and EAGAIN count
    // as the end of the stream.
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            into.append(buf, size_t(n));
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        return errno == EAGAIN;
    }
}

// Writing to a child that has closed its stdin then fails with EPIPE instead of ending the test
// process. The setting holds for the whole process.
void ignore_sigpipe() {
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &sa, nullptr);
}

}  // namespace

std::vector<std::string> program_environment(const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::string> env;
    // Inherited entries whose name is in extra are dropped, so the new value does not compete with
    // the old one: with DISPLAY in extra, an inherited "DISPLAY=:0" is left out.
    auto replaced = [&](const std::string& entry) {
        auto name = entry.substr(0, entry.find('='));
        return std::any_of(extra.begin(), extra.end(), [&](auto& kv) { return kv.first == name; });
    };
    for (char** e = environ; *e; ++e)
        if (!replaced(*e)) env.emplace_back(*e);
    for (auto& [k, v] : extra)
        env.push_back(k + "=" + v);
    return env;
}

// ---- BackgroundProgram ----

BackgroundProgram::BackgroundProgram(pid_t pid, int pidfd, int stdin_fd, int stdout_fd)
    : pid_(pid), pidfd_(pidfd), stdin_fd_(stdin_fd), stdout_fd_(stdout_fd) {
    // read_line drains the pipe until it is empty, which needs a non-blocking descriptor. The
    // stdin end is left as it is, so write waits while the pipe is full.
    if (stdout_fd_ >= 0) set_nonblocking(stdout_fd_);
}

BackgroundProgram::~BackgroundProgram() {
    // The process is ended before the descriptors close, because wait_exit polls the pidfd.
    terminate();
    close_fd(stdin_fd_);
    close_fd(stdout_fd_);
    close_fd(pidfd_);
}

// Loops because a pipe may take only part of the text. False means that stdin was closed before or
// that the program no longer reads; part of the text may have been sent by then.
bool BackgroundProgram::write(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        if (stdin_fd_ < 0) return false;
        ssize_t n = ::write(stdin_fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

void BackgroundProgram::close_stdin() { close_fd(stdin_fd_); }

std::optional<std::string> BackgroundProgram::read_line(Deadline deadline) {
    for (;;) {
        // Buffered lines come first, so they are returned even after the deadline or the end of
        // the output. With "a\nb" in the buffer the call returns "a" and keeps "b" until its
        // newline arrives.
        auto nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        if (stdout_fd_ < 0) return std::nullopt;
        pollfd p{stdout_fd_, POLLIN, 0};
        int rc = poll(&p, 1, remaining_ms(deadline));
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0) return std::nullopt;
        // At the end of the output the loop goes round once more, so complete lines that came with
        // the last read are still returned; after that the closed descriptor ends it.
        if (!drain(stdout_fd_, buffer_)) close_fd(stdout_fd_);
    }
}

std::optional<std::string> BackgroundProgram::wait_for_line(const std::function<bool(const std::string&)>& pred,
                                                            Deadline deadline) {
    // Lines that do not match are consumed and lost to later calls. The deadline covers the whole
    // search, not each line.
    while (auto line = read_line(deadline))
        if (pred(*line)) return line;
    return std::nullopt;
}

// Returns nothing on a timeout and can be called again; once the process is reaped the stored code
// is returned. The pidfd is polled first, so the waitpid below finds a process that has already
// ended and does not block.
std::optional<int> BackgroundProgram::wait_exit(Deadline deadline) {
    if (reaped_) return exit_code_;
    for (;;) {
        pollfd p{pidfd_, POLLIN, 0};
        int rc = poll(&p, 1, remaining_ms(deadline));
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0) return std::nullopt;
        break;
    }
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // After this the pid may belong to another process, so terminate checks the flag before it
    // sends a signal.
    reaped_ = true;
    exit_code_ = exit_code_of(status);
    return exit_code_;
}

void BackgroundProgram::terminate() {
    if (reaped_) return;
    kill(pid_, SIGTERM);
    // The test is whether there is a result, not its value: exit code 0 counts as ended too. A
    // program that ignores SIGTERM for 3 seconds is killed.
    if (wait_exit(deadline_in(3s))) return;
    kill(pid_, SIGKILL);
    wait_exit(deadline_in(10s));
}

// ---- XSession ----

std::expected<std::unique_ptr<XSession>, std::string> XSession::start(XSessionOptions options) {
    ignore_sigpipe();
    std::unique_ptr<XSession> session(new XSession());
    session->options_ = options;
    // On an early return the unique_ptr destroys the half-started session, whose destructor stops
    // whatever is already running.
    if (auto r = session->start_server(); !r) return std::unexpected(r.error());
    if (options.window_manager)
        if (auto r = session->start_window_manager(); !r) return std::unexpected(r.error());
    return session;
}

XSession::~XSession() {
    // Clients go before their server: first our connection, then the window manager, then Xvfb.
    if (conn_) xcb_disconnect(conn_);
    window_manager_.reset();
    server_.reset();
}

std::vector<std::string> XSession::environment(const std::vector<std::pair<std::string, std::string>>& extra) const {
    auto with_display = extra;
    with_display.emplace_back("DISPLAY", display_);
    return program_environment(with_display);
}

std::expected<void, std::string> XSession::start_server() {
    auto fds = make_pipe();
    if (!fds) return std::unexpected(fds.error());
    // The child sees the write end under a number of our choosing, without close-on-exec.
    const int child_fd = fds->write == 3 ? 4 : 3;
    // With -displayfd the server picks a free display number itself, so sessions can run side by
    // side. -noreset keeps it from resetting, and dropping its state, when the last client
    // disconnects.
    std::vector<std::string> argv = {
        "Xvfb",
        "-displayfd",
        std::to_string(child_fd),
        "-screen",
        "0",
        std::to_string(options_.width) + "x" + std::to_string(options_.height) + "x" + std::to_string(options_.depth),
        "-nolisten",
        "tcp",
        "-noreset",
        "+extension",
        "RANDR"};
    if (!options_.shm) {
        argv.push_back("-extension");
        argv.push_back("MIT-SHM");
    }
    auto child = spawn_process(argv, environment({}), kDevNull, kDevNull, kDevNull, std::pair{fds->write, child_fd});
    // With our copy of the write end closed, an Xvfb that dies early ends the stream, and
    // read_line returns at once instead of using up the timeout.
    close_fd(fds->write);
    if (!child) {
        close_fd(fds->read);
        return std::unexpected(child.error());
    }
    // The read end now belongs to server_, which closes it. There is no stdin to write to, hence
    // the -1.
    server_ = std::make_unique<BackgroundProgram>(child->pid, child->pidfd, -1, fds->read);

    // Xvfb writes the display number and a line end once it accepts connections.
    auto line = server_->read_line(deadline_in(options_.start_timeout));
    if (!line || line->empty()) return std::unexpected(std::string("Xvfb did not report its display number"));
    display_ = ":" + *line;

    int screen_number = 0;
    // The connection is stored before it is checked, so the destructor releases it after a failure
    // as well.
    conn_ = x11::connect_one_at_a_time(display_, &screen_number);
    if (int err = xcb_connection_has_error(conn_))
        return std::unexpected("cannot connect to " + display_ + " (xcb error " + std::to_string(err) + ")");
    auto it = xcb_setup_roots_iterator(xcb_get_setup(conn_));
    for (int i = 0; i < screen_number; ++i)
        xcb_screen_next(&it);
    screen_ = it.data;
    return {};
}

std::expected<void, std::string> XSession::start_window_manager() {
    // The events are selected before openbox starts, so no property it sets on the root window
    // goes unnoticed.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(conn_, screen_->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(conn_);

    auto wm = spawn_process({"openbox"}, environment({}), kDevNull, kDevNull, kDevNull);
    if (!wm) return std::unexpected(wm.error());
    window_manager_ = std::make_unique<BackgroundProgram>(wm->pid, wm->pidfd, -1, -1);

    // openbox announces itself on the root window, then publishes the work area once its screen is set up.
    const auto deadline = deadline_in(options_.start_timeout);
    auto is_property_notify = [](const xcb_generic_event_t& e) {
        // The top bit marks events sent by another client and is masked off to get the type.
        return (e.response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
    };
    auto announced = [&] { return root_property("_NET_SUPPORTING_WM_CHECK") && root_property("_NET_WORKAREA"); };
    while (!announced())
        if (!wait_for_event(is_property_notify, deadline))
            return std::unexpected(std::string("openbox did not announce itself on ") + display_);

    // A map request made while openbox is still starting can be lost, so a probe window is mapped (again,
    // if need be) until openbox manages it; then the window manager is taking requests.
    const xcb_window_t probe = xcb_generate_id(conn_);
    // Structure events on the probe itself bring the MapNotify that probe_mapped looks for.
    const uint32_t probe_mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(conn_, XCB_COPY_FROM_PARENT, probe, screen_->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen_->root_visual, XCB_CW_EVENT_MASK, &probe_mask);
    auto probe_mapped = [&](const xcb_generic_event_t& e) {
        return (e.response_type & 0x7f) == XCB_MAP_NOTIFY &&
               reinterpret_cast<const xcb_map_notify_event_t&>(e).window == probe;
    };
    for (;;) {
        // Mapping a window that is already mapped has no effect, so repeating the request is
        // harmless. Each attempt waits 250 ms, or less when the overall deadline is nearer.
        xcb_map_window(conn_, probe);
        xcb_flush(conn_);
        if (wait_for_event(probe_mapped, std::min(deadline, deadline_in(250ms)))) break;
        if (std::chrono::steady_clock::now() >= deadline)
            return std::unexpected(std::string("openbox did not manage windows on ") + display_);
    }
    // Gone from openbox's client list again before any test window appears.
    xcb_destroy_window(conn_, probe);
    xcb_flush(conn_);
    // The list is an array of 32-bit window ids delivered as bytes, so each id is copied out with
    // memcpy. A missing list counts as not containing the probe.
    auto lists_probe = [&] {
        auto list = root_property("_NET_CLIENT_LIST");
        if (!list) return false;
        for (size_t i = 0; i + 4 <= list->size(); i += 4) {
            uint32_t w;
            std::memcpy(&w, list->data() + i, 4);
            if (w == probe) return true;
        }
        return false;
    };
    while (lists_probe())
        if (!wait_for_event(is_property_notify, deadline))
            return std::unexpected(std::string("openbox kept a destroyed window on ") + display_);

    // The root events are switched off again, so later property changes do not pile up unread on
    // this connection.
    const uint32_t none = 0;
    xcb_change_window_attributes(conn_, screen_->root, XCB_CW_EVENT_MASK, &none);
    xcb_flush(conn_);
    return {};
}

// Changes the environment of the test process itself, for code that reads DISPLAY there; run and
// spawn pass it to their children without this.
void XSession::set_display_env() const { setenv("DISPLAY", display_.c_str(), 1); }

ProgramResult XSession::run(const std::vector<std::string>& argv, const RunOptions& options) const {
    RunOptions with_display = options;
    with_display.env.emplace_back("DISPLAY", display_);
    return run_program(argv, with_display);
}

// Runs a program to its end, feeding stdin while collecting stdout and stderr. If it cannot be
// started, the reason is put in result.err, where callers already look for the program's own
// messages.
ProgramResult run_program(const std::vector<std::string>& argv, const RunOptions& options) {
    ProgramResult result;
    auto in = make_pipe();
    auto out = make_pipe();
    auto err = make_pipe();
    if (!in || !out || !err) {
        result.err = "pipes could not be made";
        return result;
    }
    auto child = spawn_process(argv, program_environment(options.env), from_fd(in->read), from_fd(out->write),
                               from_fd(err->write));
    // The child has its own copies. If ours stayed open, the end of its output and a closed stdin
    // would go unnoticed.
    close_fd(in->read);
    close_fd(out->write);
    close_fd(err->write);
    if (!child) {
        close_fd(in->write);
        close_fd(out->read);
        close_fd(err->read);
        result.err = child.error();
        return result;
    }
    for (int fd : {in->write, out->read, err->read})
        set_nonblocking(fd);
    // With nothing to send, the program sees the end of its input at once instead of waiting for
    // more.
    if (options.stdin_data.empty()) close_fd(in->write);

    const auto deadline = deadline_in(options.timeout);
    size_t written = 0;
    bool exited = false;
    while (!exited) {
        // All streams are served in one poll, because a program blocked on a full output pipe
        // would stop reading its input and both sides would wait for each other. Entries whose
        // descriptor is already closed hold -1 and are ignored.
        pollfd p[4] = {
            {child->pidfd, POLLIN, 0}, {out->read, POLLIN, 0}, {err->read, POLLIN, 0}, {in->write, POLLOUT, 0}};
        int rc = poll(p, 4, remaining_ms(deadline));
        if (rc < 0 && errno == EINTR) continue;
        // The deadline covers the whole run. The child is killed here and reaped below like one
        // that ended by itself.
        if (rc == 0) {
            kill(child->pid, SIGKILL);
            result.timed_out = true;
            break;
        }
        if (p[1].revents && !drain(out->read, result.out)) close_fd(out->read);
        if (p[2].revents && !drain(err->read, result.err)) close_fd(err->read);
        if (p[3].revents & POLLOUT) {
            // A large input goes out in parts as the pipe takes it. EAGAIN means trying again on
            // the next round; any other error means nobody reads it, so the rest is dropped.
            ssize_t n = ::write(in->write, options.stdin_data.data() + written, options.stdin_data.size() - written);
            if (n > 0) written += size_t(n);
            if (written == options.stdin_data.size() || (n < 0 && errno != EAGAIN)) close_fd(in->write);
        } else if (p[3].revents) {
            close_fd(in->write);
        }
        // The loop ends with the process and not with its streams, since a background child that
        // inherited them could hold them open for long.
        exited = p[0].revents != 0;
    }
    int status = 0;
    while (waitpid(child->pid, &status, 0) < 0 && errno == EINTR) {
    }
    // What the program wrote before it ended is in the pipes; a background child it left may keep them open.
    if (out->read >= 0) drain(out->read, result.out);
    if (err->read >= 0) drain(err->read, result.err);
    // After a timeout the exit code keeps its initial value, so callers should look at timed_out
    // first.
    if (!result.timed_out) result.exit_code = exit_code_of(status);
    close_fd(in->write);
    close_fd(out->read);
    close_fd(err->read);
    ::close(child->pidfd);
    return result;
}

std::expected<std::unique_ptr<BackgroundProgram>, std::string> XSession::spawn(
    const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env) const {
    auto in = make_pipe();
    if (!in) return std::unexpected(in.error());
    auto out = make_pipe();
    if (!out) return std::unexpected(out.error());
    // stderr is inherited, so the program's error messages appear in the test's own output.
    auto child = spawn_process(argv, environment(env), from_fd(in->read), from_fd(out->write), kInherit);
    close_fd(in->read);
    close_fd(out->write);
    if (!child) {
        close_fd(in->write);
        close_fd(out->read);
        return std::unexpected(child.error());
    }
    // The process and the two remaining pipe ends now belong to the returned object. The caller
    // has to keep it for as long as the program should run.
    return std::make_unique<BackgroundProgram>(child->pid, child->pidfd, in->write, out->read);
}

bool XSession::wait_for_event(const std::function<bool(const xcb_generic_event_t&)>& pred, Deadline deadline) const {
    return x11::wait_for_event(conn_, pred, deadline) != nullptr;
}

xcb_atom_t XSession::atom(const std::string& name) const {
    // The 0 asks the server to create the atom if it does not exist yet, so a name that openbox
    // has not used so far still yields one. XCB_ATOM_NONE comes back only when there is no reply.
    x11::Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, uint16_t(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<std::vector<uint8_t>> XSession::root_property(const std::string& name) const {
    auto p = x11::get_property(conn_, screen_->root, atom(name), size_t{1} << 30);
    if (!p) return std::nullopt;
    // The bytes are raw, so the caller has to know the property's format, as lists_probe does with
    // its 32-bit ids.
    return std::move(p->bytes);
}

}  // namespace vornic::testing
