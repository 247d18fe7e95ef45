/*
 * Pins the outward text of AppError: a table pairs errors made by its factories with their code
 * and message, and two smaller tests fix the JSON payload built from those two and the optional
 * cause.
 */
#include <gtest/gtest.h>

#include "base/app_error.hpp"

namespace vornic {
namespace {

TEST(AppError, WireCodesAndMessages) {
    struct Case {
        AppError error;
        const char* code;
        const char* message;
    };
    // Factories that take a detail put it after a fixed prefix: capture("grab failed") reads
    // "capture failed: grab failed". The number given to db, here 5, does not show up in the
    // message.
    const Case cases[] = {
        {AppError::not_found(), "not_found", "not found"},
        {AppError::clipboard_busy(), "clipboard_busy", "clipboard is busy"},
        {AppError::clipboard_write("no data"), "clipboard_write_failed", "clipboard write failed: no data"},
        {AppError::capture("grab failed"), "capture_failed", "capture failed: grab failed"},
        {AppError::no_session(), "capture_no_session", "no matching capture session"},
        {AppError::invalid_settings("capture.fileNamePattern"), "invalid_settings",
         "invalid settings: capture.fileNamePattern"},
        {AppError::shortcut_unavailable("Ctrl+Alt+V: taken"), "shortcut_unavailable",
         "shortcut unavailable: Ctrl+Alt+V: taken"},
        {AppError::io(std::make_error_code(std::errc::no_such_file_or_directory)), "io",
         "io error: No such file or directory"},
        {AppError::db(5, "database is locked"), "db", "database error: database is locked"},
        {AppError::internal("capture_commit expects a raw body"), "internal",
         "internal error: capture_commit expects a raw body"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.error.code(), c.code);
        EXPECT_EQ(c.error.message(), c.message);
    }
}

TEST(AppError, PayloadHasCodeThenMessage) {
    // The dumped text is compared as a whole, so the order of the keys counts, not just their
    // values.
    EXPECT_EQ(AppError::not_found().payload().dump(), R"({"code":"not_found","message":"not found"})");
}

TEST(AppError, OnlyIoAndDbCarryACause) {
    // The cause is the bare text without the "io error: " or "database error: " prefix. An
    // internal error has a detail too, yet it reports no cause.
    EXPECT_EQ(AppError::io(std::make_error_code(std::errc::permission_denied)).cause(), "Permission denied");
    EXPECT_EQ(AppError::db(1, "no such table: clips").cause(), "no such table: clips");
    EXPECT_EQ(AppError::internal("x").cause(), std::nullopt);
    EXPECT_EQ(AppError::not_found().cause(), std::nullopt);
}

}  // namespace
}  // namespace vornic
