#pragma once

#include <cstdint>
#include <optional>

#include "history/clip.hpp"
#include "secrets/secret_kind.hpp"
#include "settings/settings.hpp"

namespace vornic {

// What the history does with a copied text, by the secret settings: record it as it is, record it
// masked (with its removal time when the settings give one), or leave it out.
struct SecretVerdict {
    bool record = true;
    std::optional<SecretKind> kind;  // the secret found, if any
};

// Looks for a secret in the text. Record: nothing changes. Mask: the text gets its secret mark (kind,
// masked preview, and now_ms plus the expiry when there is one). Skip: record is false.
SecretVerdict mark_secret(ClipText& clip, const HistorySettings& settings, int64_t now_ms);

}  // namespace vornic
