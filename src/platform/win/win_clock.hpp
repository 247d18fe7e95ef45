#pragma once

#include "ports/clock.hpp"

namespace vornic {

// Wall time from GetSystemTimePreciseAsFileTime, monotonic time from the performance counter, local
// calendar time from GetLocalTime.
class WinClock : public Clock {
public:
    int64_t now_ms() override;
    int64_t mono_ms() override;
    LocalTime local_now() override;
};

class WinSleeper : public Sleeper {
public:
    void sleep_ms(int64_t ms) override;
};

// A FILETIME count (100 ns since 1601-01-01 UTC) as milliseconds since the Unix epoch.
int64_t filetime_to_unix_ms(uint64_t filetime);

}  // namespace vornic
