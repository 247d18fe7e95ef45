#pragma once

#include <array>
#include <mutex>
#include <optional>
#include <string>

namespace vornic {

// What became of one shortcut the last time the program registered it.
enum class ShortcutLive {
    NotTried,  // nothing was asked of the system yet (or the old registrations could not be cleared)
    Active,    // registered: a press reaches the program
    Held,      // the system refused it, as when another program holds the combination
    Invalid,   // the text is no combination the registrar knows
    Off,       // switched off in the settings
};

struct ShortcutStatus {
    std::optional<std::string> chord;  // as configured
    ShortcutLive live = ShortcutLive::NotTried;
    std::string reason;  // the registrar's error for Held and Invalid, else empty

    friend bool operator==(const ShortcutStatus&, const ShortcutStatus&) = default;
};

// The live state of the three shortcuts, in the order openHistory, captureRegion, captureFullscreen.
// The mutex is held for a whole registration pass, so a reader never sees half of one.
struct ShortcutBoard {
    std::mutex mutex;
    std::array<ShortcutStatus, 3> fields;

    std::array<ShortcutStatus, 3> snapshot() {
        std::lock_guard lock(mutex);
        return fields;
    }
};

// The JSON names of the fields and of the states.
inline constexpr std::array<const char*, 3> kShortcutFieldNames = {"openHistory", "captureRegion", "captureFullscreen"};
inline const char* shortcut_live_name(ShortcutLive live) {
    switch (live) {
        case ShortcutLive::NotTried: return "notTried";
        case ShortcutLive::Active: return "active";
        case ShortcutLive::Held: return "held";
        case ShortcutLive::Invalid: return "invalid";
        case ShortcutLive::Off: return "off";
    }
    return "notTried";
}

}  // namespace vornic
