/*
 * Works out where a screenshot's PNG goes: the folder, a name built from a date pattern, and a
 * path that is still free. The functions share no state and create nothing on disk; the caller
 * picks the folder, expands the pattern and hands both results to unused_capture_path.
 */
#include "capture/capture_output.hpp"

#include <fmt/format.h>

#include "text/unicode.hpp"
#include "text/utf8_path.hpp"

namespace vornic {
namespace {

void replace_all(std::string& s, std::string_view token, const std::string& value) {
    // The search resumes behind the inserted value, so replaced text is not scanned again.
    for (size_t pos = s.find(token); pos != std::string::npos; pos = s.find(token, pos + value.size()))
        s.replace(pos, token.size(), value);
}

bool entry_exists(const std::filesystem::path& p) {
    // The entry itself is examined, not a link's target, so a dangling link also counts as taken.
    std::error_code ec;
    (void)std::filesystem::symlink_status(p, ec);
    return !ec;
}

}  // namespace

std::string expand_file_name_pattern(std::string_view pattern, const LocalTime& t) {
    std::string s(pattern);
    // Numbers are zero-padded: in March 2025 "shot-{yyyy}{MM}" becomes "shot-202503". Only case
    // separates {MM}, the month, from {mm}, the minute.
    replace_all(s, "{yyyy}", fmt::format("{:04}", t.year));
    replace_all(s, "{MM}", fmt::format("{:02}", t.month));
    replace_all(s, "{dd}", fmt::format("{:02}", t.day));
    replace_all(s, "{HH}", fmt::format("{:02}", t.hour));
    replace_all(s, "{mm}", fmt::format("{:02}", t.minute));
    replace_all(s, "{ss}", fmt::format("{:02}", t.second));
    return s;
}

std::optional<std::filesystem::path> capture_save_folder(const std::optional<std::string>& save_dir,
                                                         const std::optional<std::filesystem::path>& pictures) {
    if (save_dir && has_visible_text(*save_dir)) return path_from_utf8(*save_dir);
    if (pictures) return *pictures / "Vornic";
    return std::nullopt;
}

std::filesystem::path unused_capture_path(const std::filesystem::path& folder, const std::string& name) {
    // The name is UTF-8 text from the settings; on Windows the narrow form would read it in the code page.
    std::filesystem::path candidate = folder / path_from_utf8(fmt::format("{}.png", name));
    for (uint64_t n = 2; entry_exists(candidate); ++n)
        candidate = folder / path_from_utf8(fmt::format("{}_{}.png", name, n));
    return candidate;
}

}  // namespace vornic
