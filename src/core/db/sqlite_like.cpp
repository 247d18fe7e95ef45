#include "db/sqlite_like.hpp"

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "text/ascii.hpp"

namespace vornic {
namespace {

enum Outcome { kMatch, kNoMatch, kNoWildcardMatch };

// A byte range that reads as NUL-terminated: past its end every read gives 0.
struct Cursor {
    const uint8_t* p;
    const uint8_t* end;
};

// Decodes one character the way SQLite does: malformed sequences are read leniently and
// surrogates, overlong forms and U+FFFE/U+FFFF become U+FFFD.
uint32_t read_char(Cursor& c) {
    if (c.p == c.end) return 0;
    uint32_t ch = *c.p++;
    if (ch >= 0xC0) {
        static const uint8_t kLead[64] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c,
                                          0x0d, 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19,
                                          0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                                          0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x00, 0x01, 0x02, 0x03,
                                          0x04, 0x05, 0x06, 0x07, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00};
        ch = kLead[ch - 0xC0];
        while (c.p != c.end && (*c.p & 0xC0) == 0x80)
            ch = (ch << 6) + (*c.p++ & 0x3F);
        if (ch < 0x80 || (ch & 0xFFFFF800) == 0xD800 || (ch & 0xFFFFFFFE) == 0xFFFE) ch = 0xFFFD;
    }
    return ch;
}

// The next byte equal to a or b, or end. memchr scans far faster than a byte loop or strcspn.
const uint8_t* find_either(const uint8_t* p, const uint8_t* end, uint8_t a, uint8_t b) {
    if (p == end) return end;  // an empty range may have no storage at all
    const auto* x = static_cast<const uint8_t*>(std::memchr(p, a, static_cast<size_t>(end - p)));
    if (a == b) return x ? x : end;
    const uint8_t* limit = x ? x : end;
    const auto* y = static_cast<const uint8_t*>(std::memchr(p, b, static_cast<size_t>(limit - p)));
    return y ? y : limit;
}

struct Wildcards {
    uint32_t all = '%';
    uint32_t one = '_';
};

// The matcher of SQLite's LIKE (case-insensitive for ASCII, no character sets), ported from its
// recursive form so that every pattern, including odd ones, gives the same answer.
Outcome compare(Cursor pat, Cursor str, const Wildcards& w, uint32_t escape) {
    const uint8_t* escaped = nullptr;
    uint32_t c;
    while ((c = read_char(pat)) != 0) {
        if (c == w.all && w.all != 0) {
            // Collapse runs of "%" and "_", each "_" consuming one character of the text.
            while ((c = read_char(pat)) == w.all || (c == w.one && w.one != 0)) {
                if (c == w.one && read_char(str) == 0) return kNoWildcardMatch;
            }
            if (c == 0) return kMatch;
            if (c == escape && escape != 0) {
                c = read_char(pat);
                if (c == 0) return kNoWildcardMatch;
            }
            if (c < 0x80) {
                auto lo = static_cast<uint8_t>(ascii_lower(c));
                auto up = static_cast<uint8_t>(ascii_upper(c));
                for (;;) {
                    str.p = find_either(str.p, str.end, lo, up);
                    if (str.p == str.end) break;
                    ++str.p;
                    Outcome m = compare(pat, str, w, escape);
                    if (m != kNoMatch) return m;
                }
            } else {
                uint32_t c2;
                while ((c2 = read_char(str)) != 0) {
                    if (c2 != c) continue;
                    Outcome m = compare(pat, str, w, escape);
                    if (m != kNoMatch) return m;
                }
            }
            return kNoWildcardMatch;
        }
        if (c == escape && escape != 0) {
            c = read_char(pat);
            if (c == 0) return kNoMatch;
            escaped = pat.p;
        }
        uint32_t c2 = read_char(str);
        if (c == c2) continue;
        if (c < 0x80 && c2 < 0x80 && ascii_lower(c) == ascii_lower(c2)) continue;
        if (c == w.one && w.one != 0 && pat.p != escaped && c2 != 0) continue;
        return kNoMatch;
    }
    return str.p == str.end ? kMatch : kNoMatch;
}

// Text up to its first NUL, as SQLite's C-string matcher sees it.
Cursor until_nul(std::string_view s) {
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    if (s.empty()) return {p, p};  // memchr must not see the null pointer of an empty text
    const auto* nul = static_cast<const uint8_t*>(std::memchr(p, 0, s.size()));
    return {p, nul ? nul : p + s.size()};
}

std::string_view value_bytes(sqlite3_value* v) {
    // A stored text is read in place; other types are converted to text as SQLite's LIKE does.
    const void* data = sqlite3_value_type(v) == SQLITE_TEXT ? sqlite3_value_blob(v) : sqlite3_value_text(v);
    int n = sqlite3_value_bytes(v);
    if (!data) return {};
    return {static_cast<const char*>(data), static_cast<size_t>(n)};
}

// How common an ASCII character is in ordinary text (higher = rarer), to anchor a search on the
// character that gives the fewest false starts.
int rarity(uint8_t c) {
    static constexpr std::string_view kByFrequency = " etaoinshrdlcumwfgypbvkjxqz";
    size_t i = kByFrequency.find(static_cast<char>(ascii_lower(c)));
    return i == std::string_view::npos ? static_cast<int>(kByFrequency.size()) : static_cast<int>(i);
}

// The literal of a pattern of the form "%literal%" whose literal is plain ASCII without wildcards
// (escapes resolved), which is what a search box produces. Such a pattern matches exactly the texts
// that contain the literal with ASCII letters compared regardless of case.
std::optional<std::string> plain_literal(Cursor pat, const Wildcards& w, uint32_t escape) {
    size_t n = static_cast<size_t>(pat.end - pat.p);
    if (w.all != '%' || escape >= 0x80 || n < 3 || pat.p[0] != '%' || pat.end[-1] != '%') return std::nullopt;
    std::string literal;
    for (const uint8_t* p = pat.p + 1; p < pat.end; ++p) {
        uint8_t c = *p;
        if (c >= 0x80) return std::nullopt;
        if (escape != 0 && c == escape) {
            if (++p == pat.end) return std::nullopt;
            c = *p;
            if (c >= 0x80) return std::nullopt;
        } else if (c == '%') {
            if (p + 1 != pat.end || literal.empty()) return std::nullopt;
            return literal;
        } else if (c == w.one && w.one != 0) {
            return std::nullopt;
        }
        literal.push_back(static_cast<char>(c));
    }
    return std::nullopt;  // the last "%" was escaped
}

// A pattern made ready for matching many texts: a "%literal%" pattern is searched for directly,
// anchored on its rarest character; any other goes through the general matcher.
struct PreparedLike {
    std::string pattern;  // up to its first NUL
    uint32_t escape = 0;
    Wildcards wildcards;
    std::optional<std::string> literal;
    size_t anchor = 0;
};

PreparedLike prepare_like(std::string_view pattern, uint32_t escape) {
    PreparedLike p;
    Cursor pat = until_nul(pattern);
    p.pattern.assign(reinterpret_cast<const char*>(pat.p), static_cast<size_t>(pat.end - pat.p));
    p.escape = escape;
    // An escape character that is itself a wildcard stops being a wildcard.
    if (escape == p.wildcards.all) p.wildcards.all = 0;
    if (escape == p.wildcards.one) p.wildcards.one = 0;
    p.literal = plain_literal(pat, p.wildcards, escape);
    if (p.literal)
        for (size_t i = 1; i < p.literal->size(); ++i)
            if (rarity(static_cast<uint8_t>((*p.literal)[i])) > rarity(static_cast<uint8_t>((*p.literal)[p.anchor])))
                p.anchor = i;
    return p;
}

bool contains_ascii_nocase(Cursor text, const std::string& literal, size_t anchor) {
    const size_t len = literal.size();
    if (static_cast<size_t>(text.end - text.p) < len) return false;
    const auto a = static_cast<uint8_t>(literal[anchor]);
    const auto lo = static_cast<uint8_t>(ascii_lower(a));
    const auto up = static_cast<uint8_t>(ascii_upper(a));
    // The anchor can only sit where the whole literal still fits around it.
    const uint8_t* p = text.p + anchor;
    const uint8_t* last = text.end - (len - anchor);
    while (p <= last) {
        p = find_either(p, last + 1, lo, up);
        if (p > last) return false;
        const uint8_t* start = p - anchor;
        size_t i = 0;
        while (i < len && ascii_lower(start[i]) == ascii_lower(static_cast<uint8_t>(literal[i])))
            ++i;
        if (i == len) return true;
        ++p;
    }
    return false;
}

bool matches(const PreparedLike& p, std::string_view text) {
    if (p.literal) return contains_ascii_nocase(until_nul(text), *p.literal, p.anchor);
    const auto* pat = reinterpret_cast<const uint8_t*>(p.pattern.data());
    return compare({pat, pat + p.pattern.size()}, until_nul(text), p.wildcards, p.escape) == kMatch;
}

void like_function(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // LIKE's operands arrive as (pattern, text[, escape]); the checks run in SQLite's order, so a
    // NULL operand gives NULL only after the pattern and the escape were found acceptable.
    std::string_view pattern = value_bytes(argv[0]);
    int limit = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
    if (pattern.size() > static_cast<size_t>(limit)) {
        sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    uint32_t escape = 0;
    if (argc == 3) {
        const auto* esc = sqlite3_value_text(argv[2]);
        if (!esc) return;
        Cursor c{esc, esc + std::strlen(reinterpret_cast<const char*>(esc))};
        escape = read_char(c);
        if (escape == 0 || c.p != c.end) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) return;
    std::string_view text = value_bytes(argv[1]);

    // A search runs one pattern over every row: SQLite keeps the prepared form with a pattern that
    // stays the same from row to row (a literal or a bound parameter), so it is prepared only once.
    auto* kept = static_cast<PreparedLike*>(sqlite3_get_auxdata(ctx, 0));
    Cursor pat = until_nul(pattern);
    if (kept && kept->escape == escape &&
        std::string_view(kept->pattern) ==
            std::string_view(reinterpret_cast<const char*>(pat.p), static_cast<size_t>(pat.end - pat.p))) {
        sqlite3_result_int(ctx, matches(*kept, text) ? 1 : 0);
        return;
    }
    auto prepared = std::make_unique<PreparedLike>(prepare_like(pattern, escape));
    sqlite3_result_int(ctx, matches(*prepared, text) ? 1 : 0);
    // SQLite may free it at once (when the pattern varies), so it is handed over only after its use.
    sqlite3_set_auxdata(ctx, 0, prepared.release(), [](void* p) { delete static_cast<PreparedLike*>(p); });
}

}  // namespace

bool like_matches(std::string_view pattern, std::string_view text, uint32_t escape) {
    return matches(prepare_like(pattern, escape), text);
}

Status install_like(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    for (int argc : {2, 3}) {
        int rc = sqlite3_create_function_v2(db, "like", argc, flags, nullptr, like_function, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(AppError::db(rc, sqlite3_errmsg(db)));
    }
    return {};
}

}  // namespace vornic
