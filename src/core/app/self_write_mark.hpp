#pragma once

#include <cstdint>
#include <optional>

#include "util/blake3.hpp"

namespace vornic {

// The short-lived note by which the program's own clipboard writes are kept out of the history.
struct SelfWriteMark {
    std::optional<int64_t> deadline_mono_ms;  // valid until then; absent = no mark
    std::optional<Hash32> hash;               // content hash of what the program is writing
    bool image = false;                       // the program is writing an image
};

}  // namespace vornic
