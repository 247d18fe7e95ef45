#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ports/clock.hpp"

// What the Windows tests share: the helper program as another application, named events to talk to it,
// a sleeper that records its waits, and the clipboard dumps the helper writes.
namespace vornic::testing {

inline std::filesystem::path test_program_dir() {
    wchar_t path[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
    return std::filesystem::path(std::wstring(path, n)).parent_path();
}

// Wine names itself through an export of its ntdll; where it behaves unlike Windows, tests say so.
inline bool running_under_wine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

inline std::filesystem::path helper_program() { return test_program_dir() / "vornic_helper.exe"; }

// An auto-reset event with a name unique to this process.
class NamedEvent {
public:
    NamedEvent() {
        static std::atomic<int> counter{0};
        name_ = L"Local\\vornic-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
        handle_ = CreateEventW(nullptr, FALSE, FALSE, name_.c_str());
    }
    ~NamedEvent() { CloseHandle(handle_); }
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    const std::wstring& name() const { return name_; }
    HANDLE handle() const { return handle_; }
    void set() { SetEvent(handle_); }
    bool wait(DWORD ms) { return WaitForSingleObject(handle_, ms) == WAIT_OBJECT_0; }

private:
    std::wstring name_;
    HANDLE handle_ = nullptr;
};

// The helper program running as another process. It is told when it is ready (--ready) and when to end
// (--quit); a helper still running when this goes away is told to end, then stopped.
class Helper {
public:
    // Starts the helper with the arguments and, unless told not to, waits until it is ready.
    explicit Helper(const std::vector<std::wstring>& args, bool wait_until_ready = true) {
        std::wstring command_line = L"\"" + helper_program().wstring() + L"\"";
        for (const auto& a : args)
            command_line += L" " + quote(a);
        command_line += L" --ready " + ready_event_.name() + L" --quit " + quit_event_.name();
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process_))
            return;
        CloseHandle(process_.hThread);
        if (wait_until_ready) ready_within(20000);
    }
    ~Helper() {
        if (!process_.hProcess) return;
        finish();
        CloseHandle(process_.hProcess);
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    bool started() const { return process_.hProcess != nullptr; }
    DWORD pid() const { return process_.dwProcessId; }

    // True once the helper said it is ready; false when it ended first or the time ran out.
    bool ready_within(DWORD ms) {
        if (!started()) return false;
        HANDLE both[] = {ready_event_.handle(), process_.hProcess};
        ready_ = WaitForMultipleObjects(2, both, FALSE, ms) == WAIT_OBJECT_0;
        return ready_;
    }
    bool is_ready() const { return ready_; }

    // Tells the helper to end and returns its exit code (or STILL_ACTIVE when it would not end).
    DWORD finish() {
        if (!started()) return DWORD(-1);
        quit_event_.set();
        if (WaitForSingleObject(process_.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 99);
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

    static std::wstring quote(const std::wstring& a) {
        if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) return a;
        std::wstring q = L"\"";
        for (wchar_t c : a) {
            if (c == L'"') q += L'\\';
            q += c;
        }
        return q + L"\"";
    }

private:
    NamedEvent ready_event_;
    NamedEvent quit_event_;
    PROCESS_INFORMATION process_{};
    bool ready_ = false;
};

// Runs the helper to its end (it is told to end at once after its work) and returns its exit code.
inline DWORD run_helper(const std::vector<std::wstring>& args) {
    Helper helper(args, false);
    if (!helper.ready_within(30000)) return DWORD(-1);
    return helper.finish();
}

// Sleeps for real and records every wait.
class RecordingSleeper : public Sleeper {
public:
    void sleep_ms(int64_t ms) override {
        {
            std::lock_guard lock(mutex_);
            sleeps_.push_back(ms);
        }
        Sleep(DWORD(ms));
    }
    std::vector<int64_t> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(sleeps_, {});
    }

private:
    std::mutex mutex_;
    std::vector<int64_t> sleeps_;
};

inline std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// What another program finds on the clipboard: the format names in the order offered, and the bytes of
// the formats that were asked for.
struct ClipboardDump {
    std::vector<std::string> names;
    std::map<std::string, std::vector<uint8_t>> data;  // by format name

    bool has(const std::string& name) const { return std::find(names.begin(), names.end(), name) != names.end(); }
};

// The helper's dump of the clipboard, read back from its folder.
inline std::optional<ClipboardDump> dump_clipboard(const std::filesystem::path& dir, const std::wstring& only = {}) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::vector<std::wstring> args{L"dump", dir.wstring()};
    if (!only.empty()) args.insert(args.end(), {L"--only", only});
    if (run_helper(args) != 0) return std::nullopt;
    ClipboardDump dump;
    std::ifstream listing(dir / "formats.txt");
    std::string line;
    while (std::getline(listing, line)) {
        const size_t blank = line.find(' ');
        const std::string id = line.substr(0, blank);
        const std::string name = line.substr(blank + 1);
        dump.names.push_back(name);
        if (std::filesystem::exists(dir / (id + ".bin"))) dump.data[name] = read_bytes(dir / (id + ".bin"));
    }
    return dump;
}

// Waits for a condition, checking it every few milliseconds, until the deadline.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        Sleep(10);
    }
}

// Bytes as a hex string for the helper's hex: format values.
inline std::wstring hex_of(const std::vector<uint8_t>& bytes) {
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring s;
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

}  // namespace vornic::testing
