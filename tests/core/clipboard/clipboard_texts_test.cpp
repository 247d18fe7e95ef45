/*
 * Pins the exact wording or the kind of the clipboard errors; the texts are compared whole, so
 * even a correction to their odd grammar fails here.
 */
#include <gtest/gtest.h>

#include "clipboard/clipboard_texts.hpp"

namespace vornic {
namespace {

TEST(ClipboardTexts, FailuresReadAsThePagesShowThem) {
    EXPECT_EQ(set_clipboard_data_error("Access is denied.").message(),
              "clipboard write failed: Unknown error while interacting with the clipboard: SetClipboardData failed "
              "with error: Access is denied.");
    // detail() carries the text alone, while message() puts "clipboard write failed: " in front of
    // it.
    EXPECT_EQ(empty_clipboard_error(5).detail(),
              "Unknown error while interacting with the clipboard: Failed to empty the clipboard. Got error code: 5");
    EXPECT_EQ(clipboard_conversion_error().message(),
              "clipboard write failed: The image or the text that was about the be transferred to/from the clipboard "
              "could not be converted to the appropriate format.");
    EXPECT_EQ(clipboard_unknown_error(kRegisterPngFailed).kind(), AppError::Kind::ClipboardWrite);
}

}  // namespace
}  // namespace vornic
