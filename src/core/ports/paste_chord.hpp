#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornic {

// The key chords programs paste with.
enum class PasteChord {
    CtrlV,
    CtrlShiftV,
    ShiftInsert,
};

// "Ctrl+V", "Ctrl+Shift+V", "Shift+Insert".
std::string_view paste_chord_text(PasteChord chord);
// The chord a text names, read without regard to case; none for any other text.
std::optional<PasteChord> paste_chord_from_text(std::string_view text);

// A program the user names with the chord it pastes with; app is matched against its window class.
struct PasteKey {
    std::string app;
    PasteChord keys = PasteChord::CtrlV;
    friend bool operator==(const PasteKey&, const PasteKey&) = default;
};

// How to paste into one window: the chord, and whether the primary selection must hold the clip too
// (programs that paste with Shift+Insert read the primary selection).
struct PasteMethod {
    PasteChord chord = PasteChord::CtrlV;
    bool set_primary = false;
    friend bool operator==(const PasteMethod&, const PasteMethod&) = default;
};

// The method for a window known by its class names (WM_CLASS instance and class; empty when unknown).
// The user's entries come first, then the terminals this program knows; anything else takes Ctrl+V.
// Names are compared without regard to ASCII case.
PasteMethod paste_method_for(const std::vector<std::string>& window_class, const std::vector<PasteKey>& user_keys);

}  // namespace vornic
