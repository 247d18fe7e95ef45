/*
 * Picks the target size from the image's dimensions, resamples the pixels to it and encodes the
 * result as a PNG.
 */
#include "history/clip_thumbnail.hpp"

#include "image/thumbnail.hpp"

namespace vornic {

Result<std::vector<uint8_t>> clip_thumbnail_png(const RgbaImage& image, PngEncoding encoding) {
    ImageSize size = thumbnail_size(image.width, image.height);
    RgbaImage thumb = area_average_resize(image.pixels, image.width, image.height, size);
    return encode_png(thumb, encoding);
}

}  // namespace vornic
