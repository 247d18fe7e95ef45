#include "clipboard/offered_image.hpp"

#include "clipboard/clipboard_png.hpp"
#include "clipboard/dib.hpp"
#include "image/png.hpp"

namespace vornic {

ClipboardImageRead decode_offered_image(OfferedImageFormat format, std::span<const uint8_t> data,
                                        uint64_t max_rgba_bytes) {
    std::optional<uint64_t> claimed;
    switch (format) {
        case OfferedImageFormat::Png: claimed = png_rgba_bytes(data); break;
        case OfferedImageFormat::Bmp: claimed = bmp_rgba_bytes(data); break;
        case OfferedImageFormat::Dib: claimed = dib_rgba_bytes(data); break;
        // A block shorter than its header is refused as such below, whatever it claims.
        case OfferedImageFormat::DibV5:
            if (data.size() >= kBitmapV5HeaderSize) claimed = dib_rgba_bytes(data);
            break;
    }
    if (claimed && *claimed > max_rgba_bytes)
        return std::unexpected(ImageReadError(ClipboardReadError::TooLarge, *claimed));

    // The decoders hold to the same limit themselves.
    ImageDecode image = [&] {
        switch (format) {
            case OfferedImageFormat::Png: return decode_clipboard_png(data, max_rgba_bytes);
            case OfferedImageFormat::Bmp: return decode_bmp(data, max_rgba_bytes);
            case OfferedImageFormat::Dib: return decode_dib(data, max_rgba_bytes);
            case OfferedImageFormat::DibV5: break;
        }
        return decode_dibv5(data, max_rgba_bytes);
    }();
    if (!image) return std::unexpected(ClipboardReadError::ConversionFailed);
    return std::move(*image);
}

}  // namespace vornic
