#pragma once

#include "ports/clock.hpp"

namespace vornic::x11 {

// The wall clock (CLOCK_REALTIME), the monotonic clock (CLOCK_MONOTONIC) and local time (localtime_r).
class LinuxClock : public Clock {
public:
    int64_t now_ms() override;
    int64_t mono_ms() override;
    LocalTime local_now() override;
};

class LinuxSleeper : public Sleeper {
public:
    void sleep_ms(int64_t ms) override;
};

}  // namespace vornic::x11
