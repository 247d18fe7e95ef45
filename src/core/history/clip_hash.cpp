/*
 * Feeds a kind-specific prefix and the content into one BLAKE3 state and returns its digest.
 * clip_hash picks the branch by the content's variant and hands text and images to their own
 * functions; file lists are hashed in place. Nothing is shared between calls.
 */
#include "history/clip_hash.hpp"

#include <array>

namespace vornic {
namespace {

// Fixes the byte order, so the same image hashes alike on every machine.
void put_u32_le(Blake3& h, uint32_t v) {
    std::array<uint8_t, 4> b{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                             static_cast<uint8_t>(v >> 24)};
    h.update(std::span<const uint8_t>(b));
}

}  // namespace

Hash32 clip_hash_text(std::string_view text) {
    Blake3 h;
    // The length is given because a view built from the literal alone would end before its NUL.
    h.update(std::string_view("text\0", 5));
    // Feed the runs between CR LF pairs, each pair as a lone LF, without copying the text.
    size_t start = 0;
    // A CR without a following LF stays as it is and keeps its own hash.
    for (size_t pos = text.find("\r\n"); pos != std::string_view::npos; pos = text.find("\r\n", start)) {
        h.update(text.substr(start, pos - start));
        h.update(std::string_view("\n"));
        start = pos + 2;
    }
    h.update(text.substr(start));
    return h.finalize();
}

Hash32 clip_hash_image(uint32_t width, uint32_t height, std::span<const uint8_t> pixels) {
    Blake3 h;
    h.update(std::string_view("image\0", 6));
    put_u32_le(h, width);
    put_u32_le(h, height);
    h.update(pixels);
    return h.finalize();
}

Hash32 clip_hash(const ClipContent& content) {
    if (const auto* text = std::get_if<ClipText>(&content)) return clip_hash_text(text->text);
    if (const auto* files = std::get_if<ClipFiles>(&content)) {
        Blake3 h;
        h.update(std::string_view("files\0", 6));
        for (size_t i = 0; i < files->paths.size(); ++i) {
            if (i > 0) h.update(std::string_view("\n"));
            h.update(std::string_view(files->paths[i]));
        }
        return h.finalize();
    }
    const auto& image = std::get<RgbaImage>(content);
    return clip_hash_image(image.width, image.height, image.pixels);
}

}  // namespace vornic
