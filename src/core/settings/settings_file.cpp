#include "settings/settings_file.hpp"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "settings/settings_json.hpp"
#include "settings/settings_reader.hpp"
#include "util/file_io.hpp"
#include "util/utf8.hpp"
#include "util/utf8_path.hpp"

namespace vornic {
namespace {

std::filesystem::path sibling(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path p = path;
    p += std::string(suffix);
    return p;
}

constexpr int kRenameAttempts = 50;

// Saves share the fixed temporary name, so they take turns.
std::mutex& save_mutex() {
    static std::mutex m;
    return m;
}

Settings defaults_saved(const std::filesystem::path& path) {
    Settings d = default_settings();
    (void)save_settings(path, d);  // without a writable file the defaults still serve in memory
    return d;
}

}  // namespace

LoadedSettings load_settings(const std::filesystem::path& path) {
    // A file that cannot be read (missing, a folder, no access) is replaced like one that is not UTF-8.
    const auto text = read_file<std::string>(path);
    if (!text || !is_valid_utf8(*text)) return {defaults_saved(path), std::nullopt};

    auto read = read_settings_text(*text);
    if (read) return {clamp_history_limits(std::move(*read)), std::nullopt};

    std::error_code ec;
    // The old backup is removed first: libstdc++ on Windows refuses to overwrite with copy_file.
    std::filesystem::remove(sibling(path, ".bak"), ec);
    std::filesystem::copy_file(path, sibling(path, ".bak"), std::filesystem::copy_options::overwrite_existing, ec);
    return {defaults_saved(path), std::move(read.error())};
}

Status save_settings(const std::filesystem::path& path, const Settings& settings) {
    if (path.has_parent_path()) {
        std::error_code ec = create_private_dir(path.parent_path());
        if (ec) return fail(AppError::io(ec, path_to_valid_utf8(path.parent_path())));
    }
    auto bytes = settings_to_text(settings);
    if (!bytes) return fail(bytes.error());

    const auto tmp = sibling(path, ".tmp");
    std::lock_guard lock(save_mutex());
    if (auto w = write_file(tmp, *bytes); !w) return w;
    std::error_code ec = restrict_to_owner(tmp);
    if (ec) return fail(AppError::io(ec, path_to_valid_utf8(tmp)));
    // On Windows a file that another program holds open for a moment (a virus scanner, a backup tool, a
    // reader of the settings) cannot be replaced meanwhile: the rename is tried again for up to about
    // half a second before the save fails. The old document stays whole either way.
    for (int attempt = 1; attempt <= kRenameAttempts; ++attempt) {
        std::filesystem::rename(tmp, path, ec);
        if (!ec || attempt == kRenameAttempts) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        return fail(AppError::io(ec, path_to_valid_utf8(path)));
    }
    return {};
}

}  // namespace vornic
