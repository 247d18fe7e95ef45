/*
 * Drives run_clipboard_ingest with scripted change events and a fake clipboard, then judges the
 * result by the stored clips, the log lines, the emitted events and the journal of reads. A test
 * prepares the clipboard and settings first, because the ingest call works through the whole
 * script before it returns. The fakes keep their state between calls within a test, so read
 * counters, error queues, sleeps and log lines add up unless they are cleared. Time moves on a
 * fake clock, which lets deadlines and the self-write window be crossed without waiting.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "clipboard/ingest.hpp"
#include "clipboard/self_write.hpp"
#include "fakes/scripted_source.hpp"
#include "fakes/test_app.hpp"
#include "history/clip_hash.hpp"
#include "history/history_queries.hpp"
#include "history/history_store.hpp"
#include "runtime/app_state.hpp"

namespace vornic {
namespace {

// The pixel buffer is 2 x 2 pixels of 4 bytes, so 16 bytes in all; the image limit test relies on
// that size. Different shades give different content, which keeps images from counting as the same
// clip.
RgbaImage small_image(uint8_t shade) { return RgbaImage{2, 2, std::vector<uint8_t>(16, shade)}; }

// The order of the members matters: world is built first and destroyed last, so the clock and
// fakes that state and source are built from outlive both.
struct Ingest : ::testing::Test {
    testing::FakeWorld world;
    std::unique_ptr<AppState> state;
    testing::ScriptedSource source{world.clock};

    void SetUp() override {
        auto store = open_history_store(world.dir / "data");
        // A fatal failure in SetUp makes gtest skip the test body, so a store that failed to open
        // is never dereferenced on the next line.
        ASSERT_TRUE(store) << store.error().message();
        state = world.make_state(Settings{}, *store);
    }

    // One burst from an owner, then a quiet period, then the end.
    void copy(std::optional<std::string> source_app = "notepad.exe", bool is_private = false) {
        // The closing quiet() ends the burst, which is what lets the ingest judge it and read the
        // clipboard. The script then runs out and the call returns, so callers can check results
        // straight away.
        source.event({source_app, is_private}).quiet();
        run_clipboard_ingest(source, *state);
    }

    // A failed query is reported as a test failure and yields an empty array instead of
    // dereferencing an error. The tests rely on the newest clip standing at index 0.
    Json clips() {
        auto list = history_list(*state->history, std::nullopt, 0, 200);
        EXPECT_TRUE(list);
        return list ? *list : Json::array();
    }
    // Payloads are dumped to text so they can be compared as plain strings; events with other
    // names are left out.
    std::vector<std::string> history_events() {
        std::vector<std::string> out;
        for (auto& [name, payload] : world.shell.events_snapshot())
            if (name == "history:changed") out.push_back(payload.dump());
        return out;
    }
};

TEST_F(Ingest, TenRapidCopiesMakeOneClipAndOneEvent) {
    for (int i = 0; i < 10; ++i)
        source.event({"word.exe", false});
    source.quiet();
    world.clipboard.text = "final text";
    run_clipboard_ingest(source, *state);

    auto list = clips();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["preview"], "final text");
    EXPECT_EQ(list[0]["sourceApp"], "word.exe");
    EXPECT_EQ(history_events().size(), 1u);
    // Every event restarted the 100 ms quiet window.
    EXPECT_EQ(source.waits, std::vector<int64_t>(10, 100));
}

// Merging a burst treats its two fields differently. An event without an owner does not erase the
// one already known, so first.exe stays. One private event makes the whole burst private, even
// when a later event is not.
TEST_F(Ingest, BurstKeepsAKnownSourceAndOrsPrivacy) {
    source.event({"first.exe", false}).event({std::nullopt, false}).quiet();
    world.clipboard.text = "kept owner";
    run_clipboard_ingest(source, *state);
    EXPECT_EQ(clips()[0]["sourceApp"], "first.exe");

    source.event({"a.exe", true}).event({"b.exe", false}).quiet();
    world.clipboard.text = "secret";
    run_clipboard_ingest(source, *state);
    // The one clip is still "kept owner" from the first burst; the private burst added nothing.
    EXPECT_EQ(clips().size(), 1u);
    EXPECT_EQ(world.log.sink->matching("clipboard marked private, skipped").size(), 1u);
}

TEST_F(Ingest, FilesWinOverTextAndBlankTextFallsThroughToTheImage) {
    world.clipboard.files = std::vector<std::string>{"/home/u/a.txt", "/home/u/b.txt"};
    world.clipboard.text = "/home/u/a.txt";
    copy();
    EXPECT_EQ(clips()[0]["kind"], "files");
    EXPECT_EQ(world.journal.only({"read_"}), std::vector<std::string>{"read_files"}) << "nothing else is read";

    world.clipboard.clear();
    // The ideographic space U+3000 counts as blank along with the ASCII whitespace, so this text
    // is read but not taken, and the image gets its turn.
    world.clipboard.text = " \r\n\t\u3000";
    world.clipboard.image = small_image(7);
    world.journal.clear();
    copy();
    EXPECT_EQ(clips()[0]["kind"], "image");
    EXPECT_EQ(world.journal.only({"read_"}), (std::vector<std::string>{"read_files", "read_text", "read_image"}));
    // One read for the file list copy plus three for the second: clearing the clipboard or the
    // journal does not reset this counter.
    EXPECT_EQ(world.clipboard.reads, 4);
}

// With a limit of 1024, a text of 1024 bytes is stored and one of 1025 is skipped. An oversized
// text ends the whole change, so the image offered beside it is not taken as a substitute.
TEST_F(Ingest, TextLimitIsInclusive) {
    state->settings.update([&](Settings& s) { s.history.max_text_bytes = 1024; });
    world.clipboard.text = std::string(1024, 'a');
    copy();
    EXPECT_EQ(clips().size(), 1u);

    world.clipboard.text = std::string(1025, 'b');
    world.clipboard.image = small_image(1);  // no fallback to another format
    copy();
    EXPECT_EQ(clips().size(), 1u);
    EXPECT_EQ(
        world.log.sink->matching("[INFO][vornic_lib::clipboard] text clip of 1025 bytes exceeds limit, skipped").size(),
        1u);
}

TEST_F(Ingest, WhatIsReadMustBeTheContentThePrivacyVerdictWasMadeOn) {
    // The editor's copy was judged; between the end of the quiet window and the read a password manager
    // takes the clipboard with a marked secret. The read gets the secret: it must not be recorded.
    world.clipboard.text = "catatan editor";
    world.clipboard.change = 7;
    // The hook runs during the read and swaps text and stamp together, so the ingest sees stamp 8
    // where the event was judged at 7.
    world.clipboard.on_read = [this] {
        world.clipboard.text = "kata-sandi-rahasia";
        world.clipboard.change = 8;
    };
    source.event({"editor", false, 7}).quiet();
    run_clipboard_ingest(source, *state);
    // Left in place, the hook would overwrite the text and stamp of the table cases below.
    world.clipboard.on_read = nullptr;
    EXPECT_EQ(world.log.sink->matching("clipboard changed while it was read, change skipped").size(), 1u);
    // The password manager's own change comes with its own verdict.
    source.event({"keepassxc", true, 8}).quiet();
    run_clipboard_ingest(source, *state);
    EXPECT_TRUE(clips().empty()) << clips().dump();

    // Only two known stamps that differ block a recording. A judged stamp of 0 or a missing
    // current stamp leaves nothing to compare, so the content is taken.
    struct Case {
        const char* name;
        uint64_t judged;
        std::optional<uint64_t> now;
        bool recorded;
    };
    const Case cases[] = {
        {"the content judged is the content read", 9, 9, true},
        {"a change whose stamp is unknown is read as before", 0, 10, true},
        {"a system that cannot tell the content now", 11, std::nullopt, true},
        {"a newer content, even from the same owner", 12, 13, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = clips().size();
        // The case name makes each text unique, so a recorded case adds a clip instead of updating
        // an earlier one.
        world.clipboard.text = std::string("teks ") + c.name;
        world.clipboard.change = c.now;
        source.event({"editor", false, c.judged}).quiet();
        run_clipboard_ingest(source, *state);
        EXPECT_EQ(clips().size(), before + (c.recorded ? 1 : 0));
    }
}

TEST_F(Ingest, FileListLimitIsTheStoredTextsSizeAndInclusive) {
    // A list is stored as its JSON text: ["<name>"] is the name plus four bytes.
    state->settings.update([&](Settings& s) { s.history.max_text_bytes = 1024; });
    // The slash and 1019 letters make a name of 1020 bytes; the brackets and quotes bring the
    // stored text to exactly 1024.
    world.clipboard.files = std::vector<std::string>{"/" + std::string(1019, 'a')};
    world.clipboard.text = "also offered as text";
    copy();
    ASSERT_EQ(clips().size(), 1u);
    EXPECT_EQ(clips()[0]["kind"], "files");
    EXPECT_EQ(clips()[0]["byteSize"], 1024);

    // A million short names are small each, but not together; nothing else of the copy is recorded.
    world.clipboard.files = std::vector<std::string>(1000, "/home/u/b");
    world.journal.clear();
    copy();
    EXPECT_EQ(clips().size(), 1u);
    EXPECT_EQ(world.journal.only({"read_"}), std::vector<std::string>{"read_files"});
    // Each name of 9 bytes takes 11 with its quotes: 11000 for the thousand, plus 999 commas and 2
    // brackets, gives 12001.
    EXPECT_EQ(world.log.sink
                  ->matching("[INFO][vornic_lib::clipboard] file list of 1000 items and 12001 bytes exceeds limit, "
                             "skipped")
                  .size(),
              1u);
}

TEST_F(Ingest, ImageLimitAndStoreImages) {
    state->settings.update([&](Settings& s) { s.history.max_image_bytes = 15; });
    world.clipboard.image = small_image(3);
    copy();
    EXPECT_TRUE(clips().empty());
    EXPECT_EQ(world.log.sink->matching("image clip of 16 bytes exceeds limit, skipped").size(), 1u);
    EXPECT_EQ(world.clipboard.last_image_limit, 15u) << "the reader judges the size before decoding";

    // The limit now admits the 16-byte image, so only the store_images switch can be what stops
    // the next copy.
    state->settings.update([&](Settings& s) { s.history.max_image_bytes = 16; });
    state->settings.update([&](Settings& s) { s.history.store_images = false; });
    copy();
    EXPECT_TRUE(clips().empty());
    state->settings.update([&](Settings& s) { s.history.store_images = true; });
    copy();
    EXPECT_EQ(clips().size(), 1u);
}

TEST_F(Ingest, IgnoredApplicationsMatchWholeNamesWithoutAsciiCase) {
    // Case is folded for ASCII letters only. "ÉDIT.EXE" matches this entry because just its ASCII
    // letters differ, while "édit.exe" does not, as é and É stay distinct. "KeePassXC.exe" merely
    // begins with an ignored name, which is not enough.
    state->settings.update([&](Settings& s) { s.history.ignored_apps = {"keepass.exe", "keepass", "ÉDIT.exe"}; });
    struct Case {
        const char* source;
        bool recorded;
    };
    const Case cases[] = {{"KeePass.exe", false},  {"KEEPASS.EXE", false}, {"KeePass", false},
                          {"KeePassXC.exe", true}, {"édit.exe", true},     {"ÉDIT.EXE", false}};
    int expected = 0;
    for (const auto& c : cases) {
        world.clipboard.text = std::string("from ") + c.source;
        copy(c.source);
        expected += c.recorded;
        EXPECT_EQ(int(clips().size()), expected) << c.source;
    }
}

// On X11 the owner's window class comes with the executable: either ignores the copy, and the class
// is the source the history shows.
TEST_F(Ingest, WindowClassIgnoresAndNamesTheSource) {
    // The entry matches although the executable and both class strings carry "-2.10": the version
    // suffix is dropped and case is ignored. The recorded source further down, "Gimp", shows the
    // same trimming.
    state->settings.update([&](Settings& s) { s.history.ignored_apps = {"GIMP"}; });
    world.clipboard.text = "layer";
    source.event({"gimp-2.10", false, 0, {"gimp-2.10", "Gimp-2.10"}}).quiet();
    run_clipboard_ingest(source, *state);
    EXPECT_EQ(clips().size(), 0u);

    state->settings.update([&](Settings& s) { s.history.ignored_apps = {}; });
    world.clipboard.text = "layer two";
    // A later event of the burst that knows its owner brings the owner's class with it.
    source.event({std::nullopt, false}).event({"gimp-2.10", false, 0, {"gimp-2.10", "Gimp-2.10"}}).quiet();
    run_clipboard_ingest(source, *state);
    ASSERT_EQ(clips().size(), 1u);
    EXPECT_EQ(clips()[0]["sourceApp"], "Gimp");
}

TEST_F(Ingest, DisabledAndPausedReadNothing) {
    world.clipboard.text = "hello";
    state->paused = true;
    copy();
    // Pausing is lifted before history is disabled, so each switch has to stop the read by itself.
    state->paused = false;
    state->settings.update([&](Settings& s) { s.history.enabled = false; });
    copy();
    EXPECT_EQ(world.clipboard.reads, 0);
    // The last copy proves that the same clipboard is recorded once both switches allow it, so the
    // zero reads above came from the switches.
    state->settings.update([&](Settings& s) { s.history.enabled = true; });
    copy();
    EXPECT_EQ(clips().size(), 1u);
}

TEST_F(Ingest, OwnWriteIsSuppressedOnceAndOnlyWithinTheWindow) {
    // The mark holds the hash of the content, so the ingest recognises the write by reading the
    // clipboard and hashing what it finds.
    mark_self_write(*state, clip_hash(ClipContent{ClipText{"pasted"}}), false);
    world.clipboard.text = "pasted";
    copy();
    EXPECT_TRUE(clips().empty());
    copy();  // the mark was used up
    EXPECT_EQ(clips().size(), 1u);

    mark_self_write(*state, clip_hash(ClipContent{ClipText{"late"}}), false);
    // At 1501 ms the mark has expired, so the text is recorded like anyone else's copy.
    world.clock.advance(1501);
    world.clipboard.text = "late";
    copy();
    EXPECT_EQ(clips().size(), 2u);

    // A different text inside the window is recorded and leaves the mark in place.
    mark_self_write(*state, clip_hash(ClipContent{ClipText{"mine"}}), false);
    world.clipboard.text = "someone else's";
    copy();
    EXPECT_EQ(clips().size(), 3u);
    // The count stays at 3 because the mark for "mine" outlived the foreign text recorded in
    // between.
    world.clipboard.text = "mine";
    copy();
    EXPECT_EQ(clips().size(), 3u);
}

TEST_F(Ingest, OwnImageWriteIsMatchedByKind) {
    // The last argument marks the write as an image. Such a mark matches the next image whatever
    // its pixels and is used up by it, so the second copy is recorded.
    mark_self_write(*state, Hash32{}, true);
    world.clipboard.image = small_image(200);  // pixels differ from what was marked
    copy();
    EXPECT_TRUE(clips().empty());
    copy();
    EXPECT_EQ(clips().size(), 1u);
}

TEST_F(Ingest, BusyClipboardRetriesThenGivesUp) {
    for (int i = 0; i < 3; ++i)
        world.clipboard.files_errors.push_back(ClipboardReadError::Busy);
    world.clipboard.text = "never read";
    // Every attempt takes one error from each queue, so three entries per format keep files and
    // text busy through all three attempts.
    world.clipboard.text_errors = {ClipboardReadError::Busy, ClipboardReadError::Busy, ClipboardReadError::Busy};
    copy();
    EXPECT_TRUE(clips().empty());
    auto lines = world.log.sink->lines();
    std::vector<std::string> busy;
    // The first 22 characters stand ahead of the level tag and are cut, leaving only the stable
    // part of the line to compare.
    for (auto& l : lines)
        if (l.find("clipboard busy, retry") != std::string::npos || l.find("stayed busy") != std::string::npos)
            busy.push_back(l.substr(22));
    EXPECT_EQ(busy, (std::vector<std::string>{"[DEBUG][vornic_lib::clipboard] clipboard busy, retry 0",
                                              "[DEBUG][vornic_lib::clipboard] clipboard busy, retry 1",
                                              "[DEBUG][vornic_lib::clipboard] clipboard busy, retry 2",
                                              "[WARN][vornic_lib::clipboard] clipboard stayed busy, change skipped"}));
    // Three attempts have only two pauses between them; after the last one the ingest gives up
    // without sleeping.
    EXPECT_EQ(world.sleeper.sleeps(), (std::vector<int64_t>{50, 50}));
}

// An owner that takes two seconds over every request: after five seconds of reading no further read or
// retry starts, nothing is recorded, and the warning says why. A slow read that does bring content is kept.
TEST_F(Ingest, SlowReadsEndAtTheBurstsDeadline) {
    world.clipboard.on_read = [this] { world.clock.advance(2000); };
    for (int i = 0; i < 3; ++i) {
        world.clipboard.files_errors.push_back(ClipboardReadError::Busy);
        world.clipboard.text_errors.push_back(ClipboardReadError::Busy);
        world.clipboard.image_errors.push_back(ClipboardReadError::Busy);
    }
    world.clipboard.text = "only readable on the fourth try";
    copy();
    EXPECT_TRUE(clips().empty());
    // Files, text and image end at 2000, 4000 and 6000 ms. The third read may start because 4000
    // is under the limit, but at 6000 no retry follows.
    EXPECT_EQ(world.clipboard.reads, 3);
    EXPECT_EQ(world.log.sink
                  ->matching("[WARN][vornic_lib::clipboard] clipboard reads took over 5000 ms, change "
                             "skipped")
                  .size(),
              1u);
    EXPECT_TRUE(history_events().empty());

    // The first copy used one error of each three; the rest would make the next copy busy as well.
    world.clipboard.files_errors.clear();
    world.clipboard.text_errors.clear();
    world.clipboard.image_errors.clear();
    // The file read ends at 3000 ms, so the text read may still start. It ends at 6000, past the
    // deadline, yet its content is kept.
    world.clipboard.on_read = [this] { world.clock.advance(3000); };
    world.clipboard.text = "slow but whole";
    copy();
    ASSERT_EQ(clips().size(), 1u);
    EXPECT_EQ(clips()[0]["preview"], "slow but whole");
}

TEST_F(Ingest, BusyOnceThenRecorded) {
    world.clipboard.files_errors = {ClipboardReadError::Busy};
    world.clipboard.text = "second try";
    copy();
    // Text was readable in the first attempt already; busy files only matter when nothing was taken.
    EXPECT_EQ(clips().size(), 1u);
    EXPECT_TRUE(world.sleeper.sleeps().empty());
}

TEST_F(Ingest, FailedReadsOtherThanBusyFallThroughWithoutRetries) {
    using E = ClipboardReadError;
    struct Case {
        const char* name;
        // One error is taken per read, and a read whose queue is empty succeeds. In the last case
        // the busy image causes a retry that starts over with the file list, and the text, its
        // single error spent, is then readable.
        std::deque<E> files, text, image;
        const char* recorded_kind;  // null: nothing recorded
        std::vector<int64_t> sleeps;
    };
    const Case cases[] = {
        {"file list not convertible, text taken", {E::ConversionFailed}, {}, {}, "text", {}},
        {"file list failed otherwise, text taken", {E::Other}, {}, {}, "text", {}},
        {"invalid text, image taken", {}, {E::ConversionFailed}, {}, "image", {}},
        {"invalid text and undecodable image", {}, {E::ConversionFailed}, {E::ConversionFailed}, nullptr, {}},
        {"other failures everywhere", {E::Other}, {E::Other}, {E::Other}, nullptr, {}},
        {"invalid text, busy image, then the text", {}, {E::ConversionFailed}, {E::Busy}, "text", {50}},
    };
    uint8_t shade = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = clips().size();
        const size_t sleeps_before = world.sleeper.sleeps().size();
        world.clipboard.clear();
        // Both text and image are unique per case, so whichever is taken raises the count by one.
        world.clipboard.text = std::string("text ") + c.name;
        world.clipboard.image = small_image(++shade);
        world.clipboard.files_errors = c.files;
        world.clipboard.text_errors = c.text;
        world.clipboard.image_errors = c.image;
        copy();
        const auto list = clips();
        if (c.recorded_kind) {
            ASSERT_EQ(list.size(), before + 1);
            EXPECT_EQ(list[0]["kind"], c.recorded_kind);
        } else {
            EXPECT_EQ(list.size(), before);
        }
        const auto sleeps = world.sleeper.sleeps();
        // The sleeper's record grows over the whole test, so the sleeps of earlier cases are cut
        // off before comparing.
        EXPECT_EQ(std::vector<int64_t>(sleeps.begin() + long(sleeps_before), sleeps.end()), c.sleeps);
    }
    EXPECT_TRUE(world.log.sink->matching("stayed busy").empty());
}

TEST_F(Ingest, EventsSayAddedThenUpdated) {
    world.clipboard.text = "same";
    copy();
    // Copying the same text again touches the existing clip: there is no second row, and both
    // events carry the same id.
    world.clock.advance(10);
    copy();
    auto events = history_events();
    ASSERT_EQ(events.size(), 2u);
    const auto id = clips()[0]["id"].get<int64_t>();
    EXPECT_EQ(events[0], Json({{"reason", "added"}, {"id", id}}).dump());
    EXPECT_EQ(events[1], Json({{"reason", "updated"}, {"id", id}}).dump());
    EXPECT_NE(world.log.sink->matching(fmt::format("recorded clip {} (text, 4 bytes, new: true)", id)).size(), 0u);
}

TEST_F(Ingest, AnEventThatCannotBeSentLosesNothingButTheEvent) {
    world.shell.fail_ops.insert("emit");
    world.clipboard.text = "kept";
    copy();
    ASSERT_EQ(clips().size(), 1u);
    EXPECT_EQ(clips()[0]["preview"], "kept");
    // The journal shows that the event was attempted; its failure did not undo the clip stored
    // before.
    EXPECT_EQ(world.journal.only({"emit:"}), std::vector<std::string>{"emit:history:changed"});
}

TEST_F(Ingest, RecordFailureIsLoggedAndTheLoopGoesOn) {
    world.clipboard.image = small_image(9);
    // A regular file put where the thumbnail folder belongs makes storing the image fail. The
    // folder must go first, since a file cannot be created over a directory.
    std::filesystem::remove_all(state->history->thumbs_dir());
    std::ofstream(state->history->thumbs_dir()) << "blocks the folder";
    copy();
    EXPECT_EQ(world.log.sink->matching("[WARN][vornic_lib::clipboard] clipboard change not recorded: ").size(), 1u);
    world.clipboard.clear();
    world.clipboard.text = "still works";
    copy();
    // The single clip is the text: the failed image left no entry in the history.
    EXPECT_EQ(clips().size(), 1u);
}

}  // namespace
}  // namespace vornic
