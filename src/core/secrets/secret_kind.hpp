#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vornic {

// What a text that looks like a secret was taken for. Each kind has a stored name (the history's
// secret_kind column) and the words the popup shows and a search matches.
enum class SecretKind : uint8_t {
    PrivateKey,    // a PEM or OpenSSH private key block
    AwsKey,        // an AWS access key id
    GitHubToken,   // a GitHub personal, OAuth, app or fine-grained token
    GitLabToken,   // a GitLab personal, deploy, runner or OAuth token
    SlackToken,    // a Slack bot, user or app token, or an incoming-webhook address
    StripeKey,     // a Stripe secret or restricted key, or a webhook signing secret
    GoogleApiKey,  // a Google API key
    Jwt,           // a signed JSON web token
    Password,      // a password, secret or token written as an assignment, or inside an address
    CardNumber,    // a payment card number that passes the Luhn check
    Iban,          // an IBAN whose check digits hold
    Nik,           // an Indonesian identity number (NIK) with a valid region and birth date
    Npwp,          // an Indonesian tax number (NPWP)
    OneTimeCode,   // a one-time code in a short message about it
    RandomToken,   // a long token of random-looking characters
};

// The stored name: "github", "card" and so on.
std::string_view secret_kind_name(SecretKind kind);

// The kind a stored name stands for; none for a name this build does not know.
std::optional<SecretKind> secret_kind_from_name(std::string_view name);

// What the popup calls it, in the user's language: "token GitHub", "nomor kartu".
std::string_view secret_kind_label(SecretKind kind);

// Whether the masked preview may show the secret's last four characters: yes for long tokens and
// numbers (they are recognised by their end, as card numbers are), no where four characters are much
// of the secret (passwords, one-time codes) or say nothing (the end line of a key block).
bool secret_kind_shows_tail(SecretKind kind);

// Every kind, in declaration order.
inline constexpr SecretKind kAllSecretKinds[] = {
    SecretKind::PrivateKey, SecretKind::AwsKey,      SecretKind::GitHubToken,  SecretKind::GitLabToken,
    SecretKind::SlackToken, SecretKind::StripeKey,   SecretKind::GoogleApiKey, SecretKind::Jwt,
    SecretKind::Password,   SecretKind::CardNumber,  SecretKind::Iban,         SecretKind::Nik,
    SecretKind::Npwp,       SecretKind::OneTimeCode, SecretKind::RandomToken,
};

}  // namespace vornic
