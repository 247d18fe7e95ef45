#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "secrets/detect_secret.hpp"
#include "secrets/token_rules.hpp"

namespace vornic {
namespace {

struct DetectCase {
    std::string_view text;
    std::optional<SecretKind> kind;
    std::string_view secret = {};  // the bytes the hit names, when it matters
};

std::string describe(const std::optional<SecretHit>& hit) {
    return hit ? std::string(secret_kind_name(hit->kind)) : std::string("nothing");
}

void check(const DetectCase& c) {
    const auto hit = detect_secret(c.text);
    ASSERT_EQ(hit.has_value(), c.kind.has_value()) << "text: " << c.text << "\nfound: " << describe(hit);
    if (!hit) return;
    EXPECT_EQ(hit->kind, *c.kind) << c.text << "\nfound: " << describe(hit);
    ASSERT_LE(hit->offset + hit->length, c.text.size());
    if (!c.secret.empty()) {
        EXPECT_EQ(c.text.substr(hit->offset, hit->length), c.secret) << c.text;
    }
}

constexpr auto kNone = std::nullopt;

TEST(DetectSecret, PrivateKeyBlocks) {
    const DetectCase cases[] = {
        {"-----BEGIN RSA PRIVATE KEY-----\nMIIEpAIBAAKCAQEA7\n-----END RSA PRIVATE KEY-----\n", SecretKind::PrivateKey,
         "-----BEGIN RSA PRIVATE KEY-----\nMIIEpAIBAAKCAQEA7\n-----END RSA PRIVATE KEY-----"},
        {"key:\n-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA", SecretKind::PrivateKey},  // cut off
        {"-----BEGIN ENCRYPTED PRIVATE KEY-----\nMIIFHDBOBgkqhkiG\n-----END ENCRYPTED PRIVATE KEY-----",
         SecretKind::PrivateKey},
        {"-----BEGIN PGP PRIVATE KEY BLOCK-----\n\nlQOYBF\n-----END PGP PRIVATE KEY BLOCK-----",
         SecretKind::PrivateKey},
        // Published on purpose: public keys and certificates.
        {"-----BEGIN PUBLIC KEY-----\nMIIBIjANBgkqh\n-----END PUBLIC KEY-----", kNone},
        {"-----BEGIN CERTIFICATE-----\nMIIDdzCCAl+gAwIBAgIE\n-----END CERTIFICATE-----", kNone},
        {"ssh-ed25519 AAAAC3NzaC1lZDI1NTE5 budi@laptop", kNone},
        {"the header says -----BEGIN and nothing else", kNone},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(DetectSecret, TokensWithTheirIssuersPrefix) {
    const DetectCase cases[] = {
        {"ghp_1a2B3c4D5e6F7g8H9i0JkLmNoPqRsTuVwXyZ", SecretKind::GitHubToken},
        {"export GITHUB_TOKEN=gho_1a2B3c4D5e6F7g8H9i0JkLmNoPqRsTuVwXyZ", SecretKind::GitHubToken,
         "gho_1a2B3c4D5e6F7g8H9i0JkLmNoPqRsTuVwXyZ"},
        {"github_pat_11ABCDEFG0abcdefghijkl_mnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklm",
         SecretKind::GitHubToken},
        {"glpat-xYz12AbCdEfGhIjKlMn0", SecretKind::GitLabToken},
        {"SLACK=xoxb-123456789012-1234567890123-AbCdEfGhIjKlMnOpQrStUvWx", SecretKind::SlackToken},
        {"https://hooks.slack.com/services/T01ABCDEF/B02GHIJKL/aBcDeFgHiJkLmNoPqRsTuVwX", SecretKind::SlackToken},
        {"stripe.api_key = \"sk_live_4eC39HqLyjWDarjtT1zdp7dc\"", SecretKind::StripeKey,
         "sk_live_4eC39HqLyjWDarjtT1zdp7dc"},
        {"whsec_MfKQ9r8GKYqrTwjUPD8ILPZIo2LaLaSw", SecretKind::StripeKey},
        {"key=AIzaSyA1b2C3d4E5f6G7h8I9j0KlMnOpQrStUvW", SecretKind::GoogleApiKey},
        {"aws_access_key_id = AKIAIOSFODNN7EXAMPLE", SecretKind::AwsKey, "AKIAIOSFODNN7EXAMPLE"},
        {"ASIAY34FZKBOKMUTVV7A", SecretKind::AwsKey},
    };
    for (const auto& c : cases)
        check(c);
    // The prefix without the body the issuer gives it. (Random-looking ones among these are still
    // found by the random-token rule, which the whole detector applies after this one.)
    for (std::string_view text : {
             "ghp_test is the prefix of a classic token",
             "ghp_1a2B3c4D5e6F7g8H9i0JkLmNoPqRsTuVwXyZ9",  // 37 characters after the prefix
             "the variable glpat-short is too short",
             "pk_live_51H8xYzAbCdEfGhIjKlMnOp is a publishable key",
             "AKIA is how AWS key ids begin; AKIAIOSFODNN7 is cut short",
             "the AKIAIOSFODNN7EXAMPLEX id has 21 characters",
             "mask_live_4eC39HqLyjWDarjtT1zdp7dc",  // "sk_live_" inside another word
             "https://hooks.slack.com/services/T01/B02/short",
         })
        EXPECT_EQ(find_prefixed_token(text), std::nullopt) << text;
}

TEST(DetectSecret, JsonWebTokens) {
    const DetectCase cases[] = {
        {"Authorization: Bearer "
         "eyJhbGciOiAiSFMyNTYiLCAidHlwIjogIkpXVCJ9.eyJzdWIiOiAiMTIzNDU2Nzg5MCIsICJuYW1lIjogIkJ1ZGkifQ."
         "SflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV_adQssw5c",
         SecretKind::Jwt},
        {"keyJohn.eyJane.something", kNone},
    };
    for (const auto& c : cases)
        check(c);
    for (std::string_view text : {
             "eyJhbGciOiAiSFMyNTYiLCAidHlwIjogIkpXVCJ9.eyJzdWIiOiAiMTIzNDU2Nzg5MCJ9.",  // no signature
             "eyJhbGciOiAiSFMyNTYiLCAidHlwIjogIkpXVCJ9",                                // a header alone
             "xeyJhbGciOiAiSFMyNTYiLCAidHlwIjogIkpXVCJ9.eyJzdWIiOiAiMTIzNDU2Nzg5MCJ9.SflKxwRJSMeKKF2QT4fwpMeJf36",
         })
        EXPECT_EQ(find_jwt(text), std::nullopt) << text;
}

TEST(DetectSecret, CardIbanNikAndNpwpNumbers) {
    const DetectCase cases[] = {
        {"4111111111111111", SecretKind::CardNumber},
        {"Kartu: 4111 1111 1111 1111 exp 12/29", SecretKind::CardNumber, "4111 1111 1111 1111"},
        {"5555-5555-5555-4444", SecretKind::CardNumber},
        {"amex 3782 822463 10005", SecretKind::CardNumber, "3782 822463 10005"},
        {"Transfer ke DE89 3704 0044 0532 0130 00 ya", SecretKind::Iban, "DE89 3704 0044 0532 0130 00"},
        {"GB82WEST12345698765432", SecretKind::Iban},
        {"NIK: 3578015708900003", SecretKind::Nik, "3578015708900003"},
        {"NPWP 01.234.567.8-901.000", SecretKind::Npwp, "01.234.567.8-901.000"},
        {"NPWP saya 012345678901000", SecretKind::Npwp},
        // Numbers that are something else.
        {"4111111111111112", kNone},  // Luhn fails
        {"4111 1111 1111 1112", kNone},
        {"4111 11111111 1111", kNone},       // not a grouping cards are printed in
        {"4111-1111 1111-1111", kNone},      // mixed separators
        {"order 41111111111111115", kNone},  // 23 digits
        {"id=a4111111111111111", kNone},     // joined to a letter
        {"hubungi +62 812-3456-7890 atau 0812 3456 7890", kNone},
        {"timestamp 1735689600000", kNone},
        {"DE88 3704 0044 0532 0130 00", kNone},  // IBAN check digits off
        {"3578010013900003", kNone},             // NIK with day 00, and no card
        {"012345678901000", kNone},              // 15 digits without the word NPWP
        {"Rp 4.111.111.111.111.111", kNone},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(DetectSecret, PasswordsGivenByName) {
    const DetectCase cases[] = {
        {"DB_PASSWORD=s3cr3t!Pa55", SecretKind::Password, "s3cr3t!Pa55"},
        {"MYSQL_ROOT_PASSWORD=hunterbudi", SecretKind::Password, "hunterbudi"},  // the .env form takes a word
        {"{\"password\": \"Tr0ub4dor&3\"}", SecretKind::Password, "Tr0ub4dor&3"},
        {"api_key: 9f8e7d6c5b4a", SecretKind::Password, "9f8e7d6c5b4a"},
        {"client_secret := \"abc123def456\"", SecretKind::Password, "abc123def456"},
        {"'token' => 'Zx81kq02mm'", SecretKind::Password, "Zx81kq02mm"},
        {"kata sandi: Mangga#77", SecretKind::Password, "Mangga#77"},
        {"Password: hunter22", SecretKind::Password, "hunter22"},
        {"DATABASE_URL=postgres://app:Sup3rS3cret@db.local:5432/app", SecretKind::Password, "Sup3rS3cret"},
        // Code that names a password without holding one, and prose.
        {"password = request.form.password", kNone},
        {"password = request.form[\"password\"]", kNone},
        {"password: Mvlt7p5vi.BJQzMHk", SecretKind::Password, "Mvlt7p5vi.BJQzMHk"},
        {"const token = getToken(user);", kNone},
        {"password: ${DB_PASSWORD}", kNone},
        {"token: string;", kNone},
        {"if (password == \"abc12345\") {", kNone},
        {"password: hashed_password,", kNone},
        {"\"password\": \"******\"", kNone},
        {"password = password", kNone},
        {"password: null", kNone},
        {"Lupa password: klik tautan di email", kNone},
        {"token: biasanya berlaku satu jam", kNone},
        {"password_hash = bcrypt(pw)", kNone},
        {"max_tokens=4096", kNone},
        {"see https://example.com/login?next=/home", kNone},
        {"mailto:budi@example.com", kNone},
        {"pwd: ok", kNone},  // too short
    };
    for (const auto& c : cases)
        check(c);
}

TEST(DetectSecret, OneTimeCodesInShortMessages) {
    const DetectCase cases[] = {
        {"Kode OTP Anda 482913. Jangan berikan kode ini kepada siapa pun.", SecretKind::OneTimeCode, "482913"},
        {"Your verification code is 7730", SecretKind::OneTimeCode, "7730"},
        {"<#> 12345678 adalah kode verifikasi WhatsApp Anda", SecretKind::OneTimeCode, "12345678"},
        {"G-582014 is your Google verification code", SecretKind::OneTimeCode, "582014"},
        // Codes that are no one-time codes, and numbers that are something else.
        {"Kode pos 40115, Bandung", kNone},
        {"HTTP status code 4040 is not a thing", kNone},
        {"Rapat jam 10:30, kode ruangan di email", kNone},
        {"Kode verifikasi dikirim 02/01/2027", kNone},
        {"Harga Rp 150000, kode promo HEMAT", kNone},
        {"Your code is 123", kNone},                      // three digits
        {"Meet me at gate 4821 tomorrow", kNone},         // no word about a code
        {"Rapat Q3 2026, kode ruangan menyusul", kNone},  // a year
        {"Kode OTP: 2913", SecretKind::OneTimeCode},
    };
    for (const auto& c : cases)
        check(c);
    std::string long_text(300, 'a');
    long_text += " kode OTP 482913";
    check({long_text, kNone});  // not a short message
}

TEST(DetectSecret, RandomLookingTokens) {
    const DetectCase cases[] = {
        {"aws_secret wJa9rXUtnFEM4/K7MDxNG+bPxRfiCYzq8Ld2", SecretKind::RandomToken},
        {"SECRET 8fK2pQ9xLm3Rt7Vw1Yz5Bn4Hc6Jd0Ge", SecretKind::RandomToken, "8fK2pQ9xLm3Rt7Vw1Yz5Bn4Hc6Jd0Ge"},
        {"q3T9-xZ1_bN7mK2pL8vR4cW6yH0jF5dS", SecretKind::RandomToken},
        // Hexadecimal, identifiers, paths, addresses and data.
        {"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", kNone},
        {"3F2504E0-4F89-11D3-9A0C-0305E82C3301", kNone},
        {"getUserProfileImageUrlForSize2x", kNone},
        {"Int32ToFloat64ConverterV2Implementation", kNone},
        {"/home/budi/Dokumen/Laporan2026/Final/Revisi3.docx", kNone},
        {"/home/budi/Projects/src/vornic-2.1/core/index.ts", kNone},
        {"https://drive.google.com/file/d/1BxiMVs0XRA5nFMdKvBdBZjgmUUqptlbs74OgvE2upms/view", kNone},
        {"\"integrity\": \"sha512-Hk3qV7x9Lm2Pq8Rt4Yz1Bn6Wc5Jd0GeFk3qV7x9Lm2Pq8Rt4Yz1Bn6Wc5Jd0Ge==\"", kNone},
        {"<img src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk\">", kNone},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij", kNone},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(DetectSecret, OnlyTheScannedPrefixOfAHugeTextCounts) {
    std::string text(kSecretScanBytes - 100, 'a');
    text += " ghp_1a2B3c4D5e6F7g8H9i0JkLmNoPqRsTuVwXyZ ";
    EXPECT_EQ(describe(detect_secret(text)), "github");
    std::string beyond(kSecretScanBytes + 10, 'a');
    beyond += " ghp_1a2B3c4D5e6F7g8H9i0JkLmNoPqRsTuVwXyZ";
    EXPECT_EQ(detect_secret(beyond), std::nullopt);
    // A cut inside a multi-byte character goes back to its start.
    std::string accents;
    while (accents.size() < kSecretScanBytes + 8)
        accents += "\xC3\xA9";
    EXPECT_EQ(detect_secret(accents.substr(1)), std::nullopt);
}

TEST(DetectSecret, TheMaskedPreviewShowsTheKindAndATailOnlyWhereItIsSafe) {
    const struct {
        std::string_view text;
        std::string_view preview;
    } cases[] = {
        {"ghp_1a2B3c4D5e6F7g8H9i0JkLmNoPqRsTuVa3f9", "token GitHub \u2022\u2022\u2022\u2022a3f9"},
        {"card 4111 1111 1111 1234 ok", "nomor kartu \u2022\u2022\u2022\u2022"},  // not a valid number: see below
        {"4012 8888 8888 1881", "nomor kartu \u2022\u2022\u2022\u20221881"},
        {"DB_PASSWORD=s3cr3t!Pa55", "kata sandi \u2022\u2022\u2022\u2022"},
        {"Kode OTP Anda 482913", "kode OTP \u2022\u2022\u2022\u2022"},
        {"-----BEGIN RSA PRIVATE KEY-----\nAAAA\n-----END RSA PRIVATE KEY-----",
         "kunci privat \u2022\u2022\u2022\u2022"},
    };
    for (const auto& c : cases) {
        const auto hit = detect_secret(c.text);
        if (!hit) {
            EXPECT_EQ(c.text, "card 4111 1111 1111 1234 ok");  // fails Luhn: nothing to mask
            continue;
        }
        EXPECT_EQ(masked_preview(c.text, *hit), c.preview) << c.text;
        // The preview never holds more of the secret than its last four characters.
        const std::string_view secret = c.text.substr(hit->offset, hit->length);
        if (secret.size() > 8) {
            EXPECT_EQ(masked_preview(c.text, *hit).find(secret.substr(0, 8)), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace vornic
