#include "runtime/key_panel_turns.hpp"

#include <charconv>

#include "util/file_io.hpp"

namespace vornic {
namespace {

int shown_so_far(const std::filesystem::path& file) {
    auto text = read_file<std::string>(file);
    if (!text) return 0;
    std::string_view digits = *text;
    while (!digits.empty() && (digits.back() == '\n' || digits.back() == '\r'))
        digits.remove_suffix(1);
    int n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size() || n < 0) return 0;
    return n;
}

}  // namespace

KeyPanelTurns::Turn KeyPanelTurns::take() {
    std::lock_guard lock(mutex_);
    const int shown = shown_so_far(file_);
    if (shown >= kKeyPanelOpenings) return {};
    Turn turn{.show = true};
    if (auto written = write_file(file_, std::to_string(shown + 1)); !written)
        turn.write_error = written.error().message();
    return turn;
}

}  // namespace vornic
