#include "shortcuts/accelerator.hpp"

#include <array>
#include <bit>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "text/ascii.hpp"

namespace vornic {
namespace {

bool starts_with_name(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && ascii_iequal(text.substr(0, prefix.size()), prefix);
}

std::string_view trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

struct Alias {
    std::string_view name;
    Modifier modifier;
};

// CmdOrCtrl and CommandOrControl mean Ctrl whatever the platform, while Cmd and Command alone mean
// Super.
constexpr std::array<Alias, 12> kModifierNames = {{
    {"Ctrl", Modifier::Ctrl},
    {"Control", Modifier::Ctrl},
    {"CmdOrCtrl", Modifier::Ctrl},
    {"CommandOrControl", Modifier::Ctrl},
    {"Alt", Modifier::Alt},
    {"Option", Modifier::Alt},
    {"Shift", Modifier::Shift},
    {"Super", Modifier::Super},
    {"Meta", Modifier::Super},
    {"Cmd", Modifier::Super},
    {"Command", Modifier::Super},
    {"Win", Modifier::Super},
}};

struct KeyAlias {
    std::string_view name;
    Key key;
};

// Extra spellings, tried after the canonical names. The array size has to grow with the rows, or
// the table does not compile. A row for "+" could never match, since the parser splits at every
// plus sign.
constexpr std::array<KeyAlias, 36> kKeyAliases = {{
    {"Return", Key::Enter},
    {"Esc", Key::Escape},
    {"Del", Key::Delete},
    {"Ins", Key::Insert},
    {"PgUp", Key::PageUp},
    {"PgDn", Key::PageDown},
    {"Up", Key::ArrowUp},
    {"Down", Key::ArrowDown},
    {"Left", Key::ArrowLeft},
    {"Right", Key::ArrowRight},
    {"NumAdd", Key::NumpadAdd},
    {"NumSubtract", Key::NumpadSubtract},
    {"NumMultiply", Key::NumpadMultiply},
    {"NumDivide", Key::NumpadDivide},
    {"NumDecimal", Key::NumpadDecimal},
    {";", Key::Semicolon},
    {"=", Key::Equal},
    {",", Key::Comma},
    {"-", Key::Minus},
    {".", Key::Period},
    {"/", Key::Slash},
    {"`", Key::Backquote},
    {"[", Key::BracketLeft},
    {"\\", Key::Backslash},
    {"]", Key::BracketRight},
    {"'", Key::Quote},
    {"Num0", Key::Numpad0},
    {"Num1", Key::Numpad1},
    {"Num2", Key::Numpad2},
    {"Num3", Key::Numpad3},
    {"Num4", Key::Numpad4},
    {"Num5", Key::Numpad5},
    {"Num6", Key::Numpad6},
    {"Num7", Key::Numpad7},
    {"Num8", Key::Numpad8},
    {"Num9", Key::Numpad9},
}};

std::optional<Modifier> find_modifier(std::string_view name) {
    for (const auto& a : kModifierNames)
        if (ascii_iequal(name, a.name)) return a.modifier;
    return std::nullopt;
}

// Tries canonical names, then aliases, then web codes. The recursion ends after one step, because
// it passes on a single character, which fits neither length test: "KeyA" is looked up again as
// "A".
std::optional<Key> find_key(std::string_view name) {
    for (const auto& info : all_keys())
        if (ascii_iequal(name, info.name)) return info.key;
    for (const auto& a : kKeyAliases)
        if (ascii_iequal(name, a.name)) return a.key;
    // The physical key codes of the web ("KeyA", "Digit1") name the same keys.
    if (name.size() == 4 && starts_with_name(name, "Key")) return find_key(name.substr(3, 1));
    // Without the range check "DigitA" would be looked up as "A" and accepted as the letter key.
    if (name.size() == 6 && starts_with_name(name, "Digit") && name[5] >= '0' && name[5] <= '9')
        return find_key(name.substr(5, 1));
    return std::nullopt;
}

std::unexpected<std::string> error(std::string text) { return std::unexpected(std::move(text)); }

}  // namespace

std::expected<Accelerator, std::string> parse_accelerator(std::string_view text) {
    if (trim(text).empty()) return error("the accelerator is empty");

    // Empty parts are kept so the loop below can report them: "Ctrl++V" gives "Ctrl", "" and "V",
    // and a trailing plus gives an empty last part. The views point into the caller's text.
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        size_t plus = text.find('+', start);
        parts.push_back(trim(text.substr(start, plus == std::string_view::npos ? plus : plus - start)));
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }

    Accelerator out;
    std::array<std::string_view, 4> modifier_spelling{};  // as first written, for the repeat message
    // Accelerator starts out with Key::A, so out.key cannot show whether a key was given; key_name
    // does.
    std::optional<std::string_view> key_name;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string_view part = parts[i];
        // The part before an empty one is never empty itself, as the loop would already have
        // returned there, so the message has something to quote.
        if (part.empty()) {
            if (i == 0) return error("empty part at the start");
            return error(fmt::format("empty part after \"{}\"", parts[i - 1]));
        }
        if (auto m = find_modifier(part)) {
            auto bit = static_cast<uint8_t>(*m);
            // Each modifier is a single bit, so its count of trailing zeros is an index from 0 to
            // 3: Shift is 4 and gives 2. A fifth modifier would need a larger modifier_spelling.
            auto& first = modifier_spelling[std::countr_zero(bit)];
            if (key_name) return error(fmt::format("modifier \"{}\" comes after the key \"{}\"", part, *key_name));
            if (out.modifiers & bit) return error(fmt::format("modifier \"{}\" repeats \"{}\"", part, first));
            out.modifiers |= bit;
            first = part;
        } else if (auto k = find_key(part)) {
            if (key_name) return error(fmt::format("more than one key: \"{}\" and \"{}\"", *key_name, part));
            out.key = *k;
            key_name = part;
        } else {
            // The last part is taken as the intended key, so "Ctrl+Foo" reports an unknown key and
            // "Foo+V" an unknown modifier.
            bool last = i + 1 == parts.size();
            return error(fmt::format("unknown {} \"{}\"", last ? "key" : "modifier", part));
        }
    }
    if (!key_name) return error("no key after the modifiers");
    return out;
}

// The fixed list sets the order, so "shift+control+esc" comes back as "Ctrl+Shift+Escape", which
// parses to the same value again.
std::string format_accelerator(const Accelerator& accelerator) {
    std::string out;
    for (auto [m, name] : {std::pair{Modifier::Ctrl, "Ctrl+"}, std::pair{Modifier::Alt, "Alt+"},
                           std::pair{Modifier::Shift, "Shift+"}, std::pair{Modifier::Super, "Super+"}})
        if (accelerator.has(m)) out += name;
    out += key_info(accelerator.key).name;
    return out;
}

}  // namespace vornic
