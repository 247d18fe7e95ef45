#pragma once

#include <cstdint>

namespace vornic {

// A calendar reading in local time, used for file names of saved captures.
struct LocalTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Time behind a seam so that burst windows, self-write windows, paste delays and watchdogs are
// testable without waiting.
class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock milliseconds since the Unix epoch.
    virtual int64_t now_ms() = 0;
    // Monotonic milliseconds from an arbitrary origin; never goes backwards.
    virtual int64_t mono_ms() = 0;
    virtual LocalTime local_now() = 0;
};

class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleep_ms(int64_t ms) = 0;
};

}  // namespace vornic
