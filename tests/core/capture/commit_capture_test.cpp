/*
 * Commits captured PNGs through commit_capture, and twice through the dispatcher's capture_commit
 * call, then checks every place the picture may end up: clipboard, history, save folder, and the
 * answer given to the page. The fixture joins a fake world to a real history store and fixes the
 * local time, so file names are predictable. A commit needs the id of the open session and uses
 * that session up, which is why the tests call open_session anew for each one. Settings are
 * changed through state->settings between commits, and the fakes' writes, notifications and log
 * lines pile up over a test, so later checks count on earlier steps.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "capture/capture_session.hpp"
#include "capture/commit_capture.hpp"
#include "clipboard/ingest.hpp"
#include "commands/capture_commands.hpp"
#include "commands/dispatcher.hpp"
#include "fakes/scripted_source.hpp"
#include "fakes/test_app.hpp"
#include "history/history_queries.hpp"
#include "history/history_store.hpp"
#include "image/png.hpp"
#include "runtime/app_state.hpp"
#include "text/utf8_path.hpp"

namespace vornic {
namespace {

// State shared by the tests below. GoogleTest builds a new fixture for each test, so clips, files
// and notifications never carry over from one test to another.
struct Commit : ::testing::Test {
    testing::FakeWorld world;
    std::unique_ptr<AppState> state;
    RgbaImage picture{4, 2, std::vector<uint8_t>(32, 0x5a)};
    // Encodes picture, which therefore has to be declared first. Tests compare decoded pixels with
    // picture and stored bytes with png.
    std::vector<uint8_t> png = *encode_png(picture);

    void SetUp() override {
        auto store = open_history_store(world.dir / "data");
        ASSERT_TRUE(store) << store.error().message();
        state = world.make_state(Settings{}, *store);
        // The clock is set once and not moved by the tests, so the default pattern gives
        // Vornic_2025-03-05_14-07-09 each time and repeated saves collide on purpose.
        world.clock.set_local(LocalTime{2025, 3, 5, 14, 7, 9});
    }
    // A capture on screen, as a capture start leaves it.
    std::string open_session(std::string id = "6f1c2b9e-1d2a-4c3b-9e8f-0a1b2c3d4e5f") {
        auto session = std::make_shared<CaptureSession>();
        session->id = id;
        session->mode = CaptureMode::Region;
        // Replaces whatever session was there. The overlay window is created along with it so that
        // a test can see the commit close it.
        state->capture_session.replace(session);
        (void)world.shell.create_window("overlay", WindowKind::Overlay);
        return id;
    }
    bool session_open() { return state->capture_session.current() != nullptr; }
    // At most 200 rows, which is ample here. Callers take list[0] for the clip recorded last.
    Json clips() { return *history_list(*state->history, std::nullopt, 0, 200); }
};

TEST_F(Commit, CopyWithDefaultSettings) {
    auto r = commit_capture(*state, open_session(), "copy", png);
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_FALSE(session_open());
    EXPECT_FALSE(world.shell.window_exists("overlay"));
    EXPECT_EQ(std::get<RgbaImage>(world.clipboard.writes.at(0)), picture);
    auto list = clips();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["sourceApp"], "vornic:capture");
    // The answer carries the id of the row just recorded; filePath is null because the default
    // settings with "copy" save no file.
    EXPECT_EQ(commit_result_json(*r).dump(), Json({{"clipId", list[0]["id"]}, {"filePath", nullptr}}).dump());
    // The stored full-size file is the page's PNG, byte for byte.
    std::ifstream in(clip_image_path(*state->history, *r->clip_id), std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), png);

    // The watcher sees the copy but records nothing for it.
    testing::ScriptedSource source(world.clock);
    source.event({"vornic", false}).quiet();
    // One pixel, unlike the 4x2 picture that was committed: if the program's own copy were
    // recognised by comparing pixels, this one would be recorded as a second clip.
    world.clipboard.image = RgbaImage{1, 1, {1, 1, 1, 255}};  // whatever the pixels come back as
    run_clipboard_ingest(source, *state);
    EXPECT_EQ(clips().size(), 1u);
}

TEST_F(Commit, SaveNamesFilesAfterThePatternAndCounts) {
    // Three saves within the same second: the first gets the plain name, and the counter starts at
    // _2, so there is no _1.
    for (const char* expected :
         {"Vornic_2025-03-05_14-07-09.png", "Vornic_2025-03-05_14-07-09_2.png", "Vornic_2025-03-05_14-07-09_3.png"}) {
        auto r = commit_capture(*state, open_session(), "save", png);
        ASSERT_TRUE(r) << r.error().message();
        ASSERT_TRUE(r->file_path);
        const auto path = std::filesystem::path(*r->file_path);
        EXPECT_EQ(path, world.dir / "pictures" / "Vornic" / expected);
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), png);
    }
}

TEST_F(Commit, SaveFolderRules) {
    // A save_dir of blanks alone counts as unset and falls back to Vornic under the Pictures
    // folder.
    state->settings.update([&](Settings& s) { s.capture.save_dir = "  "; });
    auto blank = commit_capture(*state, open_session(), "save", png);
    ASSERT_TRUE(blank);
    EXPECT_EQ(std::filesystem::path(*blank->file_path).parent_path(), world.dir / "pictures" / "Vornic");

    const auto nested = world.dir / "new" / "nested" / "folder";
    // None of these three levels exists yet. The save further down succeeds only because the
    // commit creates the whole chain.
    state->settings.update([&](Settings& s) { s.capture.save_dir = nested.string(); });
    state->settings.update([&](Settings& s) { s.capture.file_name_pattern = "shot-{yyyy}{MM}{dd}-{YYYY}"; });
    // An action it does not know is no error: the commit goes through and simply saves no file.
    auto made = commit_capture(*state, open_session(), "copy-and-whatever", png);
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->file_path);  // only "save" or saveToDisk write a file
    state->settings.update([&](Settings& s) { s.capture.save_to_disk = true; });
    made = commit_capture(*state, open_session(), "copy", png);
    ASSERT_TRUE(made);
    // {yyyy}{MM}{dd} becomes 20250305, while {YYYY} stays as written because tokens are
    // case-sensitive.
    EXPECT_EQ(*made->file_path, (nested / "shot-20250305-{YYYY}.png").string());

    // With save_dir unset and no Pictures folder there is nowhere to save. The commit still
    // succeeds and leaves filePath empty, unlike a known folder that cannot be written, which is
    // an error.
    world.folders.errors["pictures"] = "no Pictures folder";
    state->settings.update([&](Settings& s) { s.capture.save_dir.reset(); });
    auto none = commit_capture(*state, open_session(), "save", png);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->file_path);
}

// A saved file is always in the log; the user hears of it (its name, a click opening its folder) only when
// notifications are on. A copy that saves nothing is no news.
TEST_F(Commit, ASavedFileIsLoggedAndToldWhenNotificationsAreOn) {
    const auto folder = world.dir / "pictures" / "Vornic";
    state->settings.update([](Settings& s) { s.general.show_notifications = false; });
    auto quiet = commit_capture(*state, open_session(), "save", png);
    ASSERT_TRUE(quiet && quiet->file_path);
    EXPECT_TRUE(world.shell.notifications.empty());
    EXPECT_EQ(
        world.log.sink->matching("[INFO][vornic_lib::capture] saved the screenshot to " + *quiet->file_path).size(),
        1u);

    state->settings.update([](Settings& s) { s.general.show_notifications = true; });
    ASSERT_TRUE(commit_capture(*state, open_session(), "copy", png));
    EXPECT_TRUE(world.shell.notifications.empty());
    // The quiet save above took the plain name and the copy wrote no file, so this one is _2. The
    // count of one notification shows that neither of those two commits added any.
    auto told = commit_capture(*state, open_session(), "save", png);
    ASSERT_TRUE(told && told->file_path);
    ASSERT_EQ(world.shell.notifications.size(), 1u);
    EXPECT_EQ(world.shell.notifications[0].first, "Tangkapan layar tersimpan");
    EXPECT_EQ(world.shell.notifications[0].second, "Vornic_2025-03-05_14-07-09_2.png\nKlik untuk membuka foldernya.");
    // The click target is the folder, not the file; the file's name appears only in the text.
    EXPECT_EQ(world.shell.notification_folders[0], path_to_utf8(folder));
    EXPECT_EQ(
        world.log.sink->matching("[INFO][vornic_lib::capture] saved the screenshot to " + *told->file_path).size(), 1u);
}

// The file's own error reaches the page, not a guess at it.
TEST_F(Commit, SaveFailuresCarryTheSystemsError) {
    if (kUtf16Paths) GTEST_SKIP() << "the expected texts are the Linux system's";
    // 300 characters plus ".png" exceed the 255 bytes that common Linux file systems allow for one
    // name, so the folder can be made but the file cannot be opened.
    const std::string long_name(300, 'x');
    state->settings.update([&](Settings& s) { s.capture.file_name_pattern = long_name; });
    auto too_long = commit_capture(*state, open_session(), "save", png);
    ASSERT_FALSE(too_long);
    EXPECT_EQ(too_long.error().code(), "io");
    EXPECT_EQ(too_long.error().message(),
              "io error: File name too long (" + path_to_utf8(world.dir / "pictures" / "Vornic" / long_name) + ".png)");

    std::filesystem::create_directories(world.dir / "blocked");
    // A regular file sits where the folder is to be made. The error names that path, not the image
    // that would have gone inside it.
    std::ofstream(world.dir / "blocked" / "folder") << "a file where the folder should be";
    state->settings.update([&](Settings& s) { s.capture.save_dir = path_to_utf8(world.dir / "blocked" / "folder"); });
    auto blocked = commit_capture(*state, open_session(), "save", png);
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().code(), "io");
    EXPECT_NE(blocked.error().message().find("(" + path_to_utf8(world.dir / "blocked" / "folder") + ")"),
              std::string::npos)
        << blocked.error().message();
}

// A save folder that cannot take the file (here a file in its place) costs neither the picture nor the
// word to the user: the clip and its files exist, the clipboard has it, the log and the tray say so, and
// the answer is the save's error. Where neither the clipboard nor the history was to keep the picture,
// the history keeps it.
TEST_F(Commit, AFailedSaveStillKeepsThePictureAndTellsTheUser) {
    if (kUtf16Paths) GTEST_SKIP() << "the expected texts are the Linux system's";
    // copy and history are the settings under test. recorded tells whether a clip must appear,
    // which differs from history in the "neither" case, and kept is the sentence that tells the
    // user where the picture still is.
    struct Case {
        const char* name;
        bool copy, history;
        bool recorded;
        const char* kept;
    };
    const Case cases[] = {
        {"defaults", true, true, true, "Gambarnya tetap ada di papan klip dan di riwayat."},
        {"clipboard only", true, false, false, "Gambarnya hanya ada di papan klip."},
        {"history only", false, true, true, "Gambarnya tetap ada di riwayat."},
        {"neither", false, false, true, "Gambarnya tetap ada di riwayat."},
    };
    const auto blocked = world.dir / "blocked";
    std::ofstream(blocked) << "a file where the folder should be";
    // Counts commits over both rounds, up to 4 cases * 2 = 8. It gives each picture its own first
    // byte and is also the number of notifications and warnings expected so far.
    int n = 0;
    // The failure has to be told with notifications off as well, so both rounds expect exactly the
    // same.
    for (const bool news : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(news ? "notifications on" : "notifications off");
            state->settings.update([&](Settings& s) {
                s.general.show_notifications = news;
                s.capture = CaptureSettings{c.copy, c.history, false, path_to_utf8(blocked), "shot"};
            });
            // A picture of its own each time, so that each case records a new clip.
            RgbaImage own{1, 1, {uint8_t(++n), 2, 3, 255}};
            const std::vector<uint8_t> own_png = *encode_png(own);
            const size_t clips_before = clips().size();
            const size_t writes_before = world.clipboard.writes.size();

            auto r = commit_capture(*state, open_session(), "save", own_png);
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().code(), "io");
            const std::string technical = r.error().message();
            EXPECT_NE(technical.find("(" + path_to_utf8(blocked) + ")"), std::string::npos) << technical;
            EXPECT_FALSE(world.shell.window_exists("overlay"));

            // The clipboard follows its setting even when the save fails. In the "neither" case
            // nothing is written to it; the history is the only fallback.
            EXPECT_EQ(world.clipboard.writes.size(), writes_before + (c.copy ? 1 : 0));
            if (c.copy) {
                EXPECT_EQ(std::get<RgbaImage>(world.clipboard.writes.back()), own);
            }
            auto list = clips();
            // For "neither" this expects one row more although history is off: without it the
            // picture would be lost.
            ASSERT_EQ(list.size(), clips_before + (c.recorded ? 1 : 0));
            if (c.recorded) {
                std::ifstream in(clip_image_path(*state->history, list[0]["id"].get<int64_t>()), std::ios::binary);
                EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), own_png);
            }

            ASSERT_EQ(world.shell.notifications.size(), size_t(n));
            EXPECT_EQ(world.shell.notifications.back().first, "Tangkapan layar tidak tersimpan");
            EXPECT_EQ(world.shell.notification_folders.back(), "") << "nothing to open: the file is not there";
            EXPECT_EQ(
                world.shell.notifications.back().second,
                std::string("Berkas gambar tidak dapat ditulis ke folder simpanan. ") + c.kept + "\n" + technical);
            // The blocked folder is the same in every case, and so is the error text. Lines from
            // earlier cases match too, hence n and not 1.
            EXPECT_EQ(
                world.log.sink->matching("[WARN][vornic_lib::capture] could not save the screenshot: " + technical)
                    .size(),
                size_t(n));
        }
    // The length of the sentence written into it at the start; another size would mean that a save
    // had overwritten or extended it.
    EXPECT_EQ(std::filesystem::file_size(blocked), 33u) << "the file in the folder's place is left alone";
}

// A Pictures folder named in Latin-1 (possible on Linux) used to make the answer unwritable after the
// file and the clip had been written; the answer now shows the name with U+FFFD.
TEST_F(Commit, APicturesFolderThatIsNotUtf8StillGetsItsAnswer) {
    if (kUtf16Paths) GTEST_SKIP() << "Windows names are always Unicode";
    // 0xE9 is é in Latin-1 but not valid UTF-8 when followed by "t" or by the end of the name, so
    // neither byte can go into JSON as it is.
    const auto pictures = world.dir / std::string("Bilder-\xE9t\xE9");
    world.folders.paths["pictures"] = pictures;
    state->settings.update([&](Settings& s) { s.capture.save_to_disk = true; });
    // Goes through the dispatcher because the trouble lies in turning the answer into JSON text, a
    // step that calling commit_capture directly would skip.
    Dispatcher d(world.executor);
    register_capture_commands(d, *state);
    const std::string id = open_session();
    std::promise<Reply> reply;
    d.dispatch(Call{"capture_commit", png, {{"X-Session-Id", id}, {"X-Action", "copy"}}, "overlay"},
               [&reply](Reply r) { reply.set_value(std::move(r)); });
    // get() blocks until the callback has delivered the reply, so the files and the clip can be
    // checked from here on.
    const std::string wire = reply.get_future().get().to_wire();

    const Json answer = Json::parse(wire);
    ASSERT_TRUE(answer.contains("ok")) << wire;
    // Each bad byte becomes one U+FFFD, so the path shown is for reading only: it no longer names
    // the real folder. The file is therefore opened below through pictures, which keeps the
    // original bytes.
    EXPECT_EQ(answer["ok"]["filePath"],
              path_to_utf8(world.dir.path()) + "/Bilder-\uFFFDt\uFFFD/Vornic/Vornic_2025-03-05_14-07-09.png");
    EXPECT_EQ(answer["ok"]["clipId"], clips()[0]["id"]);
    std::ifstream in(pictures / "Vornic" / "Vornic_2025-03-05_14-07-09.png", std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), png) << "saved under its real name";
}

// The page's PNG goes on to the clipboard as the very buffer the call carried (no copy, no second
// encoding), with its decoded pixels for a system that wants those; the saved file and the history's
// image are the same bytes.
TEST_F(Commit, ThePagesPngIsHandedOnAsItIs) {
    state->settings.update([&](Settings& s) { s.capture.save_to_disk = true; });
    Dispatcher d(world.executor);
    register_capture_commands(d, *state);
    const std::string id = open_session();
    std::vector<uint8_t> body = png;
    // Taken before the move. Moving a vector hands over its storage, so the address stays the same
    // for as long as nobody copies the bytes on the way.
    const uint8_t* sent = body.data();
    std::promise<Reply> reply;
    d.dispatch(Call{"capture_commit", std::move(body), {{"X-Session-Id", id}, {"X-Action", "copy"}}, "overlay"},
               [&reply](Reply r) { reply.set_value(std::move(r)); });
    const Json answer = Json::parse(reply.get_future().get().to_wire());
    ASSERT_TRUE(answer.contains("ok")) << answer.dump();

    ASSERT_EQ(world.clipboard.png_writes.size(), 1u);
    // Compares addresses, not contents: a copy with equal bytes would pass the next check but fail
    // here.
    EXPECT_EQ(world.clipboard.png_writes[0]->data(), sent);
    EXPECT_EQ(*world.clipboard.png_writes[0], png);
    EXPECT_EQ(std::get<RgbaImage>(world.clipboard.writes.at(0)), picture);
    // The saved file and the history's image are separate files, each of which must hold the
    // page's bytes and not a new encoding of the pixels.
    for (const auto& file : {path_from_utf8(answer["ok"]["filePath"].get<std::string>()),
                             clip_image_path(*state->history, answer["ok"]["clipId"].get<int64_t>())}) {
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), png) << file;
    }
}

TEST_F(Commit, EverythingOffWritesNothing) {
    // Clipboard, history and saving are all off. The "copy" action does not override that: the
    // commit succeeds, closes the overlay and answers with two nulls.
    state->settings.update([&](Settings& s) { s.capture = CaptureSettings{false, false, false, std::nullopt, "x"}; });
    auto r = commit_capture(*state, open_session(), "copy", png);
    ASSERT_TRUE(r);
    EXPECT_EQ(commit_result_json(*r).dump(), R"({"clipId":null,"filePath":null})");
    EXPECT_TRUE(world.clipboard.writes.empty());
    EXPECT_TRUE(clips().empty());
    EXPECT_FALSE(world.shell.window_exists("overlay"));
}

TEST_F(Commit, IdenticalPictureIsAnnouncedAsAddedWithItsId) {
    auto first = commit_capture(*state, open_session(), "copy", png);
    auto second = commit_capture(*state, open_session(), "copy", png);
    ASSERT_TRUE(first && second);
    // The same picture does not make a second clip; the existing row's id is returned. An event is
    // still sent for each commit, so events[1] belongs to the second and carries the first clip's
    // id.
    EXPECT_EQ(first->clip_id, second->clip_id);
    auto events = world.shell.events_snapshot();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].second.dump(), Json({{"reason", "added"}, {"id", *first->clip_id}}).dump());
}

TEST_F(Commit, Failures) {
    // A stale or missing id leaves the current session alone.
    const std::string id = open_session();
    // An empty id, the right one in capitals, and the right one without its last character: the id
    // has to match exactly, case included.
    for (const char* other : {"", "6F1C2B9E-1D2A-4C3B-9E8F-0A1B2C3D4E5F", "6f1c2b9e-1d2a-4c3b-9e8f-0a1b2c3d4e5"}) {
        auto r = commit_capture(*state, other, "copy", png);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code(), "capture_no_session");
    }
    EXPECT_TRUE(session_open());

    // Not an image: the session is over before the decoder fails.
    const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'p', 'n', 'g'};
    // The id is still good here because the refused commits above left the session open. This one
    // uses it up, so even a proper PNG under the same id is turned away afterwards.
    auto bad = commit_capture(*state, id, "copy", junk);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().code(), "internal");
    EXPECT_FALSE(session_open());
    auto again = commit_capture(*state, id, "copy", png);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().code(), "capture_no_session");

    // A header that claims more than 512 MiB of pixels is refused without decoding.
    std::vector<uint8_t> huge = png;
    // PNG keeps width and height as big-endian 32-bit numbers at bytes 16 and 20. 65536 * 4096
    // pixels * 4 bytes is 1 GiB, twice the limit, claimed by a buffer of only a few bytes.
    huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x00, huge[19] = 0x00;  // width 65536
    huge[20] = 0x00, huge[21] = 0x00, huge[22] = 0x10, huge[23] = 0x00;  // height 4096
    auto big = commit_capture(*state, open_session(), "copy", huge);
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error().code(), "internal");

    // A clipboard failure stops the commit before anything else is kept: no save folder is created
    // and no clip recorded, although both were asked for. The empty list also shows that the
    // refused commits above recorded nothing.
    world.clipboard.write_error = AppError::clipboard_busy();
    state->settings.update([&](Settings& s) { s.capture.save_to_disk = true; });
    auto busy = commit_capture(*state, open_session(), "save", png);
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error().code(), "clipboard_busy");
    EXPECT_FALSE(std::filesystem::exists(world.dir / "pictures" / "Vornic"));
    EXPECT_TRUE(clips().empty());
}

}  // namespace
}  // namespace vornic
