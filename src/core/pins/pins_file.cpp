/*
 * Turns the list of kept pins into JSON text and back, and stores that text in the data folder.
 * Reading takes a text from outside and checks it step by step from the document down to each pin;
 * the first fault ends it with a message, so a caller gets the whole list or none of it. Writing
 * goes through pins_text and then a second file name beside the final one.
 */
#include "pins/pins_file.hpp"

#include <fmt/format.h>

#include <cmath>
#include <system_error>

#include "text/json.hpp"
#include "text/strict_json.hpp"
#include "text/utf8_path.hpp"
#include "util/file_io.hpp"

namespace vornic {
namespace {

constexpr int64_t kMaxCoordinate = 1 << 20;
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 16;

// Unsigned values take their own branch because one above INT64_MAX would turn negative in the
// cast and could slip under hi. A number written with a fraction, such as 1.0, is not an integer
// here and is refused.
bool whole_in(const Json& v, int64_t lo, int64_t hi) {
    if (v.is_number_unsigned()) {
        const uint64_t n = v.get<uint64_t>();
        return n <= uint64_t(INT64_MAX) && int64_t(n) >= lo && int64_t(n) <= hi;
    }
    return v.is_number_integer() && v.get<int64_t>() >= lo && v.get<int64_t>() <= hi;
}

}  // namespace

std::filesystem::path pins_file_path(const std::filesystem::path& data_dir) { return data_dir / "pins.json"; }

std::expected<std::vector<KeptPin>, std::string> read_pins_text(std::string_view text) {
    if (text.size() > kPinsFileMaxBytes)
        return std::unexpected(fmt::format("the list has {} bytes, more than {}", text.size(), kPinsFileMaxBytes));
    auto parsed = parse_strict_json(text, 3);
    if (!parsed) return std::unexpected(parsed.error());
    const Json& v = parsed->value;
    // Two members in all and both names present leaves no room for an unknown one; the pins below
    // are checked the same way with four.
    if (!v.is_object() || v.size() != 2 || !v.contains("version") || !v.contains("pins"))
        return std::unexpected("document: expected an object with version and pins");
    if (!whole_in(v["version"], 1, 1)) return std::unexpected("version: expected 1");
    const Json& list = v["pins"];
    if (!list.is_array()) return std::unexpected("pins: expected a list");
    if (list.size() > kMaxPins) return std::unexpected(fmt::format("pins: more than {}", kMaxPins));
    std::vector<KeptPin> pins;
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& p = list[i];
        const std::string at = fmt::format("pins[{}]", i);
        if (!p.is_object() || p.size() != 4 || !p.contains("clipId") || !p.contains("x") || !p.contains("y") ||
            !p.contains("zoom"))
            return std::unexpected(at + ": expected an object with clipId, x, y and zoom");
        if (!whole_in(p["clipId"], 1, INT64_MAX)) return std::unexpected(at + ".clipId: expected a clip's id");
        // The range of -1048576 to 1048576 also makes the narrowing to int32_t below lossless.
        for (const char* c : {"x", "y"})
            if (!whole_in(p[c], -kMaxCoordinate, kMaxCoordinate))
                return std::unexpected(
                    fmt::format("{0}.{1}: expected a whole number from -{2} to {2}", at, c, kMaxCoordinate));
        const Json& zoom = p["zoom"];
        // The type is tested first because get<double> throws on a value that is no number. A NaN
        // would pass both range comparisons, hence isfinite.
        if (!zoom.is_number() || !std::isfinite(zoom.get<double>()) || zoom.get<double>() < kMinZoom ||
            zoom.get<double>() > kMaxZoom)
            return std::unexpected(fmt::format("{}.zoom: expected a number from {} to {}", at, kMinZoom, kMaxZoom));
        pins.push_back(
            KeptPin{p["clipId"].get<int64_t>(),
                    PinPlace{int32_t(p["x"].get<int64_t>()), int32_t(p["y"].get<int64_t>()), zoom.get<double>()}});
    }
    return pins;
}

// Applies none of the reader's limits: a list of 65 pins is written out in full, but
// read_pins_text refuses it.
std::string pins_text(const std::vector<KeptPin>& pins) {
    Json list = Json::array();
    for (const KeptPin& p : pins)
        list.push_back({{"clipId", p.clip}, {"x", p.place.x}, {"y", p.place.y}, {"zoom", p.place.zoom}});
    Json doc = Json::object();
    doc["version"] = 1;
    doc["pins"] = std::move(list);
    return doc.dump(2) + "\n";
}

Status write_pins_file(const std::filesystem::path& data_dir, const std::vector<KeptPin>& pins) {
    const auto path = pins_file_path(data_dir);
    auto partial = path;
    // Appends to the file name, giving "pins.json.part" in the same folder, so the replacement
    // does not cross file systems.
    partial += ".part";
    // Returning here leaves the existing list untouched, as only a completely written file may
    // replace it.
    if (auto ok = write_file(partial, pins_text(pins)); !ok) return ok;
    if (std::error_code ec = replace_file(partial, path)) return fail(AppError::io(ec, path_to_valid_utf8(path)));
    return {};
}

}  // namespace vornic
