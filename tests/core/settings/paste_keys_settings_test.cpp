// The document's list of further programs and the chord they paste with.
#include <gtest/gtest.h>

#include <string>

#include "settings/settings_json.hpp"
#include "settings/settings_reader.hpp"

namespace vornic {
namespace {

// Both entries survive the round trip although their members come in different orders and the
// first carries an unknown "note". Chords are matched without regard to case, so "ctrl+shift+v" is
// read as CtrlShiftV.
TEST(PasteKeysSetting, IsReadAndWrittenBack) {
    auto read = read_settings_text(
        R"({"history": {"pasteKeys": [{"app": "mytool", "keys": "ctrl+shift+v", "note": 1}, {"keys": "Shift+Insert", "app": "Other"}]}})");
    ASSERT_TRUE(read) << read.error();
    const std::vector<PasteKey> expected{{"mytool", PasteChord::CtrlShiftV}, {"Other", PasteChord::ShiftInsert}};
    EXPECT_EQ(read->history.paste_keys, expected);

    auto text = settings_to_text(*read);
    ASSERT_TRUE(text);
    // The writer uses one fixed spelling, not the one that was read: "ctrl+shift+v" comes back as
    // "Ctrl+Shift+V".
    EXPECT_NE(text->find(R"("keys": "Ctrl+Shift+V")"), std::string::npos) << *text;
    auto again = read_settings_text(*text);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, *read);
}

TEST(PasteKeysSetting, AbsentByDefaultAndNotWrittenWhenEmpty) {
    auto text = settings_to_text(default_settings());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("pasteKeys"), std::string::npos);
    // A section may also be given as an array of its members in order. The paste keys are the
    // eighth element, right after the ignored programs, so moving a member would change the
    // meaning of such documents.
    auto positional = read_settings_text(
        R"({"history": [true, 500, 1048576, 52428800, true, true, [], [{"app": "a", "keys": "Ctrl+V"}]]})");
    ASSERT_TRUE(positional) << positional.error();
    EXPECT_EQ(positional->history.paste_keys, (std::vector<PasteKey>{{"a", PasteChord::CtrlV}}));
}

// Each error names the path down to the entry and member at fault, such as
// history.pasteKeys[0].keys. A name of only blanks is refused like a missing one.
TEST(PasteKeysSetting, RejectsWhatItCannotSend) {
    struct Case {
        const char* text;
        const char* error;
    };
    for (
        const Case& c : {
            Case{R"({"history": {"pasteKeys": "mytool"}})", "history.pasteKeys: expected an array"},
            Case{R"({"history": {"pasteKeys": ["mytool"]}})", "history.pasteKeys[0]: expected an object"},
            Case{R"({"history": {"pasteKeys": [{"app": "mytool"}]}})",
                 R"(history.pasteKeys[0]: the member "keys" is missing)"},
            Case{R"({"history": {"pasteKeys": [{"keys": "Ctrl+V"}]}})",
                 R"(history.pasteKeys[0]: the member "app" is missing)"},
            Case{R"({"history": {"pasteKeys": [{"app": " ", "keys": "Ctrl+V"}]}})",
                 "history.pasteKeys[0].app: expected the name of a program"},
            Case{
                R"({"history": {"pasteKeys": [{"app": "a", "keys": "Alt+V"}]}})",
                R"(history.pasteKeys[0].keys: expected "Ctrl+V", "Ctrl+Shift+V" or "Shift+Insert", found the string "Alt+V")"},
            Case{R"({"history": {"pasteKeys": [{"app": "a", "keys": null}]}})",
                 "history.pasteKeys[0].keys: expected a string, found null"},
        }) {
        auto read = read_settings_text(c.text);
        ASSERT_FALSE(read) << c.text;
        // Only the start is compared, which leaves the position at the end of the message open.
        EXPECT_TRUE(read.error().starts_with(c.error)) << c.text << "\n" << read.error();
    }
}

}  // namespace
}  // namespace vornic
