#include "tray/tray_click.hpp"

namespace vornic {

TrayClickAction tray_click_action(TrayClickConvention convention, TrayClick click) {
    if (convention != TrayClickConvention::LeftClickOpensMenu) return TrayClickAction::Nothing;
    // A double click starts with a click that has opened the menu already: its second half must not
    // open it again over the first.
    return click == TrayClick::Primary ? TrayClickAction::OpenMenu : TrayClickAction::Nothing;
}

}  // namespace vornic
