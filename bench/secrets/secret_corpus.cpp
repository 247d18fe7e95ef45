/*
 * Builds random sample texts of two sorts: texts that hold a made-up secret, tagged with its kind,
 * and ordinary clips such as prose, code, links and dates, tagged with a category name. The two
 * public functions at the end loop over the kinds or categories and call one small generator per
 * sample. Those generators get their choices from pick, directly or through one_of and chars, and
 * assemble the text from fixed tables and format strings. The one state they share is the caller's
 * random engine, which each draw advances, so every sample depends on the draws made before it.
 */
#include "secrets/secret_corpus.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace vornic::bench {
namespace {

using Rng = std::mt19937_64;

// Returns an index from 0 to n - 1, each equally likely. n must be at least 1, because n - 1 wraps
// round to the largest size_t for 0. The standard leaves the distribution's algorithm to the
// library, and the order in which call arguments are evaluated to the compiler, so one seed can
// give other samples on another toolchain.
size_t pick(Rng& rng, size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }

// The array's length is deduced, so a table can grow without a count to update. The result refers
// into the table, and many tables are locals of the caller, so it has to be copied or turned into
// a string before the caller returns.
template <typename T, size_t N>
const T& one_of(Rng& rng, const T (&items)[N]) {
    return items[pick(rng, N)];
}

// Draws each character on its own, so repeats are normal. The alphabet must not be empty unless n
// is 0.
std::string chars(Rng& rng, std::string_view alphabet, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += alphabet[pick(rng, alphabet.size())];
    return s;
}

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kUpperDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Serves both as a set to draw from and as the encoding table of b64url, where a character's
// position is its 6-bit value. Reordering it would break the encoding.
constexpr std::string_view kBase64Url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::string_view kHex = "0123456789abcdef";

// Encodes bytes as base64url without "=" padding, as the parts of a JWT need. The text {"a becomes
// eyJh, which is why a header or payload starting with {" and a lower-case letter shows up as eyJ.
std::string b64url(std::string_view in) {
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : in) {
        // Old bits run off the top of acc harmlessly: at most 4 are still waiting when a byte
        // arrives, so at most 12 matter, and the mask drops the rest.
        acc = (acc << 8) | c;
        bits += 8;
        while (bits >= 6) {
            out += kBase64Url[(acc >> (bits - 6)) & 63];
            bits -= 6;
        }
    }
    // The 2 or 4 bits left over are filled with zeros on the right to make a last character. A
    // lone "{" (0x7B) gives 30 and then binary 110000, which is 48, so the output is "ew".
    if (bits > 0) out += kBase64Url[(acc << (6 - bits)) & 63];
    return out;
}

// Appends the Luhn check digit to a string that must hold decimal digits only. For "59" the 9
// doubles to 18 and counts as 9, the 5 counts as it is, the sum is 14 and the digit added is 6.
std::string luhn_complete(std::string body) {
    int sum = 0;
    bool twice = true;  // the check digit will be at the right, so the body's last digit is doubled
    for (size_t i = body.size(); i-- > 0;) {
        int d = body[i] - '0';
        // Taking 9 from a two-digit product is the same as adding its digits: 16 becomes 7, as
        // does 1 + 6.
        if (twice) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        sum += d;
        twice = !twice;
    }
    // The outer remainder matters when the sum is already a multiple of ten: 10 - 0 would be 10,
    // which is not a single digit.
    body += char('0' + (10 - sum % 10) % 10);
    return body;
}

// Cuts s into groups of the given sizes with sep between them. The sizes must not add up to more
// than the length of s, since substr throws once its start lies past the end.
std::string grouped(const std::string& s, const std::vector<size_t>& sizes, char sep) {
    std::string out;
    size_t at = 0;
    for (size_t g : sizes) {
        if (!out.empty()) out += sep;
        out += s.substr(at, g);
        at += g;
    }
    // What the sizes don't cover becomes a last, shorter group. When they cover everything,
    // nothing is added, so no separator trails.
    if (at < s.size()) out += sep + s.substr(at);
    return out;
}

// Each of the three shapes is equally likely. None contains a quote, a backslash or a space, which
// lets secret_text put the value inside JSON and quoted strings without escaping. Keep that true
// when adding symbols.
std::string password_value(Rng& rng) {
    constexpr std::string_view kSymbols = "!@#$%^&*-_+=.?~";
    switch (pick(rng, 3)) {
        case 0: {  // generated
            // 8 to 19 characters. One of them is then overwritten by a symbol, so the length stays
            // and exactly one symbol is present.
            std::string pw = chars(rng, kAlnum, 8 + pick(rng, 12));
            pw[pick(rng, pw.size())] = kSymbols[pick(rng, kSymbols.size())];
            return pw;
        }
        case 1: {  // a word and digits
            constexpr const char* kWords[] = {"Mangga",   "Rahasia", "Jakarta", "Kucing",
                                              "Sunshine", "Dragon",  "Bandung"};
            return std::string(one_of(rng, kWords)) + chars(rng, kDigits, 2 + pick(rng, 4)) +
                   (pick(rng, 2) ? "!" : "#");
        }
        // 10 to 29 letters and digits with no symbol at all.
        default: return chars(rng, kAlnum, 10 + pick(rng, 20));
    }
}

// 20 characters in all: a prefix of 4 and 16 capitals or digits.
std::string aws_key_id(Rng& rng) { return std::string(pick(rng, 2) ? "AKIA" : "ASIA") + chars(rng, kUpperDigits, 16); }

// Returns one text holding a secret of the given kind, sometimes bare and sometimes with a label
// or a line of configuration around it. Each case returns by itself, so none falls through to the
// next.
std::string secret_text(Rng& rng, SecretKind kind) {
    switch (kind) {
        case SecretKind::PrivateKey: {
            constexpr const char* kLabels[] = {"RSA PRIVATE KEY", "EC PRIVATE KEY",        "OPENSSH PRIVATE KEY",
                                               "PRIVATE KEY",     "ENCRYPTED PRIVATE KEY", "DSA PRIVATE KEY"};
            // Drawn once and used for both the BEGIN and the END line, which have to carry the
            // same label.
            const std::string label = one_of(rng, kLabels);
            std::string body;
            // 3 to 22 lines of 64 random characters. The block has the outline of a key file, but
            // the body is noise and decodes to no key.
            for (size_t l = 0, n = 3 + pick(rng, 20); l < n; ++l)
                body += chars(rng, kBase64, 64) + "\n";
            return fmt::format("{}-----BEGIN {}-----\n{}-----END {}-----\n", pick(rng, 3) == 0 ? "kunci server:\n" : "",
                               label, body, label);
        }
        case SecretKind::AwsKey: {
            const std::string id = aws_key_id(rng);
            switch (pick(rng, 3)) {
                case 0: return id;
                case 1:
                    return fmt::format("aws_access_key_id = {}\naws_secret_access_key = {}", id,
                                       chars(rng, kBase64, 40));
                default: return fmt::format("export AWS_ACCESS_KEY_ID={}", id);
            }
        }
        case SecretKind::GitHubToken: {
            constexpr const char* kPrefixes[] = {"ghp_", "gho_", "ghu_", "ghs_", "ghr_"};
            // One in five is the long form, 11 + 22 + 1 + 59 = 93 characters. The others are a
            // 4-character prefix and 36 more.
            std::string t = pick(rng, 5) == 0 ? "github_pat_" + chars(rng, kAlnum, 22) + "_" + chars(rng, kAlnum, 59)
                                              : one_of(rng, kPrefixes) + chars(rng, kAlnum, 36);
            return pick(rng, 2) ? t : "GITHUB_TOKEN=" + t;
        }
        case SecretKind::GitLabToken: {
            constexpr const char* kPrefixes[] = {"glpat-", "gldt-", "glrt-", "glptt-"};
            // The random part is 20 or 26 characters long, with nothing in between.
            return one_of(rng, kPrefixes) + chars(rng, kBase64Url, 20 + pick(rng, 2) * 6);
        }
        case SecretKind::SlackToken: {
            // A quarter of the samples are webhook links, where the secret is the path of the URL
            // and not a prefixed token.
            if (pick(rng, 4) == 0)
                return fmt::format("https://hooks.slack.com/services/T{}/B{}/{}",
                                   chars(rng, kUpperDigits, 8 + pick(rng, 3)),
                                   chars(rng, kUpperDigits, 8 + pick(rng, 3)), chars(rng, kAlnum, 24));
            constexpr const char* kPrefixes[] = {"xoxb-", "xoxp-", "xapp-", "xoxe-"};
            return fmt::format("{}{}-{}-{}", one_of(rng, kPrefixes), chars(rng, kDigits, 12), chars(rng, kDigits, 13),
                               chars(rng, kAlnum, 24));
        }
        case SecretKind::StripeKey: {
            constexpr const char* kPrefixes[] = {"sk_live_", "sk_test_", "rk_live_", "whsec_"};
            // 24 to 99 characters follow the prefix.
            return one_of(rng, kPrefixes) + chars(rng, kAlnum, 24 + pick(rng, 76));
        }
        case SecretKind::GoogleApiKey: return "AIza" + chars(rng, kBase64Url, 35);
        case SecretKind::Jwt: {
            // These headers are not format strings, so their braces are single. The payload below
            // goes through fmt::format and has to double its literal braces.
            const std::string header =
                pick(rng, 2) ? R"({"alg":"HS256","typ":"JWT"})" : R"({"alg":"RS256","kid":"k1"})";
            const std::string payload =
                fmt::format(R"({{"sub":"{}","name":"user{}","iat":{}}})", chars(rng, kDigits, 10),
                            chars(rng, kDigits, 3), 1700000000 + pick(rng, 99999999));
            // Header and payload are properly encoded JSON, while the signature is random. 43
            // characters is what 32 bytes take in base64url without padding.
            const std::string jwt = b64url(header) + "." + b64url(payload) + "." + chars(rng, kBase64Url, 43);
            return pick(rng, 2) ? jwt : "Authorization: Bearer " + jwt;
        }
        case SecretKind::Password: {
            const std::string pw = password_value(rng);
            switch (pick(rng, 8)) {
                case 0: return "DB_PASSWORD=" + pw;
                case 1: return "password: " + pw;
                case 2: return fmt::format(R"({{"username": "budi", "password": "{}"}})", pw);
                case 3: return "kata sandi: " + pw;
                case 4: return fmt::format("api_key = '{}'", pw);
                case 5:
                    // Leaves pw aside and draws letters and digits only, because an "@", "?" or
                    // "#" in the password would change how the URL splits into parts.
                    return fmt::format("DATABASE_URL=postgres://app:{}@db.internal:5432/app", chars(rng, kAlnum, 12));
                case 6: return fmt::format("client_secret: \"{}\"", pw);
                default: return "Password: " + pw;
            }
        }
        case SecretKind::CardNumber: {
            struct Brand {
                const char* prefix;
                // The full length of the number, with the prefix and the check digit counted in.
                size_t length;
            };
            constexpr Brand kBrands[] = {{"4", 16},  {"51", 16},   {"55", 16},   {"2221", 16}, {"34", 15},
                                         {"37", 15}, {"6011", 16}, {"3528", 16}, {"62", 16},   {"36", 14}};
            const Brand b = one_of(rng, kBrands);
            // Draws what remains after the prefix and one place for the check digit: for "34" and
            // 15 that is 12 digits, and 2 + 12 + 1 gives 15 again.
            const std::string n =
                luhn_complete(b.prefix + chars(rng, kDigits, b.length - 1 - std::string_view(b.prefix).size()));
            std::string shown = n;
            // 0 leaves the digits unbroken, 1 groups them with spaces and 2 with hyphens.
            const size_t form = pick(rng, 3);
            if (form > 0) {
                const char sep = form == 1 ? ' ' : '-';
                // The grouping follows the length: 15 digits as 4-6-5, 14 as 4-6-4, and the rest,
                // all 16 long in the table above, in fours. A brand of another length needs its
                // own branch here.
                if (n.size() == 15)
                    shown = grouped(n, {4, 6, 5}, sep);
                else if (n.size() == 14)
                    shown = grouped(n, {4, 6, 4}, sep);
                else
                    shown = grouped(n, {4, 4, 4, 4}, sep);
            }
            return pick(rng, 2) ? shown
                                : "No. kartu: " + shown + " exp " +
                                      fmt::format("{:02}/{}", 1 + pick(rng, 12), 27 + pick(rng, 5));
        }
        case SecretKind::Iban: {
            struct Country {
                const char* code;
                // The whole length, including the country code and the two check digits, which is
                // why the BBAN below takes 4 less.
                size_t length;
            };
            constexpr Country kCountries[] = {{"DE", 22}, {"GB", 22}, {"NL", 18}, {"FR", 27}, {"ES", 24}, {"IT", 27},
                                              {"BE", 16}, {"CH", 21}, {"AT", 20}, {"SA", 24}, {"AE", 23}, {"TR", 26}};
            const Country c = one_of(rng, kCountries);
            const std::string bban = chars(rng, kDigits, c.length - 4);
            // The check digits: 98 minus the remainder of BBAN + country + "00".
            uint32_t rest = 0;
            // Works out the remainder one character at a time, since the whole number is too long
            // for an integer. A letter stands for two digits (A is 10), so it shifts by 100. If
            // the BBAN leaves 0, "DE00" takes the remainder through 13, 53, 45 and 62, and the
            // check digits are 98 - 62 = 36.
            for (char ch : bban + c.code + "00")
                rest = ch >= 'A' ? (rest * 100 + uint32_t(ch - 'A' + 10)) % 97 : (rest * 10 + uint32_t(ch - '0')) % 97;
            // 98 - rest lies between 2 and 98, so it needs the zero padding to fill two places.
            const std::string iban = fmt::format("{}{:02}{}", c.code, 98 - rest, bban);
            // Only full groups of four are listed, and grouped adds the rest: 22 characters make
            // five fours and a 2, while 24 make six fours.
            const std::string shown = pick(rng, 2) ? iban : grouped(iban, std::vector<size_t>(iban.size() / 4, 4), ' ');
            return pick(rng, 2) ? shown : "IBAN: " + shown;
        }
        case SecretKind::Nik: {
            constexpr int kProvinces[] = {11, 12, 13, 14, 16, 18, 31, 32, 33, 34,
                                          35, 36, 51, 52, 61, 64, 71, 73, 81, 91};
            // Half the samples have 40 added to the day, as a NIK does for women: 17 is written
            // 57. Stopping at 28 keeps the day valid in every month.
            const int day = 1 + int(pick(rng, 28)) + (pick(rng, 2) ? 40 : 0);
            // The widths add up to 16 digits: province, regency, district, day, month and year
            // with two each, then a serial number of four. The provinces are printed without
            // padding, so each must have two digits.
            const std::string nik =
                fmt::format("{}{:02}{:02}{:02}{:02}{:02}{:04}", one_of(rng, kProvinces), 1 + pick(rng, 79),
                            1 + pick(rng, 40), day, 1 + pick(rng, 12), pick(rng, 100), 1 + pick(rng, 999));
            return pick(rng, 2) ? nik : "NIK: " + nik;
        }
        case SecretKind::Npwp: {
            const std::string d = chars(rng, kDigits, 15);
            // Both forms keep the word NPWP in front, so this kind yields no bare run of 15
            // digits.
            if (pick(rng, 3) == 0) return "NPWP " + d;
            return fmt::format("{}NPWP: {}.{}.{}.{}-{}.{}", pick(rng, 2) ? "" : "Nomor ", d.substr(0, 2),
                               d.substr(2, 3), d.substr(5, 3), d.substr(8, 1), d.substr(9, 3), d.substr(12, 3));
        }
        case SecretKind::OneTimeCode: {
            // 4 to 8 digits.
            const std::string code = chars(rng, kDigits, 4 + pick(rng, 5));
            constexpr const char* kTemplates[] = {
                "Kode OTP Anda {}. Jangan berikan kode ini kepada siapa pun.",
                "{} adalah kode verifikasi Anda. Berlaku 5 menit.",
                "Your verification code is {}",
                "JANGAN BERIKAN KODE INI KE SIAPAPUN. Kode OTP: {}",
                "G-{} is your Google verification code.",
                "Use {} as your one-time passcode",
                "<#> {} adalah kode verifikasi WhatsApp Anda",
                "Your 2FA code: {}",
            };
            // The template is picked while running, so fmt::runtime is needed to get past the
            // compile-time check of format strings. Each template must therefore be right by
            // itself: a second {} would throw, and a literal brace has to be doubled.
            return fmt::format(fmt::runtime(one_of(rng, kTemplates)), code);
        }
        case SecretKind::RandomToken: {
            // 32 to 64 characters with no prefix to tell them by. A third of them have the word
            // "secret" in front.
            const std::string t = chars(rng, pick(rng, 2) ? kAlnum : kBase64Url, 32 + pick(rng, 33));
            return pick(rng, 3) == 0 ? "secret " + t : t;
        }
    }
    // Reached only for a value that matches no case, and gives an empty text.
    return {};
}

// --- ordinary clips ---------------------------------------------------------------------------------

std::string sentence(Rng& rng, bool indonesian) {
    // Both word lists include words that also introduce values in secret_text, such as password,
    // code and verification, so ordinary sentences contain them too. A word listed twice, like
    // "kantor", comes up twice as often.
    constexpr const char* kId[] = {
        "saya",    "kamu",    "kita",     "besok",      "rapat",  "kantor", "laporan", "sudah",   "belum",  "tolong",
        "kirim",   "dokumen", "ke",       "email",      "pukul",  "makan",  "siang",   "di",      "warung", "dekat",
        "stasiun", "harga",   "naik",     "lagi",       "terima", "kasih",  "banyak",  "jangan",  "lupa",   "bawa",
        "kode",    "akses",   "gedung",   "password",   "wifi",   "kantor", "token",   "listrik", "habis",  "minggu",
        "depan",   "libur",   "nasional", "verifikasi", "akun",   "sudah",  "selesai", "proyek",  "revisi", "ketiga"};
    constexpr const char* kEn[] = {"the",     "meeting", "moved",   "to",     "tomorrow", "please",  "send",
                                   "report",  "by",      "email",   "lunch",  "near",     "station", "price",
                                   "went",    "up",      "again",   "thanks", "a",        "lot",     "don't",
                                   "forget",  "your",    "code",    "review", "password", "reset",   "link",
                                   "expires", "token",   "budget",  "next",   "week",     "holiday", "verification",
                                   "account", "done",    "project", "third",  "revision", "deploy",  "server"};
    std::string s;
    // 5 to 18 words, about one in twelve followed by a time, price, date or similar. There is at
    // least one word, so s[0] below exists.
    for (size_t i = 0, n = 5 + pick(rng, 14); i < n; ++i) {
        if (i) s += ' ';
        s += indonesian ? one_of(rng, kId) : one_of(rng, kEn);
        if (pick(rng, 12) == 0) {
            constexpr const char* kExtras[] = {"jam 10.30", "Rp 25.000", "12/03/2026", "pukul 14:00",
                                               "No. 12",    "2027",      "lt. 3",      "3 orang",
                                               "50%",       "08:45",     "Q3 2026",    "v2.1"};
            s += ' ';
            s += one_of(rng, kExtras);
        }
    }
    s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
    return s + (pick(rng, 4) ? "." : "?");
}

// One text in eight is a fixed line that talks about passwords, codes or tokens without giving one
// away. The others are one to four random sentences.
std::string prose(Rng& rng, bool indonesian) {
    if (pick(rng, 8) == 0) {
        constexpr const char* kId[] = {"Lupa password? Klik tautan di email untuk mengganti kata sandi.",
                                       "Kode pos 40115, Bandung, Jawa Barat.",
                                       "Jangan berikan kode OTP kepada siapa pun, termasuk petugas bank.",
                                       "Token listrik: beli lewat aplikasi, biasanya langsung masuk.",
                                       "Rapat jam 10:30, kode ruangan dikirim lewat email.",
                                       "Harga Rp 150.000, kode promo HEMAT berlaku sampai 31/12/2026."};
        constexpr const char* kEn[] = {"Forgot your password? Use the reset link we sent.",
                                       "The error code 1045 means the login was refused.",
                                       "Your code review is due on 2026-03-12 at 14:00.",
                                       "Enter the verification code we sent to your phone.",
                                       "Zip code 94103, San Francisco.",
                                       "The token: it expires after one hour, so refresh it."};
        return indonesian ? one_of(rng, kId) : one_of(rng, kEn);
    }
    std::string s;
    for (size_t i = 0, n = 1 + pick(rng, 4); i < n; ++i)
        s += (i ? " " : "") + sentence(rng, indonesian);
    return s;
}

// Joins 2 to 6 parts without a separator, so names like getTokenHash can occur in code, links and
// paths.
std::string identifier(Rng& rng) {
    constexpr const char* kParts[] = {"user",  "Profile", "get",      "Image", "Url",     "handle",    "Click",
                                      "Event", "config",  "Loader",   "Int32", "Float64", "Converter", "V2",
                                      "Http",  "Request", "Builder",  "max",   "Retry",   "Count",     "parse",
                                      "Json",  "Token",   "Password", "Hash",  "Utf8"};
    std::string s = std::string(one_of(rng, kParts));
    for (size_t i = 0, n = 1 + pick(rng, 5); i < n; ++i)
        s += one_of(rng, kParts);
    return s;
}

// Picks one of 14 snippets with equal chance. Several mention passwords or tokens only as variable
// names, types or placeholders, and others hold long random strings, such as digests, that are no
// secret.
std::string code(Rng& rng) {
    switch (pick(rng, 14)) {
        case 0: return fmt::format("const {} = await fetch{}(id);", identifier(rng), identifier(rng));
        case 1:
            return fmt::format("def {}(self, {}):\n    return self.{}[{}]", identifier(rng), identifier(rng),
                               identifier(rng), pick(rng, 99));
        case 2:
            return "password = request.form[\"password\"]\nif not check_password_hash(user.password_hash, password):\n "
                   "   abort(401)";
        case 3:
            // Doubled braces print as one, so the text reads `Bearer ${token}`, a reference and
            // not a value.
            return fmt::format("const token = await getToken({});\nheaders.Authorization = `Bearer ${{token}}`;",
                               identifier(rng));
        case 4: return fmt::format("if err != nil {{\n\treturn fmt.Errorf(\"{}: %w\", err)\n}}", identifier(rng));
        case 5:
            return fmt::format(R"({{"name": "vornic", "version": "1.{}.{}", "max_tokens": {}, "color": "#{}"}})",
                               pick(rng, 20), pick(rng, 20), 1024 * (1 + pick(rng, 8)), chars(rng, kHex, 6));
        // 86 characters and "==" make 88, the base64 length of a 64-byte digest.
        case 6: return fmt::format(R"("integrity": "sha512-{}==")", chars(rng, kBase64, 86));
        case 7: return fmt::format("<img src=\"data:image/png;base64,{}\">", chars(rng, kBase64, 60 + pick(rng, 100)));
        case 8:
            return fmt::format("import {{ {} }} from \"./{}/{}\";", identifier(rng), identifier(rng), identifier(rng));
        case 9:
            return fmt::format("for (int i = 0; i < {}; ++i) {{ total += {}[i] * {}; }}", pick(rng, 1000),
                               identifier(rng), pick(rng, 64));
        case 10:
            // In ${{{}}} the outer pairs print as single braces around the argument, giving
            // ${API_TOKEN}.
            return fmt::format("password: ${{DB_PASSWORD}}\ntoken: ${{{}}}\nport: {}", "API_TOKEN",
                               1000 + pick(rng, 9000));
        case 11:
            return fmt::format("interface Session {{ token: string; expiresAt: number; {}: boolean }}",
                               identifier(rng));
        case 12:
            return fmt::format("SELECT id, {} FROM clips WHERE hash = x'{}' LIMIT {};", identifier(rng),
                               chars(rng, kHex, 64), pick(rng, 200));
        default:
            return fmt::format("git checkout -b fix/{}-{} && git cherry-pick {}", identifier(rng), pick(rng, 999),
                               chars(rng, kHex, 7 + pick(rng, 34)));
    }
}

// The links carry random ids of 11, 33 or 40 characters, so long unreadable runs also turn up in
// ordinary samples.
std::string url(Rng& rng) {
    constexpr const char* kHosts[] = {"www.tokopedia.com", "github.com",       "docs.google.com", "drive.google.com",
                                      "www.youtube.com",   "id.wikipedia.org", "www.kompas.com",  "example.co.id"};
    switch (pick(rng, 5)) {
        case 0: return fmt::format("https://drive.google.com/file/d/{}/view?usp=sharing", chars(rng, kBase64Url, 33));
        case 1:
            return fmt::format("https://www.youtube.com/watch?v={}&t={}s", chars(rng, kBase64Url, 11), pick(rng, 999));
        case 2:
            return fmt::format("https://{}/search?q={}+{}&page={}&utm_source=whatsapp", one_of(rng, kHosts),
                               identifier(rng), pick(rng, 999), 1 + pick(rng, 9));
        case 3:
            return fmt::format("https://github.com/{}/{}/commit/{}", identifier(rng), identifier(rng),
                               chars(rng, kHex, 40));
        default:
            return fmt::format("https://{}/{}/{}-{}", one_of(rng, kHosts), identifier(rng), identifier(rng),
                               pick(rng, 99999));
    }
}

std::string path(Rng& rng) {
    constexpr const char* kDirs[] = {"Dokumen", "Laporan2026", "Final",     "Revisi3",      "src",
                                     "core",    "Downloads",   "Foto",      "Liburan_Bali", "node_modules",
                                     "build",   "Projects",    "vornic-2.1"};
    std::string p = pick(rng, 2) ? "/home/budi" : "C:\\Users\\Budi";
    // Follows from the root just chosen, so a path doesn't mix the two kinds of slash.
    const char sep = p[0] == '/' ? '/' : '\\';
    // The std::string is needed: a char plus a const char* would move the pointer instead of
    // joining text.
    for (size_t i = 0, n = 1 + pick(rng, 5); i < n; ++i)
        p += sep + std::string(one_of(rng, kDirs));
    constexpr const char* kFiles[] = {"laporan_keuangan_Q3.xlsx", "IMG_20260312_104512.jpg", "main.cpp", "index.ts",
                                      "Surat Lamaran.docx",       "backup-2026-01-02.tar.gz"};
    return p + sep + one_of(rng, kFiles);
}

std::string uuid(Rng& rng) {
    std::string h = chars(rng, kHex, 32);
    // Position 12 is the first digit of the third group, where a UUID states its version, here 4.
    h[12] = '4';
    std::string u =
        h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
    if (pick(rng, 3) == 0)
        for (char& c : u)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Hex digests of 32, 40 or 64 digits. The last form adds two spaces and a file path, like a line
// of checksum output.
std::string hash(Rng& rng) {
    switch (pick(rng, 4)) {
        case 0: return chars(rng, kHex, 32);
        case 1: return chars(rng, kHex, 40);
        case 2: return "sha256:" + chars(rng, kHex, 64);
        default: return chars(rng, kHex, 64) + "  " + path(rng);
    }
}

// Mobile numbers in local and international form and landlines with an area code, some with spaces
// or hyphens and some as one run of digits.
std::string phone(Rng& rng) {
    switch (pick(rng, 5)) {
        case 0: return "+62 8" + chars(rng, kDigits, 2) + "-" + chars(rng, kDigits, 4) + "-" + chars(rng, kDigits, 4);
        case 1: return "08" + chars(rng, kDigits, 2) + " " + chars(rng, kDigits, 4) + " " + chars(rng, kDigits, 4);
        case 2: return "08" + chars(rng, kDigits, 8 + pick(rng, 3));
        case 3: return "(021) " + chars(rng, kDigits, 7 + pick(rng, 2));
        default: return "+628" + chars(rng, kDigits, 9 + pick(rng, 2));
    }
}

std::string price(Rng& rng) {
    // Starts at 1 and is printed without padding, while the groups after it are padded to three
    // digits: 25 and 0 give "Rp 25.000".
    const size_t n = 1 + pick(rng, 999);
    switch (pick(rng, 5)) {
        case 0: return fmt::format("Rp {}.{:03}", n, pick(rng, 1000));
        case 1: return fmt::format("Rp{}.{:03}.{:03},00", n, pick(rng, 1000), pick(rng, 1000));
        case 2: return fmt::format("${}.{:02}", n, pick(rng, 100));
        case 3: return fmt::format("IDR {}", n * 1000);
        default: return fmt::format("Total: Rp {}.{:03} (diskon {}%)", n, pick(rng, 1000), pick(rng, 70));
    }
}

std::string date(Rng& rng) {
    constexpr const char* kMonths[] = {"Januari", "Februari", "Maret",     "April",   "Mei",      "Juni",
                                       "Juli",    "Agustus",  "September", "Oktober", "November", "Desember"};
    // Days end at 28, so every day and month pair is a real date. Years run from 1990 to 2029.
    const size_t d = 1 + pick(rng, 28), m = 1 + pick(rng, 12), y = 1990 + pick(rng, 40);
    switch (pick(rng, 6)) {
        case 0: return fmt::format("{:04}-{:02}-{:02}", y, m, d);
        case 1: return fmt::format("{:02}/{:02}/{:04}", d, m, y);
        case 2: return fmt::format("{} {} {}", d, kMonths[m - 1], y);
        case 3:
            return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", y, m, d, pick(rng, 24), pick(rng, 60),
                               pick(rng, 60));
        // This form and the next are bare numbers of ten and thirteen digits, with no label to say
        // what they are.
        case 4: return fmt::format("{}", 1500000000 + pick(rng, 300000000));
        default: return fmt::format("{}", 1500000000000ull + pick(rng, 300000000000ull));
    }
}

}  // namespace

// Returns per_kind samples for each entry of kAllSecretKinds, grouped in that order. All share one
// engine, so a change in how many draws one kind makes also changes the samples of the kinds after
// it.
std::vector<SecretSample> make_secret_samples(Rng& rng, size_t per_kind) {
    std::vector<SecretSample> out;
    for (SecretKind kind : kAllSecretKinds)
        for (size_t i = 0; i < per_kind; ++i)
            out.push_back({kind, secret_text(rng, kind)});
    return out;
}

// Returns per_category samples for each category, grouped in the order of the table.
std::vector<OrdinarySample> make_ordinary_samples(Rng& rng, size_t per_category) {
    using Make = std::string (*)(Rng&);
    // Lambdas without captures convert to plain function pointers, which lets prose, with its
    // extra language argument, sit beside the generators that take only the engine. A new category
    // needs one more row here.
    const std::pair<const char*, Make> kinds[] = {
        {"prose_id", [](Rng& r) { return prose(r, true); }},
        {"prose_en", [](Rng& r) { return prose(r, false); }},
        {"code", code},
        {"url", url},
        {"path", path},
        {"uuid", uuid},
        {"hash", hash},
        {"phone", phone},
        {"price", price},
        {"date", date},
    };
    std::vector<OrdinarySample> out;
    for (const auto& [name, make] : kinds)
        for (size_t i = 0; i < per_category; ++i)
            out.push_back({name, make(rng)});
    return out;
}

}  // namespace vornic::bench
