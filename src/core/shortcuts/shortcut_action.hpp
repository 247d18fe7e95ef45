#pragma once

#include <cstdint>

namespace vornic {

// The three actions shared by the global shortcuts and the tray menu.
enum class ShortcutAction : uint8_t {
    Popup = 0,
    Region = 1,
    Fullscreen = 2,
};

}  // namespace vornic
