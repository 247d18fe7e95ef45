/*
 * Activates picture clips in "text" mode, where the text stored by store_recognition is pasted in
 * place of the pixels. The fixture records a picture, optionally attaches what was read from it,
 * and the tests then check the clipboard, the popup, the input calls and the history. When a clip
 * has no such text, activation must fail before it changes anything.
 */
#include <gtest/gtest.h>

#include "clipboard/ingest.hpp"
#include "fakes/history_fixture.hpp"
#include "fakes/scripted_source.hpp"
#include "fakes/test_app.hpp"
#include "history/clip_recognition.hpp"
#include "history/history_queries.hpp"
#include "history/record_clip.hpp"
#include "paste/history_activate.hpp"
#include "runtime/app_state.hpp"

namespace vornic {
namespace {

// Alt+Enter on a picture: its words (or its code) are pasted instead of the picture.
struct PasteRecognizedText : ::testing::Test {
    testing::FakeWorld world;
    std::unique_ptr<AppState> state;
    // Raised for each picture so that their pixels differ and each is recorded as a clip of its
    // own.
    uint8_t seed = 0;

    void SetUp() override {
        auto store = open_history_store(world.dir / "data");
        ASSERT_TRUE(store) << store.error().message();
        state = world.make_state(Settings{}, *store);
        state->paste_target.set(0x77);
        ASSERT_TRUE(world.shell.create_window("popup", WindowKind::Popup));
    }
    // Passing nullopt leaves the picture unread, while an empty RecognizedContent stores a reading
    // that found nothing. Storing must return true; an error and a plain false both count as
    // failures here.
    int64_t picture(std::optional<RecognizedContent> read) {
        world.clock.advance(1000);
        auto r = record_clip(*state->history, world.clock, testing::test_image(5, 5, ++seed), "viewer", 500);
        EXPECT_TRUE(r);
        if (read) EXPECT_TRUE(store_recognition(*state->history, r->id, *read).value_or(false));
        return r->id;
    }
};

TEST_F(PasteRecognizedText, PastesTheWordsAndRecordsNoNewClip) {
    const int64_t id = picture(RecognizedContent{"Nomor rekening 1234 5678\natas nama Budi", {}});
    ASSERT_TRUE(history_activate(*state, id, "text"));
    EXPECT_EQ(std::get<std::string>(world.clipboard.writes.at(0)), "Nomor rekening 1234 5678\natas nama Budi");
    EXPECT_FALSE(world.shell.window_exists("popup"));
    EXPECT_EQ(world.input.calls, (std::vector<std::string>{"set_foreground:119", "paste"}));
    EXPECT_EQ((*history_list(*state->history, std::nullopt, 0, 1))[0]["id"], id);

    // The clipboard change the write causes is the program's own.
    world.clock.advance(100);
    testing::ScriptedSource source(world.clock);
    source.event({"vornic", false}).quiet();
    run_clipboard_ingest(source, *state);
    // Still only the picture: the pasted words did not become a second clip.
    EXPECT_EQ(history_list(*state->history, std::nullopt, 0, 200)->size(), 1u);
}

TEST_F(PasteRecognizedText, AQrCodesContentComesBeforeTheWordsAroundIt) {
    // With two codes and some words to choose from, only the first code's content is written.
    const int64_t id = picture(RecognizedContent{"Pindai untuk membayar", {"https://contoh.example/bayar", "kedua"}});
    ASSERT_TRUE(history_activate(*state, id, "text"));
    EXPECT_EQ(std::get<std::string>(world.clipboard.writes.at(0)), "https://contoh.example/bayar");
}

// Nothing to paste: nothing is written, the popup stays open and the clip keeps its place in time.
TEST_F(PasteRecognizedText, AClipWithoutReadTextIsNotFoundAndChangesNothing) {
    world.clock.advance(1000);
    const int64_t text = record_clip(*state->history, world.clock, ClipText{"teks"}, std::nullopt, 500)->id;
    // Four ways to have no text: a picture never read, one read without result, a text clip, and
    // an id that is not stored. A text clip's own words do not count. The braces are evaluated
    // left to right, so the pictures get the ids text + 1 and text + 2.
    for (const int64_t id : {picture(std::nullopt), picture(RecognizedContent{}), text, int64_t{999}}) {
        auto r = history_activate(*state, id, "text");
        ASSERT_FALSE(r) << id;
        EXPECT_EQ(r.error().kind(), AppError::Kind::NotFound) << id;
    }
    EXPECT_TRUE(world.clipboard.writes.empty());
    EXPECT_TRUE(world.shell.window_exists("popup"));
    EXPECT_TRUE(world.input.calls.empty());
    // The second picture was recorded last and is still first, so no failed attempt moved an older
    // clip above it.
    EXPECT_EQ((*history_list(*state->history, std::nullopt, 0, 1))[0]["id"], text + 2);
}

}  // namespace
}  // namespace vornic
