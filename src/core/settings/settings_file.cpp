#include "settings/settings_file.hpp"

#include <cerrno>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/log_targets.hpp"
#include "settings/settings_json.hpp"
#include "settings/settings_reader.hpp"
#include "util/utf8.hpp"
#include "util/utf8_path.hpp"

namespace vornic {
namespace {

std::filesystem::path sibling(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path p = path;
    p += std::string(suffix);
    return p;
}

// The path as UTF-8 for a message: the narrow form can throw on Windows and need not be UTF-8 elsewhere.
std::string shown(const std::filesystem::path& p) { return to_valid_utf8(path_to_utf8(p)); }

std::error_code last_error() {
    const int e = errno;
    return std::error_code(e != 0 ? e : EIO, std::generic_category());
}

// The whole file, or nothing when it cannot be opened or read (missing, a folder, no access).
std::optional<std::string> read_whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char buf[16384];
    while (in.read(buf, sizeof buf) || in.gcount() > 0)
        text.append(buf, static_cast<size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    return text;
}

// The streams keep no error code; errno holds the C library's reason on the platforms the program runs on.
Status write_whole(const std::filesystem::path& path, const std::string& bytes) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return fail(AppError::io(last_error(), shown(path)));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return fail(AppError::io(last_error(), shown(path)));
    return {};
}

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

Settings load_settings(const std::filesystem::path& path, Logger& log) {
    const auto text = read_whole(path);
    if (!text || !is_valid_utf8(*text)) return defaults_saved(path);

    auto read = read_settings_text(*text);
    if (read) return clamp_history_limits(std::move(*read));

    log.warn(log_target::settings, "settings.json is invalid ({}); backing up and using defaults", read.error());
    std::error_code ec;
    // The old backup is removed first: libstdc++ on Windows refuses to overwrite with copy_file.
    std::filesystem::remove(sibling(path, ".bak"), ec);
    std::filesystem::copy_file(path, sibling(path, ".bak"), std::filesystem::copy_options::overwrite_existing, ec);
    return defaults_saved(path);
}

Status save_settings(const std::filesystem::path& path, const Settings& settings) {
    if (path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) return fail(AppError::io(ec, shown(path.parent_path())));
    }
    auto bytes = settings_to_text(settings);
    if (!bytes) return fail(bytes.error());

    const auto tmp = sibling(path, ".tmp");
    std::lock_guard lock(save_mutex());
    if (auto w = write_whole(tmp, *bytes); !w) return w;
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) return fail(AppError::io(ec, shown(path)));
    return {};
}

}  // namespace vornic
