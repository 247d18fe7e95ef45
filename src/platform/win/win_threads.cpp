#include "win_threads.hpp"

#include <windows.h>

#include "win_text.hpp"

namespace vornic {

void WinThreads::name_current(const std::string& name) { set_current_thread_name(name); }

void WinThreads::lower_current_priority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); }

void set_current_thread_name(const std::string& name) {
    // Looked up at run time: the function is newer than the oldest systems the program starts on.
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const auto set_description = reinterpret_cast<SetDescription>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (!set_description) return;
    set_description(GetCurrentThread(), to_wide(name).c_str());
}

}  // namespace vornic
