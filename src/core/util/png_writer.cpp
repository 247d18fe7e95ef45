#include "util/png_writer.hpp"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace vornic {
namespace {

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kMaxSide = 0x7FFFFFFF;
constexpr uint8_t kFilterSub = 1;

void put_u32_be(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Length, type, data and the CRC of type and data.
void put_chunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data) {
    put_u32_be(out, static_cast<uint32_t>(data.size()));
    const size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_u32_be(out, libdeflate_crc32(0, out.data() + type_at, 4 + data.size()));
}

// Each row becomes its filter type byte followed by every byte minus the same channel of the pixel
// to its left (the first pixel stays as it is).
void filter_sub(const uint8_t* rgba, uint32_t width, uint32_t height, uint8_t* out) {
    const size_t row_len = size_t{width} * 4;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = rgba + y * row_len;
        uint8_t* dst = out + y * (row_len + 1);
        *dst++ = kFilterSub;
        std::memcpy(dst, src, 4);
        for (size_t i = 4; i < row_len; ++i)
            dst[i] = static_cast<uint8_t>(src[i] - src[i - 4]);
    }
}

}  // namespace

Result<std::vector<uint8_t>> write_png_rgba(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                            size_t idat_chunk_size) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return fail(AppError::internal("invalid image size"));
    const uint64_t row_len = uint64_t{width} * 4;
    if (rgba.size() / height < row_len) return fail(AppError::internal("bad image buffer"));
    const uint64_t filtered_len = (row_len + 1) * height;  // at most 2^64 / 2: no overflow
    if (filtered_len > SIZE_MAX / 2 || idat_chunk_size == 0 || idat_chunk_size > kMaxSide)
        return fail(AppError::internal("png image too large"));

    std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(libdeflate_alloc_compressor(1));
    // Left uninitialised: the filter writes every byte, and only the compressed bytes actually
    // produced are ever touched in the output buffer.
    std::unique_ptr<uint8_t[]> filtered(new (std::nothrow) uint8_t[filtered_len]);
    if (!compressor || !filtered) return fail(AppError::internal("png image too large"));
    filter_sub(rgba.data(), width, height, filtered.get());

    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), filtered_len);
    std::unique_ptr<uint8_t[]> compressed(new (std::nothrow) uint8_t[bound]);
    if (!compressed) return fail(AppError::internal("png image too large"));
    const size_t compressed_len =
        libdeflate_zlib_compress(compressor.get(), filtered.get(), filtered_len, compressed.get(), bound);
    if (compressed_len == 0) return fail(AppError::internal("png compression failed"));
    filtered.reset();

    std::vector<uint8_t> out;
    try {
        const size_t chunks = (compressed_len + idat_chunk_size - 1) / idat_chunk_size;
        out.reserve(kSignature.size() + 25 + compressed_len + chunks * 12 + 12);
        out.insert(out.end(), kSignature.begin(), kSignature.end());
        std::vector<uint8_t> ihdr;
        put_u32_be(ihdr, width);
        put_u32_be(ihdr, height);
        // 8 bits per sample, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
        ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
        put_chunk(out, "IHDR", ihdr);
        for (size_t at = 0; at < compressed_len; at += idat_chunk_size)
            put_chunk(out, "IDAT",
                      std::span<const uint8_t>(compressed.get() + at, std::min(idat_chunk_size, compressed_len - at)));
        put_chunk(out, "IEND", {});
    } catch (const std::bad_alloc&) {
        return fail(AppError::internal("png image too large"));
    }
    return out;
}

}  // namespace vornic
