#include "clipboard/secret_marking.hpp"

#include "secrets/detect_secret.hpp"

namespace vornic {

SecretVerdict mark_secret(ClipText& clip, const HistorySettings& settings, int64_t now_ms) {
    if (settings.secret_handling == SecretHandling::Record) return {};
    const auto hit = detect_secret(clip.text);
    if (!hit) return {};
    if (settings.secret_handling == SecretHandling::Skip) return {false, hit->kind};
    std::optional<int64_t> expires_at;
    if (settings.secret_expiry_minutes > 0) expires_at = now_ms + int64_t{settings.secret_expiry_minutes} * 60'000;
    clip.secret = ClipSecret{std::string(secret_kind_name(hit->kind)), masked_preview(clip.text, *hit), expires_at};
    return {true, hit->kind};
}

}  // namespace vornic
