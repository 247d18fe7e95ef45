#include <gtest/gtest.h>

#include "fakes/history_fixture.hpp"
#include "history/history_queries.hpp"
#include "history/sweep_leftovers.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;
using testing::HistoryFixture;
using testing::read_bytes;
using testing::test_image;

using SweepTest = HistoryFixture;

void put_file(const fs::path& path, std::string_view bytes = "\x89PNG half written") {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(SweepTest, ACleanHistoryIsLeftAsItIs) {
    auto text = record_text("kept");
    auto image = record(test_image(30, 20, 1));
    auto swept = sweep_leftovers(*store);
    ASSERT_TRUE(swept) << swept.error().message();
    EXPECT_FALSE(swept->any());
    EXPECT_EQ(scalar("SELECT count(*) FROM clips"), 2);
    EXPECT_TRUE(fs::is_regular_file(clip_image_path(*store, image.id)));
    EXPECT_TRUE(fs::is_regular_file(clip_thumb_path(*store, image.id)));
    EXPECT_TRUE(get_clip(*store, text.id));
}

// What a process killed in the middle of recording or deleting leaves behind, one case per moment.
TEST_F(SweepTest, LeftoversOfInterruptedWritesAreRemovedAndCompleteClipsKept) {
    auto text = record_text("a text clip has no files");
    auto complete = record(test_image(40, 10, 2));

    // Killed after the insert, while the full-size file was being written: no names, a partial file.
    auto no_names = record(test_image(12, 12, 3));
    exec("UPDATE clips SET image_file = NULL, thumb_file = NULL WHERE id = " + std::to_string(no_names.id));
    fs::remove(clip_thumb_path(*store, no_names.id));
    put_file(clip_image_path(*store, no_names.id));

    // Killed between deleting a row and deleting its files, and a temporary file of an earlier run.
    put_file(store->images_dir() / "9001.png");
    put_file(store->thumbs_dir() / "9001.png");
    put_file(store->thumbs_dir() / "stray.tmp");

    auto swept = sweep_leftovers(*store);
    ASSERT_TRUE(swept) << swept.error().message();
    EXPECT_EQ(swept->rows, 1);
    EXPECT_GE(swept->files, 3);

    EXPECT_EQ(scalar("SELECT count(*) FROM clips"), 2);
    EXPECT_TRUE(get_clip(*store, text.id));
    EXPECT_TRUE(get_clip(*store, complete.id));
    EXPECT_FALSE(get_clip(*store, no_names.id));

    // Exactly the complete clip's two files are left.
    for (const fs::path& dir : {store->images_dir(), store->thumbs_dir()}) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{clip_file_name(complete.id)}) << dir;
    }

    // A second sweep finds nothing: the start-up line is written once, not on every start.
    auto again = sweep_leftovers(*store);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->any());
}

// A named clip that lost one of its files (the folder was tidied by hand, a disk lost a block) is the
// user's clip all the same: it keeps its row and the file that is left.
TEST_F(SweepTest, AClipMissingOneFileKeepsItsRowAndItsOtherFile) {
    auto pinned = record(test_image(300, 100, 5));
    ASSERT_TRUE(history_set_pinned(*store, pinned.id, true));
    const auto full_bytes = read_bytes(clip_image_path(*store, pinned.id));
    const auto thumb_bytes = read_bytes(clip_thumb_path(*store, pinned.id));
    fs::remove(clip_thumb_path(*store, pinned.id));

    auto lost_image = record(test_image(20, 20, 6));
    fs::remove(clip_image_path(*store, lost_image.id));

    auto swept = sweep_leftovers(*store);
    ASSERT_TRUE(swept) << swept.error().message();
    EXPECT_EQ(swept->rows, 0);
    EXPECT_EQ(swept->files, 0);
    EXPECT_EQ(swept->thumbs_made, 1);

    // The pinned screenshot is whole again: its image untouched, its thumbnail made anew from it.
    EXPECT_EQ(scalar("SELECT pinned FROM clips WHERE id = " + std::to_string(pinned.id)), 1);
    EXPECT_EQ(read_bytes(clip_image_path(*store, pinned.id)), full_bytes);
    EXPECT_EQ(read_bytes(clip_thumb_path(*store, pinned.id)), thumb_bytes);

    // The one without its image keeps its row and its thumbnail; using it says what is missing.
    EXPECT_TRUE(get_clip(*store, lost_image.id));
    EXPECT_TRUE(fs::is_regular_file(clip_thumb_path(*store, lost_image.id)));

    auto again = sweep_leftovers(*store);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->any());
}

// A database that starts empty beside image files (it was zero bytes long, or a broken one was moved
// aside) knows none of them; they belong to the clips of the old database, not to nobody. They are
// kept, out of the way of the new clips whose ids start again at 1.
TEST_F(SweepTest, ANewDatabaseNeverCostsTheImagesOfTheOldOne) {
    auto first = record(test_image(30, 30, 7));
    auto second = record(test_image(40, 20, 8));
    const auto first_bytes = read_bytes(clip_image_path(*store, first.id));
    const auto second_thumb = read_bytes(clip_thumb_path(*store, second.id));
    store.reset();
    for (const char* name : {"history.db-wal", "history.db-shm"})
        fs::remove(data_dir / name);
    fs::resize_file(data_dir / "history.db", 0);

    auto reopened = open_history_store(data_dir);
    ASSERT_TRUE(reopened) << reopened.error().message();
    store = *reopened;
    auto swept = sweep_leftovers(*store);
    ASSERT_TRUE(swept) << swept.error().message();
    EXPECT_FALSE(swept->any());
    ASSERT_TRUE(store->kept_folder());
    const fs::path kept = data_dir / *store->kept_folder();
    EXPECT_EQ(read_bytes(kept / "images" / clip_file_name(first.id)), first_bytes);
    EXPECT_EQ(read_bytes(kept / "thumbs" / clip_file_name(second.id)), second_thumb);

    // The new database's first image does not land on an old file.
    auto fresh = record(test_image(10, 10, 9));
    EXPECT_EQ(fresh.id, first.id);
    EXPECT_EQ(read_bytes(kept / "images" / clip_file_name(first.id)), first_bytes);

    // The next start finds a database that knows its files.
    store.reset();
    auto next = open_history_store(data_dir);
    ASSERT_TRUE(next);
    EXPECT_FALSE((*next)->kept_folder());
    auto again = sweep_leftovers(**next);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->any());
    EXPECT_TRUE(fs::is_regular_file(clip_image_path(**next, fresh.id)));
}

}  // namespace
}  // namespace vornic
