// The DIB and BMP decoders against arbitrary bytes: they must answer every input without reading
// outside it, and what they decode must survive a CF_DIBV5 round trip unchanged.
#include <cstdint>
#include <span>

#include "clipboard/dib.hpp"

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
    auto encoded = encode_dibv5(image);
    if (!encoded) __builtin_trap();
    auto again = decode_dibv5(*encoded);
    if (!again || *again != image) __builtin_trap();
    return 0;
}
