#include <gtest/gtest.h>

#include <zlib.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fakes/history_fixture.hpp"
#include "image/png.hpp"
#include "image/png_writer.hpp"

namespace vornic {
namespace {

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

uint32_t read_u32_be(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// Splits a PNG into its chunks, checking the signature, every length and every CRC (with zlib's
// CRC, independent of the writer's).
std::vector<Chunk> chunks_of(const std::vector<uint8_t>& png) {
    const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(png.size() >= 8 && std::equal(signature.begin(), signature.end(), png.begin()));
    std::vector<Chunk> chunks;
    for (size_t at = 8; at < png.size();) {
        if (png.size() - at < 12) {
            ADD_FAILURE() << "truncated chunk at " << at;
            break;
        }
        uint32_t len = read_u32_be(&png[at]);
        if (png.size() - at - 12 < len) {
            ADD_FAILURE() << "chunk longer than the file at " << at;
            break;
        }
        Chunk c{std::string(png.begin() + at + 4, png.begin() + at + 8),
                std::vector<uint8_t>(png.begin() + at + 8, png.begin() + at + 8 + len)};
        uLong crc = crc32(0, &png[at + 4], 4 + len);
        EXPECT_EQ(read_u32_be(&png[at + 8 + len]), crc) << "CRC of " << c.type << " at " << at;
        chunks.push_back(std::move(c));
        at += 12 + len;
    }
    return chunks;
}

RgbaImage noise_image(uint32_t w, uint32_t h) {
    std::mt19937 rng(7);
    RgbaImage img{w, h, std::vector<uint8_t>(size_t{w} * h * 4)};
    for (auto& b : img.pixels)
        b = static_cast<uint8_t>(rng());
    return img;
}

TEST(PngWriter, RoundTripsThroughTheDecoderAtAnySize) {
    std::vector<RgbaImage> images = {testing::test_image(1, 1, 3),  testing::test_image(3, 2, 9),
                                     testing::test_image(1000, 1),  testing::test_image(1, 700, 5),
                                     testing::test_image(257, 143), noise_image(61, 47)};
    images[1].pixels[7] = 0;  // alpha survives
    for (const RgbaImage& img : images) {
        auto png = write_png_rgba(img.pixels, img.width, img.height);
        ASSERT_TRUE(png) << png.error().message();
        auto back = decode_png(*png);
        ASSERT_TRUE(back) << img.width << "x" << img.height << ": " << back.error().message();
        EXPECT_EQ(*back, img) << img.width << "x" << img.height;
    }
}

TEST(PngWriter, WritesHeaderSplitImageDataAndEndWithValidCrcs) {
    // Noise barely compresses, so 40 x 30 RGBA gives well over three 1,000-byte IDAT chunks.
    RgbaImage img = noise_image(40, 30);
    auto png = write_png_rgba(img.pixels, img.width, img.height, 1000);
    ASSERT_TRUE(png) << png.error().message();
    std::vector<Chunk> chunks = chunks_of(*png);
    ASSERT_GE(chunks.size(), 5u);

    EXPECT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(chunks.front().data,
              (std::vector<uint8_t>{0, 0, 0, 40, 0, 0, 0, 30, 8, 6, 0, 0, 0}));  // RGBA, 8 bits, no interlace
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_TRUE(chunks.back().data.empty());

    std::vector<uint8_t> stream;
    for (size_t i = 1; i + 1 < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].type, "IDAT");
        if (i + 2 < chunks.size())
            EXPECT_EQ(chunks[i].data.size(), 1000u);
        else
            EXPECT_LE(chunks[i].data.size(), 1000u);
        stream.insert(stream.end(), chunks[i].data.begin(), chunks[i].data.end());
    }

    // The image data is one zlib stream of rows, each its filter type (SUB) and the differences to
    // the pixel on the left.
    const size_t row_len = 40 * 4;
    std::vector<uint8_t> raw((row_len + 1) * 30);
    uLongf raw_len = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &raw_len, stream.data(), stream.size()), Z_OK);
    ASSERT_EQ(raw_len, raw.size());
    for (size_t y = 0; y < 30; ++y) {
        const uint8_t* row = &raw[y * (row_len + 1)];
        const uint8_t* src = &img.pixels[y * row_len];
        ASSERT_EQ(row[0], 1) << "row " << y;
        for (size_t i = 0; i < row_len; ++i)
            ASSERT_EQ(row[1 + i], static_cast<uint8_t>(src[i] - (i >= 4 ? src[i - 4] : 0))) << y << "," << i;
    }

    auto back = decode_png(*png);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, img);
}

// Jobs of a given width, each run on a thread of its own, remembering how many they were given.
struct ThreadedJobs : ParallelJobs {
    size_t threads;
    size_t last_count = 0;
    explicit ThreadedJobs(size_t n) : threads(n) {}
    size_t width() const override { return threads; }
    void run(size_t count, const std::function<void(size_t)>& job) override {
        last_count = count;
        std::vector<std::thread> running;
        for (size_t i = 0; i < count; ++i)
            running.emplace_back([&job, i] { job(i); });
        for (auto& t : running)
            t.join();
    }
};

// The image data of a PNG, its IDAT chunks joined.
std::vector<uint8_t> zlib_stream_of(const std::vector<uint8_t>& png) {
    std::vector<uint8_t> stream;
    for (const Chunk& c : chunks_of(png))
        if (c.type == "IDAT") stream.insert(stream.end(), c.data.begin(), c.data.end());
    return stream;
}

TEST(PngWriter, PartsCompressedAtOnceJoinIntoOneStreamThatDecodesExactly) {
    struct Case {
        RgbaImage image;
        size_t threads;
        size_t idat_chunk;
    };
    // Odd sides, parts of one row, rows that do not divide evenly among the parts, parts that end
    // inside an IDAT chunk and chunks shorter than a part's output.
    std::vector<Case> cases;
    cases.push_back({testing::test_image(1, 2, 3), 2, kPngIdatChunkSize});
    cases.push_back({testing::test_image(3, 5, 9), 4, 7});
    cases.push_back({testing::test_image(1, 3), 8, 5});
    cases.push_back({noise_image(61, 47), 3, 1000});
    cases.push_back({testing::test_image(257, 143, 1), 4, 333});
    cases.push_back({testing::test_image(1000, 7, 2), 2, kPngIdatChunkSize});
    cases.back().image.pixels[3] = 7;  // alpha survives
    for (const Case& c : cases) {
        const RgbaImage& img = c.image;
        SCOPED_TRACE(std::to_string(img.width) + "x" + std::to_string(img.height) + " in " + std::to_string(c.threads) +
                     " threads, chunks of " + std::to_string(c.idat_chunk));
        ThreadedJobs jobs(c.threads);
        auto png = write_png_rgba(img.pixels, img.width, img.height, c.idat_chunk, &jobs, 1);
        ASSERT_TRUE(png) << png.error().message();
        EXPECT_EQ(jobs.last_count, std::min<size_t>(c.threads, img.height));

        // zlib checks the joined stream's end and its Adler-32 on its own.
        const size_t raw_len = (size_t{img.width} * 4 + 1) * img.height;
        std::vector<uint8_t> raw(raw_len + 1);
        uLongf got = raw.size();
        const auto stream = zlib_stream_of(*png);
        ASSERT_EQ(uncompress(raw.data(), &got, stream.data(), stream.size()), Z_OK);
        EXPECT_EQ(got, raw_len);

        auto back = decode_png(*png);
        ASSERT_TRUE(back) << back.error().message();
        EXPECT_EQ(*back, img);
    }
}

TEST(PngWriter, OneThreadOrASmallImageIsWrittenAsWithoutJobs) {
    const RgbaImage img = testing::test_image(300, 200, 5);
    const auto alone = write_png_rgba(img.pixels, img.width, img.height);
    ASSERT_TRUE(alone);
    ThreadedJobs one(1), four(4);
    EXPECT_EQ(write_png_rgba(img.pixels, img.width, img.height, kPngIdatChunkSize, &one, 1), alone);
    EXPECT_EQ(one.last_count, 0u) << "one thread: nothing handed to the jobs";
    // 240,000 bytes of pixels: less than two parts of the default size.
    EXPECT_EQ(write_png_rgba(img.pixels, img.width, img.height, kPngIdatChunkSize, &four), alone);
    EXPECT_EQ(four.last_count, 0u);
    auto parted = write_png_rgba(img.pixels, img.width, img.height, kPngIdatChunkSize, &four, 60000);
    ASSERT_TRUE(parted);
    EXPECT_EQ(four.last_count, 4u);
    EXPECT_NE(parted, alone);
    auto back = decode_png(*parted);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, img);
}

TEST(PngWriter, RejectsSizesThePngFormatCannotHoldAndShortBuffers) {
    RgbaImage img = testing::test_image(4, 4);
    struct Case {
        const char* name;
        size_t bytes;
        uint32_t width, height;
    };
    for (const Case& c : {Case{"zero width", 64, 0, 4}, Case{"zero height", 64, 4, 0},
                          Case{"width beyond 2^31 - 1", 64, 0x80000000u, 1}, Case{"short buffer", 63, 4, 4}}) {
        auto png = write_png_rgba(std::span<const uint8_t>(img.pixels).first(c.bytes), c.width, c.height);
        ASSERT_FALSE(png) << c.name;
        EXPECT_EQ(png.error().kind(), AppError::Kind::Internal) << c.name;
    }
}

}  // namespace
}  // namespace vornic
