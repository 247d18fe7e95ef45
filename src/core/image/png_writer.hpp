#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/app_error.hpp"
#include "image/parallel_jobs.hpp"

namespace vornic {

// The largest IDAT chunk the writer emits; longer image data is split over several chunks.
inline constexpr size_t kPngIdatChunkSize = size_t{1} << 20;

// Images with fewer bytes of pixels than this per thread are compressed on the calling thread alone.
inline constexpr size_t kPngMinPartBytes = size_t{1} << 20;

// Writes width x height 8-bit RGBA pixels (top row first, no row padding) as an 8-bit RGBA PNG: every
// row filtered with SUB and compressed at deflate's fastest level, a band of rows at a time, so no
// buffer the size of the image is ever allocated (fresh memory of that size costs more than the
// compression). The image data is split into IDAT chunks of idat_chunk_size bytes. The buffer must
// hold width * height * 4 bytes; sides must be 1 to 2^31 - 1. Failure (bad sizes, memory) is Internal.
// With jobs of more than one thread a large image is cut into that many parts of whole rows, each
// compressed on its own and ended at a byte boundary, then joined into the one zlib stream a PNG has,
// with the Adler-32 of the whole; min_part_bytes is the fewest bytes of pixels a part is given.
Result<std::vector<uint8_t>> write_png_rgba(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                            size_t idat_chunk_size = kPngIdatChunkSize, ParallelJobs* jobs = nullptr,
                                            size_t min_part_bytes = kPngMinPartBytes);

}  // namespace vornic
