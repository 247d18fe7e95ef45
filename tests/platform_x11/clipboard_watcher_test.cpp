#include <gtest/gtest.h>

#include <filesystem>

#include "clipboard_x_test.hpp"
#include "fakes/temp_dir.hpp"
#include "x11_clipboard_watcher.hpp"
#include "x11_clipboard_writer.hpp"

namespace vornic::testing {
namespace {

using namespace std::string_literals;

// This test program's executable: the owner behind the scripted owners of this process.
const std::string kSelf = "vornic_x11_test";

// Keeps the machine's own byte order: on a little-endian machine 1 becomes the bytes 1, 0, 0, 0.
std::vector<uint8_t> u32(uint32_t v) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

class ClipboardWatching : public ClipboardXTest {
protected:
    void SetUp() override {
        ClipboardXTest::SetUp();
        watcher = std::make_unique<x11::X11ClipboardWatcher>(log.logger, x11::WatcherOptions{.display = display()});
        ASSERT_TRUE(watcher->start(events.sink()));
    }
    // After ten seconds without an event the failure is recorded and a source of "<no event>" is
    // returned, so the caller's comparison fails too instead of reading an empty optional.
    ClipboardEvent next_event() {
        auto e = events.next(deadline_in(10s));
        EXPECT_TRUE(e) << "no clipboard event";
        return e.value_or(ClipboardEvent{"<no event>", false});
    }

    // Declared before the watcher, and so destroyed after it, because the sink handed to the
    // watcher holds a pointer to this recorder.
    EventRecorder events;
    std::unique_ptr<x11::X11ClipboardWatcher> watcher;
};

TEST_F(ClipboardWatching, XclipIsTheSourceAndItsMarkersMakeContentPrivate) {
    struct Case {
        const char* name;
        const char* target;
        std::string data;
        bool is_private;
    };
    // The s suffix keeps the zero bytes. Without it the string would end at the first one, and the
    // history value would be empty instead of four bytes long.
    const Case cases[] = {
        {"plain text", "UTF8_STRING", "hello", false},
        {"password manager hint", "x-kde-passwordManagerHint", "secret", true},
        {"password manager hint of something else", "x-kde-passwordManagerHint", "public", false},
        {"excluded from monitors", "ExcludeClipboardContentFromMonitorProcessing", "1", true},
        {"not for the history", "CanIncludeInClipboardHistory", "\0\0\0\0"s, true},
        {"fine for the history", "CanIncludeInClipboardHistory", "\1\0\0\0"s, false},
    };
    // Each owner stays until the next one has taken over: an owner that quits empties the clipboard.
    std::unique_ptr<BackgroundProgram> owner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto next = xclip_owner(*session, c.target, c.data);
        ASSERT_TRUE(next);
        EXPECT_EQ(next_event(), (ClipboardEvent{"xclip", c.is_private}));
        owner = std::move(next);
    }
}

TEST_F(ClipboardWatching, MarkersAmongSeveralTargets) {
    struct Case {
        const char* name;
        std::vector<OfferedTarget> targets;
        bool is_private;
    };
    // The exclusion marker counts by being offered, even with no data, and a history value of 1
    // does not cancel it. The history value counts only when it can be read as 32 bits: four zero
    // bytes mean private, while two zero bytes are too few and leave the content not private.
    const Case cases[] = {
        {"excluded even when the history may include it",
         {{"ExcludeClipboardContentFromMonitorProcessing", bytes_of("")},
          {"CanIncludeInClipboardHistory", u32(1), 32, "CARDINAL"}},
         true},
        {"32-bit 0 for the history",
         {{"UTF8_STRING", bytes_of("pw")}, {"CanIncludeInClipboardHistory", u32(0), 32, "CARDINAL"}},
         true},
        {"32-bit 1 for the history",
         {{"UTF8_STRING", bytes_of("ok")}, {"CanIncludeInClipboardHistory", u32(1), 32, "CARDINAL"}},
         false},
        {"history value too short to read",
         {{"UTF8_STRING", bytes_of("ok")}, {"CanIncludeInClipboardHistory", {0, 0}}},
         false},
        {"password manager hint beside the text",
         {{"UTF8_STRING", bytes_of("pw")}, {"x-kde-passwordManagerHint", bytes_of("secret")}},
         true},
        {"nothing but text",
         {{"UTF8_STRING", bytes_of("text")}, {"text/plain;charset=utf-8", bytes_of("text")}},
         false},
    };
    std::unique_ptr<ScriptedOwner> owner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto next = ScriptedOwner::take(display(), c.targets);
        ASSERT_TRUE(next);
        EXPECT_EQ(next_event(), (ClipboardEvent{kSelf, c.is_private}));
        owner = std::move(next);
    }
}

// The change is still reported when its process cannot be found; only the source is missing.
TEST_F(ClipboardWatching, OwnerWhoseConnectingProcessHasEndedHasNoSource) {
    // Plain xclip connects, then forks and lets its first process end, so the process the server knows
    // is gone. When the watcher looks is a race with xclip, so the peer does the same in a fixed order.
    auto peer = start_peer(*session, std::filesystem::canonical("/proc/self/exe").string(), "forked",
                           PeerForks::OrphansItsConnection);
    ASSERT_TRUE(peer);
    EXPECT_EQ(next_event(), (ClipboardEvent{std::nullopt, false}));
    peer->close_stdin();
}

TEST_F(ClipboardWatching, OwnerThatNeverAnswersCountsAsNotPrivateInBoundedTime) {
    const auto started = std::chrono::steady_clock::now();
    // The hint would make the content private if it could be read, as the same data does in the
    // tests above. A silent owner never gets that far, so the flag stays false.
    auto owner = ScriptedOwner::take(display(), {{"x-kde-passwordManagerHint", bytes_of("secret")}}, {.silent = true});
    ASSERT_TRUE(owner);
    EXPECT_EQ(next_event(), (ClipboardEvent{kSelf, false}));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    // Three attempts at the targets, then it gave up.
    EXPECT_EQ(owner->requests_seen(), 3);
}

TEST_F(ClipboardWatching, TenQuickChangesGiveTenEventsInOrder) {
    // Ten processes with names of their own: links to this program, which serves as the peer.
    TempDir links;
    const auto self = std::filesystem::canonical("/proc/self/exe");
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) {
        names.push_back("peer-" + std::to_string(i));
        std::error_code ec;
        // A hard link gives each process an executable path with its own name, whereas a symbolic
        // link would resolve to this one program. Hard links cannot cross file systems, hence the
        // copy when linking fails.
        std::filesystem::create_hard_link(self, links / names.back(), ec);
        if (ec) std::filesystem::copy_file(self, links / names.back());
    }
    std::vector<std::unique_ptr<BackgroundProgram>> peers;
    for (const auto& name : names) {
        peers.push_back(start_peer(*session, (links / name).string(), name));
        ASSERT_TRUE(peers.back()) << name;
    }
    // All ten changes are made before the first event is read. Comparing the whole list shows a
    // lost, doubled or swapped event at once.
    std::vector<std::optional<std::string>> sources;
    for (size_t i = 0; i < names.size(); ++i)
        sources.push_back(next_event().source);
    EXPECT_EQ(sources, std::vector<std::optional<std::string>>(names.begin(), names.end()));

    // The next change is the next event: nothing else came in between.
    auto owner = ScriptedOwner::take(display(), {{"UTF8_STRING", bytes_of("last")}});
    EXPECT_EQ(next_event(), (ClipboardEvent{kSelf, false}));
}

// A program whose executable carries its version and whose window names its class: the event has both.
TEST_F(ClipboardWatching, OwnerWindowClassComesWithTheExecutable) {
    TempDir dir;
    const auto program = dir / "vornic-peer-2.13";
    std::filesystem::copy_file(std::filesystem::canonical("/proc/self/exe"), program);
    auto peer = start_peer(*session, program.string(), "layer", PeerForks::No, "vornic-peer-2.13/Vornic-Peer-2.13");
    ASSERT_TRUE(peer);
    EXPECT_EQ(next_event(), (ClipboardEvent{"vornic-peer-2.13", false, 0, {"vornic-peer-2.13", "Vornic-Peer-2.13"}}));
    peer->close_stdin();
}

TEST_F(ClipboardWatching, OwnWritesAreReportedLikeAnyOther) {
    x11::X11ClipboardWriter writer(log.logger, {.display = display()});
    ASSERT_TRUE(writer.write_text("mine"));
    EXPECT_EQ(next_event(), (ClipboardEvent{kSelf, false}));
    // The writer still owns the clipboard here, so this change has the same owner before and
    // after, and must be reported all the same.
    ASSERT_TRUE(writer.write_text("mine again"));
    EXPECT_EQ(next_event(), (ClipboardEvent{kSelf, false}));
}

TEST_F(ClipboardWatching, OwnerQuittingEmptiesTheClipboard) {
    auto owner = xclip_owner(*session, "UTF8_STRING", "short-lived");
    ASSERT_TRUE(owner);
    EXPECT_EQ(next_event(), (ClipboardEvent{"xclip", false}));
    // Ended only after its first event was read, so xclip was still running when the watcher
    // looked up its name.
    owner->terminate();
    EXPECT_EQ(next_event(), (ClipboardEvent{std::nullopt, false}));
}

TEST_F(ClipboardWatching, StartsOnce) { EXPECT_FALSE(watcher->start(events.sink())); }

TEST(ClipboardWatcherSetUp, FailureInsideTheThreadIsLogged) {
    // The log and the recorder are declared first so that they outlive the watcher using them.
    TestLog log;
    EventRecorder events;
    x11::X11ClipboardWatcher watcher(log.logger, {.display = "/nonexistent/socket:0"});
    // The thread started; what stopped it is in the log by the time start returns.
    ASSERT_TRUE(watcher.start(events.sink()));
    const auto lines = log.sink->matching("clipboard watcher stopped: ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("[ERROR][vornic_lib::platform::x11] clipboard watcher stopped: cannot connect to the X "
                            "server /nonexistent/socket:0"),
              std::string::npos)
        << lines[0];
}

}  // namespace
}  // namespace vornic::testing
