#pragma once

#include <functional>
#include <string>

#include "base/os_result.hpp"

namespace vornic {

enum class HotkeyState { Pressed, Released };

// Registers system-wide key combinations. Accepts calls from any thread; the handler may be called
// on any thread and never for auto-repeated presses.
class HotkeyRegistrar {
public:
    virtual ~HotkeyRegistrar() = default;
    // Unregisters every combination this program registered.
    virtual OsStatus unregister_all() = 0;
    // Registers one accelerator string (for example "Ctrl+Alt+V"). The error text when the string
    // does not parse or another program holds the combination.
    virtual OsStatus register_hotkey(const std::string& accelerator, std::function<void(HotkeyState)> handler) = 0;
};

}  // namespace vornic
