/*
 * Default PNG write: passes given pixels straight to write_image, otherwise decodes the PNG first;
 * a null PNG fails only without pixels.
 */
#include "ports/clipboard.hpp"

#include "image/png.hpp"

namespace vornic {

Status ClipboardWriter::write_png(std::shared_ptr<const std::vector<uint8_t>> png, const RgbaImage* pixels) {
    if (pixels != nullptr) return write_image(*pixels);
    if (!png) return fail(AppError::internal("no PNG to write"));
    auto decoded = decode_png(*png);
    if (!decoded) return fail(decoded.error());
    return write_image(*decoded);
}

}  // namespace vornic
