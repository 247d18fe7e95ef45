#include "named_pipe.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <thread>

namespace vornic::testing {

NamedPipe::NamedPipe(std::filesystem::path path, Direction direction) : path_(std::move(path)) {
    mkfifo(path_.c_str(), 0600);
    // Reading: non-blocking, so opening does not wait for a writer (Linux reports the hang-up only after
    // one came). Writing: held open for reading and writing, so the program's open never waits for us and
    // nothing written is lost before it opens.
    fd_ = ::open(path_.c_str(), (direction == Direction::FromProgram ? O_RDONLY | O_NONBLOCK : O_RDWR) | O_CLOEXEC);
}

NamedPipe::~NamedPipe() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> NamedPipe::read_all(Deadline deadline) {
    std::string out;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{fd_, POLLIN, 0};
        int rc = poll(&p, 1, int(left.count()));
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0) return std::nullopt;
        char buf[4096];
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, size_t(n));
        } else if (n == 0) {
            return out;
        } else if (errno != EAGAIN && errno != EINTR) {
            return std::nullopt;
        }
    }
}

bool NamedPipe::write(const std::string& text) {
    return ::write(fd_, text.data(), text.size()) == ssize_t(text.size());
}

bool is_running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all;
    if (!std::getline(stat, all)) return false;
    // "pid (name) S ..."; the state follows the last parenthesis.
    auto close = all.rfind(')');
    return close != std::string::npos && close + 2 < all.size() && all[close + 2] != 'Z';
}

}  // namespace vornic::testing
