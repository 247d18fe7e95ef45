// The clipboard PNG reader against arbitrary bytes, within a pixel limit the input picks: it must
// answer every input, never hand back more than the limit (a bomb that slipped past the header check
// shows as memory over the fuzzer's limit), and what it decodes must be whole and survive a round trip.
// The chunks' checksums are repaired first (below), so mutations get past them.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "clipboard/clipboard_png.hpp"
#include "clipboard/offered_image.hpp"
#include "image/png.hpp"

using namespace vornic;

namespace {

uint32_t crc32_of(std::span<const uint8_t> bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Mutated chunks almost never keep a right CRC, and the codec stops at the first wrong one: the
// checksums are set right again, so the fuzzer reaches what lies behind them.
void repair_chunk_crcs(std::vector<uint8_t>& png) {
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint64_t length =
            uint64_t{png[at]} << 24 | uint64_t{png[at + 1]} << 16 | uint64_t{png[at + 2]} << 8 | png[at + 3];
        if (length > png.size() - at - 12) return;
        const uint32_t crc = crc32_of(std::span(png).subspan(at + 4, 4 + length));
        const size_t end = at + 8 + length;
        for (int i = 0; i < 4; ++i)
            png[end + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        at = end + 4;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes pick the limit, in steps of 256 bytes up to 16 MiB.
    const uint64_t limit = (uint64_t{data[0]} << 8 | data[1]) << 8;
    std::vector<uint8_t> png(data + 2, data + size);
    repair_chunk_crcs(png);
    const std::span<const uint8_t> bytes(png);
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
