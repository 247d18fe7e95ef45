#pragma once

#include <QIcon>

namespace vornic {

// The program's icon in every size it is drawn at (window icon and tray icon).
QIcon app_icon();

}  // namespace vornic
