/*
 * Turns an error's kind and detail text into what callers see: a stable code for programs and a
 * readable message for people, joined by payload() into one JSON object. The io and db factories
 * also keep the numeric code of the underlying failure, while the detail is stored without a
 * prefix, which message() adds on each call.
 */
#include "base/app_error.hpp"

#include <fmt/format.h>

namespace vornic {

AppError AppError::io(std::error_code ec) { return {Kind::Io, ec.message(), ec.value()}; }

AppError AppError::io(std::error_code ec, std::string_view context) {
    // The OS text comes first so the display form still reads "io error: <os text>"; the path or
    // operation that failed follows to help the user find it.
    if (context.empty()) return io(ec);
    // For "Permission denied" with context "settings.json" the detail is "Permission denied
    // (settings.json)", and message() puts "io error: " before it.
    return {Kind::Io, fmt::format("{} ({})", ec.message(), context), ec.value()};
}

AppError AppError::db(int sqlite_code, std::string message) { return {Kind::Db, std::move(message), sqlite_code}; }

std::string_view AppError::code() const {
    switch (kind_) {
        case Kind::NotFound: return "not_found";
        case Kind::ClipboardBusy: return "clipboard_busy";
        case Kind::ClipboardWrite: return "clipboard_write_failed";
        case Kind::Capture: return "capture_failed";
        case Kind::NoSession: return "capture_no_session";
        case Kind::InvalidSettings: return "invalid_settings";
        case Kind::ShortcutUnavailable: return "shortcut_unavailable";
        case Kind::Io: return "io";
        case Kind::Db: return "db";
        case Kind::Internal: return "internal";
    }
    // Each listed kind has returned by now, so this serves only a value outside the enum. With no
    // default label, compilers can warn when a new kind lacks its case.
    return "internal";
}

std::string AppError::message() const {
    switch (kind_) {
        case Kind::NotFound: return "not found";
        case Kind::ClipboardBusy: return "clipboard is busy";
        case Kind::ClipboardWrite: return "clipboard write failed: " + detail_;
        case Kind::Capture: return "capture failed: " + detail_;
        case Kind::NoSession: return "no matching capture session";
        case Kind::InvalidSettings: return "invalid settings: " + detail_;
        case Kind::ShortcutUnavailable: return "shortcut unavailable: " + detail_;
        case Kind::Io: return "io error: " + detail_;
        case Kind::Db: return "database error: " + detail_;
        case Kind::Internal: return "internal error: " + detail_;
    }
    return "internal error: " + detail_;
}

std::optional<std::string> AppError::cause() const {
    // The bare detail is returned, without the prefix message() adds; for the other kinds the
    // message already tells everything.
    if (kind_ == Kind::Io || kind_ == Kind::Db) return detail_;
    return std::nullopt;
}

nlohmann::ordered_json AppError::payload() const {
    nlohmann::ordered_json j;
    j["code"] = std::string(code());
    j["message"] = message();
    return j;
}

}  // namespace vornic
