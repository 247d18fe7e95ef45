/*
 * Converts between PNG bytes and 8-bit RGBA pixels through libspng. Decoding reads the header,
 * sizes the pixel buffer from it and then decodes in one call. Encoding checks the buffer, then
 * either hands the pixels to write_png_rgba or runs libspng, whose output arrives piece by piece
 * through a callback. A nonzero codec return code ends the work as an Internal error.
 */
#include "util/png.hpp"

#include "util/png_writer.hpp"

#include <spng.h>

#include <memory>
#include <new>
#include <string>

namespace vornic {
namespace {

struct CtxFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Ctx = std::unique_ptr<spng_ctx, CtxFree>;

AppError codec_error(int rc) { return AppError::internal(spng_strerror(rc)); }

// Receives each piece of encoded output. An exception must not unwind through the C library, so
// running out of memory becomes a codec error that ends the encoding.
int append_to_vector(spng_ctx*, void* user, void* src, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(user);
    const auto* bytes = static_cast<const uint8_t*>(src);
    try {
        out->insert(out->end(), bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        return SPNG_IO_ERROR;
    }
    return 0;
}

}  // namespace

Result<RgbaImage> decode_png(std::span<const uint8_t> png) {
    Ctx ctx(spng_ctx_new(0));
    if (!ctx) return fail(AppError::internal("png decoder could not be created"));
    if (int rc = spng_set_png_buffer(ctx.get(), png.data(), png.size())) return fail(codec_error(rc));

    spng_ihdr ihdr{};
    if (int rc = spng_get_ihdr(ctx.get(), &ihdr)) return fail(codec_error(rc));
    size_t size = 0;
    // Four bytes per pixel in this format: 1920x1080 gives 8294400.
    if (int rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size)) return fail(codec_error(rc));

    RgbaImage image;
    image.width = ihdr.width;
    image.height = ihdr.height;
    try {
        // The header comes from outside data; a size the machine cannot hold is a decode failure.
        image.pixels.resize(size);
    } catch (const std::exception&) {
        return fail(AppError::internal("png image too large"));
    }
    // SPNG_DECODE_TRNS turns a tRNS chunk of grey, RGB or palette images into real alpha.
    if (int rc = spng_decode_image(ctx.get(), image.pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
        return fail(codec_error(rc));
    return image;
}

Result<std::vector<uint8_t>> encode_png(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                        PngEncoding encoding) {
    // Two 32-bit sides multiply without overflow in 64 bits; the division guards the later
    // multiplication by 4. A 3x2 image needs 24 bytes, and surplus bytes are not encoded.
    uint64_t needed = static_cast<uint64_t>(width) * height;
    if (needed > UINT64_MAX / 4 || rgba.size() < needed * 4) return fail(AppError::internal("bad image buffer"));

    if (encoding == PngEncoding::Fast) return write_png_rgba(rgba, width, height);

    Ctx ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) return fail(AppError::internal("png encoder could not be created"));

    std::vector<uint8_t> out;
    if (int rc = spng_set_png_stream(ctx.get(), append_to_vector, &out)) return fail(codec_error(rc));

    spng_ihdr ihdr{};
    ihdr.width = width;
    ihdr.height = height;
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    if (int rc = spng_set_ihdr(ctx.get(), &ihdr)) return fail(codec_error(rc));

    // SPNG_FMT_PNG says the pixels already have the layout set in the header; finalizing also
    // writes the closing IEND chunk.
    if (int rc = spng_encode_image(ctx.get(), rgba.data(), static_cast<size_t>(needed * 4), SPNG_FMT_PNG,
                                   SPNG_ENCODE_FINALIZE))
        return fail(codec_error(rc));
    return out;
}

}  // namespace vornic
