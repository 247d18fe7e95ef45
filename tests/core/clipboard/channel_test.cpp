/*
 * Sends events into a ClipboardChannel and takes them out in order with recv and recv_for, first
 * on one thread and then across two; what was queued before close still comes out.
 */
#include <gtest/gtest.h>

#include <thread>

#include "clipboard/clipboard_channel.hpp"

namespace vornic {
namespace {

TEST(ClipboardChannel, FifoThenClosed) {
    ClipboardChannel ch;
    for (int i = 0; i < 10; ++i)
        ch.send({std::to_string(i), false});
    ch.close();
    ch.send({"after close", false});  // dropped
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ch.recv()->source, std::to_string(i));
    EXPECT_EQ(ch.recv(), std::nullopt);
    EXPECT_EQ(ch.recv_for(5).wait, ClipboardEventSource::Wait::Closed);
}

TEST(ClipboardChannel, TimedWaitSeesEventsFromAnotherThread) {
    ClipboardChannel ch;
    EXPECT_EQ(ch.recv_for(1).wait, ClipboardEventSource::Wait::Timeout);
    std::thread sender([&] { ch.send({"late", true}); });
    // The ten seconds are only an upper bound: the send ends the wait.
    auto got = ch.recv_for(10'000);
    sender.join();
    ASSERT_EQ(got.wait, ClipboardEventSource::Wait::Event);
    EXPECT_TRUE(got.event->is_private);
}

}  // namespace
}  // namespace vornic
