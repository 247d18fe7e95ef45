#include <gtest/gtest.h>

#include <fstream>

#include "capture/capture_output.hpp"
#include "fakes/temp_dir.hpp"
#include "text/utf8_path.hpp"

namespace vornic {
namespace {

TEST(CaptureOutput, PatternTokens) {
    const LocalTime t{2025, 3, 5, 14, 7, 9};
    struct Case {
        const char* pattern;
        const char* name;
    };
    const Case cases[] = {
        {"Vornic_{yyyy}-{MM}-{dd}_{HH}-{mm}-{ss}", "Vornic_2025-03-05_14-07-09"},
        {"shot-{yyyy}{MM}{dd}", "shot-20250305"},
        {"{YYYY}-{mm}{MM}", "{YYYY}-0703"},  // tokens are case-sensitive
        {"{ss}{ss}{}{x}", "0909{}{x}"},
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expand_file_name_pattern(c.pattern, t), c.name) << c.pattern;
    EXPECT_EQ(expand_file_name_pattern("{yyyy}", LocalTime{987, 1, 1, 0, 0, 0}), "0987");
}

TEST(CaptureOutput, SaveFolder) {
    const std::filesystem::path pics = "/home/u/Pictures";
    EXPECT_EQ(capture_save_folder(std::nullopt, pics), pics / "Vornic");
    EXPECT_EQ(capture_save_folder(std::string("   \t"), pics), pics / "Vornic");
    EXPECT_EQ(capture_save_folder(std::string(""), pics), pics / "Vornic");
    EXPECT_EQ(capture_save_folder(std::string(" /tmp/shots "), pics), std::filesystem::path(" /tmp/shots "));
    EXPECT_EQ(capture_save_folder(std::nullopt, std::nullopt), std::nullopt);
    // Settings hold UTF-8 text; the folder is that text whatever the system's narrow encoding is.
    EXPECT_EQ(path_to_utf8(*capture_save_folder(std::string("D:\\Gambar\\☾ Layar"), pics)), "D:\\Gambar\\☾ Layar");
}

TEST(CaptureOutput, CollisionCounter) {
    testing::TempDir dir;
    for (const char* expected : {"NAME.png", "NAME_2.png", "NAME_3.png"}) {
        auto p = unused_capture_path(dir.path(), "NAME");
        EXPECT_EQ(p.filename(), expected);
        std::ofstream(p) << "x";
    }
    // A folder of that name counts as taken too.
    std::filesystem::create_directory(dir / "OTHER.png");
    EXPECT_EQ(unused_capture_path(dir.path(), "OTHER").filename(), "OTHER_2.png");

    // A name from the pattern is UTF-8 text too, counter and all.
    std::ofstream(unused_capture_path(dir.path(), "Tangkapan ☾ 五")) << "x";
    EXPECT_EQ(path_to_utf8(unused_capture_path(dir.path(), "Tangkapan ☾ 五").filename()), "Tangkapan ☾ 五_2.png");
}

}  // namespace
}  // namespace vornic
