// The document's switch and languages for reading the words of images.
#include <gtest/gtest.h>

#include <string>

#include "settings/settings_json.hpp"
#include "settings/settings_reader.hpp"

namespace vornic {
namespace {

// Covers both members in one pass: their defaults, their absence from a default document, and a
// changed pair that survives being written to text and read again.
TEST(RecognitionSetting, OnInBothLanguagesByDefaultAndWrittenOnlyWhenChanged) {
    const Settings defaults = default_settings();
    EXPECT_TRUE(defaults.history.recognize_text);
    // The vectors are compared element by element, so the order of the languages counts as well as
    // their names.
    EXPECT_EQ(defaults.history.recognition_languages, (std::vector<std::string>{"ind", "eng"}));
    auto text = settings_to_text(defaults);
    ASSERT_TRUE(text);
    // "recogni" begins both recognizeText and recognitionLanguages, so a single search proves that
    // neither was written.
    EXPECT_EQ(text->find("recogni"), std::string::npos) << *text;

    auto read =
        read_settings_text(R"({"history": {"recognizeText": false, "recognitionLanguages": ["chi_sim", "eng"]}})");
    ASSERT_TRUE(read) << read.error();
    EXPECT_FALSE(read->history.recognize_text);
    EXPECT_EQ(read->history.recognition_languages, (std::vector<std::string>{"chi_sim", "eng"}));
    auto written = settings_to_text(*read);
    ASSERT_TRUE(written);
    auto again = read_settings_text(*written);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, *read);
}

// A language names a file of the engine's: nothing but a plain name gets through.
TEST(RecognitionSetting, RefusesWhatIsNoLanguageName) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The cases go from wrong types to a wrong count and then to wrong names. The list must hold
    // one to eight entries: the empty one falls below that and "a" to "i" makes nine. In the path
    // case "eng" passes first, so the error carries index 1.
    for (const Case& c : {
             Case{R"({"history": {"recognizeText": "yes"}})", "history.recognizeText: expected true or false"},
             Case{R"({"history": {"recognitionLanguages": "eng"}})",
                  "history.recognitionLanguages: expected an array of strings"},
             Case{R"({"history": {"recognitionLanguages": []}})",
                  "history.recognitionLanguages: expected one to eight language names"},
             Case{R"({"history": {"recognitionLanguages": ["a","b","c","d","e","f","g","h","i"]}})",
                  "history.recognitionLanguages: expected one to eight language names"},
             Case{R"({"history": {"recognitionLanguages": ["eng", "../../etc/x"]}})",
                  "history.recognitionLanguages[1]: expected a language name"},
             Case{R"({"history": {"recognitionLanguages": ["ind+eng"]}})",
                  "history.recognitionLanguages[0]: expected a language name"},
             Case{R"({"history": {"recognitionLanguages": [""]}})",
                  "history.recognitionLanguages[0]: expected a language name"},
         }) {
        auto read = read_settings_text(c.text);
        ASSERT_FALSE(read) << c.text;
        // The messages go on after the expected part, so only their start is compared.
        EXPECT_TRUE(read.error().starts_with(c.error)) << c.text << "\n" << read.error();
    }
}

}  // namespace
}  // namespace vornic
