#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "secrets/secret_hit.hpp"

namespace vornic {

// The first secret found in a text being recorded, by the rules in order of how sure they are: key
// blocks, tokens with an issuer's prefix, JSON web tokens, card and identity numbers, passwords given
// by name, one-time codes, then random-looking tokens. Pure and without I/O.
// Only the first kSecretScanBytes of a longer text are looked at (cut back to a whole UTF-8
// character), so a text of any size costs at most that much; every rule makes one pass over what it
// looks at and a bounded amount of work at each byte.
std::optional<SecretHit> detect_secret(std::string_view text);

inline constexpr size_t kSecretScanBytes = 256 * 1024;

// What the history shows in place of a secret: its kind's words, then "••••" and, for kinds that
// allow it (secret_kind_shows_tail), the secret's last four characters: "token GitHub ••••a3f9".
std::string masked_preview(std::string_view text, const SecretHit& hit);

}  // namespace vornic
