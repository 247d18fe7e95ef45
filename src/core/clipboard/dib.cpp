/*
 * Converts between Windows bitmaps and RGBA images stored top row first. Decoding is a chain:
 * read_header extracts the fields, plan validates them and chooses how pixels are read, finish
 * loads the palette and proves that every row lies within the data, and decode_rows converts
 * without bounds checks on the source. That order matters, since each step relies on what the
 * earlier ones refused. The caller's size limit is applied after plan, before the output is
 * allocated, and the size queries stop at the same point. Encoding writes a single form, a 32-bit
 * bottom-up DIBV5 with alpha.
 */
#include "clipboard/dib.hpp"

#include <array>
#include <bit>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "clipboard/clipboard_texts.hpp"

namespace vornic {
namespace {

// Compression codes of the bitmap header. Uncompressed and bit-field pixels are decoded; the
// others are named so that plan can refuse them with a specific message.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiJpeg = 4;
constexpr uint32_t kBiPng = 5;
constexpr uint32_t kBiAlphaBitfields = 6;

constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kBmpFileHeaderSize = 14;

std::unexpected<std::string> error(std::string text) { return std::unexpected(std::move(text)); }

// Little-endian reads; every caller has checked that the bytes exist.
uint16_t u16(std::span<const uint8_t> d, size_t at) { return static_cast<uint16_t>(d[at] | d[at + 1] << 8); }
// Each byte is widened to unsigned before its shift, so a high top byte does not land in the sign
// bit of an int.
uint32_t u32(std::span<const uint8_t> d, size_t at) {
    return static_cast<uint32_t>(d[at]) | static_cast<uint32_t>(d[at + 1]) << 8 |
           static_cast<uint32_t>(d[at + 2]) << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

// One colour channel held by a bit mask, widened or narrowed to 8 bits.
struct Channel {
    // Kept in its place within the pixel value; shift counts the zero bits below it and bits is
    // its width. A width of 0 means the channel is absent.
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    uint8_t extract(uint32_t pixel) const {
        if (bits == 0) return 0;
        uint32_t v = (pixel & mask) >> shift;
        // Wide fields keep their top 8 bits: a 10-bit 1023 becomes 1023 >> 2 = 255. This branch
        // also takes a 32-bit field, for which the 1u << bits below would be undefined.
        if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
        uint32_t max = (1u << bits) - 1;
        // Scales with rounding so that the largest value reaches 255. For 5 bits, 31 gives 255 and
        // 16 gives (4080 + 15) / 31 = 132.
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
};

std::optional<Channel> make_channel(uint32_t mask) {
    // Handled first because countr_zero(0) is 32, and shifting a 32-bit value by 32 is undefined.
    if (mask == 0) return Channel{};
    int shift = std::countr_zero(mask);
    uint32_t field = mask >> shift;
    // A field with a hole in it has no defined value; refuse it rather than guess.
    if ((field & (field + 1)) != 0) return std::nullopt;
    // A run of ones plus one shares no bit with the run. The mask 0x7C00 gives shift 10 and field
    // 0x1F, and 0x1F & 0x20 is 0, so it has 5 bits. A field of 0b101 fails, as 5 & 6 is 4.
    return Channel{mask, shift, std::popcount(field)};
}

// Masks over the little-endian pixel value; 0 means the format has no such channel.
struct Masks {
    uint32_t red = 0, green = 0, blue = 0, alpha = 0;
};

// Everything the pixel loop needs, taken from the header and checked against the data.
struct Layout {
    uint32_t width = 0;
    uint32_t height = 0;
    bool top_down = false;
    uint16_t bit_count = 0;
    bool use_masks = false;  // 16 and 32 bits: pixels go through the channel masks
    Masks masks;
    // When false, alpha is written as 255 whatever the source holds.
    bool keep_alpha = false;
    std::vector<std::array<uint8_t, 4>> palette;  // RGBA, for 1, 4 and 8 bits
    size_t pixel_offset = 0;                      // from the start of the DIB
    // Bytes from one row to the next, padded to a multiple of 4. Three 24-bit pixels take 72 bits,
    // so (72 + 31) / 32 * 4 gives 12 bytes, 9 of them pixels.
    size_t stride = 0;
};

// The header and masks: everything but the colour table and the pixel position.
struct Header {
    uint32_t size = 0;
    // Width and height are 64-bit so that negating the smallest 32-bit height does not overflow.
    int64_t width = 0;
    int64_t height = 0;
    uint16_t bit_count = 0;
    uint32_t compression = kBiRgb;
    uint32_t colours_used = 0;
    Masks masks;
    // True for headers of 56 bytes and more. It matters for uncompressed 32-bit pixels, where plan
    // looks at the alpha mask.
    bool has_alpha_mask_field = false;
    size_t masks_end = 0;  // where the colour table starts
};

std::expected<Header, std::string> read_header(std::span<const uint8_t> dib) {
    // The first four bytes hold the header size, which decides what else may be read.
    if (dib.size() < 4) return error(fmt::format("dib data of {} bytes is too short for a header", dib.size()));
    Header h;
    h.size = u32(dib, 0);
    switch (h.size) {
        case kCoreHeaderSize:
        case kInfoHeaderSize:
        case 52:
        case 56:
        case 108:
        case kBitmapV5HeaderSize: break;
        default: return error(fmt::format("dib header size {} is not supported", h.size));
    }
    if (dib.size() < h.size)
        return error(fmt::format("dib data of {} bytes is shorter than its {}-byte header", dib.size(), h.size));
    h.masks_end = h.size;
    // The 12-byte header has unsigned 16-bit dimensions, so it is never top-down. Returning here
    // leaves compression at kBiRgb and colours_used at 0, as it has neither field.
    if (h.size == kCoreHeaderSize) {
        h.width = u16(dib, 4);
        h.height = u16(dib, 6);
        h.bit_count = u16(dib, 10);
        return h;
    }
    h.width = static_cast<int32_t>(u32(dib, 4));
    // The sign carries the row order: 0xFFFFFBC8 reads as -1080, a top-down image of 1080 rows.
    h.height = static_cast<int32_t>(u32(dib, 8));
    h.bit_count = u16(dib, 14);
    h.compression = u32(dib, 16);
    h.colours_used = u32(dib, 32);
    // Larger headers contain the masks at these fixed offsets. They are read whatever the
    // compression; plan decides whether they apply.
    if (h.size >= 52) h.masks = {u32(dib, 40), u32(dib, 44), u32(dib, 48), 0};
    if (h.size >= 56) {
        h.masks.alpha = u32(dib, 52);
        h.has_alpha_mask_field = true;
    }
    if (h.size == kInfoHeaderSize && (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields)) {
        // A 40-byte header has no room for masks; they follow it.
        size_t count = h.compression == kBiAlphaBitfields ? 4 : 3;
        if (dib.size() < kInfoHeaderSize + 4 * count)
            return error(fmt::format("dib data of {} bytes is too short for its colour masks", dib.size()));
        h.masks = {u32(dib, 40), u32(dib, 44), u32(dib, 48), count == 4 ? u32(dib, 52) : 0};
        // The colour table starts after the masks, at byte 52 or 56 instead of 40.
        h.masks_end = kInfoHeaderSize + 4 * count;
    }
    return h;
}

// Works from the header alone, so the size queries can use it without the pixel data being
// present. On success width, height and bit count are above 0, which finish needs for a stride it
// can divide by.
std::expected<Layout, std::string> plan(const Header& h) {
    Layout l;
    if (h.width <= 0) return error(fmt::format("dib width {} is not positive", h.width));
    if (h.height == 0) return error("dib height is 0");
    l.width = static_cast<uint32_t>(h.width);
    l.height = static_cast<uint32_t>(h.height < 0 ? -h.height : h.height);
    l.top_down = h.height < 0;
    l.bit_count = h.bit_count;

    const Masks bgr32{0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    // The default for 16 bits: five bits per channel, with the top bit unused.
    const Masks rgb555{0x7C00, 0x03E0, 0x001F, 0};
    switch (h.compression) {
        case kBiRgb:
            switch (h.bit_count) {
                case 1:
                case 4:
                case 8:
                case 24: break;
                case 16:
                    l.use_masks = true;
                    l.masks = rgb555;
                    break;
                case 32:
                    l.use_masks = true;
                    l.masks = bgr32;
                    // A 32-bit BI_RGB header that names the top byte as alpha means it: read it as bit
                    // fields so the alpha channel survives.
                    if (h.has_alpha_mask_field && h.masks.alpha == 0xFF000000) {
                        bool no_colour_masks = (h.masks.red | h.masks.green | h.masks.blue) == 0;
                        // An alpha mask without any colour masks gets the usual BGRA order;
                        // otherwise the header's own masks are used.
                        l.masks = no_colour_masks ? Masks{bgr32.red, bgr32.green, bgr32.blue, 0xFF000000} : h.masks;
                        l.keep_alpha = true;
                    }
                    break;
                default: return error(fmt::format("dib bit count {} is not supported", h.bit_count));
            }
            break;
        case kBiBitfields:
        case kBiAlphaBitfields:
            if (h.bit_count != 16 && h.bit_count != 32)
                return error(fmt::format("dib bit fields with {} bits per pixel are not supported", h.bit_count));
            l.use_masks = true;
            l.masks = h.masks;
            // All three colour masks at 0 would decode to black, so the default layout for the
            // depth stands in. The alpha mask is kept as given.
            if ((l.masks.red | l.masks.green | l.masks.blue) == 0) {
                Masks fallback = h.bit_count == 32 ? bgr32 : rgb555;
                l.masks.red = fallback.red;
                l.masks.green = fallback.green;
                l.masks.blue = fallback.blue;
            }
            l.keep_alpha = l.masks.alpha != 0;
            break;
        case kBiRle8:
        case kBiRle4: return error("run-length encoded dibs are not supported");
        case kBiJpeg:
        case kBiPng: return error("dibs holding jpeg or png data are not supported");
        default: return error(fmt::format("dib compression {} is not supported", h.compression));
    }
    if (l.use_masks) {
        uint32_t all = l.masks.red | l.masks.green | l.masks.blue | l.masks.alpha;
        // A 16-bit pixel has no bits above 15 for such a mask to select.
        if (h.bit_count == 16 && (all >> 16) != 0) return error("dib colour masks exceed 16 bits");
        // decode_rows dereferences make_channel unchecked and relies on this loop having refused
        // masks with gaps.
        for (uint32_t m : {l.masks.red, l.masks.green, l.masks.blue, l.masks.alpha})
            if (!make_channel(m)) return error(fmt::format("dib colour mask {:#010x} is not contiguous", m));
    }
    // Stride in 64 bits: width < 2^31 and at most 32 bits per pixel cannot overflow it.
    l.stride = static_cast<size_t>((static_cast<uint64_t>(l.width) * h.bit_count + 31) / 32 * 4);
    return l;
}

// Reads the colour table at `at` and places the pixels at `pixel_offset` (or right after the table).
std::expected<Layout, std::string> finish(std::span<const uint8_t> dib, const Header& h, Layout l,
                                          std::optional<uint64_t> pixel_offset) {
    const bool core = h.size == kCoreHeaderSize;
    const uint64_t entry_size = core ? 3 : 4;
    uint64_t entries = h.colours_used;
    // A count of 0 stands for the full table, 256 entries at 8 bits. The 12-byte header has no
    // count field, so its table is always full.
    if (h.bit_count <= 8 && (entries == 0 || core)) entries = uint64_t{1} << h.bit_count;
    // Computed in 64 bits, since a 32-bit colour count times 4 can exceed 32 bits. Above 8 bits
    // per pixel the table is not used, but a non-zero count still moves the pixels behind it.
    const uint64_t table_end = h.masks_end + entries * entry_size;
    if (table_end > dib.size()) return error(fmt::format("dib colour table of {} entries runs past the data", entries));
    if (h.bit_count <= 8) {
        // A header may declare more colours than an index can reach. The extra entries are not
        // loaded, though table_end has counted them.
        uint64_t usable = std::min<uint64_t>(entries, uint64_t{1} << h.bit_count);
        l.palette.resize(static_cast<size_t>(usable));
        for (size_t i = 0; i < l.palette.size(); ++i) {
            size_t at = h.masks_end + i * entry_size;
            // Entries are stored blue, green, red. The fourth byte of the longer form is ignored
            // and every colour is opaque.
            l.palette[i] = {dib[at + 2], dib[at + 1], dib[at], 255};
        }
    }
    uint64_t offset = pixel_offset.value_or(table_end);
    if (offset < h.masks_end) return error(fmt::format("dib pixel offset {} lies inside the header", offset));
    if (offset > dib.size()) return error(fmt::format("dib pixel offset {} lies past the data", offset));
    uint64_t available = dib.size() - offset;
    // Compares whole rows instead of multiplying: 100 bytes at a stride of 12 hold 8 rows, so a
    // height of 9 is refused. The last row must have its padding too.
    if (l.height > available / l.stride)
        return error(fmt::format("dib of {}x{} at {} bits needs {} bytes per row for {} rows, but only {} bytes follow",
                                 l.width, l.height, h.bit_count, l.stride, l.height, available));
    l.pixel_offset = static_cast<size_t>(offset);
    return l;
}

void decode_rows(std::span<const uint8_t> dib, const Layout& l, RgbaImage& out) {
    // Palette and 24-bit layouts have all masks at 0, which gives empty channels that their
    // branches do not use.
    const Channel r = *make_channel(l.masks.red), g = *make_channel(l.masks.green), b = *make_channel(l.masks.blue),
                  a = *make_channel(l.masks.alpha);
    // Common 32-bit layout whose bytes can be copied directly, with the same result as extract
    // would give for these masks.
    const bool plain_bgra = l.bit_count == 32 && l.masks.red == 0x00FF0000 && l.masks.green == 0x0000FF00 &&
                            l.masks.blue == 0x000000FF && (!l.keep_alpha || l.masks.alpha == 0xFF000000);
    const std::array<uint8_t, 4> black{0, 0, 0, 255};
    for (uint32_t y = 0; y < l.height; ++y) {
        // The output is top row first, so bottom-up sources are read from the end: with 3 rows,
        // output row 0 comes from stored row 2.
        uint32_t source_row = l.top_down ? y : l.height - 1 - y;
        const uint8_t* src = dib.data() + l.pixel_offset + static_cast<size_t>(source_row) * l.stride;
        uint8_t* dst = out.pixels.data() + static_cast<size_t>(y) * l.width * 4;
        for (uint32_t x = 0; x < l.width; ++x, dst += 4) {
            if (plain_bgra) {
                const uint8_t* p = src + x * 4;
                dst[0] = p[2], dst[1] = p[1], dst[2] = p[0], dst[3] = l.keep_alpha ? p[3] : 255;
            } else if (l.bit_count == 24) {
                const uint8_t* p = src + x * 3;
                dst[0] = p[2], dst[1] = p[1], dst[2] = p[0], dst[3] = 255;
            } else if (l.use_masks) {
                uint32_t v = l.bit_count == 32 ? u32({src + x * 4, 4}, 0) : u16({src + x * 2, 2}, 0);
                dst[0] = r.extract(v), dst[1] = g.extract(v), dst[2] = b.extract(v);
                dst[3] = l.keep_alpha ? a.extract(v) : 255;
            } else {
                // 1, 4 or 8 bits: palette indices, leftmost pixel in the high bits.
                uint32_t bit = x * l.bit_count;
                // At 4 bits, pixel 3 starts at bit 12: byte 1, shifted by 8 - 4 - 4 = 0, the low
                // half. Pixel 2 starts at bit 8 and is shifted by 4, the high half.
                uint32_t index = (src[bit / 8] >> (8 - l.bit_count - bit % 8)) & ((1u << l.bit_count) - 1);
                // A palette may be shorter than the index range; an index past its end becomes
                // opaque black.
                const auto& c = index < l.palette.size() ? l.palette[index] : black;
                dst[0] = c[0], dst[1] = c[1], dst[2] = c[2], dst[3] = c[3];
            }
        }
    }
}

// Tells what the header asks for, not whether the data is complete: the palette and rows are not
// checked here.
std::optional<uint64_t> rgba_bytes(std::span<const uint8_t> dib) {
    auto header = read_header(dib);
    if (!header) return std::nullopt;
    auto layout = plan(*header);
    if (!layout) return std::nullopt;
    return uint64_t{layout->width} * layout->height * 4;
}

ImageDecode decode(std::span<const uint8_t> dib, std::optional<uint64_t> pixel_offset, uint64_t max_rgba_bytes) {
    auto header = read_header(dib);
    if (!header) return error(header.error());
    auto layout = plan(*header);
    if (!layout) return error(layout.error());
    // Refuses an oversized image before finish runs and the pixels are allocated. Width is below
    // 2^31 and height at most 2^31, so the product fits in 64 bits.
    if (const uint64_t bytes = uint64_t{layout->width} * layout->height * 4; bytes > max_rgba_bytes)
        return error(fmt::format("dib of {}x{} needs {} bytes, over the limit of {}", layout->width, layout->height,
                                 bytes, max_rgba_bytes));
    auto placed = finish(dib, *header, std::move(*layout), pixel_offset);
    if (!placed) return error(placed.error());
    RgbaImage image;
    image.width = placed->width;
    image.height = placed->height;
    image.pixels.resize(static_cast<size_t>(placed->width) * placed->height * 4);
    decode_rows(dib, *placed, image);
    return image;
}

}  // namespace

ImageDecode decode_dib(std::span<const uint8_t> data, uint64_t max_rgba_bytes) {
    return decode(data, std::nullopt, max_rgba_bytes);
}

ImageDecode decode_dibv5(std::span<const uint8_t> data, uint64_t max_rgba_bytes) {
    // Tests only the length of the data. The header's own size field is still read afterwards and
    // may name one of the smaller headers.
    if (data.size() < kBitmapV5HeaderSize) return error(std::string(kDibV5TooShortText));
    return decode(data, std::nullopt, max_rgba_bytes);
}

ImageDecode decode_bmp(std::span<const uint8_t> data, uint64_t max_rgba_bytes) {
    if (data.size() < kBmpFileHeaderSize || data[0] != 'B' || data[1] != 'M') return error("not a bmp file");
    uint32_t offset = u32(data, 10);
    if (offset < kBmpFileHeaderSize)
        return error(fmt::format("bmp pixel offset {} lies inside the file header", offset));
    // The file counts the offset from its own start, while decode counts from the DIB. An offset
    // of 54 becomes 40, right behind a 40-byte header. The check above keeps the subtraction from
    // wrapping.
    return decode(data.subspan(kBmpFileHeaderSize), uint64_t{offset} - kBmpFileHeaderSize, max_rgba_bytes);
}

std::optional<uint64_t> dib_rgba_bytes(std::span<const uint8_t> data) { return rgba_bytes(data); }

std::optional<uint64_t> bmp_rgba_bytes(std::span<const uint8_t> data) {
    if (data.size() < kBmpFileHeaderSize || data[0] != 'B' || data[1] != 'M') return std::nullopt;
    // The pixel offset in the file header is not needed, since the size depends on the DIB header
    // alone.
    return rgba_bytes(data.subspan(kBmpFileHeaderSize));
}

namespace {

constexpr uint32_t kLcsSrgb = 0x73524742;  // 'sRGB'
constexpr uint32_t kLcsGmImages = 4;

void put_u16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// Needs exactly width x height x 4 bytes of pixels, which is what bounds the reads in the copy
// loop. Any other image gets the conversion error.
Result<std::vector<uint8_t>> encode_dibv5(const RgbaImage& image) {
    const uint64_t w = image.width, h = image.height;
    // Could wrap for extreme dimensions, but those are refused by the separate tests of w and h
    // below.
    const uint64_t size = w * h * 4;
    constexpr uint64_t int32_max = std::numeric_limits<int32_t>::max();
    // The header holds width and height as signed 32-bit values and the pixel size as 32 bits.
    if (w == 0 || h == 0 || w > int32_max || h > int32_max || size > std::numeric_limits<uint32_t>::max() ||
        image.pixels.size() != size)
        return fail(clipboard_conversion_error());

    // Zero-filled, so header fields that are not written below read as 0.
    std::vector<uint8_t> out(kBitmapV5HeaderSize + static_cast<size_t>(size), 0);
    put_u32(out, 0, kBitmapV5HeaderSize);
    put_u32(out, 4, image.width);
    put_u32(out, 8, image.height);  // positive: bottom row first
    // The number of planes, which the bitmap format fixes at 1.
    put_u16(out, 12, 1);
    put_u16(out, 14, 32);
    put_u32(out, 16, kBiBitfields);
    put_u32(out, 20, static_cast<uint32_t>(size));
    // Resolution and colour counts (24..39) stay 0.
    put_u32(out, 40, 0x00FF0000);
    put_u32(out, 44, 0x0000FF00);
    put_u32(out, 48, 0x000000FF);
    // With these masks a little-endian pixel lies in memory as blue, green, red, alpha, which the
    // copy loop must match.
    put_u32(out, 52, 0xFF000000);
    put_u32(out, 56, kLcsSrgb);
    // Endpoints and gammas (60..107) stay 0.
    put_u32(out, 108, kLcsGmImages);
    // Profile data, profile size and reserved (112..123) stay 0.

    const size_t row_bytes = static_cast<size_t>(w) * 4;
    for (size_t y = 0; y < h; ++y) {
        // Flips the rows to suit the positive height: with 3 rows, the first one written is image
        // row 2. Four-byte pixels need no row padding.
        const uint8_t* src = image.pixels.data() + (h - 1 - y) * row_bytes;
        uint8_t* dst = out.data() + kBitmapV5HeaderSize + y * row_bytes;
        for (size_t x = 0; x < row_bytes; x += 4) {
            // Red and blue trade places; green and alpha stay where they are.
            dst[x] = src[x + 2];
            dst[x + 1] = src[x + 1];
            dst[x + 2] = src[x];
            dst[x + 3] = src[x + 3];
        }
    }
    return out;
}

}  // namespace vornic
