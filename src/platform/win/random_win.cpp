#include "random_win.hpp"

#include <windows.h>

#include <bcrypt.h>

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

WinRandom::WinRandom(Source source)
    : process_prng_(source == Source::Auto ? reinterpret_cast<void*>(load_process_prng()) : nullptr) {}

std::array<uint8_t, 16> WinRandom::bytes16() {
    std::array<uint8_t, 16> bytes{};
    if (const auto process_prng = reinterpret_cast<ProcessPrngFn>(process_prng_)) {
        // Documented never to fail.
        process_prng(bytes.data(), bytes.size());
        return bytes;
    }
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes.data(), ULONG(bytes.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        // Identifiers from predictable bytes would collide and overwrite stored items; stopping is safer.
        std::fputs("vornic: the system's random generator failed\n", stderr);
        std::abort();
    }
    return bytes;
}

}  // namespace vornic
