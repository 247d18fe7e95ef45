#include "win_clipboard_reader.hpp"

#include <windows.h>

#include <shellapi.h>

#include "clipboard/cf_html.hpp"
#include "clipboard/dropfiles.hpp"
#include "clipboard/offered_image.hpp"
#include "text/utf16.hpp"
#include "win_clipboard_access.hpp"

namespace vornic {

namespace {

std::unexpected<ClipboardReadError> read_error(ClipboardReadError e) { return std::unexpected(e); }

}  // namespace

ClipboardRead<std::vector<std::string>> WinClipboardReader::read_files() {
    OpenClipboardScope clipboard(sleeper_, kClipboardOpenPolicy);
    if (!clipboard.is_open()) return read_error(ClipboardReadError::Busy);
    HANDLE data = GetClipboardData(CF_HDROP);
    if (!data) return read_error(ClipboardReadError::NotAvailable);
    {
        // Another program wrote this block: it must hold a complete list before the shell walks it.
        LockedGlobal block(data);
        if (!block.is_locked() || !parse_dropfiles(block.bytes())) return read_error(ClipboardReadError::NotAvailable);
    }
    auto drop = static_cast<HDROP>(data);
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    std::vector<std::string> paths;
    paths.reserve(count);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        if (length == 0) return read_error(ClipboardReadError::NotAvailable);
        std::wstring path(length + 1, L'\0');
        const UINT copied = DragQueryFileW(drop, i, path.data(), length + 1);
        if (copied == 0) return read_error(ClipboardReadError::NotAvailable);
        path.resize(copied);
        paths.push_back(utf16_to_utf8(std::u16string(path.begin(), path.end())));
    }
    return paths;
}

ClipboardRead<std::string> WinClipboardReader::read_text() {
    OpenClipboardScope clipboard(sleeper_, kClipboardOpenPolicy);
    if (!clipboard.is_open()) return read_error(ClipboardReadError::Busy);
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return read_error(ClipboardReadError::NotAvailable);
    LockedGlobal block(GetClipboardData(CF_UNICODETEXT));
    if (!block.is_locked()) return read_error(ClipboardReadError::Other);
    const auto bytes = block.bytes();
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    // The text ends at its first NUL; the block may be longer than the text.
    if (const size_t nul = units.find(u'\0'); nul != std::u16string::npos) units.resize(nul);
    return utf16_to_utf8(units);
}

ClipboardRead<std::string> WinClipboardReader::read_html() {
    OpenClipboardScope clipboard(sleeper_, kClipboardOpenPolicy);
    if (!clipboard.is_open()) return read_error(ClipboardReadError::Busy);
    const UINT format = RegisterClipboardFormatW(L"HTML Format");
    if (format == 0 || !IsClipboardFormatAvailable(format)) return read_error(ClipboardReadError::NotAvailable);
    LockedGlobal block(GetClipboardData(format));
    if (!block.is_locked()) return read_error(ClipboardReadError::Other);
    // Another program wrote the header: its offsets are checked against the block before any is used.
    auto fragment = parse_cf_html(block.bytes());
    if (!fragment) return read_error(ClipboardReadError::ConversionFailed);
    return std::move(*fragment);
}

ClipboardImageRead WinClipboardReader::read_image(uint64_t max_rgba_bytes) {
    OpenClipboardScope clipboard(sleeper_, kClipboardOpenPolicy);
    if (!clipboard.is_open()) return read_error(ClipboardReadError::Busy);
    const UINT png = RegisterClipboardFormatW(L"PNG");
    if (png != 0 && IsClipboardFormatAvailable(png)) {
        // A PNG that cannot be read is not replaced by the bitmap formats of the same copy.
        LockedGlobal block(GetClipboardData(png));
        if (!block.is_locked()) return read_error(ClipboardReadError::ConversionFailed);
        return decode_offered_image(OfferedImageFormat::Png, block.bytes(), max_rgba_bytes);
    }
    if (IsClipboardFormatAvailable(CF_DIBV5)) {
        // A CF_DIBV5 that the system offers but cannot make from the bitmap it holds (wine cannot from a
        // 12-byte core header) is no answer: the bitmap itself is read below.
        if (HANDLE data = GetClipboardData(CF_DIBV5)) {
            LockedGlobal block(data);
            if (!block.is_locked()) return read_error(ClipboardReadError::ConversionFailed);
            return decode_offered_image(OfferedImageFormat::DibV5, block.bytes(), max_rgba_bytes);
        }
    }
    // Windows offers every CF_DIB as CF_DIBV5 too; this serves systems that do not.
    if (IsClipboardFormatAvailable(CF_DIB)) {
        LockedGlobal block(GetClipboardData(CF_DIB));
        if (!block.is_locked()) return read_error(ClipboardReadError::ConversionFailed);
        return decode_offered_image(OfferedImageFormat::Dib, block.bytes(), max_rgba_bytes);
    }
    return read_error(ClipboardReadError::NotAvailable);
}

// The system counts every change of the clipboard; the count is never 0 once a change was made.
std::optional<uint64_t> WinClipboardReader::current_change() {
    const DWORD sequence = GetClipboardSequenceNumber();
    if (sequence == 0) return std::nullopt;
    return sequence;
}

}  // namespace vornic
