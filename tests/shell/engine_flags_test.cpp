#include "engine_flags.hpp"

#include <gtest/gtest.h>

namespace vornic {
namespace {

TEST(EngineFlags, AddsTheSwitchesOnceAndKeepsWhatTheUserSet) {
    const QByteArray ours =
        "--disable-background-timer-throttling --disable-renderer-backgrounding "
        "--disable-backgrounding-occluded-windows --process-per-site --js-flags=--expose-gc";
    EXPECT_EQ(with_engine_flags(""), ours);
    // A user's own switches stay first; ours follow once, even when one of them is already there.
    EXPECT_EQ(with_engine_flags("  --enable-logging --v=1 "), "--enable-logging --v=1 " + ours);
    EXPECT_EQ(with_engine_flags("--disable-renderer-backgrounding"),
              "--disable-renderer-backgrounding --disable-background-timer-throttling "
              "--disable-backgrounding-occluded-windows --process-per-site --js-flags=--expose-gc");
    EXPECT_EQ(with_engine_flags(with_engine_flags("")), ours);
}

}  // namespace
}  // namespace vornic
