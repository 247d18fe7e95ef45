#include "posix_threads.hpp"

#include <pthread.h>

#include <system_error>
#include <thread>

namespace vornic {

OsStatus PosixThreads::spawn(const std::string& name, std::function<void()> body) {
    try {
        std::thread(std::move(body)).detach();
    } catch (const std::system_error& e) {
        return os_error("could not start thread " + name + ": " + e.code().message());
    }
    return {};
}

void PosixThreads::name_current(const std::string& name) {
    // Linux limits names to 15 characters plus the terminator.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

}  // namespace vornic
