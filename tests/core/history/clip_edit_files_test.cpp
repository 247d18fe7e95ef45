/*
 * Checks the two files kept beside an edited screenshot, its source image and its edit document,
 * from writing to removal. The tests store both for a recorded clip, then remove the clip, or one
 * of the files, and look at what is left on disk. The rule behind them is that the pair lives only
 * as long as its clip and counts only when whole. Ordinary removal takes the files along with the
 * row, and the start-up sweep collects what was left behind.
 */
#include <gtest/gtest.h>

#include "fakes/history_fixture.hpp"
#include "history/clip_edit_files.hpp"
#include "history/history_queries.hpp"
#include "history/sweep_leftovers.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;
using testing::HistoryFixture;
using testing::test_image;

struct ClipEditFilesTest : HistoryFixture {
    const std::vector<uint8_t> source{0x89, 'P', 'N', 'G', 1, 2, 3};
    const std::string document = R"({"version":1})";

    // The limit applies while the clip is recorded, so a small one trims older clips before the
    // new clip's parts are written.
    RecordedClip screenshot(uint8_t seed, uint32_t limit = 1000) {
        auto clip = record(test_image(8, 8, seed), limit);
        auto kept = store_clip_edit(*store, clip.id, source, document);
        EXPECT_TRUE(kept) << kept.error().message();
        return clip;
    }
    // True if either file is there, so a false result proves that both are gone.
    bool has_parts(int64_t id) {
        std::error_code ec;
        return fs::exists(clip_source_path(*store, id), ec) || fs::exists(clip_edit_document_path(*store, id), ec);
    }
};

TEST_F(ClipEditFilesTest, PartsAreKeptOnlyForAClipThatExistsAndReadBackWhole) {
    auto clip = screenshot(1);
    auto loaded = load_clip_edit(*store, clip.id);
    ASSERT_TRUE(loaded && *loaded);
    EXPECT_EQ((*loaded)->source_png, source);
    EXPECT_EQ((*loaded)->document, document);
    EXPECT_EQ(clip_edits_dir(*store), data_dir / "edits");

    // No row, no parts: a clip trimmed before its parts were written gets none.
    auto none = store_clip_edit(*store, 4242, source, document);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().kind(), AppError::Kind::NotFound);
    EXPECT_FALSE(has_parts(4242));

    // Either file alone is no edit.
    fs::remove(clip_edit_document_path(*store, clip.id));
    auto half = load_clip_edit(*store, clip.id);
    // A missing half is no error: the call succeeds and holds no edit.
    ASSERT_TRUE(half);
    EXPECT_FALSE(*half);
}

TEST_F(ClipEditFilesTest, PartsGoWithTheirClipOnDeleteClearAndTheItemLimit) {
    auto deleted = screenshot(1);
    auto pinned = screenshot(2);
    auto cleared = screenshot(3);
    ASSERT_TRUE(history_set_pinned(*store, pinned.id, true));

    ASSERT_TRUE(history_delete(*store, deleted.id));
    EXPECT_FALSE(has_parts(deleted.id));
    EXPECT_TRUE(has_parts(cleared.id));

    // True spares the pinned clips.
    ASSERT_TRUE(clear_history(*store, true));
    EXPECT_FALSE(has_parts(cleared.id));
    EXPECT_TRUE(has_parts(pinned.id));

    // With a limit of two unpinned clips, the oldest screenshot goes with its parts.
    auto first = screenshot(4);
    clock.advance(10);
    auto second = screenshot(5);
    clock.advance(10);
    // The new clip is the third unpinned one, one above the limit of 2, so the first goes. The
    // pinned clip is not counted.
    auto third = screenshot(6, 2);
    EXPECT_FALSE(has_parts(first.id));
    EXPECT_TRUE(has_parts(second.id));
    EXPECT_TRUE(has_parts(third.id));
    EXPECT_TRUE(has_parts(pinned.id));
}

TEST_F(ClipEditFilesTest, TheStartUpSweepRemovesPartsWithoutAClipOrWithoutTheirOtherHalf) {
    auto kept = screenshot(1);
    auto half = screenshot(2);
    auto text = record_text("a text has no parts");
    fs::remove(clip_edit_document_path(*store, half.id));

    const fs::path dir = clip_edits_dir(*store);
    const std::vector<std::string> strays = {
        "9001.png",
        "9001.json",                             // the row was deleted, the process killed before its files
        std::to_string(kept.id) + ".json.part",  // a document that was never finished
        std::to_string(text.id) + ".png",        // a text clip's id
        "007.png",
        "x.json",
        "notes.txt",  // names the folder never holds
    };
    for (const auto& name : strays)
        std::ofstream(dir / name) << "stray";

    auto swept = sweep_leftovers(*store);
    ASSERT_TRUE(swept) << swept.error().message();
    // The seven strays and the source image left over from the half pair make eight files.
    EXPECT_EQ(swept->files, int64_t(strays.size()) + 1);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{std::to_string(kept.id) + ".png", std::to_string(kept.id) + ".json"}));
}

}  // namespace
}  // namespace vornic
