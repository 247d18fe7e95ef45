#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vornic {

// The lowercase 8-4-4-4-12 text of a version 4 UUID built from 16 random bytes: the version and
// variant bits are set, the other 122 bits are the random ones.
std::string uuid_v4(std::array<uint8_t, 16> random_bytes);

// A fresh version 4 UUID from a source of random bytes (the system's Random seam).
template <typename RandomSource>
std::string new_uuid(RandomSource& random) {
    return uuid_v4(random.bytes16());
}

}  // namespace vornic
