#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The modifiers and keys an accelerator can name, with what the platform backends register for each.
namespace vornic {

enum class Modifier : uint8_t { Ctrl = 1, Alt = 2, Shift = 4, Super = 8 };

// clang-format off
enum class Key : uint8_t {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    F13, F14, F15, F16, F17, F18, F19, F20, F21, F22, F23, F24,
    Space, Enter, Tab, Escape, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
    ArrowUp, ArrowDown, ArrowLeft, ArrowRight, PrintScreen, Pause,
    Numpad0, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9,
    NumpadAdd, NumpadSubtract, NumpadMultiply, NumpadDivide, NumpadDecimal,
    Semicolon, Equal, Comma, Minus, Period, Slash, Backquote, BracketLeft, Backslash, BracketRight, Quote,
};
// clang-format on

// A key and what the platform backends register for it.
struct KeyInfo {
    Key key;
    std::string_view name;  // the canonical spelling, e.g. "ArrowUp"
    uint16_t windows_vk;    // virtual-key code for RegisterHotKey (US layout for punctuation)
    uint32_t x11_keysym;    // keysym to look up a keycode for XGrabKey
};

// Every key, in the order of the enum.
std::span<const KeyInfo> all_keys();
const KeyInfo& key_info(Key key);

// MOD_ALT, MOD_CONTROL, MOD_SHIFT and MOD_WIN bits of RegisterHotKey (without MOD_NOREPEAT).
uint32_t windows_hotkey_modifiers(uint8_t modifiers);
// ShiftMask, ControlMask, Mod1Mask (Alt) and Mod4Mask (Super) of the usual X11 modifier mapping.
uint16_t x11_modifier_mask(uint8_t modifiers);

}  // namespace vornic
