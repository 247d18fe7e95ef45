#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "shortcuts/accelerator_keys.hpp"

// The accelerator syntax of our hotkey registrar: modifier names and exactly one key name joined by
// plus signs ("Ctrl+Alt+V"), names compared without ASCII case, blanks around a name ignored.
//
// Modifiers: Ctrl/Control/CmdOrCtrl/CommandOrControl, Alt/Option, Shift, Super/Meta/Cmd/Command/Win.
// Keys: A-Z (also KeyA-KeyZ), 0-9 (also Digit0-Digit9), F1-F24, Space, Enter/Return, Tab, Escape/Esc,
// Backspace, Delete/Del, Insert/Ins, Home, End, PageUp/PgUp, PageDown/PgDn, ArrowUp/Up, ArrowDown/Down,
// ArrowLeft/Left, ArrowRight/Right, PrintScreen, Pause, Numpad0-Numpad9 (also Num0-Num9), NumpadAdd,
// NumpadSubtract, NumpadMultiply, NumpadDivide, NumpadDecimal (also with the prefix Num), and the
// punctuation keys of a US layout by name or by character: Semicolon ;  Equal =  Comma ,  Minus -
// Period .  Slash /  Backquote `  BracketLeft [  Backslash \  BracketRight ]  Quote '.
namespace vornic {

struct Accelerator {
    uint8_t modifiers = 0;  // Modifier bits
    Key key = Key::A;

    bool has(Modifier m) const { return (modifiers & static_cast<uint8_t>(m)) != 0; }
    friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// The parsed accelerator, or a parse error naming the fault (for example: empty part after "Alt").
std::expected<Accelerator, std::string> parse_accelerator(std::string_view text);

// The canonical form: modifiers in the order Ctrl, Alt, Shift, Super, then the key's name.
std::string format_accelerator(const Accelerator& accelerator);

}  // namespace vornic
