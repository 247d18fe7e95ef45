/*
 * Maps a clip's content to its kind, and a kind to its stored name and back. The reverse look-up
 * goes through clip_kind_name, so the two directions cannot disagree.
 */
#include "history/clip_kind.hpp"

#include <type_traits>

namespace vornic {

ClipKind clip_kind(const ClipContent& content) {
    return std::visit(
        [](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, ClipText>)
                return ClipKind::Text;
            else if constexpr (std::is_same_v<T, ClipFiles>)
                return ClipKind::Files;
            else {
                // A new content type stops the build here instead of passing as an image.
                static_assert(std::is_same_v<T, RgbaImage>, "every content variant has its kind");
                return ClipKind::Image;
            }
        },
        content);
}

std::string_view clip_kind_name(ClipKind kind) {
    switch (kind) {
        case ClipKind::Text: return "text";
        case ClipKind::Files: return "files";
        case ClipKind::Image: return "image";
    }
    // Reached only for a value that is none of the enumerators.
    return "text";
}

std::optional<ClipKind> clip_kind_from_name(std::string_view name) {
    for (ClipKind kind : {ClipKind::Text, ClipKind::Files, ClipKind::Image})
        if (clip_kind_name(kind) == name) return kind;
    return std::nullopt;
}

}  // namespace vornic
