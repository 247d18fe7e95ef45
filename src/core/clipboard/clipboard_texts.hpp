#pragma once

#include <string>
#include <string_view>

#include "base/app_error.hpp"

// The texts that clipboard failures carry. They are the clipboard layer's own wording and reach the
// pages inside "clipboard write failed: ...", so they are kept exactly as they stand (including the
// "about the be" of the conversion text).
namespace vornic {

inline constexpr std::string_view kClipboardNotAvailableText =
    "The clipboard contents were not available in the requested format or the clipboard is empty.";
inline constexpr std::string_view kClipboardNotSupportedText =
    "The selected clipboard is not supported with the current system configuration.";
inline constexpr std::string_view kClipboardConversionText =
    "The image or the text that was about the be transferred to/from the clipboard could not be converted to the "
    "appropriate format.";
inline constexpr std::string_view kDibV5TooShortText =
    "When reading the DIBV5 data, it contained fewer bytes than the BITMAPV5HEADER size. This is invalid.";

// Descriptions carried inside the unknown-error text.
inline constexpr std::string_view kPlaceTextFailed = "Could not place the specified text to the clipboard";
inline constexpr std::string_view kGlobalAllocFailed = "Could not allocate global memory object";
inline constexpr std::string_view kGlobalLockFailed = "Could not lock the global memory object";
inline constexpr std::string_view kRegisterPngFailed = "Cannot register PNG clipboard format.";

// "Unknown error while interacting with the clipboard: {description}".
std::string clipboard_unknown_error_text(std::string_view description);

AppError clipboard_not_available_error();
AppError clipboard_not_supported_error();
AppError clipboard_conversion_error();
AppError clipboard_unknown_error(std::string_view description);
// "SetClipboardData failed with error: {os_error}" inside the unknown-error text.
AppError set_clipboard_data_error(std::string_view os_error);
// "Failed to empty the clipboard. Got error code: {code}" inside the unknown-error text.
AppError empty_clipboard_error(long os_error_code);

}  // namespace vornic
