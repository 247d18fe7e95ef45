#pragma once

namespace vornic {

// Runs what a sanitizer build checks when a process ends normally. The program ends with _Exit, which
// skips those checks: under LeakSanitizer this looks for leaked memory now, and a leak ends the process
// with the sanitizer's exit code. In a build without it, nothing happens.
void run_exit_checks();

}  // namespace vornic
