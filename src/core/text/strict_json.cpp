#include "text/strict_json.hpp"

#include <fmt/format.h>

#include <iterator>
#include <unordered_set>
#include <vector>

#include "text/utf8.hpp"

namespace vornic {
namespace {

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_structural(char c) { return c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == ':'; }

struct Place {
    size_t line = 1;
    size_t column = 1;
    size_t offset = 0;
};

// Follows the bytes the JSON lexer pulls so each SAX event can be given the place its token starts.
// The lexer reads one byte past a number before it reports it; number_start() allows for that.
class Cursor {
public:
    void consume(char c) {
        const Place here = next_;
        last_began_ = false;
        if (in_string_) {
            if (escape_)
                escape_ = false;
            else if (c == '\\')
                escape_ = true;
            else if (c == '"')
                in_string_ = false;
            in_word_ = false;
        } else if (c == '"') {
            in_string_ = true;
            begin(here);
            in_word_ = false;
        } else if (is_json_space(c)) {
            in_word_ = false;
        } else if (is_structural(c)) {
            begin(here);
            in_word_ = false;
        } else {
            if (!in_word_) begin(here);
            in_word_ = true;
        }
        ++next_.offset;
        if (c == '\n') {
            ++next_.line;
            next_.column = 1;
        } else {
            ++next_.column;
        }
    }

    Place token_start() const { return start_; }
    // The last byte pulled ended the number unless it continued the same word (or was the number itself at
    // the end of the text).
    Place number_start() const { return (last_began_ && !in_word_) ? previous_ : start_; }

private:
    void begin(Place p) {
        previous_ = start_;
        start_ = p;
        last_began_ = true;
    }

    Place next_;
    Place start_;
    Place previous_;
    bool in_string_ = false;
    bool escape_ = false;
    bool in_word_ = false;
    bool last_began_ = false;
};

class TrackingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackingIterator(const char* p, Cursor* cursor) : p_(p), cursor_(cursor) {}
    reference operator*() const { return *p_; }
    TrackingIterator& operator++() {
        cursor_->consume(*p_);
        ++p_;
        return *this;
    }
    TrackingIterator operator++(int) {
        auto old = *this;
        ++*this;
        return old;
    }
    bool operator==(const TrackingIterator& other) const { return p_ == other.p_; }

private:
    const char* p_;
    Cursor* cursor_;
};

std::string at(const Place& p) { return fmt::format(" at line {}, column {}", p.line, p.column); }

// Builds the kept part of the document and checks every object for repeated members.
class Builder : public nlohmann::json_sax<Json> {
public:
    Builder(std::string_view text, const Cursor& cursor, size_t kept_depth)
        : text_(text), cursor_(cursor), kept_depth_(kept_depth) {}

    bool null() override { return scalar(Json(nullptr), cursor_.token_start()); }
    bool boolean(bool v) override { return scalar(Json(v), cursor_.token_start()); }
    bool number_integer(number_integer_t v) override { return number(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return number(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return number(Json(v)); }
    bool string(string_t& v) override { return scalar(Json(std::move(v)), cursor_.token_start()); }
    bool binary(binary_t&) override { return false; }  // never produced by the JSON lexer

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override {
        Frame& f = frames_.back();
        if (!f.keys.insert(k).second) {
            error_ =
                fmt::format("{}: duplicate member {}{}", display_path(),
                            Json(k).dump(-1, ' ', false, Json::error_handler_t::replace), at(cursor_.token_start()));
            return false;
        }
        f.key = std::move(k);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        // Drop the library's "[json.exception.parse_error.101] " prefix; the rest names line, column and the fault.
        std::string_view what = ex.what();
        if (auto close = what.find("] "); what.starts_with("[json.exception") && close != std::string_view::npos)
            what.remove_prefix(close + 2);
        error_ = to_valid_utf8(what);
        return false;
    }

    const std::string& error() const { return error_; }
    StrictJson take() { return {std::move(root_), std::move(spots_)}; }

private:
    struct Frame {
        Json* container = nullptr;  // null when this level is not kept
        bool is_array = false;
        size_t depth = 0;
        size_t next_index = 0;
        std::string key;
        std::unordered_set<std::string> keys;
        std::string pointer;
        std::string segment;  // how this container appears in a display path: "history", "[2]"
    };

    bool number(Json v) {
        const Place p = cursor_.number_start();
        place(std::move(v), p, true);
        return true;
    }
    bool scalar(Json v, Place p) {
        place(std::move(v), p, false);
        return true;
    }

    bool open(Json empty) {
        const bool is_array = empty.is_array();
        const Place p = cursor_.token_start();
        std::string segment;
        std::string pointer;
        size_t depth = 0;
        if (!frames_.empty()) {
            Frame& parent = frames_.back();
            depth = parent.depth + 1;
            segment = parent.is_array ? fmt::format("[{}]", parent.next_index) : parent.key;
        }
        Json* slot = place(std::move(empty), p, false, &pointer);
        Frame f;
        f.container = (slot != nullptr && depth < kept_depth_) ? slot : nullptr;
        f.is_array = is_array;
        f.depth = depth;
        f.pointer = std::move(pointer);
        f.segment = std::move(segment);
        frames_.push_back(std::move(f));
        return true;
    }

    bool close() {
        frames_.pop_back();
        return true;
    }

    // Stores a value where the open container expects it; returns null for a value that is not kept.
    Json* place(Json v, Place p, bool is_number, std::string* pointer_out = nullptr) {
        Json* slot = nullptr;
        std::string pointer;
        if (frames_.empty()) {
            root_ = std::move(v);
            slot = &root_;
        } else {
            Frame& parent = frames_.back();
            const std::string segment =
                parent.is_array ? std::to_string(parent.next_index) : pointer_segment(parent.key);
            ++parent.next_index;
            if (parent.container == nullptr) return nullptr;
            pointer = parent.pointer + "/" + segment;
            if (parent.is_array) {
                slot = &parent.container->emplace_back(std::move(v));
            } else {
                // The member was checked to be new, so it is appended without the ordered map's linear lookup.
                auto& members = parent.container->get_ref<Json::object_t&>();
                slot = &members.emplace_back(parent.key, std::move(v)).second;
            }
        }
        TextSpot spot{p.line, p.column, {}};
        if (is_number) {
            size_t end = p.offset;
            while (end < text_.size() && std::string_view("+-0123456789.eE").find(text_[end]) != std::string_view::npos)
                ++end;
            spot.number = std::string(text_.substr(p.offset, end - p.offset));
        }
        spots_[pointer] = std::move(spot);
        if (pointer_out) *pointer_out = std::move(pointer);
        return slot;
    }

    std::string display_path() const {
        std::string path;
        for (const Frame& f : frames_) {
            if (f.segment.empty() && f.depth == 0) continue;
            if (!path.empty() && !f.segment.starts_with('[')) path += '.';
            path += f.segment;
        }
        return path.empty() ? "document" : path;
    }

    std::string_view text_;
    const Cursor& cursor_;
    size_t kept_depth_;
    Json root_;
    TextSpots spots_;
    std::vector<Frame> frames_;
    std::string error_;
};

}  // namespace

std::string pointer_segment(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::expected<StrictJson, std::string> parse_strict_json(std::string_view text, size_t kept_depth) {
    // A byte order mark is not JSON whitespace; the library would skip it silently.
    if (text.starts_with("\xEF\xBB\xBF"))
        return std::unexpected(
            std::string("parse error at line 1, column 1: the text starts with a byte order mark; expected '[', '{', "
                        "or a literal"));
    Cursor cursor;
    Builder builder(text, cursor, kept_depth);
    bool ok = false;
    try {
        ok = Json::sax_parse(TrackingIterator(text.data(), &cursor),
                             TrackingIterator(text.data() + text.size(), &cursor), &builder, Json::input_format_t::json,
                             true, false);
    } catch (const std::exception& e) {
        return std::unexpected(to_valid_utf8(e.what()));
    }
    if (!ok) return std::unexpected(builder.error().empty() ? std::string("not a JSON document") : builder.error());
    return builder.take();
}

}  // namespace vornic
