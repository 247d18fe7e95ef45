#include "settings/settings_json.hpp"

namespace vornic {
namespace {

// An empty value is written as null rather than left out, because the reader gives a missing
// member its default: a cleared openHistory would come back as "Ctrl+Alt+V".
Json opt(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

}  // namespace

Json settings_to_json(const Settings& s) {
    Json general = Json::object();
    general["launchAtLogin"] = s.general.launch_at_login;
    general["theme"] = s.general.theme;
    general["language"] = s.general.language;
    general["showNotifications"] = s.general.show_notifications;

    Json shortcuts = Json::object();
    shortcuts["openHistory"] = opt(s.shortcuts.open_history);
    shortcuts["captureRegion"] = opt(s.shortcuts.capture_region);
    shortcuts["captureFullscreen"] = opt(s.shortcuts.capture_fullscreen);

    Json history = Json::object();
    history["enabled"] = s.history.enabled;
    history["maxItems"] = s.history.max_items;
    history["maxTextBytes"] = s.history.max_text_bytes;
    history["maxImageBytes"] = s.history.max_image_bytes;
    history["storeImages"] = s.history.store_images;
    history["pasteOnSelect"] = s.history.paste_on_select;
    history["ignoredApps"] = Json::array();
    for (const auto& app : s.history.ignored_apps)
        history["ignoredApps"].push_back(app);
    // Written only when the user named programs, so documents without any keep their old form.
    if (!s.history.paste_keys.empty()) {
        history["pasteKeys"] = Json::array();
        for (const auto& key : s.history.paste_keys)
            history["pasteKeys"].push_back({{"app", key.app}, {"keys", std::string(paste_chord_text(key.keys))}});
    }
    // The same for text recognition: written once it differs from what the program does by default.
    const HistorySettings defaults;
    if (s.history.recognize_text != defaults.recognize_text) history["recognizeText"] = s.history.recognize_text;
    if (s.history.recognition_languages != defaults.recognition_languages)
        history["recognitionLanguages"] = s.history.recognition_languages;

    // Written only when changed, as pasteKeys is, so that documents with the defaults keep their form.
    if (s.history.secret_handling != SecretHandling::Mask || s.history.secret_expiry_minutes != 0) {
        history["secretHandling"] = std::string(secret_handling_name(s.history.secret_handling));
        history["secretExpiryMinutes"] = s.history.secret_expiry_minutes;
    }

    Json capture = Json::object();
    capture["copyToClipboard"] = s.capture.copy_to_clipboard;
    capture["addToHistory"] = s.capture.add_to_history;
    capture["saveToDisk"] = s.capture.save_to_disk;
    capture["saveDir"] = opt(s.capture.save_dir);
    capture["fileNamePattern"] = s.capture.file_name_pattern;

    Json doc = Json::object();
    doc["version"] = s.version;
    doc["general"] = std::move(general);
    doc["shortcuts"] = std::move(shortcuts);
    doc["history"] = std::move(history);
    doc["capture"] = std::move(capture);
    // Written only when it is not the default, so documents that never changed it keep their old form.
    if (!s.pins.restore) doc["pins"] = Json{{"restore", false}};
    return doc;
}

Result<std::string> settings_to_text(const Settings& s) {
    try {
        // The strict handler throws on invalid UTF-8 instead of altering the string.
        return settings_to_json(s).dump(2, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::exception& e) {
        return fail(AppError::internal(e.what()));
    }
}

}  // namespace vornic
