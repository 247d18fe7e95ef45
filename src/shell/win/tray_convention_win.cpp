#include "tray_convention.hpp"

namespace vornic {

// A notification-area icon answers a left click with its main interface, which for this program is the
// menu; the toolkit opens it on the right button by itself.
TrayClickConvention system_tray_convention() { return TrayClickConvention::LeftClickOpensMenu; }

}  // namespace vornic
