// A word covered by the redact tool's solid fill is not read back from the image; the words around
// it still are.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "image/png.hpp"
#include "make_text_recognizer.hpp"
#include "util/file_io.hpp"

namespace vornic {
namespace {

RgbaImage mixed_screen() {
    const char* dir = std::getenv("VORNIC_RECOGNITION_FIXTURES");
    EXPECT_NE(dir, nullptr);
    auto png = read_file(std::filesystem::path(dir ? dir : ".") / "mixed_screen.png");
    EXPECT_TRUE(png);
    auto image = decode_png(png.value_or(std::vector<uint8_t>{}));
    EXPECT_TRUE(image);
    return image.value_or(RgbaImage{});
}

int luminance(const RgbaImage& image, uint32_t x, uint32_t y) {
    const uint8_t* p = &image.pixels[(size_t{y} * image.width + x) * 4];
    return (p[0] * 30 + p[1] * 59 + p[2] * 11) / 100;
}

// The lower-case words of the text.
std::set<std::string> words(const std::string& text) {
    std::set<std::string> out;
    std::string word;
    for (char c : text + " ") {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += char(std::tolower(static_cast<unsigned char>(c)));
        } else {
            if (!word.empty()) out.insert(word);
            word.clear();
        }
    }
    return out;
}

struct Span {
    uint32_t from, to;  // columns, to excluded
};

// The words of the screen's first line (dark ink on the light page above the dark card), as the
// column spans of their ink: letters touch or stand a pixel or two apart, words further.
std::vector<Span> first_line_words(const RgbaImage& image, uint32_t& line_bottom) {
    line_bottom = 0;
    for (uint32_t y = 0; y < image.height && line_bottom == 0; ++y) {
        uint32_t dark = 0;
        for (uint32_t x = 0; x < image.width; ++x)
            dark += luminance(image, x, y) < 100;
        if (dark > image.width / 2) line_bottom = y;
    }
    std::vector<Span> spans;
    uint32_t gap = 0;
    for (uint32_t x = 0; x < image.width; ++x) {
        bool ink = false;
        for (uint32_t y = 0; y < line_bottom && !ink; ++y)
            ink = luminance(image, x, y) < 150;
        if (!ink) {
            ++gap;
            continue;
        }
        if (spans.empty() || gap >= 3)
            spans.push_back({x, x + 1});
        else
            spans.back().to = x + 1;
        gap = 0;
    }
    return spans;
}

TEST(RedactedArea, AWordUnderASolidFillIsNotReadButItsNeighboursAre) {
    RgbaImage image = mixed_screen();
    uint32_t line_bottom = 0;
    const auto spans = first_line_words(image, line_bottom);
    // "Laporan keuangan triwulan pertama sudah dikirim kepada direktur"
    ASSERT_EQ(spans.size(), 8u) << "the first line's words are found in the fixture";

    // The fill covers the word and a pixel around it, in a dark colour as the tool's default.
    const Span hidden = spans[1];
    for (uint32_t y = 0; y < line_bottom; ++y)
        for (uint32_t x = hidden.from - 1; x < hidden.to + 1; ++x) {
            uint8_t* p = &image.pixels[(size_t{y} * image.width + x) * 4];
            p[0] = 0x11, p[1] = 0x18, p[2] = 0x27, p[3] = 255;
        }

    auto recognizer = make_text_recognizer();
    auto read = recognizer->recognize(image, {"ind", "eng"});
    ASSERT_TRUE(read) << read.error();
    const auto found = words(read->text);
    EXPECT_FALSE(found.contains("keuangan")) << read->text;
    EXPECT_EQ(read->text.find("uang"), std::string::npos) << "no part of the word either:\n" << read->text;
    for (const char* kept : {"laporan", "triwulan", "pertama", "dikirim", "kepada", "direktur", "jaringan", "download"})
        EXPECT_TRUE(found.contains(kept)) << kept << " in\n" << read->text;
}

}  // namespace
}  // namespace vornic
