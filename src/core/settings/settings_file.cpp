#include "settings/settings_file.hpp"

#include <fmt/format.h>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "settings/settings_json.hpp"
#include "settings/settings_limits.hpp"
#include "settings/settings_reader.hpp"
#include "text/utf8.hpp"
#include "text/utf8_path.hpp"
#include "util/file_io.hpp"

namespace vornic {
namespace {

std::filesystem::path sibling(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path p = path;
    p += std::string(suffix);
    return p;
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

// Where the first byte that starts no valid UTF-8 sequence lies.
size_t first_invalid_utf8(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        const Utf8Step step = decode_utf8(text, pos);
        if (!step.valid) return pos;
        pos += step.length;
    }
    return pos;
}

// The file is kept as "settings.json.bak", replacing an earlier backup. A file that can be read is
// copied; one that cannot (no access) is moved there instead, since the defaults would replace it.
void back_up(const std::filesystem::path& path, bool readable) {
    const auto bak = sibling(path, ".bak");
    std::error_code ec;
    // The old backup is removed first: libstdc++ on Windows refuses to overwrite with copy_file.
    std::filesystem::remove(bak, ec);
    if (readable)
        std::filesystem::copy_file(path, bak, std::filesystem::copy_options::overwrite_existing, ec);
    else
        std::filesystem::rename(path, bak, ec);
}

}  // namespace

LoadedSettings load_settings(const std::filesystem::path& path) {
    const auto text = read_file<std::string>(path);
    if (!text) {
        // No file yet is the first start. A folder in its place cannot be replaced and holds no settings.
        // A file that is there and cannot be read may hold the user's lists and limits: it is kept.
        std::error_code ec;
        const auto status = std::filesystem::symlink_status(path, ec);
        if (ec || status.type() == std::filesystem::file_type::not_found ||
            status.type() == std::filesystem::file_type::directory)
            return {defaults_saved(path), std::nullopt};
        back_up(path, false);
        return {defaults_saved(path), "the file cannot be read: " + text.error().message()};
    }
    if (!is_valid_utf8(*text)) {
        back_up(path, true);
        return {defaults_saved(path),
                fmt::format("the file is not UTF-8 text: invalid byte at offset {}", first_invalid_utf8(*text))};
    }

    auto read = read_settings_text(*text);
    if (read) return {clamp_history_limits(std::move(*read)), std::nullopt};

    back_up(path, true);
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
    ec = replace_file(tmp, path);  // the old document stays whole if it fails
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        return fail(AppError::io(ec, path_to_valid_utf8(path)));
    }
    return {};
}

}  // namespace vornic
