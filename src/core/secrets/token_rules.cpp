#include "secrets/token_rules.hpp"

#include <array>
#include <cmath>

#include "secrets/scan_chars.hpp"

namespace vornic {
namespace {

enum class Alphabet : uint8_t { Alnum, AlnumUnderscore, AlnumDashUnderscore, AlnumDash, UpperDigits };

bool in_alphabet(char c, Alphabet a) {
    switch (a) {
        case Alphabet::Alnum: return is_alnum(c);
        case Alphabet::AlnumUnderscore: return is_alnum(c) || c == '_';
        case Alphabet::AlnumDashUnderscore: return is_alnum(c) || c == '_' || c == '-';
        case Alphabet::AlnumDash: return is_alnum(c) || c == '-';
        case Alphabet::UpperDigits: return is_upper(c) || is_digit(c);
    }
    return false;
}

struct Prefix {
    std::string_view text;
    SecretKind kind;
    Alphabet body;
    size_t min_body;
    size_t max_body;  // the body is exactly this long when min_body equals it
};

// The issuers' documented token formats. The bodies' lengths are those the issuers give, so a word
// that merely starts like one ("ghp_test") is not taken.
constexpr Prefix kPrefixes[] = {
    {"ghp_", SecretKind::GitHubToken, Alphabet::Alnum, 36, 36},                    // personal access token (classic)
    {"gho_", SecretKind::GitHubToken, Alphabet::Alnum, 36, 36},                    // OAuth access token
    {"ghu_", SecretKind::GitHubToken, Alphabet::Alnum, 36, 36},                    // user-to-server token
    {"ghs_", SecretKind::GitHubToken, Alphabet::Alnum, 36, 36},                    // server-to-server token
    {"ghr_", SecretKind::GitHubToken, Alphabet::Alnum, 36, 36},                    // refresh token
    {"github_pat_", SecretKind::GitHubToken, Alphabet::AlnumUnderscore, 70, 120},  // fine-grained token
    {"glpat-", SecretKind::GitLabToken, Alphabet::AlnumDashUnderscore, 20, 80},    // personal access token
    {"gldt-", SecretKind::GitLabToken, Alphabet::AlnumDashUnderscore, 20, 80},     // deploy token
    {"glrt-", SecretKind::GitLabToken, Alphabet::AlnumDashUnderscore, 20, 80},     // runner token
    {"glptt-", SecretKind::GitLabToken, Alphabet::AlnumDashUnderscore, 20, 80},    // pipeline trigger token
    {"gloas-", SecretKind::GitLabToken, Alphabet::AlnumDashUnderscore, 20, 80},    // OAuth application secret
    {"glcbt-", SecretKind::GitLabToken, Alphabet::AlnumDashUnderscore, 20, 80},    // CI build token
    {"xoxb-", SecretKind::SlackToken, Alphabet::AlnumDash, 20, 200},               // bot token
    {"xoxp-", SecretKind::SlackToken, Alphabet::AlnumDash, 20, 200},               // user token
    {"xoxa-", SecretKind::SlackToken, Alphabet::AlnumDash, 20, 200},               // workspace app token
    {"xoxr-", SecretKind::SlackToken, Alphabet::AlnumDash, 20, 200},               // refresh token
    {"xoxe-", SecretKind::SlackToken, Alphabet::AlnumDash, 20, 200},               // rotating token
    {"xapp-", SecretKind::SlackToken, Alphabet::AlnumDash, 20, 200},               // app-level token
    {"hooks.slack.com/services/", SecretKind::SlackToken, Alphabet::AlnumDash, 0, 0},  // webhook, below
    {"sk_live_", SecretKind::StripeKey, Alphabet::Alnum, 20, 255},                     // secret key
    {"sk_test_", SecretKind::StripeKey, Alphabet::Alnum, 20, 255},                     // test-mode secret key
    {"rk_live_", SecretKind::StripeKey, Alphabet::Alnum, 20, 255},                     // restricted key
    {"rk_test_", SecretKind::StripeKey, Alphabet::Alnum, 20, 255},
    {"whsec_", SecretKind::StripeKey, Alphabet::Alnum, 24, 255},  // webhook signing secret
    {"AIza", SecretKind::GoogleApiKey, Alphabet::AlnumDashUnderscore, 35, 35},
    {"AKIA", SecretKind::AwsKey, Alphabet::UpperDigits, 16, 16},  // long-term access key id
    {"ASIA", SecretKind::AwsKey, Alphabet::UpperDigits, 16, 16},  // temporary access key id
};

// "hooks.slack.com/services/T…/B…/secret": the workspace and channel ids, then the webhook's secret.
size_t slack_webhook_end(std::string_view text, size_t body) {
    size_t at = body;
    for (char lead : {'T', 'B'}) {
        if (at >= text.size() || text[at] != lead) return 0;
        const size_t end = run_end_within(text, at + 1, 64, [](char c) { return is_upper(c) || is_digit(c); });
        if (end - at < 8 || end >= text.size() || text[end] != '/') return 0;
        at = end + 1;
    }
    const size_t end = run_end_within(text, at, 256, [](char c) { return is_alnum(c); });
    return end - at >= 20 ? end : 0;
}

bool base64url(char c) { return is_alnum(c) || c == '-' || c == '_'; }

bool base64ish(char c) { return is_alnum(c) || c == '+' || c == '/' || c == '-' || c == '_'; }

// Hexadecimal with or without dashes: hashes, UUIDs, colours, addresses in memory.
bool looks_hexadecimal(std::string_view w) {
    for (char c : w)
        if (!is_digit(c) && !(c >= 'a' && c <= 'f') && !(c >= 'A' && c <= 'F') && c != '-') return false;
    return true;
}

int char_class(char c) { return is_upper(c) ? 0 : is_lower(c) ? 1 : is_digit(c) ? 2 : 3; }

// Letter pairs frequent in English and Indonesian words. Names in code and prose are made of words,
// so most of their letter pairs are among these; in random characters about one pair in ten is.
constexpr std::string_view kWordPairs =
    "th he in er an re on at en nd ti es or te of ed is it al ar st to nt ng se ha as ou io le ve co me de hi "
    "ri ro ic ne ea ra ce li ch ll be ma si om ur ka ny ga la ta da sa pa ba na ya ke ah ak am ap el em et ge "
    "il im ir iv ol op os ot ow pe pl po pr rt sh ss tr ul un us ut lo ag ad ac ec id ig nc ns rs ct ck mp ai "
    "au ia ua";

bool word_pair(char a, char b) {
    a = is_upper(a) ? char(a - 'A' + 'a') : a;
    b = is_upper(b) ? char(b - 'A' + 'a') : b;
    for (size_t i = 0; i + 1 < kWordPairs.size(); i += 3)
        if (kWordPairs[i] == a && kWordPairs[i + 1] == b) return true;
    return false;
}

bool looks_random(std::string_view w) {
    if (w.size() < 24 || w.size() > 256 || looks_hexadecimal(w)) return false;
    bool upper = false, lower = false;
    size_t runs = 1, word_pairs = 0;
    std::array<uint16_t, 128> counts{};
    for (size_t i = 0; i < w.size(); ++i) {
        const char c = w[i];
        upper = upper || is_upper(c);
        lower = lower || is_lower(c);
        ++counts[static_cast<unsigned char>(c) & 0x7f];
        if (i == 0) continue;
        if (char_class(c) != char_class(w[i - 1])) ++runs;
        if (char_class(c) < 2 && char_class(w[i - 1]) < 2 && word_pair(w[i - 1], c)) ++word_pairs;
    }
    if (!upper || !lower) return false;
    // Paths and dashed names: base64 has a symbol in about one character of 32.
    if (size_t(counts['/'] + counts['-'] + counts['_'] + counts['+']) > w.size() / 8) return false;
    // Random base62 changes class every 1.6 characters on average, and hardly ever less often than
    // every 2.6; names in code ("parseUtf8Json") come close, so the letter pairs decide below.
    if (double(w.size()) / double(runs) > 2.6) return false;
    // "getUserProfileImageUrl2x", "Laporan2026Final": made of words.
    if (double(word_pairs) > 0.3 * double(w.size() - 1)) return false;
    double entropy = 0;
    for (uint16_t n : counts) {
        if (n == 0) continue;
        const double p = double(n) / double(w.size());
        entropy -= p * std::log2(p);
    }
    return entropy >= 3.8;
}

// A whitespace-separated piece of text that is an address or carries base64 data or a subresource
// integrity hash: its random-looking parts are ids and digests, not secrets.
bool chunk_is_address_or_data(std::string_view chunk) {
    return chunk.find("://") != std::string_view::npos || chunk.find("base64,") != std::string_view::npos ||
           chunk.find("sha256-") != std::string_view::npos || chunk.find("sha384-") != std::string_view::npos ||
           chunk.find("sha512-") != std::string_view::npos || chunk.find("www.") != std::string_view::npos;
}

}  // namespace

std::optional<SecretHit> find_prefixed_token(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != 'g' && c != 'x' && c != 'h' && c != 's' && c != 'r' && c != 'w' && c != 'A') continue;
        if (!at_boundary(text, i)) continue;
        for (const Prefix& p : kPrefixes) {
            if (text.compare(i, p.text.size(), p.text) != 0) continue;
            const size_t body = i + p.text.size();
            size_t end = 0;
            if (p.max_body == 0) {
                end = slack_webhook_end(text, body);
                if (end == 0) continue;
            } else {
                end = run_end_within(text, body, p.max_body + 1, [&](char ch) { return in_alphabet(ch, p.body); });
                const size_t n = end - body;
                if (n < p.min_body || n > p.max_body) continue;
            }
            return SecretHit{p.kind, i, end - i};
        }
    }
    return std::nullopt;
}

std::optional<SecretHit> find_jwt(std::string_view text) {
    for (size_t at = text.find("eyJ"); at != std::string_view::npos; at = text.find("eyJ", at + 1)) {
        if (at > 0 && base64url(text[at - 1])) continue;
        const size_t header_end = run_end(text, at, base64url);
        if (header_end - at < 10 || header_end >= text.size() || text[header_end] != '.') continue;
        const size_t payload = header_end + 1;
        if (text.compare(payload, 3, "eyJ") != 0) continue;
        const size_t payload_end = run_end(text, payload, base64url);
        if (payload_end - payload < 10 || payload_end >= text.size() || text[payload_end] != '.') continue;
        const size_t signature_end = run_end(text, payload_end + 1, base64url);
        if (signature_end - payload_end - 1 < 16) continue;
        return SecretHit{SecretKind::Jwt, at, signature_end - at};
    }
    return std::nullopt;
}

std::optional<SecretHit> find_random_token(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        i = run_end(text, i, is_space);
        const size_t chunk_end = run_end(text, i, [](char c) { return !is_space(c); });
        const std::string_view chunk = text.substr(i, chunk_end - i);
        if (chunk.size() >= 24 && !chunk_is_address_or_data(chunk)) {
            for (size_t w = 0; w < chunk.size();) {
                const size_t end = run_end(chunk, w, base64ish);
                if (end > w && looks_random(chunk.substr(w, end - w)))
                    return SecretHit{SecretKind::RandomToken, i + w, end - w};
                w = end + 1;
            }
        }
        i = chunk_end;
    }
    return std::nullopt;
}

}  // namespace vornic
