#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

namespace vornic {

// The one error type of the core. Every fallible operation returns Result<T>; a failed command
// answers with the ErrorPayload form {"code", "message"}.
class AppError {
public:
    enum class Kind {
        NotFound,
        ClipboardBusy,
        ClipboardWrite,
        Capture,
        NoSession,
        InvalidSettings,
        ShortcutUnavailable,
        Io,
        Db,
        Internal,
    };

    static AppError not_found() { return {Kind::NotFound, {}}; }
    static AppError clipboard_busy() { return {Kind::ClipboardBusy, {}}; }
    static AppError clipboard_write(std::string text) { return {Kind::ClipboardWrite, std::move(text)}; }
    static AppError capture(std::string text) { return {Kind::Capture, std::move(text)}; }
    static AppError no_session() { return {Kind::NoSession, {}}; }
    static AppError invalid_settings(std::string text) { return {Kind::InvalidSettings, std::move(text)}; }
    static AppError shortcut_unavailable(std::string text) { return {Kind::ShortcutUnavailable, std::move(text)}; }
    static AppError internal(std::string text) { return {Kind::Internal, std::move(text)}; }
    // An operating-system I/O failure; the carried error is kept as the cause.
    static AppError io(std::error_code ec);
    static AppError io(std::error_code ec, std::string_view context);
    // An SQLite failure: the result code and the library's message.
    static AppError db(int sqlite_code, std::string message);

    Kind kind() const { return kind_; }
    // The wire code, e.g. "not_found".
    std::string_view code() const;
    // The display form, e.g. "io error: No such file or directory".
    std::string message() const;
    // The carried text of a text-carrying variant, or the display text of the carried I/O or SQLite error.
    const std::string& detail() const { return detail_; }
    // The carried I/O or SQLite error for logging chains; the other variants have none.
    std::optional<std::string> cause() const;
    // The OS error code of an Io error, or the SQLite result code of a Db error; 0 otherwise.
    int cause_code() const { return cause_code_; }

    // {"code": ..., "message": ...} in that order.
    nlohmann::ordered_json payload() const;

    friend bool operator==(const AppError&, const AppError&) = default;

private:
    AppError(Kind kind, std::string detail, int cause_code = 0)
        : kind_(kind), detail_(std::move(detail)), cause_code_(cause_code) {}

    Kind kind_;
    std::string detail_;
    int cause_code_ = 0;
};

template <typename T>
using Result = std::expected<T, AppError>;
using Status = std::expected<void, AppError>;

inline std::unexpected<AppError> fail(AppError e) { return std::unexpected<AppError>(std::move(e)); }

}  // namespace vornic
