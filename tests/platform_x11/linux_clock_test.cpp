#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <tuple>

#include "linux_clock.hpp"
#include "x_session.hpp"

namespace vornic::testing {
namespace {

using Fields = std::tuple<int, int, int, int, int, int>;

// Fields run from year to second, so tuple comparison is chronological: the 9th at 23:59:59 sorts
// before the 10th at 00:00:00.
Fields fields_of(const LocalTime& t) { return {t.year, t.month, t.day, t.hour, t.minute, t.second}; }

// The local time as date(1) prints it, in this process's time zone.
Fields date_now() {
    auto r = run_program({"date", "+%Y %m %d %H %M %S"});
    std::istringstream in(r.out);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    in >> y >> mo >> d >> h >> mi >> s;
    return {y, mo, d, h, mi, s};
}

TEST(LinuxClock, AgreesWithTheSystemsOwnClocks) {
    x11::LinuxClock clock;
    const int64_t system_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    EXPECT_LT(std::abs(clock.now_ms() - system_ms), 2000);

    // The local time lies between two readings of date(1) taken around it.
    for (const char* tz : {"UTC", "Asia/Jakarta", "America/St_Johns"}) {
        setenv("TZ", tz, 1);
        tzset();
        const Fields before = date_now();
        const Fields now = fields_of(clock.local_now());
        const Fields after = date_now();
        EXPECT_LE(before, now) << tz;
        EXPECT_LE(now, after) << tz;
    }
    unsetenv("TZ");
    tzset();
}

TEST(LinuxClock, MonotonicTimeCoversTheSleep) {
    x11::LinuxClock clock;
    x11::LinuxSleeper sleeper;
    const int64_t start = clock.mono_ms();
    sleeper.sleep_ms(30);
    EXPECT_GE(clock.mono_ms() - start, 30);
    sleeper.sleep_ms(0);
    sleeper.sleep_ms(-5);
}

}  // namespace
}  // namespace vornic::testing
