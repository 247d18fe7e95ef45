/*
 * Reads the system's wall, monotonic and local clocks, turning the first two into milliseconds,
 * and suspends the calling thread for a capped number of milliseconds.
 */
#include "win_clock.hpp"

#include <windows.h>

#include <algorithm>
#include <limits>

namespace vornic {

int64_t filetime_to_unix_ms(uint64_t filetime) {
    constexpr int64_t kUnixEpochAsFiletime = 116444736000000000LL;
    // There are 10000 ticks of 100 ns in a millisecond, so 116444736000020000 gives 2.
    return (int64_t(filetime) - kUnixEpochAsFiletime) / 10000;
}

int64_t WinClock::now_ms() {
    FILETIME ft;
    GetSystemTimePreciseAsFileTime(&ft);
    return filetime_to_unix_ms((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

int64_t WinClock::mono_ms() {
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // Split so that the multiplication cannot overflow.
    return counter.QuadPart / frequency * 1000 + counter.QuadPart % frequency * 1000 / frequency;
}

LocalTime WinClock::local_now() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

void WinSleeper::sleep_ms(int64_t ms) {
    if (ms <= 0) return;
    // The cap stays one below 0xFFFFFFFF, which Sleep takes as INFINITE and would not wake from.
    Sleep(DWORD(std::min<int64_t>(ms, std::numeric_limits<DWORD>::max() - 1)));
}

}  // namespace vornic
