#include "util/thumbnail.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vornic {
namespace {

// Float to unsigned 32-bit with saturation: NaN and negatives give 0, values beyond the range the maximum.
uint32_t saturating_u32(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 4294967296.0f) return UINT32_MAX;
    return static_cast<uint32_t>(v);
}

// Which source pixels one output pixel covers along an axis, and how much of the first and last.
// Lengths are in units of 1/out of a source pixel, so a whole source pixel weighs `out` and the
// weights of one output pixel sum to `in`: the arithmetic stays exact in integers.
struct Span {
    uint32_t first = 0;
    uint32_t last = 0;  // inclusive
    uint64_t first_weight = 0;
    uint64_t last_weight = 0;
};

std::vector<Span> spans(uint32_t in, uint32_t out) {
    std::vector<Span> result(out);
    for (uint32_t o = 0; o < out; ++o) {
        uint64_t begin = uint64_t{o} * in;
        uint64_t end = begin + in;
        Span s;
        s.first = static_cast<uint32_t>(begin / out);
        s.last = static_cast<uint32_t>((end - 1) / out);
        if (s.first == s.last) {
            s.first_weight = in;
        } else {
            s.first_weight = (uint64_t{s.first} + 1) * out - begin;
            s.last_weight = end - uint64_t{s.last} * out;
        }
        result[o] = s;
    }
    return result;
}

}  // namespace

ImageSize thumbnail_size(uint32_t width, uint32_t height) {
    float scale = std::min(256.0f / static_cast<float>(std::max(width, height)), 1.0f);
    uint32_t w = saturating_u32(static_cast<float>(width) * scale);
    uint32_t h = saturating_u32(static_cast<float>(height) * scale);
    return {std::max(w, 1u), std::max(h, 1u)};
}

RgbaImage area_average_resize(std::span<const uint8_t> rgba, uint32_t width, uint32_t height, ImageSize out) {
    RgbaImage result;
    result.width = out.width;
    result.height = out.height;
    result.pixels.assign(size_t{out.width} * out.height * 4, 0);
    if (width == 0 || height == 0 || out.width == 0 || out.height == 0) return result;

    const std::vector<Span> xs = spans(width, out.width);
    const std::vector<Span> ys = spans(height, out.height);
    const size_t stride = size_t{width} * 4;
    const uint64_t whole_x = out.width;
    const uint64_t whole_y = out.height;
    const uint64_t denominator = uint64_t{width} * height;

    // One horizontally reduced source row (weighted sums per output column and channel) and the
    // accumulation of the current output row; the source is read in place, one row at a time.
    std::vector<uint64_t> row_sums(size_t{out.width} * 4);
    std::vector<uint64_t> acc(size_t{out.width} * 4);
    int64_t reduced_row = -1;

    auto reduce_row = [&](uint32_t sy) {
        const uint8_t* src = rgba.data() + sy * stride;
        for (uint32_t ox = 0; ox < out.width; ++ox) {
            const Span& s = xs[ox];
            uint64_t* dst = &row_sums[size_t{ox} * 4];
            const uint8_t* p = src + size_t{s.first} * 4;
            if (s.first == s.last) {
                for (int c = 0; c < 4; ++c)
                    dst[c] = p[c] * s.first_weight;
                continue;
            }
            uint64_t r = 0, g = 0, b = 0, a = 0;
            for (const uint8_t* q = p + 4; q < src + size_t{s.last} * 4; q += 4) {
                r += q[0];
                g += q[1];
                b += q[2];
                a += q[3];
            }
            const uint8_t* l = src + size_t{s.last} * 4;
            dst[0] = r * whole_x + p[0] * s.first_weight + l[0] * s.last_weight;
            dst[1] = g * whole_x + p[1] * s.first_weight + l[1] * s.last_weight;
            dst[2] = b * whole_x + p[2] * s.first_weight + l[2] * s.last_weight;
            dst[3] = a * whole_x + p[3] * s.first_weight + l[3] * s.last_weight;
        }
        reduced_row = sy;
    };
    auto add_row = [&](uint32_t sy, uint64_t weight) {
        if (reduced_row != static_cast<int64_t>(sy)) reduce_row(sy);
        for (size_t i = 0; i < acc.size(); ++i)
            acc[i] += row_sums[i] * weight;
    };

    for (uint32_t oy = 0; oy < out.height; ++oy) {
        const Span& s = ys[oy];
        std::fill(acc.begin(), acc.end(), 0);
        if (s.first == s.last) {
            add_row(s.first, s.first_weight);
        } else {
            add_row(s.first, s.first_weight);
            for (uint32_t sy = s.first + 1; sy < s.last; ++sy)
                add_row(sy, whole_y);
            add_row(s.last, s.last_weight);
        }
        uint8_t* dst = result.pixels.data() + size_t{oy} * out.width * 4;
        for (size_t i = 0; i < acc.size(); ++i)
            dst[i] = static_cast<uint8_t>((acc[i] + denominator / 2) / denominator);
    }
    return result;
}

}  // namespace vornic
