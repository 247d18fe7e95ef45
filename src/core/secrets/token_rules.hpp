#pragma once

#include <optional>
#include <string_view>

#include "secrets/secret_hit.hpp"

// Secrets recognised by their own shape: service tokens whose issuers give them a fixed prefix, JSON
// web tokens, and long runs of random-looking characters. Each function looks through the whole text
// once and returns the first secret it finds.
namespace vornic {

// Tokens with a prefix their issuer puts there so that leaked ones can be found: GitHub ("ghp_",
// "github_pat_" ...), GitLab ("glpat-" ...), Slack ("xoxb-" ... and webhook addresses), Stripe
// ("sk_live_" ...), Google API keys ("AIza"), AWS access key ids ("AKIA", "ASIA").
std::optional<SecretHit> find_prefixed_token(std::string_view text);

// A JSON web token: three base64url parts joined by dots, the first two JSON objects (so they begin
// "eyJ", the encoding of '{"'), and a signature.
std::optional<SecretHit> find_jwt(std::string_view text);

// A token of 24 to 256 characters of the base64 alphabets that looks random rather than written:
// upper and lower case letters mixed, character classes changing often, few runs of four or more
// lower-case letters (which words and names in code are made of), and a high Shannon entropy.
// Hexadecimal runs (hashes, UUIDs, colours) are not taken: they are what ordinary texts hold, and a
// secret in hexadecimal cannot be told from them. Addresses and base64 data are left out too.
std::optional<SecretHit> find_random_token(std::string_view text);

}  // namespace vornic
