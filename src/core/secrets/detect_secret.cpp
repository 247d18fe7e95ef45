#include "secrets/detect_secret.hpp"

#include "secrets/number_rules.hpp"
#include "secrets/phrase_rules.hpp"
#include "secrets/token_rules.hpp"

namespace vornic {

std::optional<SecretHit> detect_secret(std::string_view text) {
    if (text.size() > kSecretScanBytes) {
        size_t cut = kSecretScanBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text = text.substr(0, cut);
    }
    using Rule = std::optional<SecretHit> (*)(std::string_view);
    constexpr Rule kRules[] = {find_private_key_block, find_prefixed_token, find_jwt,         find_identity_number,
                               find_password,          find_one_time_code,  find_random_token};
    for (Rule rule : kRules)
        if (auto hit = rule(text)) return hit;
    return std::nullopt;
}

std::string masked_preview(std::string_view text, const SecretHit& hit) {
    std::string out(secret_kind_label(hit.kind));
    out += " \u2022\u2022\u2022\u2022";
    if (!secret_kind_shows_tail(hit.kind) || hit.offset > text.size()) return out;
    const std::string_view secret = text.substr(hit.offset, hit.length);
    // The last four letters or digits, leaving out separators ("4111 1111 1111 1111" ends "1111").
    std::string tail;
    for (size_t i = secret.size(); i-- > 0 && tail.size() < 4;) {
        const char c = secret[i];
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) tail.insert(tail.begin(), c);
    }
    if (secret.size() >= 12) out += tail;
    return out;
}

}  // namespace vornic
