#include "image/png_writer.hpp"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace vornic {
namespace {

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kMaxSide = 0x7FFFFFFF;
constexpr uint8_t kFilterSub = 1;
// Rows are filtered into a buffer of about this size before they are compressed: small enough to stay
// in cache, large enough that the compressor is called rarely.
constexpr size_t kBandBytes = size_t{256} << 10;
constexpr size_t kCompressedBytes = size_t{64} << 10;

void put_u32_be(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Length, type, data and the CRC of type and data.
void put_chunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data) {
    const size_t at = out.size();
    out.resize(at + 12 + data.size());
    uint8_t* p = out.data() + at;
    put_u32_be(p, static_cast<uint32_t>(data.size()));
    std::memcpy(p + 4, type, 4);
    if (!data.empty()) std::memcpy(p + 8, data.data(), data.size());
    put_u32_be(p + 8 + data.size(), libdeflate_crc32(0, p + 4, 4 + data.size()));
}

// One row as its filter type byte followed by every byte minus the same channel of the pixel to its
// left (the first pixel stays as it is). A plain loop the compiler vectorises.
void filter_sub(const uint8_t* src, size_t row_len, uint8_t* dst) {
    *dst++ = kFilterSub;
    std::memcpy(dst, src, std::min<size_t>(4, row_len));
    for (size_t i = 4; i < row_len; ++i)
        dst[i] = static_cast<uint8_t>(src[i] - src[i - 4]);
}

struct Deflater {
    z_stream z{};
    bool open = false;
    ~Deflater() {
        if (open) deflateEnd(&z);
    }
};

}  // namespace

Result<std::vector<uint8_t>> write_png_rgba(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                            size_t idat_chunk_size) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return fail(AppError::internal("invalid image size"));
    const size_t row_len = size_t{width} * 4;
    if (rgba.size() / height < row_len) return fail(AppError::internal("bad image buffer"));
    if (idat_chunk_size == 0 || idat_chunk_size > kMaxSide) return fail(AppError::internal("bad chunk size"));
    // The compressor takes at most 4 GiB per call, and a band holds at least one row.
    if (row_len >= UINT32_MAX) return fail(AppError::internal("png image too large"));

    // Raw deflate with the zlib header and Adler-32 trailer written here: the Adler-32 of the filtered
    // rows is computed while they are still in cache, by a faster routine than the compressor's own.
    Deflater d;
    if (deflateInit2(&d.z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return fail(AppError::internal("png compressor could not be created"));
    d.open = true;

    const size_t rows_per_band = std::max<size_t>(1, kBandBytes / (row_len + 1));
    std::vector<uint8_t> out;
    std::unique_ptr<uint8_t[]> band;
    std::unique_ptr<uint8_t[]> idat;
    std::unique_ptr<uint8_t[]> compressed;
    try {
        band.reset(new uint8_t[std::min<size_t>(rows_per_band, height) * (row_len + 1)]);
        idat.reset(new uint8_t[idat_chunk_size]);
        compressed.reset(new uint8_t[kCompressedBytes]);
        out.reserve(64 + rgba.size() / 16);
        out.insert(out.end(), kSignature.begin(), kSignature.end());
        std::array<uint8_t, 13> ihdr{};
        put_u32_be(ihdr.data(), width);
        put_u32_be(ihdr.data() + 4, height);
        ihdr[8] = 8;  // bits per sample; then colour type 6 (RGBA), deflate, adaptive filters, no interlace
        ihdr[9] = 6;
        put_chunk(out, "IHDR", ihdr);

        // The zlib header (deflate, 32 KiB window, fastest level) opens the first IDAT.
        size_t idat_used = 0;
        const std::array<uint8_t, 2> zlib_header = {0x78, 0x01};
        uint32_t adler = 1;
        auto emit = [&](std::span<const uint8_t> bytes) {
            while (!bytes.empty()) {
                size_t n = std::min(bytes.size(), idat_chunk_size - idat_used);
                std::memcpy(idat.get() + idat_used, bytes.data(), n);
                idat_used += n;
                bytes = bytes.subspan(n);
                if (idat_used == idat_chunk_size) {
                    put_chunk(out, "IDAT", {idat.get(), idat_used});
                    idat_used = 0;
                }
            }
        };
        emit(zlib_header);

        auto drain = [&](int flush) -> bool {
            do {
                d.z.next_out = compressed.get();
                d.z.avail_out = static_cast<uInt>(kCompressedBytes);
                int rc = deflate(&d.z, flush);
                if (rc == Z_STREAM_ERROR) return false;
                emit({compressed.get(), kCompressedBytes - d.z.avail_out});
            } while (d.z.avail_out == 0);
            return true;
        };

        for (uint32_t y = 0; y < height;) {
            const size_t rows = std::min<size_t>(rows_per_band, height - y);
            for (size_t r = 0; r < rows; ++r)
                filter_sub(rgba.data() + (y + r) * row_len, row_len, band.get() + r * (row_len + 1));
            const size_t len = rows * (row_len + 1);
            adler = libdeflate_adler32(adler, band.get(), len);
            d.z.next_in = band.get();
            d.z.avail_in = static_cast<uInt>(len);
            y += static_cast<uint32_t>(rows);
            if (!drain(y == height ? Z_FINISH : Z_NO_FLUSH)) return fail(AppError::internal("png compression failed"));
        }
        std::array<uint8_t, 4> trailer{};
        put_u32_be(trailer.data(), adler);
        emit(trailer);
        if (idat_used > 0) put_chunk(out, "IDAT", {idat.get(), idat_used});
        put_chunk(out, "IEND", {});
    } catch (const std::bad_alloc&) {
        return fail(AppError::internal("png image too large"));
    }
    return out;
}

}  // namespace vornic
