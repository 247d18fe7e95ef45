// Which chord a window is pasted into with, from its class names and the user's entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ports/paste_chord.hpp"

namespace vornic {
namespace {

struct MethodCase {
    const char* name;
    std::vector<std::string> window_class;
    std::vector<PasteKey> user_keys;
    PasteMethod expected;
};

class PasteMethodFor : public ::testing::TestWithParam<MethodCase> {};

TEST_P(PasteMethodFor, ChoosesTheChordTheProgramPastesWith) {
    const auto& c = GetParam();
    EXPECT_EQ(paste_method_for(c.window_class, c.user_keys), c.expected);
}

const PasteMethod kCtrlV{PasteChord::CtrlV, false};
const PasteMethod kCtrlShiftV{PasteChord::CtrlShiftV, false};
const PasteMethod kShiftInsertPrimary{PasteChord::ShiftInsert, true};

INSTANTIATE_TEST_SUITE_P(
    Cases, PasteMethodFor,
    ::testing::Values(
        MethodCase{"XtermReadsPrimaryOnShiftInsert", {"xterm", "XTerm"}, {}, kShiftInsertPrimary},
        MethodCase{"UrxvtByItsClass", {"rxvt-unicode", "URxvt"}, {}, kShiftInsertPrimary},
        MethodCase{"VteTerminal", {"lxterminal", "Lxterminal"}, {}, kCtrlShiftV},
        MethodCase{"GnomeTerminalServer", {"gnome-terminal-server", "Gnome-terminal"}, {}, kCtrlShiftV},
        MethodCase{"QtTerminalByClassInCapitals", {"KONSOLE", "KONSOLE"}, {}, kCtrlShiftV},
        MethodCase{"Kitty", {"kitty", "kitty"}, {}, kCtrlShiftV},
        MethodCase{"AnEditorKeepsCtrlV", {"mousepad", "Mousepad"}, {}, kCtrlV},
        MethodCase{"AnUnknownWindowKeepsCtrlV", {}, {}, kCtrlV},
        // A name only has to equal one of the two, whole: "xterm" inside another name is not xterm.
        MethodCase{"NoPartialNames", {"myxterm", "Xterminal"}, {}, kCtrlV},
        MethodCase{
            "UserEntryForAnotherProgram", {"mytool", "MyTool"}, {{"MYTOOL", PasteChord::CtrlShiftV}}, kCtrlShiftV},
        // The user's entry wins over the program's own knowledge.
        MethodCase{
            "UserEntryOverridesAKnownTerminal", {"xterm", "XTerm"}, {{"xterm", PasteChord::CtrlShiftV}}, kCtrlShiftV},
        MethodCase{"UserShiftInsertAlsoSetsPrimary",
                   {"mytool", "MyTool"},
                   {{"mytool", PasteChord::ShiftInsert}},
                   kShiftInsertPrimary},
        MethodCase{
            "FirstMatchingUserEntryWins",
            {"mytool", "MyTool"},
            {{"other", PasteChord::ShiftInsert}, {"MyTool", PasteChord::CtrlV}, {"mytool", PasteChord::CtrlShiftV}},
            kCtrlV}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PasteChordText, ReadsTheThreeChordsWithoutRegardToCase) {
    for (auto chord : {PasteChord::CtrlV, PasteChord::CtrlShiftV, PasteChord::ShiftInsert})
        EXPECT_EQ(paste_chord_from_text(paste_chord_text(chord)), chord);
    EXPECT_EQ(paste_chord_from_text("ctrl+shift+v"), PasteChord::CtrlShiftV);
    for (const char* other : {"", "Ctrl+Shift+Insert", "Shift+V", "Ctrl+V ", "Ctrl-V", "Insert"})
        EXPECT_FALSE(paste_chord_from_text(other)) << other;
}

}  // namespace
}  // namespace vornic
