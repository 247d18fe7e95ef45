#pragma once

#include <array>
#include <optional>
#include <string>

#include "runtime/shortcut_board.hpp"

namespace vornic {

struct ShortcutNotice {
    std::string title;
    std::string text;
};

// What the user is told at start when some shortcuts could not be registered; nothing when all that
// are switched on work.
std::optional<ShortcutNotice> shortcut_notice(const std::array<ShortcutStatus, 3>& fields);

}  // namespace vornic
