#include "scheme/resource_routes.hpp"

#include <charconv>

#include "history/history_store.hpp"
#include "util/file_io.hpp"

namespace vornic {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool all_hex(std::string_view s) {
    for (char c : s)
        if (!is_hex(c)) return false;
    return true;
}

bool is_hyphenated_uuid(std::string_view s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool hyphen_slot = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen_slot ? s[i] != '-' : !is_hex(s[i])) return false;
    }
    return true;
}

ResourceResponse serve_clip_file(const std::filesystem::path& folder, std::string_view id_text) {
    const auto id = parse_clip_id(id_text);
    if (!id || folder.empty()) return not_found_response();
    // The file name comes from the parsed number alone, never from the request text.
    auto bytes = read_file<ResponseBody>(folder / clip_file_name(*id));
    if (!bytes) return not_found_response();
    return make_response(200, "image/png", kCacheImmutable, std::move(*bytes));
}

ResourceResponse serve_frame(const ResourceSources& sources, std::string_view session_id) {
    if (!is_uuid_text(session_id) || !sources.frame_bmp) return not_found_response();
    auto bmp = sources.frame_bmp(session_id);
    if (!bmp) return not_found_response();
    return make_response(200, "image/bmp", kCacheNone, std::move(*bmp));
}

ResourceResponse serve_frame_pixels(const ResourceSources& sources, std::string_view session_id) {
    if (!is_uuid_text(session_id) || !sources.frame_pixels) return not_found_response();
    auto pixels = sources.frame_pixels(session_id);
    if (!pixels) return not_found_response();
    return make_response(200, "application/octet-stream", kCacheNone, std::move(*pixels));
}

}  // namespace

std::optional<int64_t> parse_clip_id(std::string_view text) {
    const bool signed_ = !text.empty() && (text[0] == '+' || text[0] == '-');
    const std::string_view digits = signed_ ? text.substr(1) : text;
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (!is_digit(c)) return std::nullopt;
    // from_chars takes a minus sign but not a plus sign.
    const std::string_view number = text[0] == '-' ? text : digits;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

bool is_uuid_text(std::string_view text) {
    if (text.size() == 32) return all_hex(text);
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') return is_hyphenated_uuid(text.substr(1, 36));
    constexpr std::string_view urn = "urn:uuid:";
    if (text.starts_with(urn)) return is_hyphenated_uuid(text.substr(urn.size()));
    return is_hyphenated_uuid(text);
}

ResourceResponse route_resource(const ResourceSources& sources, std::string_view path) {
    const size_t first = path.find_first_not_of('/');
    if (first == std::string_view::npos) return not_found_response();
    path = path.substr(first, path.find_last_not_of('/') - first + 1);

    const size_t slash = path.find('/');
    if (slash == std::string_view::npos) return not_found_response();
    const std::string_view route = path.substr(0, slash);
    const std::string_view arg = path.substr(slash + 1);
    if (arg.find('/') != std::string_view::npos) return not_found_response();

    if (route == "thumb") return serve_clip_file(sources.thumbs_dir, arg);
    if (route == "image") return serve_clip_file(sources.images_dir, arg);
    if (route == "frame") return serve_frame(sources, arg);
    if (route == "pixels") return serve_frame_pixels(sources, arg);
    return not_found_response();
}

}  // namespace vornic
