#include <gtest/gtest.h>

#include "tray/tray_click.hpp"

namespace vornic {
namespace {

// The program opens the menu itself only for a left click under the Windows convention: the right
// button opens it by itself everywhere, and the second half of a double click must not open it over the
// one its first half opened.
TEST(TrayClick, OnlyALeftClickOnWindowsOpensTheMenuFromTheProgram) {
    struct Case {
        TrayClickConvention convention;
        TrayClick click;
        TrayClickAction action;
    };
    const Case cases[] = {
        {TrayClickConvention::LeftClickOpensMenu, TrayClick::Primary, TrayClickAction::OpenMenu},
        {TrayClickConvention::LeftClickOpensMenu, TrayClick::Context, TrayClickAction::Nothing},
        {TrayClickConvention::LeftClickOpensMenu, TrayClick::Double, TrayClickAction::Nothing},
        {TrayClickConvention::LeftClickOpensMenu, TrayClick::Middle, TrayClickAction::Nothing},
        {TrayClickConvention::ShellDefault, TrayClick::Primary, TrayClickAction::Nothing},
        {TrayClickConvention::ShellDefault, TrayClick::Context, TrayClickAction::Nothing},
        {TrayClickConvention::ShellDefault, TrayClick::Double, TrayClickAction::Nothing},
        {TrayClickConvention::ShellDefault, TrayClick::Middle, TrayClickAction::Nothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tray_click_action(c.convention, c.click), c.action)
            << "convention " << int(c.convention) << ", click " << int(c.click);
}

}  // namespace
}  // namespace vornic
