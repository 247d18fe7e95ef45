#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "image/png.hpp"
#include "make_text_recognizer.hpp"
#include "util/file_io.hpp"

namespace vornic {
namespace {

RgbaImage fixture(const std::string& name) {
    const char* dir = std::getenv("VORNIC_RECOGNITION_FIXTURES");
    EXPECT_NE(dir, nullptr);
    auto png = read_file(std::filesystem::path(dir ? dir : ".") / name);
    EXPECT_TRUE(png) << name;
    auto image = decode_png(png.value_or(std::vector<uint8_t>{}));
    EXPECT_TRUE(image) << name;
    return image.value_or(RgbaImage{});
}

// The words of five letters or more, in lower case.
std::set<std::string> long_words(const std::string& text) {
    std::set<std::string> out;
    std::string word;
    for (char c : text + " ") {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += char(std::tolower(static_cast<unsigned char>(c)));
        } else {
            if (word.size() >= 5) out.insert(word);
            word.clear();
        }
    }
    return out;
}

struct RecognizerTest : ::testing::Test {
    std::unique_ptr<TextRecognizer> recognizer = make_text_recognizer();
};

// A light page with a dark card and white text on a gradient, at 11 and 12 pixels: every word.
TEST_F(RecognizerTest, ReadsEveryWordOfAMixedScreenInBothLanguages) {
    auto read = recognizer->recognize(fixture("mixed_screen.png"), {"ind", "eng"});
    ASSERT_TRUE(read) << read.error();
    const auto found = long_words(read->text);
    for (const std::string line :
         {"Laporan keuangan triwulan pertama sudah dikirim kepada direktur",
          "Pengaturan jaringan nirkabel tersimpan otomatis", "Download the latest version of the browser"})
        for (const auto& word : long_words(line))
            EXPECT_TRUE(found.contains(word)) << word << " in\n" << read->text;
    EXPECT_TRUE(read->codes.empty());
}

TEST_F(RecognizerTest, ReadsAQrCodeExactly) {
    auto read = recognizer->recognize(fixture("qr_link.png"), {"ind", "eng"});
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->codes, (std::vector<std::string>{"https://contoh.example/bayar?id=42"}));
}

TEST_F(RecognizerTest, AnEmptyPictureHoldsNothing) {
    for (const RgbaImage& image :
         {RgbaImage{300, 200, std::vector<uint8_t>(300 * 200 * 4, 255)}, RgbaImage{1, 1, {0, 0, 0, 0}}}) {
        auto read = recognizer->recognize(image, {"eng"});
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(*read, RecognizedContent{});
    }
}

// A language without data is left out; with none at all the engine says it cannot start.
TEST_F(RecognizerTest, UnknownLanguagesAreLeftOutAndNoneAtAllIsAnError) {
    auto read = recognizer->recognize(fixture("mixed_screen.png"), {"zzz", "eng"});
    ASSERT_TRUE(read) << read.error();
    EXPECT_TRUE(long_words(read->text).contains("download")) << read->text;
    auto none = recognizer->recognize(fixture("mixed_screen.png"), {"zzz"});
    ASSERT_FALSE(none);
    EXPECT_NE(none.error().find("zzz"), std::string::npos) << none.error();
    // It starts again for a language that is there.
    recognizer->release();
    EXPECT_TRUE(recognizer->recognize(fixture("qr_link.png"), {"ind"}));
}

// The pause point is taken all through a recognition (between lines, not only before it starts), and
// a recognition that was held there reads what it reads without.
TEST_F(RecognizerTest, ThePausePointIsTakenBetweenWordsAndChangesNothingRead) {
    const RgbaImage image = fixture("mixed_screen.png");
    auto plain = recognizer->recognize(image, {"ind", "eng"});
    ASSERT_TRUE(plain) << plain.error();
    int pauses = 0;
    recognizer->set_pause_point([&] { ++pauses; });
    auto paused = recognizer->recognize(image, {"ind", "eng"});
    ASSERT_TRUE(paused) << paused.error();
    EXPECT_GT(pauses, 2);  // the two before the engine starts, and more while it reads
    EXPECT_EQ(paused->text, plain->text);
}

}  // namespace
}  // namespace vornic
