#include "settings/settings_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "text/strict_json.hpp"

namespace vornic {
namespace {

using Check = std::expected<void, std::string>;

// A value's place in the document: its display path, its JSON pointer, and where the text put it.
class Where {
public:
    // A null map means the value did not come from text, and messages then carry no position. The
    // map is not copied, so it must outlive each Where made from this one.
    explicit Where(const TextSpots* spots) : spots_(spots) {}

    // A member reached by name, or by position in an array that stands for an object.
    Where member(std::string_view name, std::string_view pointer_seg) const {
        // The path shows the member's name while the pointer follows the actual JSON. If history
        // is given as an array, its element 1 is shown as history.maxItems but looked up as
        // /history/1.
        Where w = *this;
        w.path_ = path_.empty() ? std::string(name) : path_ + "." + std::string(name);
        w.pointer_ = pointer_ + "/" + std::string(pointer_seg);
        return w;
    }
    Where element(size_t index) const {
        Where w = *this;
        // Here both forms use the index: history.ignoredApps[2] and /history/ignoredApps/2.
        w.path_ = fmt::format("{}[{}]", path_, index);
        w.pointer_ = pointer_ + "/" + std::to_string(index);
        return w;
    }

    std::string label() const { return path_.empty() ? "document" : path_; }

    // The lookup works only while pointers are built here exactly as Builder::place() builds its
    // keys, with the empty string for the root. Callers must expect null.
    const TextSpot* spot() const {
        if (spots_ == nullptr) return nullptr;
        auto it = spots_->find(pointer_);
        return it == spots_->end() ? nullptr : &it->second;
    }
    std::string at() const {
        const TextSpot* s = spot();
        return s ? fmt::format(" at line {}, column {}", s->line, s->column) : std::string();
    }

private:
    const TextSpots* spots_;
    std::string path_;
    std::string pointer_;
};

std::string describe(const Json& v, const TextSpot* spot) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return v.get<bool>() ? "true" : "false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            // The spelling from the text is preferred because parsing loses it: 5e2 is reported as
            // 5e2, not as 500.0.
            if (spot && !spot->number.empty()) return "the number " + spot->number;
            return "the number " + v.dump();
        case Json::value_t::string: {
            const auto& s = v.get_ref<const std::string&>();
            constexpr size_t kShown = 40;
            if (s.size() <= kShown) return "the string " + v.dump(-1, ' ', false, Json::error_handler_t::replace);
            // The cut is made by bytes and can split a multi-byte character. The replace handler
            // turns the broken end into U+FFFD, where the strict one would throw.
            return "the string " + Json(s.substr(0, kShown)).dump(-1, ' ', false, Json::error_handler_t::replace) +
                   "...";
        }
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        case Json::value_t::binary: return "a binary value";
        case Json::value_t::discarded: break;
    }
    return "an invalid value";
}

std::unexpected<std::string> wrong(const Where& w, std::string_view expected, const Json& found) {
    return std::unexpected(
        fmt::format("{}: expected {}, found {}{}", w.label(), expected, describe(found, w.spot()), w.at()));
}

Check read_bool(const Where& w, const Json& v, bool& out) {
    if (!v.is_boolean()) return wrong(w, "true or false", v);
    out = v.get<bool>();
    return {};
}

Check read_string(const Where& w, const Json& v, std::string& out) {
    if (!v.is_string()) return wrong(w, "a string", v);
    out = v.get<std::string>();
    return {};
}

Check read_opt_string(const Where& w, const Json& v, std::optional<std::string>& out) {
    // Null clears the field, which differs from a missing member: that one never gets here and
    // keeps its default.
    if (v.is_null()) {
        out.reset();
        return {};
    }
    if (!v.is_string()) return wrong(w, "a string or null", v);
    out = v.get<std::string>();
    return {};
}

// Only whole numbers written without decimal point or exponent: the JSON reader keeps those as integers.
template <typename T>
Check read_uint(const Where& w, const Json& v, T& out) {
    constexpr uint64_t kMax = std::numeric_limits<T>::max();
    // This test comes first because is_number_integer() is also true for unsigned values. A number
    // above kMax falls through to the error instead of being cut down to T.
    if (v.is_number_unsigned()) {
        const auto n = v.get<uint64_t>();
        if (n <= kMax) {
            out = static_cast<T>(n);
            return {};
        }
    } else if (v.is_number_integer()) {
        // Parsed text has this type only for negative numbers, but a value built in code can hold
        // a non-negative number as signed, so the sign is checked rather than the type.
        const auto n = v.get<int64_t>();
        if (n >= 0 && static_cast<uint64_t>(n) <= kMax) {
            out = static_cast<T>(n);
            return {};
        }
    }
    return wrong(w, fmt::format("a whole number from 0 to {}", kMax), v);
}

Check read_string_list(const Where& w, const Json& v, std::vector<std::string>& out) {
    if (!v.is_array()) return wrong(w, "an array of strings", v);
    // Collected aside so that a bad item leaves out untouched. On success the list replaces the
    // earlier one and does not add to it.
    std::vector<std::string> list;
    list.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const Json& item = v[i];
        if (!item.is_string()) return wrong(w.element(i), "a string", item);
        list.push_back(item.get<std::string>());
    }
    out = std::move(list);
    return {};
}

constexpr std::array<std::string_view, 2> kPasteKey{"app", "keys"};

// A list of {"app": name, "keys": chord}: both members present, the name not blank, the chord one of
// the chords the program can send.
Check read_paste_keys(const Where& w, const Json& v, std::vector<PasteKey>& out) {
    if (!v.is_array()) return wrong(w, "an array of {\"app\", \"keys\"} objects", v);
    std::vector<PasteKey> list;
    for (size_t i = 0; i < v.size(); ++i) {
        const Where at = w.element(i);
        const Json& item = v[i];
        if (!item.is_object()) return wrong(at, "an object with \"app\" and \"keys\"", item);
        PasteKey key;
        bool seen[2] = {false, false};
        for (auto it = item.begin(); it != item.end(); ++it) {
            for (size_t m = 0; m < kPasteKey.size(); ++m) {
                if (it.key() != kPasteKey[m]) continue;
                const Where mw = at.member(kPasteKey[m], pointer_segment(it.key()));
                if (!it.value().is_string()) return wrong(mw, "a string", it.value());
                const auto& text = it.value().get_ref<const std::string&>();
                if (m == 0) {
                    if (text.find_first_not_of(" \t") == std::string::npos)
                        return wrong(mw, "the name of a program", it.value());
                    key.app = text;
                } else {
                    auto chord = paste_chord_from_text(text);
                    if (!chord) return wrong(mw, "\"Ctrl+V\", \"Ctrl+Shift+V\" or \"Shift+Insert\"", it.value());
                    key.keys = *chord;
                }
                seen[m] = true;
            }
        }
        for (size_t m = 0; m < kPasteKey.size(); ++m)
            if (!seen[m])
                return std::unexpected(
                    fmt::format("{}: the member \"{}\" is missing{}", at.label(), kPasteKey[m], at.at()));
        list.push_back(std::move(key));
    }
    out = std::move(list);
    return {};
}

// "record", "mask" or "skip".
Check read_secret_handling(const Where& w, const Json& v, SecretHandling& out) {
    const auto handling = v.is_string() ? secret_handling_from_name(v.get_ref<const std::string&>()) : std::nullopt;
    if (!handling) return wrong(w, "\"record\", \"mask\" or \"skip\"", v);
    out = *handling;
    return {};
}

// The languages text recognition reads: one to eight names of language data ("ind", "eng", "chi_sim"),
// letters, digits and "_" only, since each names a file of the engine's.
Check read_languages(const Where& w, const Json& v, std::vector<std::string>& out) {
    std::vector<std::string> list;
    if (auto r = read_string_list(w, v, list); !r) return r;
    if (list.empty() || list.size() > 8) return wrong(w, "one to eight language names", v);
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string& name = list[i];
        const bool plain = !name.empty() && name.size() <= 32 && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        });
        if (!plain) return wrong(w.element(i), "a language name such as \"eng\"", v[i]);
    }
    out = std::move(list);
    return {};
}

// An object's known members by name (others ignored), or an array's elements by position.
template <typename Out, size_t N, typename ReadMember>
Check read_members(const Where& w, const Json& v, const std::array<std::string_view, N>& names, Out& out,
                   ReadMember read_member) {
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            for (size_t i = 0; i < N; ++i) {
                // A member that matches no name runs through the inner loop without effect, which
                // is how unknown members are skipped.
                if (it.key() != names[i]) continue;
                if (auto r = read_member(i, w.member(names[i], pointer_segment(it.key())), it.value(), out); !r)
                    return r;
                break;
            }
        }
        return {};
    }
    if (v.is_array()) {
        // A shorter array is fine and leaves the remaining members at their defaults: [false, 100]
        // for history sets only enabled and maxItems. A longer one is an error, placed at its
        // first surplus element, index N.
        if (v.size() > N) {
            const Where extra = w.element(N);
            return std::unexpected(
                fmt::format("{}: expected at most {} elements, found {}{}", w.label(), N, v.size(), extra.at()));
        }
        for (size_t i = 0; i < v.size(); ++i)
            if (auto r = read_member(i, w.member(names[i], std::to_string(i)), v[i], out); !r) return r;
        return {};
    }
    return wrong(w, "an object or an array", v);
}

constexpr std::array<std::string_view, 4> kGeneral{"launchAtLogin", "theme", "language", "showNotifications"};
constexpr std::array<std::string_view, 3> kShortcuts{"openHistory", "captureRegion", "captureFullscreen"};
constexpr std::array<std::string_view, 12> kHistory{
    "enabled",     "maxItems",  "maxTextBytes",   "maxImageBytes",       "storeImages",   "pasteOnSelect",
    "ignoredApps", "pasteKeys", "secretHandling", "secretExpiryMinutes", "recognizeText", "recognitionLanguages"};
constexpr std::array<std::string_view, 5> kCapture{"copyToClipboard", "addToHistory", "saveToDisk", "saveDir",
                                                   "fileNamePattern"};
constexpr std::array<std::string_view, 5> kDocument{"version", "general", "shortcuts", "history", "capture"};

Check read_general(size_t i, const Where& w, const Json& v, General& g) {
    switch (i) {
        case 0: return read_bool(w, v, g.launch_at_login);
        case 1: return read_string(w, v, g.theme);
        case 2: return read_string(w, v, g.language);
        default: return read_bool(w, v, g.show_notifications);
    }
}

Check read_shortcuts(size_t i, const Where& w, const Json& v, Shortcuts& s) {
    switch (i) {
        case 0: return read_opt_string(w, v, s.open_history);
        case 1: return read_opt_string(w, v, s.capture_region);
        default: return read_opt_string(w, v, s.capture_fullscreen);
    }
}

Check read_history(size_t i, const Where& w, const Json& v, HistorySettings& h) {
    switch (i) {
        case 0: return read_bool(w, v, h.enabled);
        case 1: return read_uint(w, v, h.max_items);
        case 2: return read_uint(w, v, h.max_text_bytes);
        case 3: return read_uint(w, v, h.max_image_bytes);
        case 4: return read_bool(w, v, h.store_images);
        case 5: return read_bool(w, v, h.paste_on_select);
        case 6: return read_string_list(w, v, h.ignored_apps);
        case 7: return read_paste_keys(w, v, h.paste_keys);
        case 8: return read_secret_handling(w, v, h.secret_handling);
        case 9: return read_uint(w, v, h.secret_expiry_minutes);
        case 10: return read_bool(w, v, h.recognize_text);
        default: return read_languages(w, v, h.recognition_languages);
    }
}

Check read_capture(size_t i, const Where& w, const Json& v, CaptureSettings& c) {
    switch (i) {
        case 0: return read_bool(w, v, c.copy_to_clipboard);
        case 1: return read_bool(w, v, c.add_to_history);
        case 2: return read_bool(w, v, c.save_to_disk);
        case 3: return read_opt_string(w, v, c.save_dir);
        default: return read_string(w, v, c.file_name_pattern);
    }
}

Check read_document(size_t i, const Where& w, const Json& v, Settings& s) {
    switch (i) {
        case 0: return read_uint(w, v, s.version);
        // The section is filled in place over the defaults already in s, so a section that gives
        // only some members keeps the others.
        case 1: return read_members(w, v, kGeneral, s.general, read_general);
        case 2: return read_members(w, v, kShortcuts, s.shortcuts, read_shortcuts);
        case 3: return read_members(w, v, kHistory, s.history, read_history);
        default: return read_members(w, v, kCapture, s.capture, read_capture);
    }
}

// The pins' section is read by name only (an array document keeps its five places).
constexpr std::array<std::string_view, 1> kPins{"restore"};
Check read_pins(size_t, const Where& w, const Json& v, PinsSettings& p) { return read_bool(w, v, p.restore); }

std::expected<Settings, std::string> read_with(const Json& value, const TextSpots* spots) {
    Settings s = default_settings();
    if (auto r = read_members(Where(spots), value, kDocument, s, read_document); !r) return std::unexpected(r.error());
    if (const auto pins = value.is_object() ? value.find("pins") : value.end();
        value.is_object() && pins != value.end())
        if (auto r = read_members(Where(spots).member("pins", "pins"), *pins, kPins, s.pins, read_pins); !r)
            return std::unexpected(r.error());
    return s;
}

}  // namespace

std::expected<Settings, std::string> read_settings(const Json& value) { return read_with(value, nullptr); }

std::expected<Settings, std::string> read_settings_text(std::string_view text) {
    auto parsed = parse_strict_json(text);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    return read_with(parsed->value, &parsed->spots);
}

}  // namespace vornic
