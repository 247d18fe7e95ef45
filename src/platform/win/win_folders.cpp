/*
 * Locates the user's standard folders through the shell and starts a file manager on one of them.
 * The folder getters share one lookup that turns a failed call into an error naming the folder,
 * and the log folder is derived from the local data folder, so its errors pass straight through.
 * Nothing here creates a folder.
 */
#include "win_folders.hpp"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "runtime/app_paths.hpp"
#include "text/utf8_path.hpp"
#include "win_text.hpp"

namespace vornic {

namespace {

OsResult<std::filesystem::path> known_folder(const KNOWNFOLDERID& id, std::string_view name) {
    wchar_t* path = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
    if (FAILED(hr)) {
        // The shell may set the pointer even when it fails, so it is released on both paths;
        // releasing null does nothing.
        CoTaskMemFree(path);
        return os_error(std::string("the folder ") + std::string(name) + " is unknown: " + win_error_text(DWORD(hr)));
    }
    std::filesystem::path result(path);
    CoTaskMemFree(path);
    return result;
}

}  // namespace

OsResult<std::filesystem::path> WinFolders::local_data() { return known_folder(FOLDERID_LocalAppData, "LocalAppData"); }

OsResult<std::filesystem::path> WinFolders::roaming_config() {
    return known_folder(FOLDERID_RoamingAppData, "RoamingAppData");
}

OsResult<std::filesystem::path> WinFolders::pictures() { return known_folder(FOLDERID_Pictures, "Pictures"); }

OsResult<std::filesystem::path> WinFolders::log_dir() {
    auto local = local_data();
    if (!local) return local;
    return *local / path_from_utf8(kAppIdentifier) / "logs";
}

std::wstring quote_argument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote itself escaped.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    // Backslashes before the closing quote are doubled so that it stays a closing quote.
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

OsStatus WinLauncher::open_folder(const std::filesystem::path& folder) {
    // CreateProcessW may write into the command line, so it gets a string of its own.
    std::wstring command_line = quote_argument(program_) + L" " + quote_argument(folder.wstring());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return os_error(last_error_text());
    // Closing these handles does not end the started program; keeping them would leak two per
    // call.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {};
}

}  // namespace vornic
