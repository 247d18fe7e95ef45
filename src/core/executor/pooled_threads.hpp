#pragma once

#include <string>

#include "executor/executor.hpp"
#include "ports/threads.hpp"

namespace vornic {

// The program's threads: threads that last come from the platform, short work goes to the executor's
// pools (a shortcut's action to the blocking pool, scheme requests to the request pool) instead of a
// thread of its own per press or per thumbnail. A task that names its thread gives the pool's name back
// when it ends.
class PooledThreads final : public Threads {
public:
    PooledThreads(Threads& platform, Executor& executor) : platform_(platform), executor_(executor) {}

    OsStatus spawn(const std::string& name, std::function<void()> body) override {
        return platform_.spawn(name, std::move(body));
    }
    OsStatus post(TaskPool pool, const std::string& name, std::function<void()> body) override;
    void name_current(const std::string& name) override { platform_.name_current(name); }
    void lower_current_priority() override { platform_.lower_current_priority(); }

private:
    Threads& platform_;
    Executor& executor_;
};

}  // namespace vornic
