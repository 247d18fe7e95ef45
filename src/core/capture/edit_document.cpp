/*
 * Turns the text of an edit document into a checked EditDocument and writes one back as JSON.
 * read_edit_document goes from the outside in: byte size, JSON syntax, version, member names, then
 * scale, source, context, selection and shapes. The small readers return an empty Check on success
 * or a message that starts with the path of the offending value, and the first failure ends the
 * reading. Shapes are checked against the kShapes table, so what a tool may store is data and not
 * code. The writer uses the same member names as the reader, and the two must change together.
 */
#include "capture/edit_document.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "text/strict_json.hpp"

namespace vornic {
namespace {

// The levels below the document that the reader looks at: the shapes' list, a shape, its point list
// and the numbers in it.
constexpr size_t kKeptDepth = 4;

using Check = std::expected<void, std::string>;

// Builds the message in one form, such as "source.w: expected a whole number from 0 to 65536".
std::unexpected<std::string> wrong(std::string_view where, std::string_view expected) {
    return std::unexpected(fmt::format("{}: expected {}", where, expected));
}

// The finite check comes before the callers' range checks, so those never have to deal with NaN or
// infinity.
bool is_number(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// Fractions and negative values pass, and both bounds are included.
Check read_coordinate(std::string_view where, const Json& v) {
    if (!is_number(v) || std::abs(v.get<double>()) > kEditDocumentMaxCoordinate)
        return wrong(where, fmt::format("a number from -{0} to {0}", kEditDocumentMaxCoordinate));
    return {};
}

// Zero is refused and max itself is accepted: with a max of 200, 0.5 and 200 pass while 0 and
// 200.5 do not.
Check read_positive(std::string_view where, const Json& v, double max) {
    if (!is_number(v) || !(v.get<double>() > 0) || v.get<double>() > max)
        return wrong(where, fmt::format("a number above 0 and at most {}", max));
    return {};
}

// Takes seven characters, a # and six hex digits in either case; short forms such as #fff and
// forms with alpha are refused.
Check read_colour(std::string_view where, const Json& v) {
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        bool ok = s.size() == 7 && s[0] == '#';
        // Starts at 1 because the # is already checked; a wrong length leaves ok false and the
        // loop does not run.
        for (size_t i = 1; ok && i < s.size(); ++i)
            ok = hex(s[i]);
        if (ok) return {};
    }
    return wrong(where, "a colour written #rrggbb");
}

// The limit counts bytes, not characters, so a letter that takes two bytes in UTF-8 counts twice.
// An empty text is refused.
Check read_text(std::string_view where, const Json& v) {
    if (!v.is_string() || v.get_ref<const std::string&>().empty() ||
        v.get_ref<const std::string&>().size() > kEditDocumentMaxTextBytes)
        return wrong(where, fmt::format("a text of 1 to {} bytes", kEditDocumentMaxTextBytes));
    return {};
}

// A number held as floating point is refused even when it has no fraction. An unsigned value too
// large for int64_t turns negative in the conversion and fails the lower bound.
Check read_count(std::string_view where, const Json& v) {
    if (!(v.is_number_integer() || v.is_number_unsigned()) || v.get<int64_t>() < 1 || v.get<int64_t>() > 99999)
        return wrong(where, "a whole number from 1 to 99999");
    return {};
}

// The list is flat, so its size counts numbers and not points: [10, 20, 30, 40] is two points, and
// the limit of 40000 numbers allows 20000 points. One point is enough; an empty or odd list is
// refused.
Check read_points(std::string_view where, const Json& v) {
    if (!v.is_array() || v.size() < 2 || v.size() % 2 != 0 || v.size() > kEditDocumentMaxPoints)
        return wrong(where, fmt::format("a list of 2 to {} coordinates, x and y in turn", kEditDocumentMaxPoints));
    // The index goes into the path, so a bad fourth number is reported as pts[3].
    for (size_t i = 0; i < v.size(); ++i)
        if (auto ok = read_coordinate(fmt::format("{}[{}]", where, i), v[i]); !ok) return ok;
    return {};
}

// A blur's seed, the key of its blocks' noise: 128 bits written as 32 lowercase hex digits, no other
// spelling, so that the page reads back exactly the key it wrote.
Check read_seed(std::string_view where, const Json& v) {
    // Unlike the colour's check, this one leaves out A to F, which holds the seed to its one
    // spelling.
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        bool ok = s.size() == 32;
        for (size_t i = 0; ok && i < s.size(); ++i)
            ok = hex(s[i]);
        if (ok) return {};
    }
    return wrong(where, "a seed of 32 lowercase hex digits");
}

// The kinds of value a shape's member can have; read_field maps each to its check and range.
enum class Field { Coordinate, Colour, Width, Size, Text, Count, Points, Wrap, Seed };

// One member a shape may have. Without optional, a shape that lacks the member is refused.
struct Member {
    std::string_view name;
    Field field;
    bool optional = false;
};

// A tool's name and the members its shapes carry besides "type". Unused slots stay empty and are
// skipped; blur fills all seven, so a longer list needs a larger array.
struct Shape {
    std::string_view type;
    std::array<std::optional<Member>, 7> members;
};

constexpr Member kColour{"color", Field::Colour};
constexpr Member kWidth{"width", Field::Width};

// The w and h of the box shapes are plain coordinates, so zero and negative sizes pass here. A
// member added to an existing tool has to be optional, or documents kept without it are refused.
const std::array<Shape, 10> kShapes = {{
    {"arrow",
     {Member{"x1", Field::Coordinate}, Member{"y1", Field::Coordinate}, Member{"x2", Field::Coordinate},
      Member{"y2", Field::Coordinate}, kColour, kWidth}},
    {"line",
     {Member{"x1", Field::Coordinate}, Member{"y1", Field::Coordinate}, Member{"x2", Field::Coordinate},
      Member{"y2", Field::Coordinate}, kColour, kWidth}},
    {"rect",
     {Member{"x", Field::Coordinate}, Member{"y", Field::Coordinate}, Member{"w", Field::Coordinate},
      Member{"h", Field::Coordinate}, kColour, kWidth}},
    {"ellipse",
     {Member{"x", Field::Coordinate}, Member{"y", Field::Coordinate}, Member{"w", Field::Coordinate},
      Member{"h", Field::Coordinate}, kColour, kWidth}},
    // A blur kept before blurs had a seed has none; the page gives it a fresh one.
    {"blur",
     {Member{"x", Field::Coordinate}, Member{"y", Field::Coordinate}, Member{"w", Field::Coordinate},
      Member{"h", Field::Coordinate}, kColour, kWidth, Member{"seed", Field::Seed, true}}},
    {"redact",
     {Member{"x", Field::Coordinate}, Member{"y", Field::Coordinate}, Member{"w", Field::Coordinate},
      Member{"h", Field::Coordinate}, kColour, kWidth}},
    {"pen", {Member{"pts", Field::Points}, kColour, kWidth}},
    {"highlighter", {Member{"pts", Field::Points}, kColour, kWidth}},
    {"text",
     {Member{"x", Field::Coordinate}, Member{"y", Field::Coordinate}, Member{"text", Field::Text}, kColour,
      Member{"size", Field::Size}, Member{"wrap", Field::Wrap, true}}},
    {"counter", {Member{"x", Field::Coordinate}, Member{"y", Field::Coordinate}, Member{"n", Field::Count}, kColour}},
}};

// Width, size and wrap share one check and differ only in their upper bound.
Check read_field(std::string_view where, Field field, const Json& v) {
    switch (field) {
        case Field::Coordinate: return read_coordinate(where, v);
        case Field::Colour: return read_colour(where, v);
        case Field::Width: return read_positive(where, v, 200);
        case Field::Size: return read_positive(where, v, 400);
        case Field::Text: return read_text(where, v);
        case Field::Count: return read_count(where, v);
        case Field::Points: return read_points(where, v);
        case Field::Wrap: return read_positive(where, v, kEditDocumentMaxCoordinate);
        case Field::Seed: return read_seed(where, v);
    }
    // Reached only by a value that is none of the enumerators.
    return wrong(where, "a known value");
}

// Finds the tool by its exact name, checks the members the table lists for it, then refuses
// whatever else the object holds. The index only serves the path in the messages.
Check read_shape(size_t index, const Json& v) {
    const std::string at = fmt::format("annotations[{}]", index);
    if (!v.is_object()) return wrong(at, "an object");
    const auto type = v.find("type");
    if (type == v.end() || !type->is_string()) return wrong(at + ".type", "the name of a tool");
    const Shape* shape = nullptr;
    for (const Shape& s : kShapes)
        if (s.type == type->get_ref<const std::string&>()) shape = &s;
    if (shape == nullptr) return wrong(at + ".type", "the name of a drawing tool");
    // Counts the members that are present and expected, starting with "type". A blur without a
    // seed ends at 7, one with a seed at 8.
    size_t known = 1;
    for (const auto& m : shape->members) {
        if (!m) continue;
        const std::string where = at + "." + std::string(m->name);
        const auto it = v.find(std::string(m->name));
        if (it == v.end()) {
            // A missing optional member is not counted, so the comparison with the object's size
            // below still holds.
            if (m->optional) continue;
            return std::unexpected(fmt::format("{}: the member is missing", where));
        }
        ++known;
        if (auto ok = read_field(where, m->field, *it); !ok) return ok;
    }
    // Keys in an object are unique, so equal counts prove that nothing unknown is there. The
    // search below runs only when there is an extra member, to name it in the message.
    if (v.size() != known) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            bool named = it.key() == "type";
            for (const auto& m : shape->members)
                named = named || (m && m->name == it.key());
            if (!named) return std::unexpected(fmt::format("{}: unknown member \"{}\"", at, it.key()));
        }
    }
    return {};
}

// None for a value that is not an integer or lies outside 0 to max. The comparison is made in
// int64_t, where an oversized unsigned value shows up as negative and is refused too.
std::optional<uint32_t> whole(const Json& v, uint32_t max) {
    if (!(v.is_number_integer() || v.is_number_unsigned())) return std::nullopt;
    const int64_t n = v.get<int64_t>();
    if (n < 0 || n > int64_t{max}) return std::nullopt;
    return uint32_t(n);
}

// Fills out as it goes, so after a failure it may hold some of the new values and must not be
// used.
Check read_rect(std::string_view name, const Json& v, EditSource& out) {
    constexpr uint32_t kMaxSide = 1u << 16;
    // Exactly four members here, and all four names found below, leave no room for an unknown one.
    if (!v.is_object() || v.size() != 4) return wrong(name, "an object with x, y, w and h");
    const std::array<std::pair<const char*, uint32_t*>, 4> parts = {
        {{"x", &out.x}, {"y", &out.y}, {"w", &out.width}, {"h", &out.height}}};
    for (const auto& [part, slot] : parts) {
        const auto it = v.find(part);
        const auto n = it == v.end() ? std::nullopt : whole(*it, kMaxSide);
        if (!n) return wrong(fmt::format("{}.{}", name, part), fmt::format("a whole number from 0 to {}", kMaxSide));
        *slot = *n;
    }
    // The loop lets 0 through because x and y may be 0; the sides may not.
    if (out.width == 0 || out.height == 0) return wrong(name, "a rectangle of at least one pixel");
    return {};
}

// Shared edges count as inside, so a rectangle contains itself. A source at x 100, 50 wide, lies
// in a context at x 52, 146 wide: 100 is not below 52, and 150 does not pass 198.
bool contains(const EditSource& outer, const EditSource& inner) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           uint64_t{inner.x} + inner.width <= uint64_t{outer.x} + outer.width &&
           uint64_t{inner.y} + inner.height <= uint64_t{outer.y} + outer.height;
}

// Selection values are coordinates, not frame pixels, so fractions and negative numbers are
// accepted, for w and h as well.
Check read_selection(const Json& v) {
    if (!v.is_object() || v.size() != 4) return wrong("selection", "an object with x, y, w and h");
    for (const char* name : {"x", "y", "w", "h"}) {
        const auto it = v.find(name);
        if (it == v.end()) return std::unexpected(fmt::format("selection.{}: the member is missing", name));
        if (auto ok = read_coordinate(fmt::format("selection.{}", name), *it); !ok) return ok;
    }
    return {};
}

// For refusals other than a newer version, which is the one case that sets newer to true.
EditDocumentRefusal refused(std::string message) { return {false, std::move(message)}; }

}  // namespace

std::expected<EditDocument, EditDocumentRefusal> read_edit_document(std::string_view text) {
    // Checked before parsing, so an oversized text costs no parsing work.
    if (text.size() > kEditDocumentMaxBytes)
        return std::unexpected(refused(fmt::format("the document has {} bytes, more than the {} it may have",
                                                   text.size(), kEditDocumentMaxBytes)));
    auto parsed = parse_strict_json(text, kKeptDepth);
    if (!parsed) return std::unexpected(refused(parsed.error()));
    const Json& v = parsed->value;
    if (!v.is_object()) return std::unexpected(refused("document: expected an object"));

    const auto version = v.find("version");
    if (version == v.end() || !(version->is_number_integer() || version->is_number_unsigned()) ||
        version->get<int64_t>() < 1)
        return std::unexpected(refused("version: expected a whole number from 1"));
    // Must come before the check for unknown members: a later version may have added some, and its
    // document should be reported as newer and not as malformed.
    if (version->get<int64_t>() > kEditDocumentVersion)
        return std::unexpected(EditDocumentRefusal{
            true, fmt::format("the annotations were saved by a newer version of the program (format {}; this one "
                              "reads format {})",
                              version->get<int64_t>(), kEditDocumentVersion)});

    for (auto it = v.begin(); it != v.end(); ++it)
        if (it.key() != "version" && it.key() != "scale" && it.key() != "source" && it.key() != "selection" &&
            it.key() != "annotations" && it.key() != "context")
            return std::unexpected(refused(fmt::format("document: unknown member \"{}\"", it.key())));

    EditDocument doc;
    const auto scale = v.find("scale");
    if (scale == v.end()) return std::unexpected(refused("scale: the member is missing"));
    if (auto ok = read_positive("scale", *scale, 16); !ok) return std::unexpected(refused(ok.error()));
    doc.scale = scale->get<double>();

    const auto source = v.find("source");
    if (source == v.end()) return std::unexpected(refused("source: the member is missing"));
    if (auto ok = read_rect("source", *source, doc.source); !ok) return std::unexpected(refused(ok.error()));
    // Optional, but when present it has to enclose the source, since it describes the pixels kept
    // around it.
    if (const auto context = v.find("context"); context != v.end()) {
        EditSource c;
        if (auto ok = read_rect("context", *context, c); !ok) return std::unexpected(refused(ok.error()));
        if (!contains(c, doc.source))
            return std::unexpected(refused("context: expected a rectangle around the source"));
        doc.context = c;
    }

    const auto selection = v.find("selection");
    if (selection == v.end()) return std::unexpected(refused("selection: the member is missing"));
    if (auto ok = read_selection(*selection); !ok) return std::unexpected(refused(ok.error()));
    // Kept as the JSON that was read, so its numbers are not converted on the way back out.
    doc.selection = *selection;

    const auto shapes = v.find("annotations");
    if (shapes == v.end() || !shapes->is_array())
        return std::unexpected(refused("annotations: expected a list of shapes"));
    // The count is checked before any shape is read, which bounds the work of the loop below.
    if (shapes->size() > kEditDocumentMaxShapes)
        return std::unexpected(refused(fmt::format("annotations: {} shapes, more than the {} a picture may have",
                                                   shapes->size(), kEditDocumentMaxShapes)));
    for (size_t i = 0; i < shapes->size(); ++i)
        if (auto ok = read_shape(i, (*shapes)[i]); !ok) return std::unexpected(refused(ok.error()));
    doc.annotations = *shapes;
    return doc;
}

// Writes the current version number, since EditDocument does not carry one. The selection is
// written as it stands, so it must be set for the reader to accept the result.
Json edit_document_json(const EditDocument& doc) {
    auto rect = [](const EditSource& r) { return Json{{"x", r.x}, {"y", r.y}, {"w", r.width}, {"h", r.height}}; };
    Json out = Json::object();
    out["version"] = kEditDocumentVersion;
    out["scale"] = doc.scale;
    out["source"] = rect(doc.source);
    if (doc.context) out["context"] = rect(*doc.context);
    out["selection"] = doc.selection;
    // A document whose annotations were never set holds null here; an empty list is written
    // instead, because the reader insists on a list.
    out["annotations"] = doc.annotations.is_array() ? doc.annotations : Json::array();
    return out;
}

std::string edit_document_text(const EditDocument& doc) { return edit_document_json(doc).dump(); }

}  // namespace vornic
