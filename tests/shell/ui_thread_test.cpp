/*
 * Uses the test's own thread as the UI thread and a second thread as the caller, to check how work
 * and replies cross over through UiThread and post_to_living. Queued work runs only while a test
 * processes events, so each test picks the moment. A caller waiting inside call() has to be let
 * go, by processed events or by close(), before it is joined; otherwise both threads would wait
 * for each other.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <thread>

#include "guarded_reply.hpp"
#include "qt_app.hpp"
#include "ui_thread.hpp"

namespace vornic {
namespace {

using testing::process_until;

class UiThreadTest : public ::testing::Test {
protected:
    void SetUp() override { testing::qt_app(); }
    QObject context_;
    UiThread ui_{&context_};
};

TEST_F(UiThreadTest, CallFromAnotherThreadRunsOnTheUiThread) {
    const auto ui_id = QThread::currentThreadId();
    std::atomic<bool> done{false};
    // Not atomic: the worker writes it, and the test reads it only after join().
    std::optional<bool> answer;
    std::thread worker([&] {
        answer = ui_.call([&] { return QThread::currentThreadId() == ui_id; });
        done = true;
    });
    EXPECT_TRUE(process_until([&] { return done.load(); }));
    worker.join();
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(*answer);
}

TEST_F(UiThreadTest, CallOnTheUiThreadRunsDirectly) {
    // No event is processed here: a queued call would never come back.
    EXPECT_EQ(ui_.call([] { return 7; }), 7);
}

TEST_F(UiThreadTest, CloseReleasesACallerWhoseWorkNeverStarted) {
    std::atomic<bool> ran{false};
    // Starts with a value, so an empty optional at the end can only come from call() itself.
    std::optional<int> answer = 1;
    std::thread worker([&] {
        answer = ui_.call([&] {
            ran = true;
            return 2;
        });
    });
    // The UI thread is busy (it processes no events) and then shuts down while the caller waits.
    ASSERT_TRUE(ui_.wait_for_blocked_calls(1, std::chrono::seconds(10)));
    ui_.close();
    worker.join();
    EXPECT_FALSE(answer.has_value());
    // The queued work, delivered late, must not run: its captures are gone.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(ui_.post([] {}));
}

TEST_F(UiThreadTest, ReplyReachesALivingTargetOnTheUiThread) {
    auto* job = new QObject;
    const auto ui_id = QThread::currentThreadId();
    std::atomic<int> delivered{0};
    bool on_ui = false;
    std::thread request([&, target = QPointer<QObject>(job)] {
        post_to_living(ui_, target, [&](QObject&) {
            on_ui = QThread::currentThreadId() == ui_id;
            ++delivered;
        });
    });
    // Joining before any event is processed works because posting, unlike call(), does not wait
    // for the UI thread.
    request.join();
    EXPECT_TRUE(process_until([&] { return delivered.load() == 1; }));
    EXPECT_TRUE(on_ui);
    delete job;
}

TEST_F(UiThreadTest, ReplyForAJobThatWentAwayIsDropped) {
    std::atomic<int> delivered{0};
    auto* job = new QObject;
    QPointer<QObject> target(job);
    std::atomic<bool> answered{false};
    std::atomic<bool> page_closed{false};
    std::thread request([&] {
        // The answer is ready only after the page went away.
        while (!page_closed)
            std::this_thread::yield();
        post_to_living(ui_, target, [&](QObject&) { ++delivered; });
        answered = true;
    });
    // Deleted before the flag is set, so the QPointer is already null when the worker gets past
    // its loop.
    delete job;
    page_closed = true;
    EXPECT_TRUE(process_until([&] { return answered.load(); }));
    request.join();
    // One more round of events, so a reply that was queued by mistake would be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

TEST_F(UiThreadTest, RepliesAfterShutdownAreDropped) {
    // Still alive during the post, so the refusal comes from close() and not from a missing
    // target.
    QObject job;
    ui_.close();
    int delivered = 0;
    EXPECT_FALSE(post_to_living(ui_, QPointer<QObject>(&job), [&](QObject&) { ++delivered; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

}  // namespace
}  // namespace vornic
