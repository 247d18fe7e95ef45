#include "secrets/number_checks.hpp"

#include <cstdint>

namespace vornic {
namespace {

bool all_digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return !s.empty();
}

int leading(std::string_view digits, size_t n) {
    int v = 0;
    for (size_t i = 0; i < n && i < digits.size(); ++i)
        v = v * 10 + (digits[i] - '0');
    return v;
}

struct CardRange {
    int low;
    int high;
    size_t prefix_digits;
    size_t min_len;
    size_t max_len;
};

// The networks' leading digits and the lengths they issue. Numbers of other shapes (phone numbers,
// order ids, millisecond times) are not card numbers even when they pass the Luhn check.
constexpr CardRange kCardRanges[] = {
    {4, 4, 1, 13, 19},        // Visa
    {51, 55, 2, 16, 16},      // Mastercard
    {2221, 2720, 4, 16, 16},  // Mastercard, the 2-series
    {34, 34, 2, 15, 15},      // American Express
    {37, 37, 2, 15, 15},      // American Express
    {6011, 6011, 4, 16, 19},  // Discover
    {644, 649, 3, 16, 19},    // Discover
    {65, 65, 2, 16, 19},      // Discover
    {3528, 3589, 4, 16, 19},  // JCB
    {62, 62, 2, 16, 19},      // UnionPay
    {300, 305, 3, 14, 19},    // Diners Club
    {36, 36, 2, 14, 19},      // Diners Club
    {38, 39, 2, 16, 19},      // Diners Club
};

struct IbanLength {
    char country[3];
    size_t length;
};

// The IBAN lengths of the countries whose numbers people here are likely to copy (Europe, the Gulf,
// a few others). A country not listed is not taken for an IBAN.
constexpr IbanLength kIbanLengths[] = {
    {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16}, {"BG", 22}, {"BH", 22},
    {"BR", 29}, {"CH", 21}, {"CR", 22}, {"CY", 28}, {"CZ", 24}, {"DE", 22}, {"DK", 18}, {"DO", 28}, {"EE", 20},
    {"EG", 29}, {"ES", 24}, {"FI", 18}, {"FO", 18}, {"FR", 27}, {"GB", 22}, {"GE", 22}, {"GI", 23}, {"GL", 18},
    {"GR", 27}, {"GT", 28}, {"HR", 21}, {"HU", 28}, {"IE", 22}, {"IL", 23}, {"IQ", 23}, {"IS", 26}, {"IT", 27},
    {"JO", 30}, {"KW", 30}, {"KZ", 20}, {"LB", 28}, {"LC", 32}, {"LI", 21}, {"LT", 20}, {"LU", 20}, {"LV", 21},
    {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19}, {"MR", 27}, {"MT", 31}, {"MU", 30}, {"NL", 18}, {"NO", 15},
    {"PK", 24}, {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24}, {"RS", 22}, {"SA", 24}, {"SC", 31},
    {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27}, {"TL", 23}, {"TN", 24}, {"TR", 26}, {"UA", 29}, {"VA", 22},
    {"VG", 24}, {"XK", 20},
};

// The first two digits of a NIK: the province that issued it.
constexpr int kNikProvinces[] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 31, 32, 33, 34, 35, 36, 51, 52, 53,
                                 61, 62, 63, 64, 65, 71, 72, 73, 74, 75, 76, 81, 82, 91, 92, 93, 94, 95, 96};

}  // namespace

bool luhn_valid(std::string_view digits) {
    if (!all_digits(digits)) return false;
    int sum = 0;
    bool twice = false;
    for (size_t i = digits.size(); i-- > 0;) {
        int d = digits[i] - '0';
        if (twice) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

bool card_number_valid(std::string_view digits) {
    if (!all_digits(digits) || digits.size() < 12 || digits.size() > 19) return false;
    bool issued = false;
    for (const auto& r : kCardRanges) {
        const int lead = leading(digits, r.prefix_digits);
        if (lead >= r.low && lead <= r.high && digits.size() >= r.min_len && digits.size() <= r.max_len) {
            issued = true;
            break;
        }
    }
    return issued && luhn_valid(digits);
}

bool iban_valid(std::string_view s) {
    if (s.size() < 15 || s.size() > 34) return false;
    bool known = false;
    for (const auto& c : kIbanLengths)
        if (s[0] == c.country[0] && s[1] == c.country[1] && s.size() == c.length) known = true;
    if (!known || s[2] < '0' || s[2] > '9' || s[3] < '0' || s[3] > '9') return false;
    uint32_t rest = 0;
    for (size_t k = 0; k < s.size(); ++k) {
        const char c = s[(k + 4) % s.size()];
        if (c >= '0' && c <= '9')
            rest = (rest * 10 + uint32_t(c - '0')) % 97;
        else if (c >= 'A' && c <= 'Z')
            rest = (rest * 100 + uint32_t(c - 'A' + 10)) % 97;
        else
            return false;
    }
    return rest == 1;
}

bool nik_valid(std::string_view d) {
    if (d.size() != 16 || !all_digits(d)) return false;
    const int province = leading(d, 2);
    bool known = false;
    for (int p : kNikProvinces)
        known = known || p == province;
    if (!known) return false;
    if (leading(d.substr(2), 2) == 0 || leading(d.substr(4), 2) == 0) return false;
    int day = leading(d.substr(6), 2);
    const int month = leading(d.substr(8), 2);
    const int year = leading(d.substr(10), 2);
    if (day > 40) day -= 40;
    if (month < 1 || month > 12 || day < 1) return false;
    constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Two-digit years cannot tell 1900 from 2000; 29 February is taken in years divisible by four.
    if (day > kDays[month - 1] || (month == 2 && day == 29 && year % 4 != 0)) return false;
    return leading(d.substr(12), 4) != 0;
}

}  // namespace vornic
