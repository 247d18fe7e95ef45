#include "secrets/number_rules.hpp"

#include <string>
#include <vector>

#include "secrets/number_checks.hpp"
#include "secrets/scan_chars.hpp"
#include "text/ascii.hpp"

namespace vornic {
namespace {

constexpr size_t kMaxDigits = 19;

// A run of digit groups joined by one kind of separator (a space or a dash), as numbers are printed.
struct DigitGroups {
    std::string digits;
    std::vector<size_t> sizes;
    size_t end = 0;
};

DigitGroups read_groups(std::string_view text, size_t at) {
    DigitGroups g;
    char sep = 0;
    size_t i = at;
    for (;;) {
        const size_t end = run_end(text, i, is_digit);
        g.digits.append(text.substr(i, end - i));
        g.sizes.push_back(end - i);
        g.end = end;
        if (g.digits.size() > kMaxDigits) return g;
        if (end + 1 >= text.size() || !is_digit(text[end + 1])) return g;
        const char c = text[end];
        if ((c != ' ' && c != '-') || (sep != 0 && c != sep)) return g;
        sep = c;
        i = end + 1;
    }
}

// The groupings cards are printed in: 4-4-4-4 (and 4-4-4-4-3 for 19 digits), 4-6-5 (American
// Express), 4-6-4 (Diners).
bool card_grouping(const std::vector<size_t>& s) {
    if (s.size() == 1) return true;
    if (s == std::vector<size_t>{4, 6, 5} || s == std::vector<size_t>{4, 6, 4}) return true;
    if (s.size() != 4 && s.size() != 5) return false;
    for (size_t i = 0; i < 4; ++i)
        if (s[i] != 4) return false;
    return s.size() == 4 || s[4] == 3;
}

// "01.234.567.8-901.000": the NPWP as it is printed.
bool npwp_printed_at(std::string_view text, size_t at) {
    constexpr std::string_view kShape = "99.999.999.9-999.999";
    if (text.size() - at < kShape.size()) return false;
    for (size_t k = 0; k < kShape.size(); ++k) {
        const char want = kShape[k], c = text[at + k];
        if (want == '9' ? !is_digit(c) : c != want) return false;
    }
    const size_t end = at + kShape.size();
    return end == text.size() || !is_alnum(text[end]);
}

std::optional<SecretHit> number_at(std::string_view text, size_t at, bool says_npwp, size_t& next) {
    if (npwp_printed_at(text, at)) return SecretHit{SecretKind::Npwp, at, 20};
    const DigitGroups g = read_groups(text, at);
    next = g.end;
    if (g.digits.size() > kMaxDigits) {
        next = run_end(text, g.end, [](char c) { return is_digit(c) || c == ' ' || c == '-'; });
        return std::nullopt;
    }
    if (g.end < text.size() && is_alnum(text[g.end])) return std::nullopt;
    const SecretHit hit{SecretKind::CardNumber, at, g.end - at};
    if (g.sizes.size() == 1 && nik_valid(g.digits)) return SecretHit{SecretKind::Nik, at, hit.length};
    if (card_grouping(g.sizes) && card_number_valid(g.digits)) return hit;
    if (g.sizes.size() == 1 && g.digits.size() == 15 && says_npwp) return SecretHit{SecretKind::Npwp, at, hit.length};
    return std::nullopt;
}

// An IBAN from `at` (two upper-case letters, then two digits), written together or in groups of
// four: each group end where the length is the country's is tried.
std::optional<SecretHit> iban_at(std::string_view text, size_t at) {
    std::string compact;
    size_t i = at;
    for (;;) {
        const size_t end = run_end(text, i, [](char c) { return is_upper(c) || is_digit(c); });
        if (end == i) return std::nullopt;
        compact.append(text.substr(i, end - i));
        if (compact.size() > 34) return std::nullopt;
        if ((end == text.size() || !is_alnum(text[end])) && iban_valid(compact))
            return SecretHit{SecretKind::Iban, at, end - at};
        if (end + 1 >= text.size() || text[end] != ' ') return std::nullopt;
        i = end + 1;
    }
}

bool digit_at(std::string_view text, size_t i) { return i < text.size() && is_digit(text[i]); }

}  // namespace

std::optional<SecretHit> find_identity_number(std::string_view text) {
    // "NPWP" is looked for once, and only when a bare 15-digit number asks for it.
    std::optional<bool> says_npwp;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (is_digit(c) && at_boundary(text, i)) {
            size_t next = i + 1;
            const size_t digits_end = run_end(text, i, is_digit);
            if (digits_end - i == 15 && !says_npwp) says_npwp = contains_word(text, "npwp");
            if (auto hit = number_at(text, i, says_npwp.value_or(false), next)) return hit;
            i = next > i ? next : i + 1;
            continue;
        }
        if (is_upper(c) && at_boundary(text, i) && i + 4 < text.size() && is_upper(text[i + 1]) &&
            is_digit(text[i + 2]) && is_digit(text[i + 3]))
            if (auto hit = iban_at(text, i)) return hit;
        ++i;
    }
    return std::nullopt;
}

std::optional<SecretHit> find_one_time_code(std::string_view text) {
    if (text.size() > 256) return std::nullopt;
    // Words that name a one-time code, and plainer words that may mean other codes too.
    constexpr std::string_view kCodeWords[] = {"otp",      "verification", "verifikasi", "2fa",
                                               "passcode", "one-time",     "autentikasi"};
    constexpr std::string_view kPlainWords[] = {"kode", "code", "pin"};
    bool named = false, about_code = false;
    for (auto w : kCodeWords)
        named = named || contains_word(text, w);
    for (auto w : kPlainWords)
        about_code = about_code || contains_word(text, w);
    if (!named && !about_code) return std::nullopt;
    const std::string lower = ascii_lowercase(text);
    constexpr std::string_view kOtherCodes[] = {
        "kode pos",    "postal code", "zip code",    "post code",  "kode area",  "area code",   "country code",
        "kode negara", "status code", "error code",  "kode error", "exit code",  "kode produk", "product code",
        "kode barang", "source code", "kode sumber", "kode promo", "promo code", "kode warna",  "color code"};
    for (auto w : kOtherCodes)
        if (lower.find(w) != std::string::npos) return std::nullopt;

    for (size_t i = 0; i < text.size();) {
        if (!is_digit(text[i])) {
            ++i;
            continue;
        }
        const size_t end = run_end(text, i, is_digit);
        const size_t n = end - i;
        bool alone = n >= 4 && n <= 8;
        // Letters or digits joined to it, or a time, date, decimal or range around it.
        if (i > 0 && (is_alnum(text[i - 1]) || text[i - 1] == '$')) alone = false;
        if (i > 1 &&
            (text[i - 1] == '.' || text[i - 1] == ',' || text[i - 1] == ':' || text[i - 1] == '/' ||
             text[i - 1] == '-') &&
            digit_at(text, i - 2))
            alone = false;
        if (end < text.size() && is_alnum(text[end])) alone = false;
        if (end + 1 < text.size() &&
            (text[end] == '.' || text[end] == ',' || text[end] == ':' || text[end] == '/' || text[end] == '-') &&
            digit_at(text, end + 1))
            alone = false;
        // A price: "Rp 150000", "IDR 25000".
        if (i >= 3 && ascii_iequal(text.substr(i - 3, 2), "rp") && (text[i - 1] == ' ' || text[i - 1] == '.'))
            alone = false;
        if (i >= 4 && ascii_iequal(text.substr(i - 4, 4), "idr ")) alone = false;
        // A year: "Q3 2026, kode ruangan" (a one-time code that looks like one is missed).
        if (n == 4 && (text.compare(i, 2, "19") == 0 || text.compare(i, 2, "20") == 0)) alone = false;
        if (alone) return SecretHit{SecretKind::OneTimeCode, i, n};
        i = end;
    }
    return std::nullopt;
}

}  // namespace vornic
