#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <system_error>

#include "fakes/history_fixture.hpp"
#include "history/clip_hash.hpp"
#include "image/png.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;
using testing::HistoryFixture;
using testing::read_bytes;
using testing::test_image;

using RecordImageTest = HistoryFixture;

TEST_F(RecordImageTest, StoresFullSizeAndThumbnailFilesAndNamesThem) {
    RgbaImage image = test_image(300, 40, 7);
    auto r = record(image, 100, "vornic:capture");
    ASSERT_TRUE(r.inserted);

    auto full = decode_png(read_bytes(clip_image_path(*store, r.id)));
    ASSERT_TRUE(full) << full.error().message();
    EXPECT_EQ(*full, image);  // lossless round trip of our own encoding
    auto thumb = decode_png(read_bytes(clip_thumb_path(*store, r.id)));
    ASSERT_TRUE(thumb);
    // The longer side is brought down to 256 and the other follows: 40 x 256 / 300 = 34.1, stored
    // as 34.
    EXPECT_EQ(thumb->width, 256u);
    EXPECT_EQ(thumb->height, 34u);

    // The row holds the bare file name, which is the same for both files because they lie in
    // different folders.
    std::string name = std::to_string(r.id) + ".png";
    auto db = peek();
    auto s = db.prepare("SELECT image_file, thumb_file, width, height, byte_size, text FROM clips");
    ASSERT_TRUE(s && (*s)->step().value_or(false));
    EXPECT_EQ((*s)->column_text(0).value_or(""), name);
    EXPECT_EQ((*s)->column_text(1).value_or(""), name);
    EXPECT_EQ((*s)->column_int(2).value_or(0), 300);
    EXPECT_EQ((*s)->column_int(3).value_or(0), 40);
    // For images the size is that of the raw pixels, 48,000 bytes here, and not that of the PNG
    // file.
    EXPECT_EQ((*s)->column_int(4).value_or(0), 300 * 40 * 4);
    EXPECT_TRUE((*s)->column_is_null(5));
}

TEST_F(RecordImageTest, ThumbnailSizes) {
    struct Case {
        uint32_t w, h, tw, th;
    };
    // The results are cut down, not rounded: 768 x 256 / 1366 = 143.9 gives 143. An image that
    // already fits, 100 x 30, is not enlarged, and a side never drops below 1, although 1 x 256 /
    // 5000 would give 0.
    for (Case c :
         {Case{4000, 1000, 256, 64}, Case{1366, 768, 256, 143}, Case{100, 30, 100, 30}, Case{1, 5000, 1, 256}}) {
        auto r = record(test_image(c.w, c.h, static_cast<uint8_t>(c.w)));
        auto thumb = decode_png(read_bytes(clip_thumb_path(*store, r.id)));
        ASSERT_TRUE(thumb) << c.w << "x" << c.h;
        EXPECT_EQ(thumb->width, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(thumb->height, c.th) << c.w << "x" << c.h;
    }
}

TEST_F(RecordImageTest, GivenPngBytesAreStoredUnchanged) {
    RgbaImage image = test_image(20, 10);
    auto png = encode_png(image, PngEncoding::CodecDefault);
    ASSERT_TRUE(png);
    // The last argument hands over a finished PNG of the same image, which is to be written as it
    // is and not encoded again.
    auto r = record_clip(*store, clock, image, "vornic:capture", 100, std::span<const uint8_t>(*png));
    ASSERT_TRUE(r);
    EXPECT_EQ(read_bytes(clip_image_path(*store, r->id)), *png);
}

TEST_F(RecordImageTest, TheSameImageTwiceWritesItsFilesOnce) {
    RgbaImage image = test_image(64, 64, 3);
    auto first = record(image);
    auto full = clip_image_path(*store, first.id);
    // Moving the test's clock has no effect on file times, so an unchanged time later means the
    // file was not written again.
    auto before = fs::last_write_time(full);
    fs::remove(clip_thumb_path(*store, first.id));  // a rewrite would bring it back
    clock.advance(100);
    auto second = record(image);
    EXPECT_EQ(second, (RecordedClip{first.id, false}));
    EXPECT_EQ(fs::last_write_time(full), before);
    EXPECT_FALSE(fs::exists(clip_thumb_path(*store, first.id)));
    // A different image of the same size is a different clip.
    EXPECT_TRUE(record(test_image(64, 64, 4)).inserted);
}

TEST_F(RecordImageTest, UnwritableThumbsLeavesNoRowAndNoFullSizeFile) {
    // Root may write into any folder, so make "thumbs" a plain file: every write into it fails.
    fs::remove_all(data_dir / "thumbs");
    std::ofstream(data_dir / "thumbs") << "x";

    // The failure comes from the thumbnail, so by the checks below the row and any full-size file
    // must have been taken back.
    auto r = record_clip(*store, clock, test_image(30, 30), std::nullopt, 100);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), AppError::Kind::Io);
    EXPECT_EQ(scalar("SELECT count(*) FROM clips"), 0);
    EXPECT_TRUE(fs::is_empty(data_dir / "images"));

    // Texts do not touch the folders and still record.
    EXPECT_TRUE(record_text("still works").inserted);
}

TEST_F(RecordImageTest, ShortPixelBufferIsInternalAndUndone) {
    RgbaImage image = test_image(10, 10);
    // One byte short of the 400 that 10 x 10 pixels need, the smallest shortfall there is.
    image.pixels.resize(10 * 10 * 4 - 1);
    auto r = record_clip(*store, clock, image, std::nullopt, 100);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), AppError::Kind::Internal);
    EXPECT_EQ(r.error().message(), "internal error: bad image buffer");
    EXPECT_EQ(scalar("SELECT count(*) FROM clips"), 0);
    EXPECT_TRUE(fs::is_empty(data_dir / "images"));
    EXPECT_TRUE(fs::is_empty(data_dir / "thumbs"));

    // A width x height x 4 that overflows 64 bits is caught the same way, not wrapped.
    RgbaImage huge{UINT32_MAX, UINT32_MAX, std::vector<uint8_t>(16)};
    auto h = record_clip(*store, clock, huge, std::nullopt, 100);
    ASSERT_FALSE(h);
    EXPECT_EQ(h.error().message(), "internal error: bad image buffer");
}

// A width of 0 needs 0 bytes, which the empty buffer does supply, so the buffer check has nothing
// to object to and the failure comes later, at encoding.
TEST_F(RecordImageTest, EncodingFailureIsInternalAndUndone) {
    // PNG has no zero-width images, so our own encoding of one fails in the codec.
    auto r = record_clip(*store, clock, RgbaImage{0, 5, {}}, std::nullopt, 100);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), AppError::Kind::Internal);
    EXPECT_EQ(scalar("SELECT count(*) FROM clips"), 0);
    EXPECT_TRUE(fs::is_empty(data_dir / "images"));
}

// A disk that fills while an image is recorded: its file cannot be written, and the delete that undoes
// the row fails too (SQLite cannot grow its journal). The failure of the undo is reported, not
// swallowed, and the next copy of the same image records it whole instead of refreshing the row
// that has no files (which the popup would show at the top, empty, until the next start).
TEST_F(RecordImageTest, ARowLeftByAFailedUndoIsReportedAndReplacedByTheNextCopy) {
    record_text("an earlier clip");
    RgbaImage image = test_image(50, 40, 11);
    const int64_t next_id = scalar("SELECT seq FROM sqlite_sequence WHERE name = 'clips'") + 1;
    // The full-size file cannot be written: its name is taken by a folder.
    fs::create_directory(clip_image_path(*store, next_id));
    exec("CREATE TRIGGER disk_full BEFORE DELETE ON clips BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END;");

    // How this system refuses a file opened for writing over a folder ("Is a directory" on Linux).
    errno = 0;
    { std::ofstream probe(clip_image_path(*store, next_id), std::ios::binary | std::ios::trunc); }
    const std::string refused = std::generic_category().message(errno);

    auto failed = record_clip(*store, clock, image, std::nullopt, 100);
    ASSERT_FALSE(failed);
    const std::string message = failed.error().message();
    EXPECT_NE(message.find(refused), std::string::npos) << message;
    EXPECT_NE(message.find("could not remove"), std::string::npos) << message;
    EXPECT_NE(message.find("database or disk is full"), std::string::npos) << message;

    // Space again: the same image copied once more is a whole clip with both files.
    exec("DROP TRIGGER disk_full;");
    fs::remove(clip_image_path(*store, next_id));
    clock.advance(10);
    auto again = record_clip(*store, clock, image, std::nullopt, 100);
    ASSERT_TRUE(again) << again.error().message();
    EXPECT_TRUE(again->inserted);
    EXPECT_EQ(scalar("SELECT count(*) FROM clips WHERE kind = 'image'"), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM clips WHERE image_file IS NULL AND kind = 'image'"), 0);
    auto full = decode_png(read_bytes(clip_image_path(*store, again->id)));
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, image);
    EXPECT_TRUE(fs::is_regular_file(clip_thumb_path(*store, again->id)));
}

}  // namespace
}  // namespace vornic
