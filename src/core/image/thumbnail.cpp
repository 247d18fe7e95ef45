#include "image/thumbnail.hpp"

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

// Vertical pass first: the weighted sum of the source rows under one output row, per source
// column and channel, is a plain multiply-add over whole rows that the compiler vectorises; the
// horizontal pass then only touches the (much shorter) sums. Column sums reach at most
// 255 * height, so 32-bit sums serve every image up to 16 million rows.
template <typename ColumnSum>
void resize_rows(std::span<const uint8_t> rgba, uint32_t width, uint32_t height, RgbaImage& result) {
    const ImageSize out{result.width, result.height};
    const std::vector<Span> xs = spans(width, out.width);
    const std::vector<Span> ys = spans(height, out.height);
    const size_t row_len = size_t{width} * 4;
    const uint64_t whole_x = out.width;
    const auto whole_y = static_cast<ColumnSum>(out.height);
    const uint64_t denominator = uint64_t{width} * height;
    std::vector<ColumnSum> columns(row_len);

    auto add_row = [&](uint32_t sy, ColumnSum weight) {
        const uint8_t* src = rgba.data() + sy * row_len;
        ColumnSum* dst = columns.data();
        for (size_t i = 0; i < row_len; ++i)
            dst[i] += static_cast<ColumnSum>(src[i]) * weight;
    };

    for (uint32_t oy = 0; oy < out.height; ++oy) {
        const Span& sy = ys[oy];
        std::fill(columns.begin(), columns.end(), ColumnSum{0});
        if (sy.first == sy.last) {
            add_row(sy.first, static_cast<ColumnSum>(sy.first_weight));
        } else {
            add_row(sy.first, static_cast<ColumnSum>(sy.first_weight));
            for (uint32_t y = sy.first + 1; y < sy.last; ++y)
                add_row(y, whole_y);
            add_row(sy.last, static_cast<ColumnSum>(sy.last_weight));
        }
        uint8_t* dst = result.pixels.data() + size_t{oy} * out.width * 4;
        for (uint32_t ox = 0; ox < out.width; ++ox) {
            const Span& sx = xs[ox];
            for (size_t c = 0; c < 4; ++c) {
                uint64_t acc = 0;
                if (sx.first == sx.last) {
                    acc = uint64_t{columns[size_t{sx.first} * 4 + c]} * sx.first_weight;
                } else {
                    uint64_t inner = 0;
                    for (uint32_t x = sx.first + 1; x < sx.last; ++x)
                        inner += columns[size_t{x} * 4 + c];
                    acc = inner * whole_x + uint64_t{columns[size_t{sx.first} * 4 + c]} * sx.first_weight +
                          uint64_t{columns[size_t{sx.last} * 4 + c]} * sx.last_weight;
                }
                dst[size_t{ox} * 4 + c] = static_cast<uint8_t>((acc + denominator / 2) / denominator);
            }
        }
    }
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
    if (uint64_t{255} * height <= UINT32_MAX)
        resize_rows<uint32_t>(rgba, width, height, result);
    else
        resize_rows<uint64_t>(rgba, width, height, result);
    return result;
}

}  // namespace vornic
