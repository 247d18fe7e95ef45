#include "win_final_path.hpp"

#include <windows.h>

#include <pathcch.h>

#include "win_text.hpp"

namespace vornic {

namespace {

// The longest path the system handles, in UTF-16 units.
constexpr size_t kLongestPath = 32768;

// The path as CreateFileW should see it: absolute, and in the extended-length form when it is too long
// for the plain one.
std::wstring openable_path(const std::wstring& path) {
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    size = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (size == 0 || size >= full.size()) return path;
    full.resize(size);
    if (full.size() < MAX_PATH || full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

class FileHandle {
public:
    explicit FileHandle(HANDLE h) : h_(h) {}
    ~FileHandle() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

}  // namespace

std::optional<std::wstring> resolve_final_path(std::string_view utf8_path) {
    const std::wstring path = to_wide(utf8_path);
    if (path.empty() || path.find(L'\0') != std::wstring::npos) return std::nullopt;
    // Reading with every sharing mode, and backup semantics so that folders open too.
    FileHandle file(CreateFileW(openable_path(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return std::nullopt;

    std::wstring final_path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(file.get(), final_path.data(), DWORD(final_path.size()), 0);
        if (n == 0) {
            // wine answers a short buffer with ERROR_MORE_DATA instead of the size it needs.
            if (GetLastError() != ERROR_MORE_DATA || final_path.size() >= kLongestPath) return std::nullopt;
            final_path.resize(final_path.size() * 2);
            continue;
        }
        if (n < final_path.size()) {
            final_path.resize(n);
            break;
        }
        final_path.resize(n);  // n counts the terminating NUL when the buffer was too small
    }
    final_path.push_back(L'\0');
    if (FAILED(PathCchStripPrefix(final_path.data(), final_path.size()))) return std::nullopt;
    final_path.resize(wcslen(final_path.c_str()));
    return final_path;
}

}  // namespace vornic
