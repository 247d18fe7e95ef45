#include "image/png.hpp"

#include "image/png_writer.hpp"

#include <spng.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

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

// What the codec may keep of ancillary chunks (text, colour profiles) while it decodes, at least.
constexpr size_t kChunkCacheBytes = size_t{8} << 20;

uint32_t be32(std::span<const uint8_t> d, size_t at) {
    return static_cast<uint32_t>(d[at]) << 24 | static_cast<uint32_t>(d[at + 1]) << 16 |
           static_cast<uint32_t>(d[at + 2]) << 8 | static_cast<uint32_t>(d[at + 3]);
}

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

std::optional<uint64_t> png_rgba_bytes(std::span<const uint8_t> png) {
    static constexpr uint8_t kSignatureAndHeader[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                                        0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    if (png.size() < 24 || !std::equal(std::begin(kSignatureAndHeader), std::end(kSignatureAndHeader), png.begin()))
        return std::nullopt;
    return uint64_t{be32(png, 16)} * be32(png, 20) * 4;
}

Result<RgbaImage> decode_png(std::span<const uint8_t> png, uint64_t max_rgba_bytes) {
    if (auto claimed = png_rgba_bytes(png); claimed && *claimed > max_rgba_bytes)
        return fail(AppError::internal(
            fmt::format("png image of {} bytes exceeds the limit of {} bytes", *claimed, max_rgba_bytes)));

    Ctx ctx(spng_ctx_new(0));
    if (!ctx) return fail(AppError::internal("png decoder could not be created"));
    // No side of a picture within the limit can be longer than the limit's pixel count; no chunk can be
    // longer than the data that holds it.
    const uint64_t longest_side = std::clamp<uint64_t>(max_rgba_bytes / 4, 1, INT32_MAX);
    if (int rc =
            spng_set_image_limits(ctx.get(), static_cast<uint32_t>(longest_side), static_cast<uint32_t>(longest_side)))
        return fail(codec_error(rc));
    // The codec wants the cache to hold at least one chunk of the largest size.
    const size_t longest_chunk = std::clamp<size_t>(png.size(), 1, INT32_MAX);
    if (int rc = spng_set_chunk_limits(ctx.get(), longest_chunk, std::max(longest_chunk, kChunkCacheBytes)))
        return fail(codec_error(rc));
    if (int rc = spng_set_png_buffer(ctx.get(), png.data(), png.size())) return fail(codec_error(rc));

    spng_ihdr ihdr{};
    if (int rc = spng_get_ihdr(ctx.get(), &ihdr)) return fail(codec_error(rc));
    size_t size = 0;
    if (int rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size)) return fail(codec_error(rc));
    if (size > max_rgba_bytes)
        return fail(AppError::internal(
            fmt::format("png image of {} bytes exceeds the limit of {} bytes", size, max_rgba_bytes)));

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
                                        PngEncoding encoding, ParallelJobs* jobs) {
    uint64_t needed = static_cast<uint64_t>(width) * height;
    if (needed > UINT64_MAX / 4 || rgba.size() < needed * 4) return fail(AppError::internal("bad image buffer"));

    if (encoding == PngEncoding::Fast) return write_png_rgba(rgba, width, height, kPngIdatChunkSize, jobs);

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

    if (int rc = spng_encode_image(ctx.get(), rgba.data(), static_cast<size_t>(needed * 4), SPNG_FMT_PNG,
                                   SPNG_ENCODE_FINALIZE))
        return fail(codec_error(rc));
    return out;
}

}  // namespace vornic
