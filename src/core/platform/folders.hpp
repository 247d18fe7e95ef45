#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace vornic {

// Per-user folders of the system. Each is the base folder; the program adds its own identifier.
class Folders {
public:
    virtual ~Folders() = default;
    virtual std::expected<std::filesystem::path, std::string> local_data() = 0;
    virtual std::expected<std::filesystem::path, std::string> roaming_config() = 0;
    virtual std::expected<std::filesystem::path, std::string> pictures() = 0;
    virtual std::expected<std::filesystem::path, std::string> log_dir() = 0;
};

// Opens a folder in the system's file manager without waiting for it.
class Launcher {
public:
    virtual ~Launcher() = default;
    // An error text when the file manager cannot be started.
    virtual std::optional<std::string> open_folder(const std::filesystem::path& folder) = 0;
};

class Random {
public:
    virtual ~Random() = default;
    virtual std::array<uint8_t, 16> bytes16() = 0;
};

}  // namespace vornic
