#include "xdg_folders.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/app_paths.hpp"

namespace vornic::x11 {
namespace {

std::string_view trim_start(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

// The text between double quotes at the start of s, with backslash escapes undone; none when unterminated.
std::optional<std::string> quoted(std::string_view s) {
    if (s.empty() || s.front() != '"') return std::nullopt;
    std::string out;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '"') return out;
        // An escaped quote does not end the text: "a\"b" yields a"b. Whatever follows the closing
        // quote is ignored.
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> absolute_path(const std::optional<std::string>& value) {
    if (!value || value->empty() || value->front() != '/') return std::nullopt;
    return std::filesystem::path(*value);
}

}  // namespace

EnvLookup process_environment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* v = std::getenv(name.c_str());
        if (!v) return std::nullopt;
        return std::string(v);
    };
}

// The last usable line for the key wins, and an unusable one leaves an earlier result in place.
std::optional<std::filesystem::path> user_dir(std::string_view text, std::string_view key,
                                              const std::filesystem::path& home) {
    std::optional<std::filesystem::path> found;
    std::istringstream lines{std::string(text)};
    for (std::string raw; std::getline(lines, raw);) {
        std::string_view line = trim_start(raw);
        if (!line.starts_with(key)) continue;
        line = trim_start(line.substr(key.size()));
        // Requiring = next keeps a longer name that merely begins with the key from matching.
        if (!line.starts_with('=')) continue;
        auto value = quoted(trim_start(line.substr(1)));
        if (!value) continue;
        constexpr std::string_view kHome = "$HOME";
        // $HOME must be the whole value or be followed by a slash, so $HOMEX/a is not taken for it
        // and, not being absolute, is skipped.
        if (value->starts_with(kHome) && (value->size() == kHome.size() || (*value)[kHome.size()] == '/')) {
            std::string rest = value->substr(kHome.size());
            // Leading slashes are removed because joining home with an absolute path would discard
            // home. With /home/u as home, $HOME/Bilder gives /home/u/Bilder.
            while (!rest.empty() && rest.front() == '/')
                rest.erase(0, 1);
            found = rest.empty() ? home : home / rest;
        } else if (auto p = absolute_path(value)) {
            found = *p;
        }
    }
    return found;
}

XdgFolders::XdgFolders(EnvLookup env) : env_(std::move(env)) {}

OsResult<std::filesystem::path> XdgFolders::home() {
    if (auto h = absolute_path(env_("HOME"))) return *h;
    return os_error("the home folder is unknown: HOME is not set to an absolute path");
}

OsResult<std::filesystem::path> XdgFolders::base(const std::string& variable, const std::filesystem::path& fallback) {
    if (auto p = absolute_path(env_(variable))) return *p;
    auto h = home();
    if (!h) return h;
    return *h / fallback;
}

OsResult<std::filesystem::path> XdgFolders::local_data() { return base("XDG_DATA_HOME", ".local/share"); }

OsResult<std::filesystem::path> XdgFolders::roaming_config() { return base("XDG_CONFIG_HOME", ".config"); }

OsResult<std::filesystem::path> XdgFolders::log_dir() {
    auto state = base("XDG_STATE_HOME", ".local/state");
    if (!state) return state;
    return *state / std::string(kAppIdentifier);
}

OsResult<std::filesystem::path> XdgFolders::pictures() {
    auto h = home();
    if (!h) return h;
    // A failed config lookup, a file that does not open and a key without a usable value all fall
    // through to Pictures under home.
    if (auto config = roaming_config()) {
        std::ifstream in(*config / "user-dirs.dirs");
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            if (auto p = user_dir(text.str(), "XDG_PICTURES_DIR", *h)) return *p;
        }
    }
    return *h / "Pictures";
}

}  // namespace vornic::x11
