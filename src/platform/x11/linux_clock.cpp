#include "linux_clock.hpp"

#include <time.h>

#include <cerrno>

namespace vornic::x11 {
namespace {

int64_t read_ms(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

int64_t LinuxClock::now_ms() { return read_ms(CLOCK_REALTIME); }

int64_t LinuxClock::mono_ms() { return read_ms(CLOCK_MONOTONIC); }

LocalTime LinuxClock::local_now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

void LinuxSleeper::sleep_ms(int64_t ms) {
    if (ms <= 0) return;
    // 1500 ms becomes 1 s and 500000000 ns, since nanosleep rejects a nanosecond part of a full
    // second or more.
    timespec left{time_t(ms / 1000), long(ms % 1000) * 1000000};
    // A signal cuts the sleep short; the rest is slept.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace vornic::x11
