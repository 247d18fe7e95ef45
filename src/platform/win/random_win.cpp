#include "random_win.hpp"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace vornic {

namespace {

using ProcessPrngFn = BOOL(WINAPI*)(PBYTE, SIZE_T);

ProcessPrngFn load_process_prng() {
    // bcryptprimitives.dll has no import library in every toolchain, so the function is looked up.
    HMODULE module = LoadLibraryExW(L"bcryptprimitives.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) return nullptr;
    return reinterpret_cast<ProcessPrngFn>(reinterpret_cast<void*>(GetProcAddress(module, "ProcessPrng")));
}

}  // namespace

WinRandom::WinRandom() : process_prng_(reinterpret_cast<void*>(load_process_prng())) {}

std::array<uint8_t, 16> WinRandom::bytes16() {
    const auto process_prng = reinterpret_cast<ProcessPrngFn>(process_prng_);
    std::array<uint8_t, 16> bytes{};
    if (!process_prng || !process_prng(bytes.data(), bytes.size())) {
        // Identifiers from predictable bytes would collide and overwrite stored items; stopping is safer.
        std::fputs("vornic: ProcessPrng is not available\n", stderr);
        std::abort();
    }
    return bytes;
}

}  // namespace vornic
