#include "end_process.hpp"

#include <windows.h>

namespace vornic {

void end_child_process(int64_t pid) {
    if (pid <= 0) return;
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (!process) return;
    (void)TerminateProcess(process, 1);
    CloseHandle(process);
}

std::optional<uint64_t> child_process_cpu_time(int64_t pid) {
    if (pid <= 0) return std::nullopt;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process) return std::nullopt;
    FILETIME created, ended, kernel, user;
    const BOOL ok = GetProcessTimes(process, &created, &ended, &kernel, &user);
    CloseHandle(process);
    if (!ok) return std::nullopt;
    auto ticks = [](const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return ticks(kernel) + ticks(user);
}

std::optional<uint64_t> child_process_resident_bytes(int64_t) { return std::nullopt; }

}  // namespace vornic
