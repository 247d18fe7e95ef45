/*
 * Tests the executor, which keeps commands and blocking work on two separate pools, and the thread
 * pool on its own. Promises and futures hold tasks back or report where they ran, so the order of
 * events does not depend on sleeping. Several tests put the pool in an inner block and check the
 * results after it, because destruction finishes the queued tasks first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "executor/executor.hpp"
#include "executor/thread_pool.hpp"
#include "fakes/test_log.hpp"

namespace vornic {
namespace {

thread_local std::string current_name;

// Records the names the pools give their threads and keeps each on its thread, so a task can tell
// where it runs.
struct Namer {
    // Pool threads may report their names at the same time, so the set needs the lock. It is a
    // multiset because threads of one pool share a name and are counted by it.
    std::mutex mutex;
    std::multiset<std::string> names;
    ThreadNamer fn() {
        return [this](const std::string& name) {
            current_name = name;
            std::lock_guard lock(mutex);
            names.insert(name);
        };
    }
};

// Takes the function that posts a task, so one helper serves both pools. It blocks until the task
// has run and returns the name its thread was given.
std::string name_of_thread_running(auto spawn) {
    std::promise<std::string> where;
    spawn([&where] { where.set_value(current_name); });
    return where.get_future().get();
}

TEST(Executor, CommandsAndBlockingWorkRunOnTheirOwnNamedPools) {
    testing::TestLog log;
    Namer namer;
    {
        // Two command threads and three blocking ones: different sizes, so the counts below would
        // show the pools being swapped.
        Executor executor(log.logger, 2, 3, namer.fn());
        EXPECT_EQ(name_of_thread_running([&](auto f) { executor.spawn(std::move(f)); }), "vornic-worker");
        EXPECT_EQ(name_of_thread_running([&](auto f) { executor.spawn_blocking(std::move(f)); }), "vornic-blocking");
    }
    EXPECT_EQ(namer.names.count("vornic-worker"), 2u);
    EXPECT_EQ(namer.names.count("vornic-blocking"), 3u);
}

TEST(Executor, BothPoolsWorkAtOnceSoABlockingTaskDoesNotStallCommands) {
    testing::TestLog log;
    Executor executor(log.logger, 1, 1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    executor.spawn_blocking([released] { released.wait(); });
    // The only worker is free while the only blocking thread waits.
    std::promise<void> ran;
    executor.spawn([&ran] { ran.set_value(); });
    // The time limit turns a stall into a failed check instead of an endless wait.
    EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    release.set_value();
}

TEST(ThreadPool, OneThreadRunsTasksInOrderAndDestructionFinishesTheQueue) {
    std::vector<int> order;
    {
        ThreadPool pool("ordered", 1, {}, {});
        std::promise<void> hold;
        std::shared_future<void> held = hold.get_future().share();
        pool.post([held] { held.wait(); });  // everything below queues up behind it
        // The vector needs no lock: a single pool thread appends to it, and the test reads it
        // after the pool is gone.
        for (int i = 0; i < 50; ++i)
            pool.post([&order, i] { order.push_back(i); });
        hold.set_value();
    }
    std::vector<int> expected(50);
    for (int i = 0; i < 50; ++i)
        expected[i] = i;
    EXPECT_EQ(order, expected);
}

TEST(Executor, AThrowingTaskIsLoggedAndThePoolGoesOn) {
    testing::TestLog log;
    std::atomic<int> after{0};
    {
        Executor executor(log.logger, 1, 1);
        executor.spawn([] { throw std::runtime_error("boom"); });
        // An int is no std::exception and has no message, so it is logged as "unknown exception".
        executor.spawn([] { throw 42; });
        executor.spawn_blocking([] { throw std::length_error("too long"); });
        // Each pool has one thread, so these tasks run after the throwing ones. Three rounds on
        // two pools give the 6 expected below.
        for (int i = 0; i < 3; ++i) {
            executor.spawn([&after] { ++after; });
            executor.spawn_blocking([&after] { ++after; });
        }
    }
    EXPECT_EQ(after, 6);
    EXPECT_EQ(log.sink->matching("[ERROR][vornic_lib::exec] task on vornic-worker failed: boom").size(), 1u);
    EXPECT_EQ(log.sink->matching("[ERROR][vornic_lib::exec] task on vornic-worker failed: unknown exception").size(),
              1u);
    EXPECT_EQ(log.sink->matching("[ERROR][vornic_lib::exec] task on vornic-blocking failed: too long").size(), 1u);
}

}  // namespace
}  // namespace vornic
