/*
 * Builds the clipboard failures as AppErrors made by clipboard_write; descriptions without a fixed
 * text of their own are first wrapped in the unknown-error sentence.
 */
#include "clipboard/clipboard_texts.hpp"

#include <fmt/format.h>

namespace vornic {

std::string clipboard_unknown_error_text(std::string_view description) {
    return fmt::format("Unknown error while interacting with the clipboard: {}", description);
}

AppError clipboard_not_available_error() { return AppError::clipboard_write(std::string(kClipboardNotAvailableText)); }

AppError clipboard_not_supported_error() { return AppError::clipboard_write(std::string(kClipboardNotSupportedText)); }

AppError clipboard_conversion_error() { return AppError::clipboard_write(std::string(kClipboardConversionText)); }

AppError clipboard_unknown_error(std::string_view description) {
    return AppError::clipboard_write(clipboard_unknown_error_text(description));
}

AppError set_clipboard_data_error(std::string_view os_error) {
    return clipboard_unknown_error(fmt::format("SetClipboardData failed with error: {}", os_error));
}

// The text is nested: code 5 gives "Unknown error while interacting with the clipboard: Failed to
// empty the clipboard. Got error code: 5", which is then handed to clipboard_write.
AppError empty_clipboard_error(long os_error_code) {
    return clipboard_unknown_error(fmt::format("Failed to empty the clipboard. Got error code: {}", os_error_code));
}

}  // namespace vornic
