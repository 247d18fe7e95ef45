#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "posix_threads.hpp"

namespace vornic::testing {
namespace {

int own_nice() { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); }

// A lowered thread runs below the others; the thread that started it and the rest keep their priority,
// and what the lowered thread starts runs lowered too.
TEST(PosixThreads, LoweringTouchesTheCallingThreadAlone) {
    x11::PosixThreads threads;
    const int before = own_nice();
    std::promise<std::pair<int, int>> seen;
    auto result = seen.get_future();
    ASSERT_TRUE(threads.spawn("lowered", [&] {
        threads.lower_current_priority();
        const int lowered = own_nice();
        std::promise<int> child;
        auto child_nice = child.get_future();
        std::thread([&] { child.set_value(own_nice()); }).join();
        seen.set_value({lowered, child_nice.get()});
    }));
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto [lowered, child] = result.get();
    EXPECT_EQ(lowered, std::min(19, before + 10));
    EXPECT_EQ(child, lowered);
    EXPECT_EQ(own_nice(), before);
}

}  // namespace
}  // namespace vornic::testing
