#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/app_error.hpp"
#include "image/image.hpp"
#include "image/parallel_jobs.hpp"

namespace vornic {

// How hard the encoder works. Fast suits screenshots and thumbnails: the SUB filter on every row and
// deflate at its lowest level, streamed a band of rows at a time (image/png_writer.hpp), encode a 4K screenshot many
// times faster than the codec's defaults at a size close to theirs. CodecDefault keeps the codec's own level and
// adaptive filter choice (for comparison).
enum class PngEncoding { Fast, CodecDefault };

// The RGBA bytes (width x height x 4) that a PNG's header asks for, or none when the data does not
// begin with a PNG signature and header.
std::optional<uint64_t> png_rgba_bytes(std::span<const uint8_t> png);

// Decodes a PNG of any colour type and bit depth (palette, grey, grey+alpha, RGB, RGBA; 1 to 16 bits;
// transparency chunks applied) into 8-bit RGBA, top row first. A PNG whose header asks for more than
// max_rgba_bytes of pixels is refused before anything is inflated, and the codec keeps no chunk
// larger than the data and no more of ancillary chunks than a few megabytes or the data's size. Failure is Internal
// with the codec's text.
Result<RgbaImage> decode_png(std::span<const uint8_t> png, uint64_t max_rgba_bytes = kNoImageLimit);

// Encodes width x height 8-bit RGBA pixels (top row first, no row padding) as an 8-bit RGBA PNG.
// The buffer must hold at least width * height * 4 bytes; failure is Internal with the codec's text.
// jobs, when given, compresses a Fast encoding's bands of rows at once (image/png_writer.hpp).
Result<std::vector<uint8_t>> encode_png(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                        PngEncoding encoding = PngEncoding::Fast, ParallelJobs* jobs = nullptr);
inline Result<std::vector<uint8_t>> encode_png(const RgbaImage& image, PngEncoding encoding = PngEncoding::Fast,
                                               ParallelJobs* jobs = nullptr) {
    return encode_png(image.pixels, image.width, image.height, encoding, jobs);
}

}  // namespace vornic
