#include "exit_checks.hpp"

// Defined only when LeakSanitizer is linked in; a weak reference is null otherwise.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace vornic {

void run_exit_checks() {
    if (__lsan_do_leak_check) __lsan_do_leak_check();
}

}  // namespace vornic
