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

// A run of whole rows compressed as raw deflate. A part other than the last ends with a sync flush, so
// its blocks end at a byte boundary and none of them is marked final: the parts laid end to end are one
// deflate stream. adler is the Adler-32 of the part's filtered rows alone; len their length.
struct Part {
    std::vector<uint8_t> deflated;
    uint32_t adler = 1;
    size_t len = 0;
    bool ok = false;
};

void compress_rows(std::span<const uint8_t> rgba, size_t row_len, size_t first_row, size_t rows, bool last,
                   Part& part) {
    try {
        Deflater d;
        if (deflateInit2(&d.z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
        d.open = true;
        const size_t rows_per_band = std::max<size_t>(1, kBandBytes / (row_len + 1));
        auto band = std::make_unique<uint8_t[]>(std::min(rows_per_band, rows) * (row_len + 1));
        auto compressed = std::make_unique<uint8_t[]>(kCompressedBytes);
        part.deflated.reserve(rows * row_len / 16 + 64);

        auto drain = [&](int flush) -> bool {
            do {
                d.z.next_out = compressed.get();
                d.z.avail_out = static_cast<uInt>(kCompressedBytes);
                if (deflate(&d.z, flush) == Z_STREAM_ERROR) return false;
                part.deflated.insert(part.deflated.end(), compressed.get(),
                                     compressed.get() + (kCompressedBytes - d.z.avail_out));
            } while (d.z.avail_out == 0);
            return true;
        };

        // The Adler-32 of the filtered rows is computed while they are still in cache, by a faster
        // routine than the compressor's own.
        for (size_t done = 0; done < rows;) {
            const size_t n = std::min(rows_per_band, rows - done);
            for (size_t r = 0; r < n; ++r)
                filter_sub(rgba.data() + (first_row + done + r) * row_len, row_len, band.get() + r * (row_len + 1));
            const size_t len = n * (row_len + 1);
            part.adler = libdeflate_adler32(part.adler, band.get(), len);
            part.len += len;
            d.z.next_in = band.get();
            d.z.avail_in = static_cast<uInt>(len);
            done += n;
            const int flush = done < rows ? Z_NO_FLUSH : (last ? Z_FINISH : Z_SYNC_FLUSH);
            if (!drain(flush)) return;
        }
        part.ok = true;
    } catch (const std::bad_alloc&) {
        part.ok = false;
    }
}

// The Adler-32 of a followed by b, from each one's checksum and b's length.
uint32_t adler_joined(uint32_t a, uint32_t b, size_t b_len) {
    constexpr uint32_t kBase = 65521;
    const uint64_t rem = b_len % kBase;
    uint64_t sum1 = a & 0xFFFF;
    uint64_t sum2 = (rem * sum1) % kBase;
    sum1 += (b & 0xFFFF) + kBase - 1;
    sum2 += (a >> 16) + (b >> 16) + kBase - rem;
    sum1 %= kBase;
    sum2 %= kBase;
    return static_cast<uint32_t>(sum2 << 16 | sum1);
}

}  // namespace

Result<std::vector<uint8_t>> write_png_rgba(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                            size_t idat_chunk_size, ParallelJobs* jobs, size_t min_part_bytes) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return fail(AppError::internal("invalid image size"));
    const size_t row_len = size_t{width} * 4;
    if (rgba.size() / height < row_len) return fail(AppError::internal("bad image buffer"));
    if (idat_chunk_size == 0 || idat_chunk_size > kMaxSide) return fail(AppError::internal("bad chunk size"));
    // The compressor takes at most 4 GiB per call, and a band holds at least one row.
    if (row_len >= UINT32_MAX) return fail(AppError::internal("png image too large"));

    size_t part_count = 1;
    if (jobs != nullptr && jobs->width() > 1) {
        const size_t by_size = row_len * height / std::max<size_t>(min_part_bytes, 1);
        part_count = std::clamp<size_t>(by_size, 1, std::min<size_t>(jobs->width(), height));
    }

    std::vector<uint8_t> out;
    try {
        std::vector<Part> parts(part_count);
        auto compress_part = [&](size_t k) {
            const size_t first = height * k / part_count;
            const size_t end = height * (k + 1) / part_count;
            compress_rows(rgba, row_len, first, end - first, k + 1 == part_count, parts[k]);
        };
        if (part_count == 1)
            compress_part(0);
        else
            jobs->run(part_count, compress_part);

        uint32_t adler = 1;
        size_t deflated = 0;
        for (const Part& p : parts) {
            if (!p.ok) return fail(AppError::internal("png compression failed"));
            adler = adler_joined(adler, p.adler, p.len);
            deflated += p.deflated.size();
        }

        // The zlib header (deflate, 32 KiB window, fastest level), the parts, and the Adler-32 trailer,
        // cut into IDAT chunks.
        const std::array<uint8_t, 2> zlib_header = {0x78, 0x01};
        std::array<uint8_t, 4> trailer{};
        put_u32_be(trailer.data(), adler);
        std::vector<std::span<const uint8_t>> pieces;
        pieces.emplace_back(zlib_header);
        for (const Part& p : parts)
            pieces.emplace_back(p.deflated);
        pieces.emplace_back(trailer);
        const size_t stream_len = zlib_header.size() + deflated + trailer.size();
        const size_t chunk_count = (stream_len + idat_chunk_size - 1) / idat_chunk_size;

        out.reserve(kSignature.size() + 25 + chunk_count * 12 + stream_len + 12);
        out.insert(out.end(), kSignature.begin(), kSignature.end());
        std::array<uint8_t, 13> ihdr{};
        put_u32_be(ihdr.data(), width);
        put_u32_be(ihdr.data() + 4, height);
        ihdr[8] = 8;  // bits per sample; then colour type 6 (RGBA), deflate, adaptive filters, no interlace
        ihdr[9] = 6;
        put_chunk(out, "IHDR", ihdr);

        size_t piece = 0, piece_at = 0;
        for (size_t left = stream_len; left > 0;) {
            const size_t n = std::min(left, idat_chunk_size);
            const size_t at = out.size();
            out.resize(at + 12 + n);
            uint8_t* p = out.data() + at;
            put_u32_be(p, static_cast<uint32_t>(n));
            std::memcpy(p + 4, "IDAT", 4);
            for (size_t filled = 0; filled < n;) {
                const auto& from = pieces[piece];
                const size_t take = std::min(n - filled, from.size() - piece_at);
                if (take > 0) std::memcpy(p + 8 + filled, from.data() + piece_at, take);
                filled += take;
                piece_at += take;
                if (piece_at == from.size()) ++piece, piece_at = 0;
            }
            put_u32_be(p + 8 + n, libdeflate_crc32(0, p + 4, 4 + n));
            left -= n;
        }
        put_chunk(out, "IEND", {});
    } catch (const std::bad_alloc&) {
        return fail(AppError::internal("png image too large"));
    }
    return out;
}

}  // namespace vornic
