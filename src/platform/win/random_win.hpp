#pragma once

#include "ports/random.hpp"

namespace vornic {

// Random bytes from the system's generator, the source of the program's UUIDs: ProcessPrng (Windows 10
// and later), or BCryptGenRandom with the system's preferred generator where ProcessPrng is missing
// (older systems, some compatibility layers). Both draw from the same kernel generator.
class WinRandom : public Random {
public:
    enum class Source { Auto, BCryptOnly };

    explicit WinRandom(Source source = Source::Auto);
    std::array<uint8_t, 16> bytes16() override;

    // Whether ProcessPrng was found and is used.
    bool uses_process_prng() const { return process_prng_ != nullptr; }

private:
    void* process_prng_ = nullptr;  // BOOL WINAPI ProcessPrng(PBYTE, SIZE_T), looked up once
};

}  // namespace vornic
