#include "win_threads.hpp"

#include <windows.h>

#include <system_error>
#include <thread>

#include "util/utf16.hpp"

namespace vornic {

OsStatus WinThreads::spawn(const std::string& name, std::function<void()> body) {
    try {
        std::thread(std::move(body)).detach();
    } catch (const std::system_error& e) {
        return os_error("could not start thread " + name + ": " + e.code().message());
    }
    return {};
}

void WinThreads::name_current(const std::string& name) {
    // SetThreadDescription exists from Windows 10 1607; look it up so older systems still start.
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const auto set_description = reinterpret_cast<SetDescription>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (!set_description) return;
    const std::u16string wide = utf8_to_utf16(name);
    set_description(GetCurrentThread(), reinterpret_cast<PCWSTR>(wide.c_str()));
}

}  // namespace vornic
