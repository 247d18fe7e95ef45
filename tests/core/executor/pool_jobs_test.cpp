/*
 * Tests PoolJobs, which shares a numbered set of jobs between the calling thread and a thread pool
 * and returns when all of them are done. The caller takes jobs itself, so a run completes even if
 * the pool has no free thread. The tests cover the spread over threads, a busy pool, the limit set
 * by the processor count, and a job that throws.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "executor/pool_jobs.hpp"
#include "executor/thread_pool.hpp"

namespace vornic {
namespace {

TEST(PoolJobs, EveryJobRunsOnceSpreadOverTheCallerAndThePool) {
    ThreadPool pool("jobs", 3);
    // Three pool threads and the caller make a width of 4, well under the 16 processors given.
    PoolJobs jobs(pool, 3, 16);
    EXPECT_EQ(jobs.width(), 4u);
    for (size_t count : {1u, 2u, 4u, 37u}) {
        std::vector<std::atomic<int>> runs(count);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        // Each job waits until a second thread has taken one, so a run on one thread alone would hang
        // here instead of passing: the pool must join in.
        std::atomic<size_t> started{0};
        jobs.run(count, [&](size_t i) {
            ++runs[i];
            {
                std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            }
            // The first job to start spins until another has started, which takes a second thread.
            // A run of one job skips this, as no other would ever come.
            if (count > 1 && started.fetch_add(1) == 0)
                while (started.load() < 2)
                    std::this_thread::yield();
        });
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(runs[i].load(), 1) << "job " << i << " of " << count;
        if (count > 1) {
            EXPECT_GE(threads.size(), 2u) << count;
        }
    }
}

TEST(PoolJobs, TheCallerFinishesAloneWhenThePoolIsBusy) {
    ThreadPool pool("jobs", 1);
    PoolJobs jobs(pool, 1, 16);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    pool.post([released] { released.wait(); });
    std::vector<int> runs(5);
    // The pool's thread is released only after this call, so run must not wait for it to join in.
    // The caller does all five jobs.
    jobs.run(runs.size(), [&](size_t i) { ++runs[i]; });  // the only pool thread is held
    EXPECT_EQ(runs, std::vector<int>(5, 1));
    release.set_value();
}

TEST(PoolJobs, OneProcessorMeansTheCallingThreadAlone) {
    ThreadPool pool("jobs", 2);
    // With one processor the width drops to 1 although the pool has two threads. The set below has
    // no lock, which works because just the caller runs the jobs.
    PoolJobs jobs(pool, 2, 1);
    EXPECT_EQ(jobs.width(), 1u);
    const auto caller = std::this_thread::get_id();
    std::set<std::thread::id> threads;
    jobs.run(6, [&](size_t) { threads.insert(std::this_thread::get_id()); });
    EXPECT_EQ(threads, std::set<std::thread::id>{caller});
    EXPECT_EQ(PoolJobs(pool, 2, 0).width(), 1u) << "an unknown processor count";
}

TEST(PoolJobs, AJobThatThrowsIsRethrownAfterTheOthersFinished) {
    ThreadPool pool("jobs", 2);
    PoolJobs jobs(pool, 2, 8);
    std::atomic<int> finished{0};
    // Job 4 of the nine throws and the other 8 count themselves. The counter is read once the
    // exception has arrived, so a rethrow before the rest had finished could show up as a smaller
    // number.
    EXPECT_THROW(jobs.run(9,
                          [&](size_t i) {
                              if (i == 4) throw std::runtime_error("job 4");
                              ++finished;
                          }),
                 std::runtime_error);
    EXPECT_EQ(finished.load(), 8);
}

}  // namespace
}  // namespace vornic
