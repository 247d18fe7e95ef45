#pragma once

#include <system_error>
#include <thread>

#include "ports/threads.hpp"

namespace vornic {

// Starts every body on a detached std::thread; each platform adds how a thread is named.
class DetachedThreads : public Threads {
public:
    OsStatus spawn(const std::string& name, std::function<void()> body) override {
        try {
            std::thread(std::move(body)).detach();
        } catch (const std::system_error& e) {
            return os_error("could not start thread " + name + ": " + e.code().message());
        }
        return {};
    }
};

}  // namespace vornic
