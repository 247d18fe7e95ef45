// The clipboard PNG reader against arbitrary bytes, within a pixel limit the input picks: it must
// answer every input, never hand back more than the limit (a bomb that slipped past the header check
// shows as memory over the fuzzer's limit), and what it decodes must be whole and survive a round trip.
#include <cstdint>
#include <span>

#include "clipboard/clipboard_png.hpp"
#include "clipboard/offered_image.hpp"
#include "util/png.hpp"

using namespace vornic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes pick the limit, in steps of 256 bytes up to 16 MiB.
    const uint64_t limit = (uint64_t{data[0]} << 8 | data[1]) << 8;
    const std::span<const uint8_t> bytes(data + 2, size - 2);
    auto read = decode_offered_image(OfferedImageFormat::Png, bytes, limit);
    if (!read) {
        if (read.error() == ClipboardReadError::TooLarge) {
            auto claimed = png_rgba_bytes(bytes);
            if (!claimed || *claimed <= limit || read.error().needed_bytes != *claimed) __builtin_trap();
        } else if (read.error() != ClipboardReadError::ConversionFailed) {
            __builtin_trap();
        }
        return 0;
    }
    const RgbaImage& image = *read;
    if (image.width == 0 || image.height == 0 || image.pixels.size() != uint64_t{image.width} * image.height * 4 ||
        image.pixels.size() > limit)
        __builtin_trap();
    auto encoded = encode_clipboard_png(image);
    if (!encoded) __builtin_trap();
    auto again = decode_clipboard_png(*encoded, image.pixels.size());
    if (!again || *again != image) __builtin_trap();
    return 0;
}
