#pragma once

#include <cstddef>

#include "secrets/secret_kind.hpp"

namespace vornic {

// Where a rule found a secret in a text: its kind and the bytes of the secret itself (the value of an
// assignment, not its name; the number without the words around it).
struct SecretHit {
    SecretKind kind = SecretKind::RandomToken;
    size_t offset = 0;
    size_t length = 0;
    friend bool operator==(const SecretHit&, const SecretHit&) = default;
};

}  // namespace vornic
