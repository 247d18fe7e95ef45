// The reading rules, against settings texts and in-memory JSON values.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "settings/settings_json.hpp"
#include "settings/settings_reader.hpp"

namespace vornic {
namespace {

// One text the reader must take, with the settings it stands for. The expected value is built from
// the defaults, so a case spells out just what its text changes.
struct Accepted {
    const char* name;
    std::string text;
    std::function<void(Settings&)> change;  // applied to the defaults to give the expected document
};

class SettingsTextAccepted : public ::testing::TestWithParam<Accepted> {};

TEST_P(SettingsTextAccepted, ReadsAsExpected) {
    const auto& c = GetParam();
    Settings expected = default_settings();
    // A null function means that the text changes nothing; calling an empty std::function would
    // throw.
    if (c.change) c.change(expected);
    auto read = read_settings_text(c.text);
    // Stops the test here on a failure, because the next line reads the value, and prints the
    // reader's message.
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, expected);
}

// Two spellings are accepted: objects, where missing members take defaults and unknown ones are
// skipped, and arrays, where the position decides the member. The cases cover each alone, both
// mixed, and the largest values of the integer fields.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsTextAccepted,
    ::testing::Values(
        Accepted{"EmptyObject", "{}", nullptr}, Accepted{"SurroundingWhitespace", " \r\n\t{}\n\n ", nullptr},
        Accepted{"LimitsAreNotClampedByTheReader", R"({"history": {"maxItems": 10, "maxImageBytes": 1}})",
                 [](Settings& s) {
                     // The reader passes 10 and 1 through as written. Clamping happens in
                     // load_settings, where the same 10 becomes 50, so limits must not be enforced
                     // at this level.
                     s.history.max_items = 10;
                     s.history.max_image_bytes = 1;
                 }},
        Accepted{"NullShortcutKeepsTheOthers", R"({"shortcuts": {"openHistory": null}})",
                 [](Settings& s) { s.shortcuts.open_history.reset(); }},
        Accepted{"VersionKeptUnknownIgnored", R"({"version": 7, "extra": true})", [](Settings& s) { s.version = 7; }},
        Accepted{"UnknownMembersAtEveryLevel",
                 R"({"zzz": {"deep": [[[[1, {"a": null}]]]]}, "general": {"x": [1, {"y": 2}], "theme": "dark"},
                     "history": {"maxItems": 60, "note": "n"}})",
                 [](Settings& s) {
                     // Known members next to unknown ones must still be applied, however deeply
                     // the skipped values are nested.
                     s.general.theme = "dark";
                     s.history.max_items = 60;
                 }},
        Accepted{
            "LargestIntegers",
            R"({"version": 4294967295, "history": {"maxItems": 4294967295, "maxTextBytes": 18446744073709551615}})",
            [](Settings& s) {
                // The largest values of 32 and 64 bits. The last does not fit a signed 64-bit
                // integer or a double exactly, so reading numbers through either type would change
                // it.
                s.version = 4294967295u;
                s.history.max_items = 4294967295u;
                s.history.max_text_bytes = 18446744073709551615ull;
            }},
        Accepted{"NonAsciiAndEscapes",
                 R"({"general": {"theme": "gelap \u263E ☾"}, "history": {"ignoredApps": ["ñ.exe", "a\"b\\c"]}})",
                 [](Settings& s) {
                     s.general.theme = "gelap ☾ ☾";
                     s.history.ignored_apps = {"ñ.exe", "a\"b\\c"};
                 }},
        Accepted{"WholeDocumentPositional",
                 R"([7, [true, "dark", "en", true], [null, "Ctrl+1"],
                     [false, 60, 2048, 2000000, false, false, ["a.exe"]], [false, false, true, "/tmp/shots", "p"]])",
                 [](Settings& s) {
                     // Elements are taken in the order version, general, shortcuts, history,
                     // capture. The shortcuts array has two of its three elements, so
                     // captureFullscreen keeps its default.
                     s.version = 7;
                     s.general = {true, "dark", "en", true};
                     s.shortcuts.open_history.reset();
                     s.shortcuts.capture_region = "Ctrl+1";
                     // The braces follow the declared field order, which is also the order of the
                     // array in the text. Reordering the fields or the positions alone would break
                     // this case.
                     s.history = {false, 60, 2048, 2000000, false, false, {"a.exe"}};
                     s.capture = {false, false, true, "/tmp/shots", "p"};
                 }},
        Accepted{"ShortArraysDefaultTheRest", R"([3, [], [null]])",
                 [](Settings& s) {
                     // An empty section array leaves that section at its defaults, and the two
                     // sections missing at the end get defaults as well. The null is a given value
                     // and clears openHistory.
                     s.version = 3;
                     s.shortcuts.open_history.reset();
                 }},
        Accepted{"SectionPositionalInsideObject", R"({"history": [false, 70]})",
                 [](Settings& s) {
                     // A section may be an array inside a document that is an object. Here false
                     // and 70 fill the first two members, and the other five keep their defaults.
                     s.history.enabled = false;
                     s.history.max_items = 70;
                 }},
        Accepted{"EmptyDocumentArray", "[]", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// One text the reader must refuse, with the message it must give. Parts of a message are compared
// where the rest is the JSON parser's own wording or adds nothing to the case.
struct Rejected {
    const char* name;
    std::string text;
    std::string error;  // the whole error text, or a part of it when `whole` is false
    bool whole = true;
};

class SettingsTextRejected : public ::testing::TestWithParam<Rejected> {};

TEST_P(SettingsTextRejected, NamesTheFault) {
    const auto& c = GetParam();
    auto read = read_settings_text(c.text);
    // Prints the text on failure, because a document that was wrongly accepted has no error
    // message to show.
    ASSERT_FALSE(read.has_value()) << "accepted: " << c.text;
    if (c.whole)
        EXPECT_EQ(read.error(), c.error);
    else
        EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
}

// Messages give the member's path, what was expected, what was found and where it starts. In the
// first case the 5 is the 23rd character, hence column 23. A duplicate is reported at its second
// name, and a list that is too long at its first extra element. Numbers are quoted as written, so
// 1.0 and 1e2 are refused although their values are whole. Duplicates and overflowing numbers are
// refused even inside members that are otherwise ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsTextRejected,
    ::testing::Values(
        Rejected{"ThemeNumber", R"({"general": {"theme": 5}})",
                 "general.theme: expected a string, found the number 5 at line 1, column 23"},
        Rejected{"MaxItemsDecimalPoint", R"({"history": {"maxItems": 1.0}})",
                 "history.maxItems: expected a whole number from 0 to 4294967295, found the number 1.0 at line 1, "
                 "column 26"},
        Rejected{"MaxItemsExponent", "{\n  \"history\": {\n    \"maxItems\": 1e2\n  }\n}",
                 "history.maxItems: expected a whole number from 0 to 4294967295, found the number 1e2 at line 3, "
                 "column 17"},
        Rejected{"MaxItemsNegative", R"({"history": {"maxItems": -1}})",
                 "history.maxItems: expected a whole number from 0 to 4294967295, found the number -1 at line 1, "
                 "column 26"},
        Rejected{"MaxItemsAboveU32", R"({"history": {"maxItems":4294967296}})",
                 "history.maxItems: expected a whole number from 0 to 4294967295, found the number 4294967296 at "
                 "line 1, column 25"},
        Rejected{"MaxTextBytesAboveU64", R"({"history": {"maxTextBytes": 18446744073709551616}})",
                 "history.maxTextBytes: expected a whole number from 0 to 18446744073709551615, found the number "
                 "18446744073709551616 at line 1, column 30"},
        Rejected{"VersionString", R"({"version": "1"})",
                 R"(version: expected a whole number from 0 to 4294967295, found the string "1" at line 1, column 13)"},
        Rejected{"NullForBoolean", R"({"capture": {"saveToDisk": null}})",
                 "capture.saveToDisk: expected true or false, found null at line 1, column 28"},
        Rejected{"NullForString", R"({"capture": {"fileNamePattern": null}})",
                 "capture.fileNamePattern: expected a string, found null at line 1, column 33"},
        Rejected{"NumberForShortcut", R"({"shortcuts": {"captureRegion": 3}})",
                 "shortcuts.captureRegion: expected a string or null, found the number 3 at line 1, column 33"},
        Rejected{"NullSection", R"({"history": null})",
                 "history: expected an object or an array, found null at line 1, column 13"},
        Rejected{"StringSection", R"({"general": "dark"})",
                 R"(general: expected an object or an array, found the string "dark" at line 1, column 13)"},
        Rejected{"BooleanSection", R"({"capture": true})", "capture: expected an object or an array, found true",
                 false},
        Rejected{"NumberSection", R"({"shortcuts": 0})",
                 "shortcuts: expected an object or an array, found the number 0", false},
        Rejected{"NullDocument", "null", "document: expected an object or an array, found null at line 1, column 1"},
        Rejected{"StringDocument", R"("x")", R"(document: expected an object or an array, found the string "x")",
                 false},
        Rejected{"IgnoredAppsElement", R"({"history": {"ignoredApps": ["a", 3]}})",
                 "history.ignoredApps[1]: expected a string, found the number 3 at line 1, column 35"},
        Rejected{"IgnoredAppsNested", R"({"history": {"ignoredApps": [["a"]]}})",
                 "history.ignoredApps[0]: expected a string, found an array at line 1, column 30"},
        Rejected{"IgnoredAppsNotArray", R"({"history": {"ignoredApps": "a.exe"}})",
                 R"(history.ignoredApps: expected an array of strings, found the string "a.exe")", false},
        Rejected{"DocumentTooManyElements", R"([1, {}, {}, {}, {}, {}])",
                 "document: expected at most 5 elements, found 6 at line 1, column 21"},
        Rejected{"SectionTooManyElements", R"({"general": [false, "a", "b", false, 1]})",
                 "general: expected at most 4 elements, found 5 at line 1, column 38"},
        Rejected{"PositionalWrongType", "[1, [5]]",
                 "general.launchAtLogin: expected true or false, found the number 5 at line 1, column 6"},
        Rejected{"DuplicateTopLevel", R"({"version": 1, "version": 2})",
                 R"(document: duplicate member "version" at line 1, column 16)"},
        Rejected{"DuplicateInSection", "{\"history\": {\n  \"maxItems\": 60,\n  \"maxItems\": 70}}",
                 R"(history: duplicate member "maxItems" at line 3, column 3)"},
        Rejected{"DuplicateInIgnoredDeepMember", R"({"x": {"a": [{"b": 1, "b": 2}]}})",
                 R"(x.a[0]: duplicate member "b")", false},
        Rejected{"DuplicateWithDifferentValues", R"({"general": {"theme": "a", "theme": 5}})",
                 R"(general: duplicate member "theme")", false},
        Rejected{"SecondValue", "{} {}", "expected end of input", false},
        Rejected{"StrayCharacter", "{\"version\": 1}x", "expected end of input", false},
        Rejected{"EmptyText", "", "unexpected end of input", false},
        Rejected{"OnlyWhitespace", " \n ", "unexpected end of input", false},
        Rejected{"SyntaxErrorNamesLine", "{\n  \"version\": 1,\n}", "line 3", false},
        Rejected{"ByteOrderMark", "\xEF\xBB\xBF{}", "byte order mark", false},
        Rejected{"Comment", "{} // note", "expected end of input", false},
        Rejected{"InvalidUtf8InString", "{\"general\": {\"theme\": \"\xC3\x28\"}}", "invalid string", false},
        Rejected{"NumberOverflow", R"({"zzz": 1e999})", "number overflow", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A patched document reaches the reader as a JSON value, not text: the same rules hold there.
TEST(ReadSettingsValue, AppliesTheRulesToInMemoryValues) {
    Json doc = Json::object();
    // Indexing creates the missing history object. The value is stored as a floating-point number,
    // and that type alone makes it invalid, although it equals 5.
    doc["history"]["maxItems"] = 5.0;
    // There is no line or column here because a value in memory has no position in a text; the
    // rest of the message is the same as for text.
    EXPECT_EQ(read_settings(doc).error(),
              "history.maxItems: expected a whole number from 0 to 4294967295, found the number 5.0");

    // Overwrites the same member, so each step differs from the one before in this value alone.
    doc["history"]["maxItems"] = -1;
    EXPECT_FALSE(read_settings(doc).has_value());

    doc["history"]["maxItems"] = 60;  // a signed integer that is not negative is fine
    ASSERT_TRUE(read_settings(doc).has_value());
    EXPECT_EQ(read_settings(doc)->history.max_items, 60u);

    // A fault in the outermost value has no member path, so the message calls it the document.
    EXPECT_EQ(read_settings(Json(nullptr)).error(), "document: expected an object or an array, found null");
    EXPECT_FALSE(read_settings(Json(5)).has_value());
    EXPECT_FALSE(read_settings(Json("x")).has_value());

    Json positional = Json::parse(R"([2, [true]])");
    ASSERT_TRUE(read_settings(positional).has_value());
    // The default is false, so true can come just from the array inside the array.
    EXPECT_TRUE(read_settings(positional)->general.launch_at_login);
    // The fourth element belongs to saveDir. The message names the member rather than the index,
    // as it would for an object.
    EXPECT_EQ(read_settings(Json::parse(R"({"capture": [true, true, true, true]})")).error(),
              "capture.saveDir: expected a string or null, found true");
}

// Sends one set of changed settings through both written forms, the JSON value and the text, and
// expects equality each time. A field that is written but not read, or the other way round, shows
// up here if its value differs from the default.
TEST(ReadSettingsValue, ReadsBackItsOwnJsonForm) {
    Settings s = default_settings();
    s.version = 9;
    s.general.theme = "dark ☾";
    // An unset shortcut has to be written as null. If the member were left out, the reader would
    // fill in the default and the shortcut would come back.
    s.shortcuts.capture_fullscreen.reset();
    s.history.ignored_apps = {"a.exe", "b \"quoted\".exe"};
    // Lies above the signed 64-bit range, so the writer has to keep the number unsigned for it to
    // return unchanged.
    s.history.max_text_bytes = 18446744073709551615ull;
    s.capture.save_dir = "/home/u/Gambar";
    auto back = read_settings(settings_to_json(s));
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, s);
    auto text = settings_to_text(s);
    ASSERT_TRUE(text.has_value());
    // The text path adds escaping and parsing to what the value path covers, so the quotes and the
    // moon are tested here as bytes.
    auto from_text = read_settings_text(*text);
    ASSERT_TRUE(from_text.has_value()) << from_text.error();
    EXPECT_EQ(*from_text, s);
}

}  // namespace
}  // namespace vornic
