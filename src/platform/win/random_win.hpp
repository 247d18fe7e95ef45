#pragma once

#include "platform/random.hpp"

namespace vornic {

// Random bytes from the system's generator (ProcessPrng), the source of the program's UUIDs.
class WinRandom : public Random {
public:
    WinRandom();
    std::array<uint8_t, 16> bytes16() override;

private:
    void* process_prng_ = nullptr;  // BOOL WINAPI ProcessPrng(PBYTE, SIZE_T), looked up once
};

}  // namespace vornic
