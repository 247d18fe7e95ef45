#include <gtest/gtest.h>

#include "history/sweep_leftovers.hpp"
#include "history_fixture.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;
using testing::HistoryFixture;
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

    // Named, but the thumbnail is gone (the folder was tampered with or the disk lost it).
    auto no_thumb = record(test_image(16, 8, 4));
    fs::remove(clip_thumb_path(*store, no_thumb.id));

    // Killed between deleting a row and deleting its files, and a temporary file of an earlier run.
    put_file(store->images_dir() / "9001.png");
    put_file(store->thumbs_dir() / "9001.png");
    put_file(store->thumbs_dir() / "stray.tmp");

    auto swept = sweep_leftovers(*store);
    ASSERT_TRUE(swept) << swept.error().message();
    EXPECT_EQ(swept->rows, 2);
    EXPECT_GE(swept->files, 3);

    EXPECT_EQ(scalar("SELECT count(*) FROM clips"), 2);
    EXPECT_TRUE(get_clip(*store, text.id));
    EXPECT_TRUE(get_clip(*store, complete.id));
    EXPECT_FALSE(get_clip(*store, no_names.id));
    EXPECT_FALSE(get_clip(*store, no_thumb.id));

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

}  // namespace
}  // namespace vornic
