#include "xdg_launcher.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace vornic::x11 {

XdgLauncher::XdgLauncher(Threads& threads, std::string program) : threads_(threads), program_(std::move(program)) {}

OsStatus XdgLauncher::open_folder(const std::filesystem::path& folder) {
    // An absolute path never reads as an option of the opener, whatever its name.
    std::error_code ec;
    const std::string target = std::filesystem::absolute(folder, ec).string();
    if (ec) return os_error("could not resolve " + folder.string() + ": " + ec.message());

    // The child starts with no blocked signals and SIGPIPE at its default, whatever this thread has.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    char* argv[] = {program_.data(), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program_.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return os_error("could not start " + program_ + ": " + std::strerror(rc));

    auto reaper = threads_.spawn("opener-reaper", [pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    });
    // Without a thread the child is reaped if it has already ended; the folder opens either way.
    if (!reaper) waitpid(pid, nullptr, WNOHANG);
    return {};
}

}  // namespace vornic::x11
