#include <gtest/gtest.h>

#include "fakes/test_log.hpp"
#include "win_clipboard_reader.hpp"
#include "win_clipboard_watcher.hpp"
#include "win_test_support.hpp"

namespace vornic::testing {
namespace {

// Collects the watcher's events and wakes a test waiting for a number of them.
class EventLog {
public:
    // The callback keeps pointers to this log and to step, so both must outlive the events. The
    // event is stored before step is set, so a helper that waits for step goes on only after its
    // last update is in the list.
    std::function<void(ClipboardEvent)> sink(NamedEvent* step = nullptr) {
        return [this, step](ClipboardEvent e) {
            {
                std::lock_guard lock(mutex_);
                events_.push_back(std::move(e));
            }
            changed_.notify_all();
            if (step) step->set();
        };
    }
    // True as soon as at least count events are stored, even if they came before the call; false
    // when the deadline passes first.
    bool wait_for(size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, deadline, [&] { return events_.size() >= count; });
    }
    std::vector<ClipboardEvent> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ClipboardEvent> events_;
};

const std::optional<std::string> kHelperSource = std::string("vornic_helper.exe");

struct WatcherFixture : ::testing::Test {
    TestLog log;
    RecordingSleeper sleeper;
    // Declared before the watcher and so destroyed after it, because the watcher's callback writes
    // into this log.
    EventLog events;
    WinClipboardWatcher watcher{log.logger, sleeper};
};

TEST_F(WatcherFixture, EachUpdateGivesOneEventInOrderWithTheOwnersExecutable) {
    // The helper sets the clipboard six times and waits for each event before the next, so every event
    // can be matched with the content it reports: every second content carries the exclusion marker.
    NamedEvent step;
    ASSERT_TRUE(watcher.start(events.sink(&step)));
    Helper helper({L"set", L"--owner", L"--repeat", L"6", L"--alternate-exclude", L"--step", step.name(), L"--format",
                   L"13=text:watched"});
    ASSERT_TRUE(helper.is_ready());
    ASSERT_TRUE(events.wait_for(6));
    std::vector<ClipboardEvent> expected;
    // Updates 0, 2 and 4 carry no marker; 1, 3 and 5 are private.
    for (int i = 0; i < 6; ++i)
        expected.push_back(ClipboardEvent{kHelperSource, i % 2 == 1});
    EXPECT_EQ(events.events(), expected);
    EXPECT_TRUE(log.sink->lines().empty());
}

TEST_F(WatcherFixture, EachEventNamesTheContentItWasJudgedOnAndTheReaderTellsWhenItIsNoLonger) {
    NamedEvent step;
    ASSERT_TRUE(watcher.start(events.sink(&step)));
    {
        Helper helper({L"set", L"--owner", L"--repeat", L"2", L"--step", step.name(), L"--format", L"13=text:first"});
        ASSERT_TRUE(helper.is_ready());
        ASSERT_TRUE(events.wait_for(2));
        EXPECT_EQ(helper.finish(), 0u);
    }
    const auto seen = events.events();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].change, 0u);
    EXPECT_NE(seen[0].change, seen[1].change) << "two contents, one stamp";
    WinClipboardReader reader{sleeper};
    // Nothing changed since the second event: a read now is of the content judged last.
    EXPECT_EQ(reader.current_change(), seen[1].change);
    Helper helper({L"set", L"--owner", L"--format", L"13=text:another owner's"});
    ASSERT_TRUE(helper.is_ready());
    ASSERT_TRUE(events.wait_for(3));
    EXPECT_NE(reader.current_change(), seen[1].change) << "a newer content passes for the judged one";
    EXPECT_EQ(reader.current_change(), events.events()[2].change);
}

TEST_F(WatcherFixture, UpdatesInQuickSuccessionAreNotMerged) {
    ASSERT_TRUE(watcher.start(events.sink()));
    Helper helper({L"set", L"--owner", L"--repeat", L"10", L"--format", L"13=text:burst"});
    ASSERT_TRUE(helper.is_ready());
    ASSERT_TRUE(events.wait_for(10));
    EXPECT_EQ(helper.finish(), 0u);
    const auto seen = events.events();
    // wait_for also accepts more than ten events, so the exact count is checked once the helper is
    // done.
    EXPECT_EQ(seen.size(), 10u);
    for (const auto& e : seen)
        EXPECT_EQ(e, (ClipboardEvent{kHelperSource, false}));
}

struct PrivacyCase {
    const char* name;
    std::vector<std::wstring> formats;
    bool is_private;
};

class WatcherPrivacy : public WatcherFixture, public ::testing::WithParamInterface<PrivacyCase> {};

TEST_P(WatcherPrivacy, MarkersDecideWhetherTheContentIsPrivate) {
    ASSERT_TRUE(watcher.start(events.sink()));
    std::vector<std::wstring> args{L"set", L"--owner", L"--format", L"13=text:secret?"};
    for (const auto& f : GetParam().formats)
        args.insert(args.end(), {L"--format", f});
    Helper helper(args);
    ASSERT_TRUE(helper.is_ready());
    ASSERT_TRUE(events.wait_for(1));
    EXPECT_EQ(events.events().front(), (ClipboardEvent{kHelperSource, GetParam().is_private}));
    EXPECT_TRUE(sleeper.take().empty());
}

const std::wstring kExclude = L"ExcludeClipboardContentFromMonitorProcessing";
const std::wstring kCanInclude = L"CanIncludeInClipboardHistory";

// The exclusion marker counts by its mere presence, even with no data.
// CanIncludeInClipboardHistory makes content private only when its 32-bit value is 0: 256 has a
// zero low byte, so that case would fail if only one byte were looked at.
INSTANTIATE_TEST_SUITE_P(Markers, WatcherPrivacy,
                         ::testing::Values(PrivacyCase{"NoMarker", {}, false},
                                           PrivacyCase{"Exclude", {kExclude + L"=hex:00"}, true},
                                           PrivacyCase{"ExcludeEmpty", {kExclude + L"=hex:"}, true},
                                           PrivacyCase{"CanIncludeZero", {kCanInclude + L"=u32:0"}, true},
                                           PrivacyCase{"CanIncludeOne", {kCanInclude + L"=u32:1"}, false},
                                           PrivacyCase{"CanIncludeOtherValue", {kCanInclude + L"=u32:256"}, false},
                                           PrivacyCase{"ExcludeWinsOverCanIncludeOne",
                                                       {kExclude + L"=hex:00", kCanInclude + L"=u32:1"},
                                                       true},
                                           // Two bytes of zeros are no 32-bit value: nothing beyond the block is read.
                                           PrivacyCase{"CanIncludeTooShort", {kCanInclude + L"=hex:0000"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WatcherFixture, ContentWithoutAnOwnerWindowHasNoSource) {
    ASSERT_TRUE(watcher.start(events.sink()));
    // Without --owner the clipboard has no owner window from which a process could be found.
    Helper helper({L"set", L"--format", L"13=text:ownerless"});
    ASSERT_TRUE(helper.is_ready());
    ASSERT_TRUE(events.wait_for(1));
    EXPECT_EQ(events.events().front(), (ClipboardEvent{std::nullopt, false}));
}

TEST_F(WatcherFixture, ABusyClipboardWhileReadingTheMarkerCountsAsNotPrivate) {
    ASSERT_TRUE(watcher.start(events.sink()));
    // This content is private while it can be read, so the second event differs from the first
    // only because the clipboard is busy.
    Helper writer({L"set", L"--owner", L"--format", kCanInclude + L"=u32:0"});
    ASSERT_TRUE(events.wait_for(1));
    ASSERT_TRUE(events.events()[0].is_private);
    ASSERT_TRUE(sleeper.take().empty());

    // Another program holds the clipboard when the next update is handled: three attempts, each
    // followed by 20 ms, then the content counts as not private.
    Helper holder({L"busy"});
    ASSERT_TRUE(holder.is_ready());
    // The class name and title must match those of the watcher's message-only window.
    HWND listener = FindWindowExW(HWND_MESSAGE, nullptr, L"VornicClipboardListener", L"Vornic clipboard listener");
    ASSERT_NE(listener, nullptr);
    // Nothing new is copied, so the update message is posted by hand while the holder keeps the
    // clipboard open.
    PostMessageW(listener, WM_CLIPBOARDUPDATE, 0, 0);
    ASSERT_TRUE(events.wait_for(2));
    EXPECT_FALSE(events.events()[1].is_private);
    EXPECT_EQ(sleeper.take(), (std::vector<int64_t>{20, 20, 20}));
}

TEST_F(WatcherFixture, StartingTwiceIsRefused) {
    ASSERT_TRUE(watcher.start(events.sink()));
    EXPECT_FALSE(watcher.start(events.sink()));
}

// Both kinds of slash count as separators: the second path is cut at the "/" before app.exe. A
// name without a separator is returned whole, and a path ending in one gives an empty name.
TEST(ImageFileName, IsThePartAfterTheLastSeparator) {
    EXPECT_EQ(image_file_name("C:\\Program Files\\KeePass\\KeePass.exe"), "KeePass.exe");
    EXPECT_EQ(image_file_name("\\\\?\\C:\\tools/mixed/app.exe"), "app.exe");
    EXPECT_EQ(image_file_name("plain.exe"), "plain.exe");
    EXPECT_EQ(image_file_name("C:\\odd\\"), "");
}

}  // namespace
}  // namespace vornic::testing
