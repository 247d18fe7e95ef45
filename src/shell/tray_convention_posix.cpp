#include "tray_convention.hpp"

namespace vornic {

// X11 tray hosts (and the toolkit for them) open the menu with the right button; a left click on the
// icon does what the host does with it.
TrayClickConvention system_tray_convention() { return TrayClickConvention::ShellDefault; }

}  // namespace vornic
