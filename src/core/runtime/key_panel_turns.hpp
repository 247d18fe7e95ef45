#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace vornic {

// How many openings of the capture overlay show its key panel.
inline constexpr int kKeyPanelOpenings = 3;

// The count of openings that showed the overlay's key panel, kept as a number in a small file of the
// data folder: it outlives restarts and the web engine's storage.
class KeyPanelTurns {
public:
    explicit KeyPanelTurns(std::filesystem::path file) : file_(std::move(file)) {}

    struct Turn {
        bool show = false;
        std::optional<std::string> write_error;  // the count could not be kept; the panel shows all the same
    };

    // Whether this opening shows the panel, counting it when it does. A file that is missing, cannot be
    // read or holds no count counts as none shown yet.
    Turn take();

private:
    std::mutex mutex_;
    const std::filesystem::path file_;
};

}  // namespace vornic
