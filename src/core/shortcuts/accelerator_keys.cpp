#include "shortcuts/accelerator_keys.hpp"

#include <array>

namespace vornic {
namespace {

// One-character names in the table are views into these literals, which live as long as the
// program, so the views stay valid.
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kDigits = "0123456789";
constexpr std::array<std::string_view, 24> kFunctionNames = {"F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",
                                                             "F9",  "F10", "F11", "F12", "F13", "F14", "F15", "F16",
                                                             "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
constexpr std::array<std::string_view, 10> kNumpadNames = {"Numpad0", "Numpad1", "Numpad2", "Numpad3", "Numpad4",
                                                           "Numpad5", "Numpad6", "Numpad7", "Numpad8", "Numpad9"};

// Quote has to stay the last enumerator. A key added after it would not be counted, the static
// check would not notice, and key_info would index past the table.
constexpr size_t kKeyCount = static_cast<size_t>(Key::Quote) + 1;

constexpr std::array<KeyInfo, kKeyCount> make_table() {
    std::array<KeyInfo, kKeyCount> t{};
    size_t i = 0;
    // Rows are appended in call order, so a new key needs its call at the same place as in the
    // enum. One row too many would write past the array, which fails at compile time.
    auto add = [&](Key k, std::string_view name, uint16_t vk, uint32_t keysym) { t[i++] = {k, name, vk, keysym}; };
    // Letters register by their upper-case virtual key and their lower-case keysym (the unshifted one).
    for (size_t n = 0; n < 26; ++n)
        add(static_cast<Key>(static_cast<size_t>(Key::A) + n), kLetters.substr(n, 1), static_cast<uint16_t>(0x41 + n),
            static_cast<uint32_t>(0x61 + n));
    // Both codes of a digit equal its ASCII character: Digit7 gets 0x37 twice.
    for (size_t n = 0; n < 10; ++n)
        add(static_cast<Key>(static_cast<size_t>(Key::Digit0) + n), kDigits.substr(n, 1),
            static_cast<uint16_t>(0x30 + n), static_cast<uint32_t>(0x30 + n));
    // The function keys run without gaps in both code sets: F5 has n = 4 and gets 0x74 and 0xFFC2.
    for (size_t n = 0; n < 24; ++n)
        add(static_cast<Key>(static_cast<size_t>(Key::F1) + n), kFunctionNames[n], static_cast<uint16_t>(0x70 + n),
            static_cast<uint32_t>(0xFFBE + n));
    add(Key::Space, "Space", 0x20, 0x0020);
    add(Key::Enter, "Enter", 0x0D, 0xFF0D);
    add(Key::Tab, "Tab", 0x09, 0xFF09);
    add(Key::Escape, "Escape", 0x1B, 0xFF1B);
    add(Key::Backspace, "Backspace", 0x08, 0xFF08);
    add(Key::Delete, "Delete", 0x2E, 0xFFFF);
    add(Key::Insert, "Insert", 0x2D, 0xFF63);
    add(Key::Home, "Home", 0x24, 0xFF50);
    add(Key::End, "End", 0x23, 0xFF57);
    add(Key::PageUp, "PageUp", 0x21, 0xFF55);
    add(Key::PageDown, "PageDown", 0x22, 0xFF56);
    add(Key::ArrowUp, "ArrowUp", 0x26, 0xFF52);
    add(Key::ArrowDown, "ArrowDown", 0x28, 0xFF54);
    add(Key::ArrowLeft, "ArrowLeft", 0x25, 0xFF51);
    add(Key::ArrowRight, "ArrowRight", 0x27, 0xFF53);
    add(Key::PrintScreen, "PrintScreen", 0x2C, 0xFF61);
    add(Key::Pause, "Pause", 0x13, 0xFF13);
    // The keypad digits have codes of their own, so Numpad3 (0x63, 0xFFB3) and Digit3 (0x33, 0x33)
    // register as different keys.
    for (size_t n = 0; n < 10; ++n)
        add(static_cast<Key>(static_cast<size_t>(Key::Numpad0) + n), kNumpadNames[n], static_cast<uint16_t>(0x60 + n),
            static_cast<uint32_t>(0xFFB0 + n));
    add(Key::NumpadAdd, "NumpadAdd", 0x6B, 0xFFAB);
    add(Key::NumpadSubtract, "NumpadSubtract", 0x6D, 0xFFAD);
    add(Key::NumpadMultiply, "NumpadMultiply", 0x6A, 0xFFAA);
    add(Key::NumpadDivide, "NumpadDivide", 0x6F, 0xFFAF);
    add(Key::NumpadDecimal, "NumpadDecimal", 0x6E, 0xFFAE);
    // From here on the keysym is the ASCII code of the unshifted US character, such as 0x3B for
    // the semicolon, while the virtual-key codes are separate numbers.
    add(Key::Semicolon, "Semicolon", 0xBA, 0x3B);
    add(Key::Equal, "Equal", 0xBB, 0x3D);
    add(Key::Comma, "Comma", 0xBC, 0x2C);
    add(Key::Minus, "Minus", 0xBD, 0x2D);
    add(Key::Period, "Period", 0xBE, 0x2E);
    add(Key::Slash, "Slash", 0xBF, 0x2F);
    add(Key::Backquote, "Backquote", 0xC0, 0x60);
    add(Key::BracketLeft, "BracketLeft", 0xDB, 0x5B);
    add(Key::Backslash, "Backslash", 0xDC, 0x5C);
    add(Key::BracketRight, "BracketRight", 0xDD, 0x5D);
    add(Key::Quote, "Quote", 0xDE, 0x27);
    return t;
}

constexpr std::array<KeyInfo, kKeyCount> kKeys = make_table();

// An unfilled row is zeroed and so reads as Key::A. In row 0 that would match the index, which is
// why the name is tested as well.
constexpr bool table_matches_enum() {
    for (size_t n = 0; n < kKeys.size(); ++n)
        if (static_cast<size_t>(kKeys[n].key) != n || kKeys[n].name.empty()) return false;
    return true;
}
static_assert(table_matches_enum(), "every key has one row, in the order of the enum");

}  // namespace

std::span<const KeyInfo> all_keys() { return kKeys; }

// A plain index with no range check, so key must be one of the enumerators.
const KeyInfo& key_info(Key key) { return kKeys[static_cast<size_t>(key)]; }

// The numbering differs from Modifier: Ctrl is 1 there and 2 here, Alt the reverse. Ctrl+Shift, 1
// | 4 = 5, becomes 2 | 4 = 6. Bits above Super are dropped.
uint32_t windows_hotkey_modifiers(uint8_t modifiers) {
    uint32_t out = 0;
    if (modifiers & static_cast<uint8_t>(Modifier::Alt)) out |= 0x0001;    // MOD_ALT
    if (modifiers & static_cast<uint8_t>(Modifier::Ctrl)) out |= 0x0002;   // MOD_CONTROL
    if (modifiers & static_cast<uint8_t>(Modifier::Shift)) out |= 0x0004;  // MOD_SHIFT
    if (modifiers & static_cast<uint8_t>(Modifier::Super)) out |= 0x0008;  // MOD_WIN
    return out;
}

// Ctrl+Alt, 1 | 2 = 3, becomes 0x0004 | 0x0008 = 0x000C. The result has no bits for Caps Lock or
// Num Lock.
uint16_t x11_modifier_mask(uint8_t modifiers) {
    uint16_t out = 0;
    if (modifiers & static_cast<uint8_t>(Modifier::Shift)) out |= 0x0001;  // ShiftMask
    if (modifiers & static_cast<uint8_t>(Modifier::Ctrl)) out |= 0x0004;   // ControlMask
    if (modifiers & static_cast<uint8_t>(Modifier::Alt)) out |= 0x0008;    // Mod1Mask
    if (modifiers & static_cast<uint8_t>(Modifier::Super)) out |= 0x0040;  // Mod4Mask
    return out;
}

}  // namespace vornic
