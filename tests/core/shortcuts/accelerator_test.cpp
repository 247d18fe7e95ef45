/*
 * Pins down how accelerator text is parsed, printed in one canonical spelling and turned into
 * platform codes. Parsing and formatting are mostly tested as a pair, so text goes in, becomes an
 * Accelerator and has to come out canonical; text that cannot be parsed gives a message naming the
 * faulty part. The key table tests walk all_keys and look up single entries through key_info. The
 * last test feeds parsed modifier bits to the Windows and X11 mask functions.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shortcuts/accelerator.hpp"

namespace vornic {
namespace {

struct Valid {
    const char* text;
    // Modifiers come out in the order Ctrl, Alt, Shift, Super, however they were typed.
    const char* canonical;
};

TEST(ParseAccelerator, AcceptsModifierAndKeyNames) {
    // Letter case and spaces around a part do not matter, and aliases fold into one name:
    // "control+option+v" gives Ctrl+Alt+V. CmdOrCtrl and CommandOrControl mean Ctrl, while Cmd
    // alone means Super. Punctuation keys print as words, so "Ctrl+," becomes Ctrl+Comma. A
    // modifier is not required, as F24 shows.
    const Valid cases[] = {
        {"Ctrl+Alt+V", "Ctrl+Alt+V"},
        {"control+option+v", "Ctrl+Alt+V"},
        {"CONTROL+SUPER+SPACE", "Ctrl+Super+Space"},
        {"CmdOrCtrl+Shift+F5", "Ctrl+Shift+F5"},
        {"CommandOrControl+Q", "Ctrl+Q"},
        {"Shift+Alt+Ctrl+A", "Ctrl+Alt+Shift+A"},
        {"Meta+Enter", "Super+Enter"},
        {"Cmd+Return", "Super+Enter"},
        {"Alt+Esc", "Alt+Escape"},
        {"Ctrl+Alt+ArrowUp", "Ctrl+Alt+ArrowUp"},
        {"Ctrl+Down", "Ctrl+ArrowDown"},
        {"Alt+left", "Alt+ArrowLeft"},
        {"Alt+RIGHT", "Alt+ArrowRight"},
        {"Ctrl+PgUp", "Ctrl+PageUp"},
        {"Ctrl+Alt+PageDown", "Ctrl+Alt+PageDown"},
        {"Ctrl+Del", "Ctrl+Delete"},
        {"Ctrl+Ins", "Ctrl+Insert"},
        {"Ctrl+Home", "Ctrl+Home"},
        {"Ctrl+End", "Ctrl+End"},
        {"Ctrl+Backspace", "Ctrl+Backspace"},
        {"Shift+PrintScreen", "Shift+PrintScreen"},
        {"Ctrl+Pause", "Ctrl+Pause"},
        {"Shift+NUMPAD0", "Shift+Numpad0"},
        {"Shift+Num9", "Shift+Numpad9"},
        {"Ctrl+NumpadAdd", "Ctrl+NumpadAdd"},
        {"Ctrl+NumSubtract", "Ctrl+NumpadSubtract"},
        {"Ctrl+NumpadMultiply", "Ctrl+NumpadMultiply"},
        {"Ctrl+NumDivide", "Ctrl+NumpadDivide"},
        {"Ctrl+NumpadDecimal", "Ctrl+NumpadDecimal"},
        {"Ctrl+,", "Ctrl+Comma"},
        {"Ctrl+.", "Ctrl+Period"},
        {"Ctrl+/", "Ctrl+Slash"},
        {"Ctrl+-", "Ctrl+Minus"},
        {"Ctrl+=", "Ctrl+Equal"},
        {"Ctrl+`", "Ctrl+Backquote"},
        {"Ctrl+[", "Ctrl+BracketLeft"},
        {"Ctrl+]", "Ctrl+BracketRight"},
        {"Ctrl+\\", "Ctrl+Backslash"},
        {"Ctrl+;", "Ctrl+Semicolon"},
        {"Ctrl+'", "Ctrl+Quote"},
        {"Ctrl+bracketleft", "Ctrl+BracketLeft"},
        {"Ctrl+KeyA", "Ctrl+A"},
        {"Ctrl+Digit7", "Ctrl+7"},
        {"Alt+0", "Alt+0"},
        {"F24", "F24"},
        {" Ctrl + Alt + V ", "Ctrl+Alt+V"},
        {"Ctrl+Alt+Shift+Super+Z", "Ctrl+Alt+Shift+Super+Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse_accelerator(c.text);
        ASSERT_TRUE(parsed.has_value()) << parsed.error();
        EXPECT_EQ(format_accelerator(*parsed), c.canonical);
    }
}

struct Invalid {
    const char* text;
    // The complete message, compared for equality, so a change in wording has to be made here too.
    const char* error;
};

TEST(ParseAccelerator, NamesTheFaultOfInvalidStrings) {
    // Text is split at each plus, so "Ctrl++" has an empty part after "Ctrl" and a plus sign
    // cannot be written as a key. An unknown name in the last place is called a key, and one
    // before it a modifier: compare "Ctrl+Foo" with "Hyper+V". Repeats are judged by meaning, not
    // spelling, so Win repeats Command, and the message quotes both as typed.
    const Invalid cases[] = {
        {"", "the accelerator is empty"},
        {"   ", "the accelerator is empty"},
        {"Ctrl+Alt+", "empty part after \"Alt\""},
        {"Ctrl++V", "empty part after \"Ctrl\""},
        {"Ctrl++", "empty part after \"Ctrl\""},
        {"+V", "empty part at the start"},
        {"Ctrl+ +V", "empty part after \"Ctrl\""},
        {"Ctrl+Alt", "no key after the modifiers"},
        {"Shift", "no key after the modifiers"},
        {"Ctrl+A+B", "more than one key: \"A\" and \"B\""},
        {"Ctrl+Space+Enter", "more than one key: \"Space\" and \"Enter\""},
        {"Ctrl+Foo", "unknown key \"Foo\""},
        {"Ctrl+F25", "unknown key \"F25\""},
        {"Ctrl+F0", "unknown key \"F0\""},
        {"Ctrl+KeyAB", "unknown key \"KeyAB\""},
        {"Ctrl+Digit", "unknown key \"Digit\""},
        {"Ctrl+Plus", "unknown key \"Plus\""},
        {"Ctrl+\xC3\xA9", "unknown key \"\xC3\xA9\""},
        {"Hyper+V", "unknown modifier \"Hyper\""},
        {"Ctrl+Alt Gr+V", "unknown modifier \"Alt Gr\""},
        {"Ctrl+Control+V", "modifier \"Control\" repeats \"Ctrl\""},
        {"Meta+Super+V", "modifier \"Super\" repeats \"Meta\""},
        {"shift+SHIFT+V", "modifier \"SHIFT\" repeats \"shift\""},
        {"V+Ctrl", "modifier \"Ctrl\" comes after the key \"V\""},
        {"Command+Win+Tab", "modifier \"Win\" repeats \"Command\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse_accelerator(c.text);
        // The streamed part is evaluated only when the assertion fails, which is just when parsed
        // holds a value to format.
        ASSERT_FALSE(parsed.has_value()) << format_accelerator(*parsed);
        EXPECT_EQ(parsed.error(), c.error);
    }
}

// The settings page records Ctrl, Alt, Shift and Super in that order with a letter, a digit or F1-F24.
TEST(ParseAccelerator, AcceptsEveryComboTheRecorderCanProduce) {
    // Collects 26 letters, 10 digits and 24 function keys. With the 15 modifier sets below, that
    // makes 900 combinations.
    std::vector<std::string> keys;
    for (char c = 'A'; c <= 'Z'; ++c)
        keys.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c)
        keys.emplace_back(1, c);
    for (int n = 1; n <= 24; ++n)
        keys.push_back("F" + std::to_string(n));
    const char* names[] = {"Ctrl", "Alt", "Shift", "Super"};
    // Each bit of mask picks one entry of names, so 5 (binary 0101) gives the prefix
    // "Ctrl+Shift+". Starting at 1 leaves out the set without modifiers.
    for (unsigned mask = 1; mask < 16; ++mask) {
        std::string prefix;
        for (unsigned bit = 0; bit < 4; ++bit)
            if (mask & (1u << bit)) prefix += std::string(names[bit]) + "+";
        for (const auto& key : keys) {
            std::string text = prefix + key;
            auto parsed = parse_accelerator(text);
            ASSERT_TRUE(parsed.has_value()) << text << ": " << parsed.error();
            // The prefix is already built in canonical order, so the text has to come back
            // unchanged. This also covers Alt and Shift, which have no check of their own below.
            EXPECT_EQ(format_accelerator(*parsed), text);
            // The 1 and the 8 are positions in names, not the values of the Modifier flags.
            EXPECT_EQ(parsed->has(Modifier::Ctrl), (mask & 1) != 0);
            EXPECT_EQ(parsed->has(Modifier::Super), (mask & 8) != 0);
        }
    }
}

TEST(KeyTable, CanonicalNamesRoundTripAndPlatformCodesAreDistinct) {
    // Both sets gather codes over the whole loop. Two keys sharing a code could not be told apart
    // by the system the shortcut is registered with.
    std::set<uint16_t> vks;
    std::set<uint32_t> keysyms;
    for (const auto& info : all_keys()) {
        SCOPED_TRACE(std::string(info.name));
        // The modifiers field is a set of bit flags, so the cast of a single flag is a complete
        // set.
        Accelerator a{.modifiers = static_cast<uint8_t>(Modifier::Alt), .key = info.key};
        auto parsed = parse_accelerator(format_accelerator(a));
        ASSERT_TRUE(parsed.has_value()) << parsed.error();
        EXPECT_EQ(*parsed, a);
        // insert reports false in second when the value is already there, which is how a duplicate
        // shows up.
        EXPECT_TRUE(vks.insert(info.windows_vk).second) << "virtual key used twice";
        EXPECT_TRUE(keysyms.insert(info.x11_keysym).second) << "keysym used twice";
    }
}

TEST(KeyTable, PlatformCodesOfKnownKeys) {
    struct Known {
        Key key;
        uint16_t vk;
        uint32_t keysym;
    };
    // Printable keys use their character code as the keysym, in lower case for letters: V is 0x76
    // there but 0x56 as a virtual key. Function keys are numbered in sequence, so F24 lies 23
    // above F1 on both platforms: 0x70 + 0x17 = 0x87 and 0xFFBE + 0x17 = 0xFFD5.
    const Known cases[] = {
        {Key::V, 0x56, 0x0076},         {Key::Digit0, 0x30, 0x0030},
        {Key::F1, 0x70, 0xFFBE},        {Key::F24, 0x87, 0xFFD5},
        {Key::Space, 0x20, 0x0020},     {Key::Enter, 0x0D, 0xFF0D},
        {Key::Escape, 0x1B, 0xFF1B},    {Key::Delete, 0x2E, 0xFFFF},
        {Key::PageUp, 0x21, 0xFF55},    {Key::ArrowUp, 0x26, 0xFF52},
        {Key::ArrowDown, 0x28, 0xFF54}, {Key::PrintScreen, 0x2C, 0xFF61},
        {Key::Numpad0, 0x60, 0xFFB0},   {Key::Numpad9, 0x69, 0xFFB9},
        {Key::NumpadAdd, 0x6B, 0xFFAB}, {Key::NumpadDivide, 0x6F, 0xFFAF},
        {Key::Comma, 0xBC, 0x002C},     {Key::Backquote, 0xC0, 0x0060},
        {Key::Quote, 0xDE, 0x0027},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(key_info(c.key).name));
        // Catches a lookup that returns the entry of another key.
        EXPECT_EQ(key_info(c.key).key, c.key);
        EXPECT_EQ(key_info(c.key).windows_vk, c.vk);
        EXPECT_EQ(key_info(c.key).x11_keysym, c.keysym);
    }
}

TEST(ModifierMasks, MapToWindowsAndX11Bits) {
    // Reads the result without checking it, so it may only be given text that parses.
    auto bits = [](std::string_view text) { return parse_accelerator(text)->modifiers; };
    // On Windows Alt is 1, Ctrl 2, Shift 4 and Win 8, so Ctrl+Alt gives 3 and Shift+Super gives
    // 0xC.
    EXPECT_EQ(windows_hotkey_modifiers(bits("Ctrl+Alt+V")), 0x0003u);
    EXPECT_EQ(windows_hotkey_modifiers(bits("Shift+Super+V")), 0x000Cu);
    // In X11 Shift is 1, Control 4, Mod1 (Alt) 8 and Mod4 (Super) 0x40. Ctrl+Alt is therefore 0xC,
    // the same number that stands for Shift+Super on Windows, so the two masks must not be mixed
    // up.
    EXPECT_EQ(x11_modifier_mask(bits("Ctrl+Alt+V")), 0x000Cu);
    EXPECT_EQ(x11_modifier_mask(bits("Shift+Super+V")), 0x0041u);
    EXPECT_EQ(windows_hotkey_modifiers(bits("F5")), 0u);
}

}  // namespace
}  // namespace vornic
