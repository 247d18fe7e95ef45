/*
 * Chooses the key chord for pasting into a window and converts chords to and from their text. The
 * choice compares the window's class names with the user's entries, then with a built-in table of
 * terminals, and ends at the first match. Both tables are constant and no state is kept between
 * calls.
 */
#include "ports/paste_chord.hpp"

#include <array>
#include <utility>

namespace vornic {
namespace {

// Only A to Z are folded, whatever the locale; other bytes, including those of UTF-8 letters, must
// be equal.
bool same_ascii_case_blind(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

constexpr std::array<std::pair<PasteChord, std::string_view>, 3> kTexts{{
    {PasteChord::CtrlV, "Ctrl+V"},
    {PasteChord::CtrlShiftV, "Ctrl+Shift+V"},
    {PasteChord::ShiftInsert, "Shift+Insert"},
}};

// Terminals by a WM_CLASS name they set. Those that read the primary selection on Shift+Insert get it
// (xterm and the rxvt family paste the clipboard with no default key at all); the rest paste the
// clipboard on Ctrl+Shift+V.
constexpr std::array<std::pair<std::string_view, PasteChord>, 24> kTerminals{{
    {"xterm", PasteChord::ShiftInsert},
    {"uxterm", PasteChord::ShiftInsert},
    {"urxvt", PasteChord::ShiftInsert},
    {"rxvt", PasteChord::ShiftInsert},
    {"eterm", PasteChord::ShiftInsert},
    {"st", PasteChord::CtrlShiftV},
    {"st-256color", PasteChord::CtrlShiftV},
    {"kitty", PasteChord::CtrlShiftV},
    {"alacritty", PasteChord::CtrlShiftV},
    {"foot", PasteChord::CtrlShiftV},
    {"wezterm", PasteChord::CtrlShiftV},
    {"gnome-terminal", PasteChord::CtrlShiftV},
    {"gnome-terminal-server", PasteChord::CtrlShiftV},
    {"xfce4-terminal", PasteChord::CtrlShiftV},
    {"lxterminal", PasteChord::CtrlShiftV},
    {"mate-terminal", PasteChord::CtrlShiftV},
    {"tilix", PasteChord::CtrlShiftV},
    {"terminator", PasteChord::CtrlShiftV},
    {"sakura", PasteChord::CtrlShiftV},
    {"guake", PasteChord::CtrlShiftV},
    {"tilda", PasteChord::CtrlShiftV},
    {"roxterm", PasteChord::CtrlShiftV},
    {"qterminal", PasteChord::CtrlShiftV},
    {"konsole", PasteChord::CtrlShiftV},
}};

// Ties set_primary to the chord, so a user's own Shift+Insert entry asks for the primary selection
// just as the built-in ones do.
PasteMethod method_of(PasteChord chord) { return {chord, chord == PasteChord::ShiftInsert}; }

}  // namespace

std::string_view paste_chord_text(PasteChord chord) {
    for (const auto& [c, text] : kTexts)
        if (c == chord) return text;
    // A value outside the table reads as "Ctrl+V", so that entry must stay first.
    return kTexts[0].second;
}

std::optional<PasteChord> paste_chord_from_text(std::string_view text) {
    for (const auto& [c, name] : kTexts)
        if (same_ascii_case_blind(name, text)) return c;
    return std::nullopt;
}

// The order of user_keys decides, not that of the class names: with entries for "b" then "a", a
// window of classes {"a", "b"} gets the chord of "b". A user entry for "kitty" with Ctrl+V
// likewise overrides the table's Ctrl+Shift+V.
PasteMethod paste_method_for(const std::vector<std::string>& window_class, const std::vector<PasteKey>& user_keys) {
    for (const auto& key : user_keys)
        for (const auto& name : window_class)
            if (same_ascii_case_blind(key.app, name)) return method_of(key.keys);
    // Names must match whole, so "st" does not catch "st-256color", which has its own entry.
    for (const auto& [terminal, chord] : kTerminals)
        for (const auto& name : window_class)
            if (same_ascii_case_blind(terminal, name)) return method_of(chord);
    // Also reached when window_class is empty, since the inner loops then compare nothing.
    return {};
}

}  // namespace vornic
