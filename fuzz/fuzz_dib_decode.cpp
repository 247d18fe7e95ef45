// The DIB and BMP decoders against arbitrary bytes: they must answer every input without reading
// outside it, hold to a pixel limit exactly, and what they decode must survive a CF_DIBV5 round trip
// unchanged.
#include <cstdint>
#include <span>

#include "clipboard/dib.hpp"
#include "clipboard/offered_image.hpp"

using namespace vornic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the entry point, so one corpus covers all three.
    std::span<const uint8_t> bytes(data + 1, size - 1);
    ImageDecode decoded = data[0] % 3 == 0   ? decode_dib(bytes)
                          : data[0] % 3 == 1 ? decode_dibv5(bytes)
                                             : decode_bmp(bytes);
    if (!decoded) {
        if (decoded.error().empty()) __builtin_trap();
        return 0;
    }
    const RgbaImage& image = *decoded;
    if (image.width == 0 || image.height == 0 || image.pixels.size() != size_t{image.width} * image.height * 4)
        __builtin_trap();
    // The same data read from the clipboard with a limit one byte short is refused from its header.
    const auto format = data[0] % 3 == 0   ? OfferedImageFormat::Dib
                        : data[0] % 3 == 1 ? OfferedImageFormat::DibV5
                                           : OfferedImageFormat::Bmp;
    auto refused = decode_offered_image(format, bytes, image.pixels.size() - 1);
    if (refused || refused.error() != ClipboardReadError::TooLarge ||
        refused.error().needed_bytes != image.pixels.size())
        __builtin_trap();
    auto within = decode_offered_image(format, bytes, image.pixels.size());
    if (!within || *within != image) __builtin_trap();
    auto encoded = encode_dibv5(image);
    if (!encoded) __builtin_trap();
    auto again = decode_dibv5(*encoded);
    if (!again || *again != image) __builtin_trap();
    return 0;
}
