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

}  // namespace vornic
