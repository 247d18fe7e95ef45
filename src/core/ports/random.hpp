#pragma once

#include <array>
#include <cstdint>

namespace vornic {

// The system's source of cryptographically random bytes.
class Random {
public:
    virtual ~Random() = default;
    virtual std::array<uint8_t, 16> bytes16() = 0;
};

}  // namespace vornic
