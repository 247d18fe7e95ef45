/*
 * Checks which thread runs each kind of work handed to PooledThreads: posted tasks run on the
 * executor's pools, spawned ones go to the platform. Naming a thread writes a thread-local string,
 * and a task sends that string back through a promise, so the test learns the name from the very
 * thread that ran the task. The second test instead blocks the request tasks and looks whether a
 * blocking task still finishes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "executor/executor.hpp"
#include "executor/pooled_threads.hpp"
#include "fakes/fake_platform.hpp"
#include "fakes/test_log.hpp"

namespace vornic {
namespace {

thread_local std::string current_name;

// The tests' platform threads, which also keep each thread's name on that thread.
struct NamingThreads : testing::FakeThreads {
    void name_current(const std::string& name) override {
        current_name = name;
        FakeThreads::name_current(name);
    }
};

std::string name_of_thread_running(Threads& threads, TaskPool pool) {
    std::promise<std::string> where;
    // The local promise can be captured by reference because get() below does not return before
    // the task has set it.
    EXPECT_TRUE(threads.post(pool, "probe", [&where] { where.set_value(current_name); }));
    return where.get_future().get();
}

TEST(PooledThreads, ShortWorkRunsOnTheExecutorsPoolsAndThreadsThatLastComeFromThePlatform) {
    testing::TestLog log;
    NamingThreads platform;
    Executor executor(
        log.logger, 1, 1, [&platform](const std::string& name) { platform.name_current(name); }, 1);
    PooledThreads threads(platform, executor);
    struct Case {
        TaskPool pool;
        std::string pool_name;
    };
    for (const auto& c : {Case{TaskPool::Blocking, "vornic-blocking"}, Case{TaskPool::Requests, "vornic-request"}}) {
        // A task that names its thread (as an action does) ...
        std::promise<std::string> where;
        ASSERT_TRUE(threads.post(c.pool, "action", [&] {
            where.set_value(current_name);
            // The name is sent first, so the test sees what the task found on its thread and not
            // what it set.
            threads.name_current("action");
        }));
        EXPECT_EQ(where.get_future().get(), c.pool_name);
        // ... leaves the pool's one thread with the pool's name for the next task.
        EXPECT_EQ(name_of_thread_running(threads, c.pool), c.pool_name);
    }
    EXPECT_TRUE(platform.spawned.empty()) << "no short task started a thread of its own";

    ASSERT_TRUE(threads.spawn("clipboard-ingest", [] {}));
    EXPECT_EQ(platform.spawned, std::vector<std::string>{"clipboard-ingest"});
    EXPECT_EQ(platform.pending(), 1u);
}

TEST(PooledThreads, AShortcutsActionDoesNotWaitBehindAPopupsRequests) {
    testing::TestLog log;
    NamingThreads platform;
    Executor executor(log.logger, 1, 1, {}, 1);
    PooledThreads threads(platform, executor);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    for (int i = 0; i < 8; ++i)  // thumbnails whose files are slow to read
        ASSERT_TRUE(threads.post(TaskPool::Requests, "resource-request", [released] { released.wait(); }));
    std::promise<void> acted;
    ASSERT_TRUE(threads.post(TaskPool::Blocking, "action", [&acted] { acted.set_value(); }));
    // The time limit turns a stuck action into a failed check instead of an endless wait.
    EXPECT_EQ(acted.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // Released only now, so no request task could finish before the action was checked.
    release.set_value();
}

}  // namespace
}  // namespace vornic
