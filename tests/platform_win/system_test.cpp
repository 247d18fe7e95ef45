#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <future>

#include "fakes/temp_dir.hpp"
#include "fakes/test_log.hpp"
#include "platform.hpp"
#include "random_win.hpp"
#include "text/utf8_path.hpp"
#include "win_autostart.hpp"
#include "win_clock.hpp"
#include "win_folders.hpp"
#include "win_test_support.hpp"
#include "win_text.hpp"
#include "win_threads.hpp"

namespace vornic::testing {
namespace {

// An unset variable gives an empty path, so the comparison fails instead of building a path from
// null.
std::filesystem::path env_path(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}

TEST(WinFolders, KnownFoldersAreTheUsersFolders) {
    WinFolders folders;
    const auto local = folders.local_data();
    const auto roaming = folders.roaming_config();
    const auto pictures = folders.pictures();
    const auto logs = folders.log_dir();
    ASSERT_TRUE(local && roaming && pictures && logs);
    EXPECT_EQ(*local, env_path(L"LOCALAPPDATA"));
    EXPECT_EQ(*roaming, env_path(L"APPDATA"));
    EXPECT_EQ(*pictures, env_path(L"USERPROFILE") / "Pictures");
    // Only the path of the log folder is checked; it is not required to exist.
    EXPECT_EQ(*logs, *local / "com.vornic-app.desktop" / "logs");
    for (const auto& folder : {*local, *roaming})
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
}

// RegGetValueW ends the string with a NUL, so the buffer can be read as one. A missing value,
// another type or text beyond the buffer gives nullopt.
std::optional<std::wstring> run_value(const std::wstring& name) {
    wchar_t data[2048];
    DWORD size = sizeof data;
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKeyPath, name.c_str(), RRF_RT_REG_SZ, nullptr, data, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(data);
}

TEST(WinAutostart, TheLoginItemRoundTripsThroughTheRunKey) {
    WinAutostart autostart;
    // The quotes keep a program path with blanks together as one word.
    const std::wstring expected = L"\"" + current_program_path() + L"\"";
    EXPECT_EQ(autostart.command(), expected);
    ASSERT_TRUE(autostart.set_enabled(true));
    EXPECT_EQ(run_value(L"Vornic"), expected);
    // Enabling twice must leave the same value as enabling once.
    ASSERT_TRUE(autostart.set_enabled(true));
    EXPECT_EQ(run_value(L"Vornic"), expected);
    ASSERT_TRUE(autostart.set_enabled(false));
    EXPECT_EQ(run_value(L"Vornic"), std::nullopt);
    // Removing a login item that is not there is no failure.
    EXPECT_TRUE(autostart.set_enabled(false));
}

// reg.exe, as a user or the system's list of startup programs writes the StartupApproved mark.
DWORD reg_exe(const std::wstring& arguments) {
    std::wstring command_line = L"reg.exe " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process))
        return DWORD(-1);
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = DWORD(-1);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

const std::wstring kApprovedKey = L"HKCU\\" + std::wstring(kStartupApprovedRunKeyPath);

void set_mark(const std::wstring& name, const wchar_t* hex) {
    (void)reg_exe(L"delete \"" + kApprovedKey + L"\" /v " + name + L" /f");
    if (hex) {
        ASSERT_EQ(reg_exe(L"add \"" + kApprovedKey + L"\" /v " + name + L" /t REG_BINARY /d " + hex + L" /f"), 0u);
    }
}

std::vector<uint8_t> mark(const std::wstring& name) {
    BYTE data[64];
    DWORD size = sizeof data;
    if (RegGetValueW(HKEY_CURRENT_USER, kStartupApprovedRunKeyPath, name.c_str(), RRF_RT_REG_BINARY, nullptr, data,
                     &size) != ERROR_SUCCESS)
        return {};
    return std::vector<uint8_t>(data, data + size);
}

TEST(WinAutostart, TheStartupListsMarkDecidesWhetherWindowsStartsTheItem) {
    const std::wstring name = L"VornicStartupApprovedTest";
    WinAutostart autostart(name);
    ASSERT_TRUE(autostart.set_enabled(true));
    struct Case {
        const wchar_t* hex;  // nullptr: no mark
        bool disabled;
    };
    // The first byte decides (even: enabled, odd: disabled); a disabled mark carries the time after it.
    const Case cases[] = {
        {nullptr, false},
        {L"020000000000000000000000", false},
        {L"060000000000000000000000", false},
        {L"03000000A0B1C2D3E4F5A601", true},
        {L"070000000000000000000000", true},
        {L"01", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex ? from_wide(c.hex) : "no mark");
        set_mark(name, c.hex);
        EXPECT_EQ(autostart.disabled_by_user(), c.disabled);
    }

    // Turning it on where the user had turned it off makes Windows start it again.
    set_mark(name, L"03000000A0B1C2D3E4F5A601");
    ASSERT_TRUE(autostart.disabled_by_user());
    ASSERT_TRUE(autostart.set_enabled(true));
    EXPECT_FALSE(autostart.disabled_by_user());
    const auto approved = mark(name);
    ASSERT_FALSE(approved.empty());
    EXPECT_EQ(approved[0], 0x02);
    // An enabled mark is left as the system wrote it.
    set_mark(name, L"060000000000000000000000");
    ASSERT_TRUE(autostart.set_enabled(true));
    EXPECT_EQ(mark(name), (std::vector<uint8_t>{6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Without the item itself a mark disables nothing.
    ASSERT_TRUE(autostart.set_enabled(false));
    set_mark(name, L"030000000000000000000000");
    EXPECT_FALSE(autostart.disabled_by_user());
    set_mark(name, nullptr);
}

// CommandLineToArgvW is how a started program reads its command line back.
std::vector<std::wstring> parse_command_line(const std::wstring& line) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(line.c_str(), &argc);
    std::vector<std::wstring> args(argv, argv + argc);
    // The array and its strings are one block, freed only after the strings have been copied into
    // args.
    LocalFree(argv);
    return args;
}

TEST(QuoteArgument, ReadsBackAsOneArgument) {
    for (const std::wstring arg : {L"plain", L"with blank", L"C:\\Folder With Blanks\\", L"quote\"inside",
                                   L"C:\\back\\\\\"slash", L"", L"tab\there", L"\u00fcn\u00efc\u00f6d\u00e9 \u0444"}) {
        // The leading word matters because CommandLineToArgvW reads the program name by other
        // rules than the arguments.
        const auto args = parse_command_line(L"explorer " + quote_argument(arg));
        ASSERT_EQ(args.size(), 2u) << from_wide(arg);
        EXPECT_EQ(args[1], arg);
    }
}

TEST(WinLauncher, StartsTheProgramWithTheFolderAsItsOneArgument) {
    TempDir dir;
    const auto folder = dir / "Ordner mit Leerzeichen \xc3\xbc\xc3\x9f";
    std::filesystem::create_directories(folder);
    const auto argv_file = dir / "argv.txt";
    // The child inherits this variable when it starts and then only writes down its arguments.
    // Clearing it right after the launch keeps later helpers on their normal commands.
    SetEnvironmentVariableW(L"VORNIC_HELPER_ARGV", argv_file.wstring().c_str());
    WinLauncher launcher(helper_program().wstring());
    const auto started = launcher.open_folder(folder);
    SetEnvironmentVariableW(L"VORNIC_HELPER_ARGV", nullptr);
    ASSERT_TRUE(started) << started.error();
    // The helper writes one line per argument, so a path split at its blanks would give several
    // lines.
    const std::string expected = path_to_utf8(folder) + "\n";
    EXPECT_TRUE(eventually([&] {
        const auto bytes = read_bytes(argv_file);
        return std::string(bytes.begin(), bytes.end()) == expected;
    }));
}

TEST(WinLauncher, AProgramThatCannotStartIsAnError) {
    WinLauncher launcher(L"C:\\no such program here.exe");
    const auto result = launcher.open_folder("C:\\");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("os error"), std::string::npos) << result.error();
}

TEST(WinRandom, BothSourcesGiveFreshBytes) {
    for (auto source : {WinRandom::Source::Auto, WinRandom::Source::BCryptOnly}) {
        WinRandom random(source);
        const auto a = random.bytes16();
        const auto b = random.bytes16();
        // Two draws of 16 random bytes agree by chance once in 2^128.
        EXPECT_NE(a, b);
        EXPECT_NE(a, (std::array<uint8_t, 16>{}));
    }
    std::printf("ProcessPrng %s\n", WinRandom().uses_process_prng() ? "found" : "missing: BCryptGenRandom is used");
}

TEST(WinClock, WallTimeIsUnixMillisecondsAndMonotonicTimeAdvances) {
    // A FILETIME counts steps of 100 ns from 1601; this value is the Unix epoch, so it must give
    // 0.
    EXPECT_EQ(filetime_to_unix_ms(116444736000000000ULL), 0);
    // 2001-09-09 01:46:40 UTC is Unix time 1e9 s.
    EXPECT_EQ(filetime_to_unix_ms(116444736000000000ULL + 1000000000ULL * 10000000ULL), 1000000000000LL);

    WinClock clock;
    const auto system_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Two seconds of tolerance cover the time between the two clock readings.
    EXPECT_NEAR(double(clock.now_ms()), double(system_ms), 2000.0);
    const int64_t before = clock.mono_ms();
    WinSleeper().sleep_ms(50);
    // The limit lies below the 50 ms slept, to allow for coarse timer steps.
    EXPECT_GE(clock.mono_ms() - before, 45);
    const LocalTime t = clock.local_now();
    EXPECT_GE(t.year, 2024);
    EXPECT_TRUE(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31);
}

TEST(WinThreads, SpawnedThreadsRunAndCarryTheirName) {
    WinThreads threads;
    // The promise carries the name out of the new thread, and waiting on its future also waits for
    // the thread to get that far.
    std::promise<std::wstring> name;
    ASSERT_TRUE(threads.spawn("clipboard-ingest", [&] {
        threads.name_current("clipboard-ingest");
        using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
        // Looked up at run time because older Windows versions lack GetThreadDescription; the
        // fallback text then skips the comparison below.
        const auto get = reinterpret_cast<GetDescription>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
        PWSTR description = nullptr;
        if (get && SUCCEEDED(get(GetCurrentThread(), &description)) && description) {
            name.set_value(description);
            LocalFree(description);
        } else {
            name.set_value(L"(no thread descriptions here)");
        }
    }));
    auto got = name.get_future();
    // The time limit turns a thread that never runs into a test failure instead of a hang.
    ASSERT_EQ(got.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const std::wstring described = got.get();
    if (described != L"(no thread descriptions here)") {
        EXPECT_EQ(described, L"clipboard-ingest");
    }
}

TEST(MakePlatform, IsTheWindowsPlatform) {
    TestLog log;
    auto platform = make_platform(log.logger);
    ASSERT_TRUE(platform);
    EXPECT_EQ(platform->os_name(), "windows");
    EXPECT_TRUE(platform->folders().local_data());
}

}  // namespace
}  // namespace vornic::testing
