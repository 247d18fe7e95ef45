#include "win_clipboard_writer.hpp"

#include <windows.h>

#include "clipboard/clipboard_png.hpp"
#include "clipboard/cf_html.hpp"
#include "clipboard/clipboard_texts.hpp"
#include "clipboard/dib.hpp"
#include "clipboard/dropfiles.hpp"
#include "text/utf16.hpp"
#include "win_clipboard_access.hpp"
#include "win_final_path.hpp"
#include "win_text.hpp"

namespace vornic {

namespace {

std::span<const uint8_t> as_bytes(const std::u16string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size() * sizeof(char16_t)};
}

AppError block_error(ClipboardBlock::Error e) {
    return clipboard_unknown_error(e == ClipboardBlock::Error::Alloc ? kGlobalAllocFailed : kGlobalLockFailed);
}

// Hands a copy of the bytes to the clipboard under the format.
Status set_data(UINT format, std::span<const uint8_t> bytes) {
    auto block = ClipboardBlock::copy_of(bytes);
    if (!block) return fail(block_error(block.error()));
    if (!block->hand_to_clipboard(format)) return fail(set_clipboard_data_error(last_error_text()));
    return {};
}

}  // namespace

Status WinClipboardWriter::write_text(const std::string& text) {
    OpenClipboardScope clipboard(sleeper_, kClipboardOpenPolicy);
    if (!clipboard.is_open()) return fail(AppError::clipboard_busy());
    // The block ends with a NUL unit; an empty text is that NUL alone.
    auto block = ClipboardBlock::copy_of(as_bytes(utf8_to_utf16(text)), sizeof(char16_t));
    if (!block) return fail(clipboard_unknown_error(kPlaceTextFailed));
    EmptyClipboard();
    if (!block->hand_to_clipboard(CF_UNICODETEXT)) return fail(clipboard_unknown_error(kPlaceTextFailed));
    return {};
}

Status WinClipboardWriter::write_text_and_html(const std::string& text, const std::string& html) {
    // Both blocks are made before the clipboard is opened; an HTML form that cannot be described
    // leaves the clipboard as it was.
    const auto document = build_cf_html(html);
    if (!document) return fail(clipboard_conversion_error());
    const std::span<const uint8_t> document_bytes(reinterpret_cast<const uint8_t*>(document->data()), document->size());
    auto text_block = ClipboardBlock::copy_of(as_bytes(utf8_to_utf16(text)), sizeof(char16_t));
    if (!text_block) return fail(clipboard_unknown_error(kPlaceTextFailed));
    auto html_block = ClipboardBlock::copy_of(document_bytes, 1);
    if (!html_block) return fail(block_error(html_block.error()));

    OpenClipboardScope clipboard(sleeper_, kClipboardOpenPolicy);
    if (!clipboard.is_open()) return fail(AppError::clipboard_busy());
    const UINT html_format = RegisterClipboardFormatW(L"HTML Format");
    if (html_format == 0) return fail(clipboard_unknown_error("Cannot register the HTML clipboard format."));
    if (!EmptyClipboard()) return fail(empty_clipboard_error(long(GetLastError())));
    if (!text_block->hand_to_clipboard(CF_UNICODETEXT)) return fail(clipboard_unknown_error(kPlaceTextFailed));
    if (!html_block->hand_to_clipboard(html_format)) return fail(set_clipboard_data_error(last_error_text()));
    return {};
}

Status WinClipboardWriter::write_files(const std::vector<std::string>& paths) {
    OpenClipboardScope clipboard(sleeper_, kClipboardOpenPolicy);
    if (!clipboard.is_open()) return fail(AppError::clipboard_busy());
    // Files that are gone are left out; the others go on in their final form.
    std::vector<std::u16string> resolved;
    for (const auto& path : paths)
        if (auto final_path = resolve_final_path(path)) resolved.emplace_back(final_path->begin(), final_path->end());
    if (resolved.empty()) return fail(clipboard_conversion_error());
    auto dropfiles = build_dropfiles_utf16(resolved);
    if (!dropfiles) return fail(dropfiles.error());
    auto block = ClipboardBlock::copy_of(*dropfiles);
    if (!block) return fail(block_error(block.error()));
    // The list replaces the whole content: a text or image of an earlier copy left beside it would be
    // pasted instead of the files by programs that prefer those formats.
    if (!EmptyClipboard()) return fail(empty_clipboard_error(long(GetLastError())));
    if (!block->hand_to_clipboard(CF_HDROP)) return fail(set_clipboard_data_error(last_error_text()));
    return {};
}

Status WinClipboardWriter::write_image(const RgbaImage& image) {
    // Both encodings are made before the clipboard is opened and emptied: other programs wait less, and an
    // image that cannot be encoded leaves the clipboard as it was.
    auto png = encode_clipboard_png(image);
    if (!png) return fail(png.error());
    auto dib = encode_dibv5(image);
    if (!dib) return fail(dib.error());

    OpenClipboardScope clipboard(sleeper_, kClipboardOpenPolicy);
    if (!clipboard.is_open()) return fail(AppError::clipboard_busy());
    if (!EmptyClipboard()) return fail(empty_clipboard_error(long(GetLastError())));
    auto png_block = ClipboardBlock::copy_of(*png);
    if (!png_block) return fail(block_error(png_block.error()));
    const UINT png_format = RegisterClipboardFormatW(L"PNG");
    if (png_format == 0) return fail(clipboard_unknown_error(kRegisterPngFailed));
    if (!png_block->hand_to_clipboard(png_format)) return fail(set_clipboard_data_error(last_error_text()));
    return set_data(CF_DIBV5, *dib);
}

}  // namespace vornic
