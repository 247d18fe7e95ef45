#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "fakes/fake_clock.hpp"
#include "fakes/temp_dir.hpp"
#include "history/history_store.hpp"
#include "history/record_clip.hpp"

namespace vornic::testing {

// A real store in a temporary data directory, a clock that moves only when told to, and a second
// connection to the same file for looking at (or tampering with) rows behind the store's back.
struct HistoryFixture : ::testing::Test {
    TempDir dir;
    FakeClock clock;
    std::filesystem::path data_dir = dir / "data";
    std::shared_ptr<HistoryStore> store;

    void SetUp() override {
        auto opened = open_history_store(data_dir);
        ASSERT_TRUE(opened) << opened.error().message();
        store = *opened;
    }

    RecordedClip record(const ClipContent& content, uint32_t limit = 1000,
                        std::optional<std::string> source = std::nullopt) {
        auto r = record_clip(*store, clock, content, source, limit);
        EXPECT_TRUE(r) << r.error().message();
        return r.value_or(RecordedClip{});
    }
    RecordedClip record_text(const std::string& text, uint32_t limit = 1000) { return record(ClipText{text}, limit); }

    SqliteDb peek() {
        auto db = SqliteDb::open(data_dir / "history.db");
        EXPECT_TRUE(db);
        return std::move(*db);
    }
    // Runs one statement on the side connection.
    void exec(const std::string& sql) {
        auto db = peek();
        auto ok = db.exec(sql.c_str());
        ASSERT_TRUE(ok) << ok.error().message();
    }
    int64_t scalar(const std::string& sql) {
        auto db = peek();
        auto stmt = db.prepare(sql);
        EXPECT_TRUE(stmt);
        EXPECT_TRUE((*stmt)->step().value_or(false)) << sql;
        return (*stmt)->column_int(0).value_or(-1);
    }
};

inline std::vector<uint8_t> read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A deterministic RGBA image with some structure, different for each seed.
inline RgbaImage test_image(uint32_t w, uint32_t h, uint8_t seed = 0) {
    RgbaImage img{w, h, std::vector<uint8_t>(size_t{w} * h * 4)};
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &img.pixels[(size_t{y} * w + x) * 4];
            p[0] = static_cast<uint8_t>(x + seed);
            p[1] = static_cast<uint8_t>(y * 3);
            p[2] = static_cast<uint8_t>((x ^ y) + seed);
            p[3] = 255;
        }
    return img;
}

}  // namespace vornic::testing
