#include "settings/secret_handling.hpp"

namespace vornic {

std::string_view secret_handling_name(SecretHandling handling) {
    switch (handling) {
        case SecretHandling::Record: return "record";
        case SecretHandling::Skip: return "skip";
        case SecretHandling::Mask: break;
    }
    return "mask";
}

std::optional<SecretHandling> secret_handling_from_name(std::string_view name) {
    for (SecretHandling h : {SecretHandling::Record, SecretHandling::Mask, SecretHandling::Skip})
        if (secret_handling_name(h) == name) return h;
    return std::nullopt;
}

}  // namespace vornic
