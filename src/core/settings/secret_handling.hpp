#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vornic {

// What the history does with a copied text that looks like a secret (a token, a key, a card number).
// Masking is the default: the clip is kept, so a false alarm loses nothing the user copied, but the
// list shows only its kind, and a search finds it only by its kind.
enum class SecretHandling : uint8_t {
    Record,  // "record": recorded and shown like any text
    Mask,    // "mask": recorded masked, and removed secretExpiryMinutes after it was copied (0: kept)
    Skip,    // "skip": not recorded at all
};

// The JSON names "record", "mask", "skip".
std::string_view secret_handling_name(SecretHandling handling);
std::optional<SecretHandling> secret_handling_from_name(std::string_view name);

// The longest expiry a document keeps (a longer one is brought down to it, as the history limits are): a week.
inline constexpr uint32_t kMaxSecretExpiryMinutes = 7 * 24 * 60;

}  // namespace vornic
