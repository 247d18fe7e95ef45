#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ports/paste_chord.hpp"
#include "settings/secret_handling.hpp"

namespace vornic {

struct General {
    bool launch_at_login = false;
    std::string theme = "system";
    std::string language = "id";
    bool show_notifications = false;
    friend bool operator==(const General&, const General&) = default;
};

struct Shortcuts {
    std::optional<std::string> open_history = "Ctrl+Alt+V";
    std::optional<std::string> capture_region = "Ctrl+Alt+A";
    std::optional<std::string> capture_fullscreen = "Ctrl+Alt+F";
    friend bool operator==(const Shortcuts&, const Shortcuts&) = default;
};

struct HistorySettings {
    bool enabled = true;
    uint32_t max_items = 500;
    uint64_t max_text_bytes = 1048576;
    uint64_t max_image_bytes = 52428800;
    bool store_images = true;
    bool paste_on_select = true;
    std::vector<std::string> ignored_apps;
    std::vector<PasteKey> paste_keys;  // further programs and the chord they paste with
    // Texts that look like secrets: how they are recorded, and for masked ones the minutes after which
    // they are removed (0: never). JSON "secretHandling", "secretExpiryMinutes" (at most a week).
    SecretHandling secret_handling = SecretHandling::Mask;
    uint32_t secret_expiry_minutes = 0;
    // Reading the words and codes of image clips, in these languages (language data names).
    bool recognize_text = true;
    std::vector<std::string> recognition_languages{"ind", "eng"};
    friend bool operator==(const HistorySettings&, const HistorySettings&) = default;
};

struct CaptureSettings {
    bool copy_to_clipboard = true;
    bool add_to_history = true;
    bool save_to_disk = false;
    std::optional<std::string> save_dir;
    std::string file_name_pattern = "Vornic_{yyyy}-{MM}-{dd}_{HH}-{mm}-{ss}";
    friend bool operator==(const CaptureSettings&, const CaptureSettings&) = default;
};

// Pins on the screen: shown again after a restart where they were.
struct PinsSettings {
    bool restore = true;
    friend bool operator==(const PinsSettings&, const PinsSettings&) = default;
};

// The user's preferences: one document, one JSON form for the file, the commands, the event and the page.
struct Settings {
    uint32_t version = 1;
    General general;
    Shortcuts shortcuts;
    HistorySettings history;
    CaptureSettings capture;
    PinsSettings pins;
    friend bool operator==(const Settings&, const Settings&) = default;
};

inline Settings default_settings() { return Settings{}; }

}  // namespace vornic
