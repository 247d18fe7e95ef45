#pragma once

#include "ports/random.hpp"

namespace vornic::x11 {

// Random bytes from the kernel (getrandom), the source of the program's UUIDs.
class LinuxRandom : public Random {
public:
    std::array<uint8_t, 16> bytes16() override;
};

}  // namespace vornic::x11
