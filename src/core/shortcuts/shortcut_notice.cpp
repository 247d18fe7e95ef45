#include "shortcuts/shortcut_notice.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <vector>

namespace vornic {

std::optional<ShortcutNotice> shortcut_notice(const std::array<ShortcutStatus, 3>& fields) {
    std::vector<std::string> held;
    std::vector<std::string> invalid;
    for (const ShortcutStatus& f : fields) {
        if (!f.chord) continue;
        if (f.live == ShortcutLive::Held || f.live == ShortcutLive::NotTried) held.push_back(*f.chord);
        if (f.live == ShortcutLive::Invalid) invalid.push_back(*f.chord);
    }
    if (held.empty() && invalid.empty()) return std::nullopt;
    std::vector<std::string> parts;
    if (!held.empty())
        parts.push_back(
            fmt::format("{} tidak bisa didaftarkan (mungkin dipakai aplikasi lain).", fmt::join(held, ", ")));
    if (!invalid.empty()) parts.push_back(fmt::format("{} bukan kombinasi yang dikenal.", fmt::join(invalid, ", ")));
    parts.push_back("Buka Settings, tab Shortcut, untuk mencoba lagi atau menggantinya.");
    return ShortcutNotice{.title = "Shortcut tidak aktif", .text = fmt::format("{}", fmt::join(parts, " "))};
}

}  // namespace vornic
