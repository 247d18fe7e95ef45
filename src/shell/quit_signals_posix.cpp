#include "quit_signals.hpp"

#include <QSocketNotifier>

#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vornic {
namespace {

// The write end of the pipe, for the handler; -1 when no QuitSignals exists.
volatile sig_atomic_t g_write_fd = -1;

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::string_view signal_name(int sig) {
    switch (sig) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return "a signal";
    }
}

// Only async-signal-safe work: one byte into the pipe, errno left as it was.
void on_signal(int sig) {
    const int saved = errno;
    const int fd = g_write_fd;
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(sig);
        (void)!::write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

struct QuitSignals::Impl {
    int fds[2] = {-1, -1};
    QSocketNotifier* notifier = nullptr;
    std::function<void(std::string_view)> on_quit;
};

QuitSignals::QuitSignals(std::function<void(std::string_view signal_name)> on_quit) : impl_(new Impl) {
    impl_->on_quit = std::move(on_quit);
    if (::pipe2(impl_->fds, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the signals keep their default then
    g_write_fd = impl_->fds[1];
    impl_->notifier = new QSocketNotifier(impl_->fds[0], QSocketNotifier::Read);
    QObject::connect(impl_->notifier, &QSocketNotifier::activated, [impl = impl_] {
        unsigned char byte = 0;
        while (::read(impl->fds[0], &byte, 1) == 1)
            if (impl->on_quit) impl->on_quit(signal_name(byte));
    });
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : kSignals)
        ::sigaction(sig, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    for (int sig : kSignals)
        std::signal(sig, SIG_DFL);
    g_write_fd = -1;
    delete impl_->notifier;
    for (int fd : impl_->fds)
        if (fd >= 0) ::close(fd);
    delete impl_;
}

void ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace vornic
