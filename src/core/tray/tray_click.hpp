#pragma once

namespace vornic {

// How the desktop expects a tray icon to answer the mouse. The menu is the icon's only interface.
enum class TrayClickConvention {
    // The tray host or the shell opens the menu by its own gesture (the right button on X11 tray hosts);
    // the program adds nothing.
    ShellDefault,
    // Windows: a left click opens an icon's main interface, here the menu the right button opens too.
    LeftClickOpensMenu,
};

// A click on the icon as the shell reports it: the left button (or Enter on the selected icon), the
// right button (or the menu key), a double click, the middle button.
enum class TrayClick { Primary, Context, Double, Middle };

// What the shell does itself for a click, beside what the tray host or the toolkit already does (the
// context gesture opens the menu everywhere without the program).
enum class TrayClickAction { Nothing, OpenMenu };

TrayClickAction tray_click_action(TrayClickConvention convention, TrayClick click);

}  // namespace vornic
