#include "clipboard/clipboard_png.hpp"

#include "clipboard/clipboard_texts.hpp"
#include "image/png.hpp"

namespace vornic {
namespace {

uint32_t be32(std::span<const uint8_t> d, size_t at) {
    return static_cast<uint32_t>(d[at]) << 24 | static_cast<uint32_t>(d[at + 1]) << 16 |
           static_cast<uint32_t>(d[at + 2]) << 8 | static_cast<uint32_t>(d[at + 3]);
}

// Deflate cannot expand data more than about 1032 times, so a header that needs more filtered bytes
// than that, even at one bit per pixel, lies about its size. Refusing it up front keeps a few bytes of
// clipboard data from making the decoder allocate gigabytes.
constexpr uint64_t kMaxInflateRatio = 1100;

bool claims_more_than_data_can_hold(std::span<const uint8_t> data) {
    if (data.size() < 24) return false;  // too short for a header: the codec reports it
    uint64_t width = be32(data, 16), height = be32(data, 20);
    uint64_t least_filtered_bytes = height * (1 + (width + 7) / 8);
    return least_filtered_bytes / kMaxInflateRatio > data.size();
}

}  // namespace

ImageDecode decode_clipboard_png(std::span<const uint8_t> data, uint64_t max_rgba_bytes) {
    if (claims_more_than_data_can_hold(data))
        return std::unexpected(std::string("png header claims more pixels than its data can hold"));
    auto decoded = decode_png(data, max_rgba_bytes);
    if (!decoded) return std::unexpected(decoded.error().detail());
    return std::move(*decoded);
}

Result<std::vector<uint8_t>> encode_clipboard_png(const RgbaImage& image) {
    // The codec trusts the buffer to hold width x height pixels; make sure it does.
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != static_cast<uint64_t>(image.width) * image.height * 4)
        return fail(clipboard_conversion_error());
    auto png = encode_png(image, PngEncoding::CodecDefault);
    if (!png) return fail(clipboard_conversion_error());
    return std::move(*png);
}

}  // namespace vornic
