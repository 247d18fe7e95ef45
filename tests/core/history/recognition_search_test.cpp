/*
 * Checks that words and codes read from images are searched like the text of text clips. The tests
 * put recognition results straight into the store with `store_recognition`, with no worker
 * running, then list the history with a query and look at the JSON items that come back. The last
 * test calls `recognition_match` directly, for the rules that choose the place and cut the
 * excerpt.
 */
#include <gtest/gtest.h>

#include <map>

#include "fakes/history_fixture.hpp"
#include "history/clip_recognition.hpp"
#include "history/history_queries.hpp"
#include "history/recognition_match.hpp"

namespace vornic {
namespace {

using testing::HistoryFixture;

// Both helpers that record a clip advance the clock first, so no two clips share a time and their
// order in the list is definite.
struct RecognitionSearchTest : HistoryFixture {
    // Gives each image its own content; a repeated picture would only refresh the earlier clip and
    // return its id.
    uint8_t seed = 0;
    Json list(std::optional<std::string> query, bool recognition_on = true) {
        auto r = history_list(*store, query, 0, 200, recognition_on);
        // A failed listing marks the test as failed and gives an empty array, so the caller's
        // loops still run.
        EXPECT_TRUE(r) << r.error().message();
        return r.value_or(Json::array());
    }
    int64_t image_reading(const std::string& text, std::vector<std::string> codes = {}) {
        clock.advance(1);
        const int64_t id = record(testing::test_image(3, 2, ++seed)).id;
        auto stored = store_recognition(*store, id, RecognizedContent{text, std::move(codes)});
        // Two things are asked: that the call did not fail, and that it reports the words as
        // stored.
        EXPECT_TRUE(stored && *stored);
        return id;
    }
    int64_t text(const std::string& t) {
        clock.advance(1);
        return record_text(t).id;
    }
};

// Each text is stored twice, as a text clip and as the words of an image: every query finds both
// or neither, and lists them in the order of their use like any clips.
TEST_F(RecognitionSearchTest, RecognisedWordsMatchByTheRulesOfTextClipsInTheSameOrder) {
    // Some texts hold `%`, `_` or a backslash, which have a meaning in SQL's LIKE, beside near
    // misses such as "axb" for "a_b".
    const std::vector<std::string> texts{"50% off", "only 50 here", "a_b",    "axb",    "back\\slash",
                                         "xAbCx",   "ABC",          "ПРИВЕТ", "привет", "  spaced  "};
    std::map<int64_t, std::string> label;
    for (const auto& t : texts) {
        // The image is recorded before its text, so in a list with the newest first the text comes
        // just ahead of its image.
        label[image_reading(t)] = "image:" + t;
        label[text(t)] = "text:" + t;
    }
    for (const std::string query : {"50%", "_", "\\", "abc", "привет", " \t\u3000abc\n", "d s", "SPACED"}) {
        std::vector<std::string> found, expected;
        for (const Json& item : list(query))
            found.push_back(label[item["id"].get<int64_t>()]);
        // The expected list is built from the text clips found, each followed by its image. An
        // image found without its text, or missing beside it, makes the two lists differ.
        for (const Json& item : list(query))
            if (item["kind"] == "text") {
                expected.push_back("text:" + item["preview"].get<std::string>());
                expected.push_back("image:" + item["preview"].get<std::string>());
            }
        EXPECT_EQ(found, expected) << query;
        // Two empty lists would be equal, so every query but "d s", which is in none of the texts,
        // must find something. The query with blanks around "abc" can do so only if they are
        // trimmed.
        EXPECT_FALSE(found.empty() && std::string(query) != "d s") << query;
    }
}

TEST_F(RecognitionSearchTest, AMatchSaysWhereItWasAndShowsItsLine) {
    const int64_t words = image_reading("Menu Berkas\nTagihan listrik bulan Januari\nTutup", {"kode-1"});
    const int64_t code = image_reading("tanpa kata yang dicari", {"WIFI:S:rumah;;", "https://contoh.example/bayar"});
    const std::string long_line = std::string(100, 'x') + " Tagihan " + std::string(100, 'y');
    const int64_t long_id = image_reading(long_line);

    auto by_id = [](const Json& items) {
        std::map<int64_t, Json> out;
        for (const Json& i : items)
            out[i["id"].get<int64_t>()] = i;
        return out;
    };
    auto found = by_id(list("TAGIHAN"));
    ASSERT_EQ(found.size(), 2u);
    // Of the three lines only the one with the match is shown, in its own case and not the
    // query's.
    EXPECT_EQ(found[words]["textMatch"], (Json{{"in", "text"}, {"excerpt", "Tagihan listrik bulan Januari"}}));
    const std::string excerpt = found[long_id]["textMatch"]["excerpt"];
    // The excerpt is 120 characters and starts 40 before the match: 39 x and a space, then
    // "Tagihan", a space and 72 y.
    EXPECT_EQ(excerpt, std::string(39, 'x') + " Tagihan " + std::string(72, 'y'));

    found = by_id(list("contoh.EXAMPLE"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[code]["textMatch"], (Json{{"in", "code"}, {"excerpt", "https://contoh.example/bayar"}}));
    // `code` names the first code of the image even when, as here, the second one matched.
    EXPECT_EQ(found[code]["code"], "WIFI:S:rumah;;");

    // Without a query nothing is said of matches; a code is still named.
    for (const Json& item : list(std::nullopt)) {
        EXPECT_FALSE(item.contains("textMatch"));
        EXPECT_FALSE(item.contains("recognitionWaiting"));
    }
    // A query across two codes finds neither: each code is matched on its own.
    EXPECT_TRUE(list("rumah;;https").empty());
}

TEST_F(RecognitionSearchTest, AnImageSaysItWaitsOnlyWhileItsWordsAreBeingRead) {
    // No recognition is stored for this image, so its row stays waiting throughout.
    const int64_t waiting = record(testing::test_image(2, 2, 99)).id;
    const int64_t done = image_reading("sudah dibaca");
    for (bool on : {true, false}) {
        for (const Json& item : list(std::nullopt, on)) {
            // With recognition off nothing would read the image, so it is not shown as waiting
            // although its row still is.
            const bool expect_waiting = on && item["id"] == waiting;
            // A missing key counts as false here.
            EXPECT_EQ(item.value("recognitionWaiting", false), expect_waiting) << item.dump();
        }
    }
    EXPECT_EQ(list("dibaca").size(), 1u);
    (void)done;
}

TEST(RecognitionMatch, FindsTheFirstPlaceByTheSearchRules) {
    struct Case {
        std::string query, text;
        std::vector<std::string> codes;
        std::optional<RecognitionMatch> expected;
    };
    // In an expected match, true stands for a code and false for the text. A blank query matches
    // nothing, and a query with a line break gets an excerpt that spans both lines.
    const std::vector<Case> cases{
        {"  ", "apa saja", {}, std::nullopt},
        {"ok", "", {"OK"}, RecognitionMatch{true, "OK"}},
        {"ok", "Oke di teks", {"ok"}, RecognitionMatch{false, "Oke di teks"}},  // the text before the codes
        {"é", "É besar", {}, std::nullopt},                                     // no folding beyond ASCII
        {"50%", "harga 50% lebih", {}, RecognitionMatch{false, "harga 50% lebih"}},
        {"a\nb", "x a\nb y", {}, RecognitionMatch{false, "x a\nb y"}},
        // A long line of wide characters is cut on whole characters.
        {"kata",
         std::string(10, 'a') + " kata " +
             [] {
                 std::string s;
                 for (int i = 0; i < 200; ++i)
                     s += "\u00e9";
                 return s;
             }(),
         {},
         RecognitionMatch{false, std::string(10, 'a') + " kata " +
                                     [] {
                                         std::string s;
                                         // The match starts after 11 characters, fewer than the 40
                                         // kept before it, so the excerpt begins with the line.
                                         // Its first 16 characters leave 104 of the 120; counting
                                         // bytes would give fewer, as each of these takes two in
                                         // UTF-8.
                                         for (int i = 0; i < 104; ++i)
                                             s += "\u00e9";
                                         return s;
                                     }()}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recognition_match(c.query, c.text, c.codes), c.expected) << c.query;
}

}  // namespace
}  // namespace vornic
