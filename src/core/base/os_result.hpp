#pragma once

#include <expected>
#include <string>

namespace vornic {

// What a call into the operating system or the application shell reports: the value, or the
// system's own error text. The core turns the text into an AppError where a caller needs one.
template <typename T>
using OsResult = std::expected<T, std::string>;
using OsStatus = std::expected<void, std::string>;

inline std::unexpected<std::string> os_error(std::string text) { return std::unexpected<std::string>(std::move(text)); }

}  // namespace vornic
