/*
 * Puts recorded clips back through history_activate and checks the clipboard, the popup, the input
 * calls and the clip's last-used time. The fixture opens a new store under world.dir, sets a paste
 * target and creates the popup; a test then records clips and activates one by id. A successful
 * run writes, marks the clip used, closes the popup and, when pasting, sends the keys, while a
 * failed write ends the run before the clip is marked. Success closes the popup, so a repeat that
 * expects it to close must create it again first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "clipboard/ingest.hpp"
#include "fakes/history_fixture.hpp"
#include "fakes/journal_db.hpp"
#include "fakes/scripted_source.hpp"
#include "fakes/test_app.hpp"
#include "history/history_queries.hpp"
#include "history/history_store.hpp"
#include "history/record_clip.hpp"
#include "paste/history_activate.hpp"
#include "runtime/app_state.hpp"
#include "text/utf8_path.hpp"
#include "util/file_io.hpp"

namespace vornic {
namespace {

struct Activate : ::testing::Test {
    testing::FakeWorld world;
    std::unique_ptr<AppState> state;

    void SetUp() override {
        auto store = open_history_store(world.dir / "data");
        ASSERT_TRUE(store) << store.error().message();
        state = world.make_state(Settings{}, *store);
        // The same number comes back in decimal as "set_foreground:119" in the expected calls:
        // 0x77 is 7 * 16 + 7 = 119.
        state->paste_target.set(0x77);
        ASSERT_TRUE(world.shell.create_window("popup", WindowKind::Popup));
    }
    // Moves the clock one second before recording, so clips recorded one after another have
    // different times and their order in the list is certain. A failed recording is reported but
    // does not end the test, because gtest's ASSERT macros cannot be used in a function that
    // returns a value; the id is then 0.
    int64_t record(ClipContent c) {
        world.clock.advance(1000);
        auto r = record_clip(*state->history, world.clock, c, "editor.exe", 500);
        EXPECT_TRUE(r);
        return r ? r->id : 0;
    }
    // Takes row 0 of a one-row page, so at least one clip must be stored.
    int64_t first_unpinned_id() { return (*history_list(*state->history, std::nullopt, 0, 1))[0]["id"]; }
    // Looks the clip up in the first 200 rows. An id that is not there gives -1, which lets the
    // unknown id in the failure cases compare equal before and after.
    int64_t last_used(int64_t id) {
        auto list = *history_list(*state->history, std::nullopt, 0, 200);
        for (auto& item : list)
            if (item["id"] == id) return item["lastUsedAt"];
        return -1;
    }
    bool popup_open() { return world.shell.window_exists("popup"); }
};

TEST_F(Activate, PasteModeWritesClosesRestoresAndPastes) {
    const int64_t older = record(ClipText{"hello"});
    record(ClipText{"newer"});
    // Activation now happens 500 ms after "newer" was recorded, so marking "older" as used has to
    // move it to the top of the list.
    world.clock.advance(500);
    ASSERT_TRUE(history_activate(*state, older, "paste"));

    // std::get throws if the write held another kind of content, so this checks the form as well
    // as the words.
    EXPECT_EQ(std::get<std::string>(world.clipboard.writes.at(0)), "hello");
    EXPECT_FALSE(popup_open());
    EXPECT_EQ(world.input.calls, (std::vector<std::string>{"set_foreground:119", "paste"}));
    EXPECT_EQ(world.sleeper.sleeps(), std::vector<int64_t>{80});
    EXPECT_EQ(first_unpinned_id(), older);
    // The clip is marked before the 80 ms wait, and the fake sleep moves the clock: marked at T,
    // the clock reads T + 80 once the paste is done.
    EXPECT_EQ(last_used(older), world.clock.now_ms() - 80);

    // The clipboard update caused by the write is the program's own: no new clip, no second refresh.
    const int64_t refreshed_at = last_used(older);
    // Without this step a second refresh could store the same time as the first and go unnoticed.
    world.clock.advance(100);
    testing::ScriptedSource source(world.clock);
    source.event({"vornic", false}).quiet();
    run_clipboard_ingest(source, *state);
    EXPECT_EQ(history_list(*state->history, std::nullopt, 0, 200)->size(), 2u);
    EXPECT_EQ(last_used(older), refreshed_at);
}

// The order across the seams is the point: the clip is on the clipboard and marked used before the
// popup closes, and the paste comes last, 80 ms after the target window was brought forward.
TEST_F(Activate, PasteIsOneSequenceAcrossTheSeams) {
    const int64_t id = record(ClipText{"hello"});
    // From here on changes to clip rows appear in the journal as "db:" entries, which places the
    // database update among the clipboard, window and input calls. Clearing the journal next keeps
    // the setup out of the comparison.
    testing::journal_clip_rows(*state->history, world.journal);
    world.journal.clear();
    ASSERT_TRUE(history_activate(*state, id, "paste"));
    const std::vector<std::string> paste = {"write_text:hello", "db:update:clips:" + std::to_string(id),
                                            "destroy:popup",    "set_foreground:119",
                                            "sleep:80",         "paste"};
    EXPECT_EQ(world.journal.entries(), paste);

    // A window that refuses to come forward does not stop the paste.
    ASSERT_TRUE(world.shell.create_window("popup", WindowKind::Popup));
    world.input.set_foreground_ok = false;
    world.journal.clear();
    ASSERT_TRUE(history_activate(*state, id, "paste"));
    EXPECT_EQ(world.journal.entries(), paste);

    // Copy mode stops after the popup.
    ASSERT_TRUE(world.shell.create_window("popup", WindowKind::Popup));
    world.journal.clear();
    ASSERT_TRUE(history_activate(*state, id, "copy"));
    EXPECT_EQ(world.journal.entries(),
              (std::vector<std::string>{"write_text:hello", "db:update:clips:" + std::to_string(id), "destroy:popup"}));
}

// The target window's class chooses the chord; a terminal that pastes the primary selection gets the
// clip there too, before the keys go out.
TEST_F(Activate, TerminalsGetTheirOwnChord) {
    const int64_t id = record(ClipText{"ls -l"});
    const std::string update = "db:update:clips:" + std::to_string(id);
    struct Case {
        std::vector<std::string> window_class;
        std::vector<PasteKey> user_keys;
        std::vector<std::string> journal;
    };
    // Three ways to a chord: xterm gets Shift+Insert and the primary selection, lxterminal gets
    // Ctrl+Shift+V without it, and "MyTool" gets its chord from the user's own setting, which here
    // matches the second of the two class names.
    for (const Case& c : {
             Case{{"xterm", "XTerm"},
                  {},
                  {"write_text:ls -l", update, "destroy:popup", "set_foreground:119", "share_with_primary", "sleep:80",
                   "paste:Shift+Insert"}},
             Case{
                 {"lxterminal", "Lxterminal"},
                 {},
                 {"write_text:ls -l", update, "destroy:popup", "set_foreground:119", "sleep:80", "paste:Ctrl+Shift+V"}},
             Case{
                 {"mytool", "MyTool"},
                 {{"MyTool", PasteChord::CtrlShiftV}},
                 {"write_text:ls -l", update, "destroy:popup", "set_foreground:119", "sleep:80", "paste:Ctrl+Shift+V"}},
         }) {
        ASSERT_TRUE(world.shell.create_window("popup", WindowKind::Popup));
        world.input.target_class = c.window_class;
        // Replaces the whole list each round, so a case with no user keys does not inherit those
        // of another case.
        state->settings.update([&](Settings& s) { s.history.paste_keys = c.user_keys; });
        testing::journal_clip_rows(*state->history, world.journal);
        world.journal.clear();
        ASSERT_TRUE(history_activate(*state, id, "paste"));
        EXPECT_EQ(world.journal.entries(), c.journal) << c.window_class[0];
    }
}

// Two separate reasons not to paste: first the mode is "paste" but the setting is off, then the
// setting is on but the mode is "copy". Both still write, which makes two writes in total.
TEST_F(Activate, CopyModeAndPasteOnSelectOffOnlyCopy) {
    const int64_t id = record(ClipText{"x"});
    state->settings.update([&](Settings& s) { s.history.paste_on_select = false; });
    ASSERT_TRUE(history_activate(*state, id, "paste"));
    EXPECT_FALSE(popup_open());
    EXPECT_TRUE(world.input.calls.empty());

    state->settings.update([&](Settings& s) { s.history.paste_on_select = true; });
    ASSERT_TRUE(world.shell.create_window("popup", WindowKind::Popup));
    ASSERT_TRUE(history_activate(*state, id, "copy"));
    EXPECT_FALSE(popup_open());
    EXPECT_TRUE(world.input.calls.empty());
    EXPECT_EQ(world.clipboard.writes.size(), 2u);
}

// By the time the keys are sent the clip is already on the clipboard, so a failed keystroke leaves
// the result a success and shows up as one warning.
TEST_F(Activate, FailedKeystrokeIsOnlyLogged) {
    const int64_t id = record(ClipText{"x"});
    world.input.paste_error = "SendInput failed";
    ASSERT_TRUE(history_activate(*state, id, "paste"));
    EXPECT_EQ(
        world.log.sink
            ->matching("[WARN][vornic_lib::commands] auto-paste failed, clip is on the clipboard: SendInput failed")
            .size(),
        1u);
}

TEST_F(Activate, FilesKeepOnlyThoseThatStillExist) {
    const auto a = world.dir / "a.txt";
    const auto b = world.dir / "b.txt";
    std::ofstream(a) << "a";
    std::ofstream(b) << "b";
    // Both files exist while the clip is recorded and b.txt goes only afterwards, so it is
    // activation that has to drop it.
    const int64_t id = record(ClipFiles{{a.string(), b.string()}});
    std::filesystem::remove(b);
    ASSERT_TRUE(history_activate(*state, id, "copy"));
    EXPECT_EQ(std::get<std::vector<std::string>>(world.clipboard.writes.at(0)), std::vector<std::string>{a.string()});
}

TEST_F(Activate, ImageComesBackFromItsFile) {
    // The alpha values 255, 128 and 0 matter: the last pixel must keep its colour 7, 8, 9 though
    // it is fully transparent, which a trip through premultiplied alpha would lose.
    RgbaImage img{3, 1, {1, 2, 3, 255, 4, 5, 6, 128, 7, 8, 9, 0}};
    const int64_t id = record(img);
    ASSERT_TRUE(history_activate(*state, id, "copy"));
    EXPECT_EQ(std::get<RgbaImage>(world.clipboard.writes.at(0)), img);
}

// The stored file's bytes go to the clipboard unchanged; a system that wants pixels gets them decoded
// from those bytes, and a file that is not a PNG any more is the decoder's failure, nothing written.
TEST_F(Activate, ImageGoesOutAsItsStoredPngFile) {
    const RgbaImage img = testing::test_image(37, 11, 4);
    const int64_t id = record(img);
    const auto file = *read_file(clip_image_path(*state->history, id));
    ASSERT_TRUE(history_activate(*state, id, "copy"));
    ASSERT_EQ(world.clipboard.png_writes.size(), 1u);
    EXPECT_EQ(*world.clipboard.png_writes[0], file);
    EXPECT_EQ(std::get<RgbaImage>(world.clipboard.writes.at(0)), img);

    // A PNG's closing chunk takes 12 bytes, so cutting 30 also damages the chunk before it.
    ASSERT_TRUE(write_file(clip_image_path(*state->history, id), std::vector<uint8_t>(file.begin(), file.end() - 30)));
    auto broken = history_activate(*state, id, "copy");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().code(), "internal");
    // Still the one write from the first activation.
    EXPECT_EQ(world.clipboard.writes.size(), 1u);
}

TEST_F(Activate, FailuresLeaveTimeAndPopupAlone) {
    const auto gone = world.dir / "gone.txt";
    const int64_t files = record(ClipFiles{{gone.string()}});
    const int64_t image = record(RgbaImage{1, 1, {9, 9, 9, 255}});
    std::filesystem::remove(clip_image_path(*state->history, image));
    // An image file that cannot be opened for another reason than being gone: a link to itself.
    const int64_t looping = record(RgbaImage{1, 1, {8, 8, 8, 255}});
    const auto looping_path = clip_image_path(*state->history, looping);
    // The real file has to go first, since a link cannot be created over an existing name. The
    // target is a bare file name, resolved in the link's own folder, so it leads back to itself.
    std::filesystem::remove(looping_path);
    std::error_code no_links;
    std::filesystem::create_symlink(looping_path.filename(), looping_path, no_links);
    if (no_links) GTEST_SKIP() << "symbolic links cannot be made here: " << no_links.message();
    const int64_t text = record(ClipText{"busy"});

    struct Case {
        const char* name;
        int64_t id;
        std::function<void()> arrange;
        const char* code;
        std::string message;  // empty: not checked
    };
    // The busy clipboard comes last because its write_error stays set and would affect the cases
    // after it.
    const Case cases[] = {
        {"unknown id", 9999, [] {}, "not_found", ""},
        {"all files deleted", files, [] {}, "clipboard_write_failed", ""},
        {"image file deleted", image, [] {}, "io",
         "io error: No such file or directory (" + path_to_utf8(clip_image_path(*state->history, image)) + ")"},
        {"image file unreadable", looping, [] {}, "io",
         "io error: Too many levels of symbolic links (" + path_to_utf8(looping_path) + ")"},
        {"busy clipboard", text, [&] { world.clipboard.write_error = AppError::clipboard_busy(); }, "clipboard_busy",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Read after arrange and compared after the failure: a clip that was not put back must not
        // move up in the history.
        const int64_t before = last_used(c.id);
        auto r = history_activate(*state, c.id, "paste");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code(), c.code);
        if (!c.message.empty()) {
            EXPECT_EQ(r.error().message(), c.message);
        }
        EXPECT_EQ(last_used(c.id), before);
        // One popup serves all the cases, as none of them may close it.
        EXPECT_TRUE(popup_open());
    }
    EXPECT_TRUE(world.input.calls.empty());
}

}  // namespace
}  // namespace vornic
