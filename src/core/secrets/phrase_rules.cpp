#include "secrets/phrase_rules.hpp"

#include <string>

#include "secrets/scan_chars.hpp"
#include "text/ascii.hpp"

namespace vornic {
namespace {

// The longest value taken for a password; longer ones are data. Values are read no further than this.
constexpr size_t kMaxValue = 256;

bool identifier_char(char c) { return is_alnum(c) || c == '_' || c == '-'; }

bool is_quote(char c) { return c == '"' || c == '\'' || c == '`'; }

// Whether the name (lower case, '-' as '_') says that its value is a secret.
bool secret_name(std::string_view name) {
    constexpr std::string_view kWhole[] = {"pass", "pwd", "sandi"};
    constexpr std::string_view kEnds[] = {"password", "passwd", "passphrase", "secret",     "token",
                                          "api_key",  "apikey", "access_key", "secret_key", "private_key",
                                          "_pass",    "_pwd",   "katasandi"};
    for (auto w : kWhole)
        if (name == w) return true;
    for (auto e : kEnds)
        if (name.size() >= e.size() && name.substr(name.size() - e.size()) == e) return true;
    return false;
}

// Values that stand for something else, or that nobody uses as a password.
bool placeholder(std::string_view value) {
    const std::string lower = ascii_lowercase(value);
    constexpr std::string_view kWords[] = {"null",    "none",     "nil",      "undefined", "string", "number",
                                           "boolean", "required", "optional", "password",  "secret", "token",
                                           "example", "changeit", "redacted", "hidden",    "default"};
    for (auto w : kWords)
        if (lower == w) return true;
    bool same = true;
    for (char c : value)
        same = same && c == value[0];
    return same;  // "******", "xxxxxxxx"
}

// A name in code or a word of prose: "request", "config.db.password", "hashed_password", "biasanya".
// In the .env form (NAME=value) a lower-case word is taken as the value it is.
bool code_reference(std::string_view value, bool env_form) {
    bool lower_or_underscore = true, has_underscore = false;
    for (char c : value) {
        lower_or_underscore = lower_or_underscore && (is_lower(c) || c == '_');
        has_underscore = has_underscore || c == '_';
    }
    if (lower_or_underscore && (has_underscore || !env_form)) return true;
    // "request.form[...]", "os.environ[...]", "process.env.DB_PASSWORD": a lower-case name, then a
    // member or an index.
    const size_t first = run_end(value, 0, [](char c) { return is_lower(c) || c == '_'; });
    return first > 0 && first < value.size() && (value[first] == '.' || value[first] == '[');
}

// The value after the name at `at` (just past the name), or none.
std::optional<SecretHit> value_after(std::string_view text, size_t at, std::string_view name, bool env_form) {
    size_t i = at;
    if (i < text.size() && is_quote(text[i])) ++i;  // "password": ...
    i = run_end(text, i, [](char c) { return c == ' ' || c == '\t'; });
    if (i >= text.size()) return std::nullopt;
    if (text.compare(i, 2, ":=") == 0 || text.compare(i, 2, "=>") == 0)
        i += 2;
    else if ((text[i] == '=' || text[i] == ':') && (i + 1 >= text.size() || text[i + 1] != '='))
        ++i;
    else
        return std::nullopt;
    i = run_end(text, i, [](char c) { return c == ' ' || c == '\t'; });
    if (i >= text.size()) return std::nullopt;
    size_t start = i, end = i;
    const bool quoted = is_quote(text[i]);
    if (quoted) {
        const char q = text[i];
        start = i + 1;
        end = start;
        while (end < text.size() && end - start <= kMaxValue && text[end] != q && text[end] != '\n')
            ++end;
        if (end >= text.size() || text[end] != q) return std::nullopt;
    } else {
        end = run_end_within(text, i, kMaxValue + 1,
                             [](char c) { return !is_space(c) && c != ',' && c != ';' && c != '&' && c != ')'; });
    }
    const std::string_view value = text.substr(start, end - start);
    if (value.size() < 6 || value.size() > kMaxValue) return std::nullopt;
    // A call, an interpolation or a template ("getenv(", "${DB_PASSWORD}", "{{ .Token }}", "%s",
    // "<your token>"); other symbols belong to passwords.
    for (std::string_view mark : {"(", "${", "{{", "%s", "%(", "$("})
        if (value.find(mark) != std::string_view::npos) return std::nullopt;
    if (value.front() == '<' && value.back() == '>') return std::nullopt;
    if (placeholder(value)) return std::nullopt;
    if (!quoted && code_reference(value, env_form)) return std::nullopt;
    if (ascii_lowercase(value) == name) return std::nullopt;
    return SecretHit{SecretKind::Password, start, value.size()};
}

// "scheme://user:password@host": the password of an address.
std::optional<SecretHit> address_password(std::string_view text) {
    for (size_t at = text.find("://"); at != std::string_view::npos; at = text.find("://", at + 3)) {
        const size_t user = at + 3;
        const size_t userinfo_end = run_end_within(text, user, kMaxValue, [](char c) {
            return !is_space(c) && c != '/' && c != '@' && c != '"' && c != '\'';
        });
        if (userinfo_end >= text.size() || text[userinfo_end] != '@') continue;
        const size_t colon = text.substr(0, userinfo_end).find(':', user);
        if (colon == std::string_view::npos || colon == user) continue;
        if (userinfo_end - colon - 1 < 3) continue;
        if (userinfo_end + 1 >= text.size() || !is_alnum(text[userinfo_end + 1])) continue;
        return SecretHit{SecretKind::Password, colon + 1, userinfo_end - colon - 1};
    }
    return std::nullopt;
}

}  // namespace

std::optional<SecretHit> find_private_key_block(std::string_view text) {
    constexpr std::string_view kBegin = "-----BEGIN ";
    for (size_t at = text.find(kBegin); at != std::string_view::npos; at = text.find(kBegin, at + 1)) {
        const size_t label = at + kBegin.size();
        const size_t label_end = run_end(text, label, [](char c) { return is_upper(c) || c == ' '; });
        if (label_end - label > 40 || text.compare(label_end, 5, "-----") != 0) continue;
        const std::string_view name = text.substr(label, label_end - label);
        if (name.find("PRIVATE KEY") == std::string_view::npos) continue;
        const size_t close = text.find("-----END ", label_end);
        size_t end = text.size();
        if (close != std::string_view::npos) {
            const size_t dashes = text.find("-----", close + 9);
            end = dashes == std::string_view::npos ? text.size() : dashes + 5;
        }
        return SecretHit{SecretKind::PrivateKey, at, end - at};
    }
    return std::nullopt;
}

std::optional<SecretHit> find_password(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (!is_alnum(text[i]) || !at_boundary(text, i)) {
            ++i;
            continue;
        }
        const size_t end = run_end(text, i, identifier_char);
        std::string name = ascii_lowercase(text.substr(i, end - i));
        for (char& c : name)
            if (c == '-') c = '_';
        // "kata sandi" is two words in prose.
        if (name == "sandi" && i >= 5 && ascii_iequal(text.substr(i - 5, 5), "kata ")) name = "katasandi";
        if (secret_name(name)) {
            bool upper_name = true;
            for (char c : text.substr(i, end - i))
                upper_name = upper_name && !is_lower(c);
            const bool env_form = upper_name && end < text.size() && text[end] == '=';
            if (auto hit = value_after(text, end, name, env_form)) return hit;
        }
        i = end;
    }
    return address_password(text);
}

}  // namespace vornic
