#include "secrets/secret_kind.hpp"

namespace vornic {
namespace {

struct KindNames {
    SecretKind kind;
    std::string_view name;
    std::string_view label;
    bool tail;
};

constexpr KindNames kNames[] = {
    {SecretKind::PrivateKey, "private_key", "kunci privat", false},
    {SecretKind::AwsKey, "aws", "kunci AWS", true},
    {SecretKind::GitHubToken, "github", "token GitHub", true},
    {SecretKind::GitLabToken, "gitlab", "token GitLab", true},
    {SecretKind::SlackToken, "slack", "token Slack", true},
    {SecretKind::StripeKey, "stripe", "kunci Stripe", true},
    {SecretKind::GoogleApiKey, "google_api", "kunci API Google", true},
    {SecretKind::Jwt, "jwt", "token JWT", true},
    {SecretKind::Password, "password", "kata sandi", false},
    {SecretKind::CardNumber, "card", "nomor kartu", true},
    {SecretKind::Iban, "iban", "IBAN", true},
    {SecretKind::Nik, "nik", "NIK", true},
    {SecretKind::Npwp, "npwp", "NPWP", true},
    {SecretKind::OneTimeCode, "otp", "kode OTP", false},
    {SecretKind::RandomToken, "token", "token acak", true},
};

const KindNames& names_of(SecretKind kind) {
    for (const auto& n : kNames)
        if (n.kind == kind) return n;
    return kNames[0];
}

}  // namespace

std::string_view secret_kind_name(SecretKind kind) { return names_of(kind).name; }

std::optional<SecretKind> secret_kind_from_name(std::string_view name) {
    for (const auto& n : kNames)
        if (n.name == name) return n.kind;
    return std::nullopt;
}

std::string_view secret_kind_label(SecretKind kind) { return names_of(kind).label; }

bool secret_kind_shows_tail(SecretKind kind) { return names_of(kind).tail; }

}  // namespace vornic
