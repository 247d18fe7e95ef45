/*
 * Walks an HTML text once from front to back and builds its plain text, without a document tree.
 * At each position the main loop tries a tag, then a character reference, then a plain character;
 * each handler writes what it has to and moves the shared position past what it consumed. White
 * space and line breaks are decided by looking at the last character already written, so runs
 * collapse without looking ahead. A counter of open preformatted elements switches that collapsing
 * off.
 */
#include "clipboard/html_text.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "text/ascii.hpp"
#include "text/utf8.hpp"

namespace vornic {
namespace {

bool is_html_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':';
}

// Compared with lowercased tag names, so entries here must be lowercase.
constexpr std::array<std::string_view, 4> kSkippedElements{"script", "style", "head", "template"};
constexpr std::array<std::string_view, 2> kPreformatted{"pre", "textarea"};
constexpr std::array<std::string_view, 30> kLineElements{
    "address",  "article",    "aside",  "blockquote", "caption", "dd",  "details", "div", "dl",      "dt",
    "fieldset", "figcaption", "figure", "footer",     "form",    "h1",  "h2",      "h3",  "h4",      "h5",
    "h6",       "header",     "hr",     "li",         "main",    "nav", "ol",      "p",   "section", "tr"};
constexpr std::array<std::pair<std::string_view, char32_t>, 12> kNamedReferences{{{"amp", U'&'},
                                                                                  {"lt", U'<'},
                                                                                  {"gt", U'>'},
                                                                                  {"quot", U'"'},
                                                                                  {"apos", U'\''},
                                                                                  {"nbsp", U' '},
                                                                                  {"copy", U'\u00A9'},
                                                                                  {"reg", U'\u00AE'},
                                                                                  {"hellip", U'\u2026'},
                                                                                  {"mdash", U'\u2014'},
                                                                                  {"ndash", U'\u2013'},
                                                                                  {"euro", U'\u20AC'}}};

template <size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::string_view n : names)
        if (n == name) return true;
    return false;
}

// Meant for one run: the position and the output are not reset. It holds only a view of the input,
// which must outlive it.
class TextBuilder {
public:
    explicit TextBuilder(std::string_view html) : in_(html) {}

    std::string run() {
        while (pos_ < in_.size()) {
            // When tag() returns false it has left pos_ alone, so the "<" goes on to character()
            // and "a < b" keeps it. The loop ends only because every handler moves pos_ forward.
            if (in_[pos_] == '<' && tag()) continue;
            if (in_[pos_] == '&') {
                reference();
                continue;
            }
            character();
        }
        size_t end = out_.size();
        while (end > 0 && (out_[end - 1] == ' ' || out_[end - 1] == '\n' || out_[end - 1] == '\t'))
            --end;
        size_t begin = 0;
        while (begin < end && (out_[begin] == ' ' || out_[begin] == '\n' || out_[begin] == '\t'))
            ++begin;
        return out_.substr(begin, end - begin);
    }

private:
    // Adds nothing at the start or after other white space, so a space after a line break or a
    // cell's tab is dropped.
    void put_space() {
        if (!out_.empty() && out_.back() != ' ' && out_.back() != '\n' && out_.back() != '\t') out_ += ' ';
    }
    // Without always, a break is added only after text on the current line, so nested or adjacent
    // blocks give one new line: "<div><p>a </p></div>b" becomes "a", a line end, "b". With always,
    // repeated br elements give blank lines.
    void put_line_break(bool always) {
        while (!out_.empty() && out_.back() == ' ')
            out_.pop_back();
        if (always || (!out_.empty() && out_.back() != '\n')) out_ += '\n';
    }
    // White space written as a reference collapses like typed white space: outside preformatted
    // elements "&#10;" gives at most one space.
    void put(char32_t cp) {
        if (preformatted_ == 0 && cp < 0x80 && is_html_space(static_cast<char>(cp))) {
            put_space();
            return;
        }
        append_utf8(out_, cp);
    }

    void character() {
        const char c = in_[pos_];
        if (preformatted_ == 0 && is_html_space(c)) {
            put_space();
            ++pos_;
            return;
        }
        // Reached with a CR only inside preformatted elements. Skipping to the LF makes the decode
        // below consume it, while c still holds the CR, so one line end is written; a lone CR
        // becomes one too.
        if (c == '\r' && pos_ + 1 < in_.size() && in_[pos_ + 1] == '\n') ++pos_;  // CR LF as one line end
        const Utf8Step step = decode_utf8(in_, pos_);
        append_utf8(out_, c == '\r' ? U'\n' : step.code_point);
        pos_ += step.length;
    }

    // A tag, comment or declaration at pos_; false when the "<" starts none (it is then text).
    bool tag() {
        const std::string_view rest = in_.substr(pos_);
        if (rest.starts_with("<!--")) {
            const size_t end = in_.find("-->", pos_ + 4);
            pos_ = end == std::string_view::npos ? in_.size() : end + 3;
            return true;
        }
        if (rest.starts_with("<!") || rest.starts_with("<?")) {
            const size_t end = in_.find('>', pos_);
            pos_ = end == std::string_view::npos ? in_.size() : end + 1;
            return true;
        }
        size_t p = pos_ + 1;
        const bool closing = p < in_.size() && in_[p] == '/';
        if (closing) ++p;
        const size_t name_start = p;
        while (p < in_.size() && is_name_char(in_[p]))
            ++p;
        if (p == name_start) return false;
        const std::string name = ascii_lowercase(in_.substr(name_start, p - name_start));
        // Attributes may hold ">" inside quotes.
        char quote = 0;
        // Stops at the first ">" outside quotes, so title="a>b" does not end the tag. A quote that
        // is never closed takes the rest of the input into the tag.
        while (p < in_.size() && (quote != 0 || in_[p] != '>')) {
            if (quote != 0 && in_[p] == quote)
                quote = 0;
            else if (quote == 0 && (in_[p] == '"' || in_[p] == '\''))
                quote = in_[p];
            ++p;
        }
        pos_ = p < in_.size() ? p + 1 : in_.size();
        const bool self_closing = p > 0 && p <= in_.size() && in_[p - 1] == '/';

        // A self-closing form has no content to skip; without that test the search for its end tag
        // could swallow the text after it.
        if (!closing && !self_closing && listed(kSkippedElements, name)) {
            skip_to_end_of(name);
            return true;
        }
        // Counted rather than flagged, so a textarea inside a pre does not end the outer one. A
        // stray end tag is ignored and the count never drops below 0.
        if (listed(kPreformatted, name)) {
            if (!closing) {
                put_line_break(false);
                ++preformatted_;
            } else if (preformatted_ > 0) {
                --preformatted_;
                put_line_break(false);
            }
            return true;
        }
        if (name == "br") {
            put_line_break(true);
        } else if (listed(kLineElements, name) || name == "table" || name == "ul") {
            put_line_break(false);
        } else if (!closing && (name == "td" || name == "th")) {
            // The tab goes before a cell, and only when the line already has content:
            // "<tr><td>a</td><td>b</td></tr>" gives "a", a tab, "b", with no tab at either end.
            if (!out_.empty() && out_.back() != '\n') {
                while (!out_.empty() && out_.back() == ' ')
                    out_.pop_back();
                out_ += '\t';
            }
        }
        return true;
    }

    // Past the end tag of an element whose content is not text; to the end when it has none. One pass
    // over what follows, however many such elements the document holds.
    void skip_to_end_of(const std::string& name) {
        for (size_t at = in_.find("</", pos_); at != std::string_view::npos; at = in_.find("</", at + 2)) {
            const size_t after = at + 2 + name.size();
            if (after > in_.size() || !ascii_iequal(in_.substr(at + 2, name.size()), name)) continue;
            // The name must end here, or "</header>" would close a skipped "head".
            if (after < in_.size() && is_name_char(in_[after])) continue;
            const size_t close = in_.find('>', after);
            pos_ = close == std::string_view::npos ? in_.size() : close + 1;
            return;
        }
        pos_ = in_.size();
    }

    void reference() {
        // References are short: the ";" is looked for nearby only, so a text of many "&" stays linear.
        const size_t semi = in_.substr(0, std::min(in_.size(), pos_ + 34)).find(';', pos_);
        if (semi == std::string_view::npos) {
            put(U'&');
            ++pos_;
            return;
        }
        const std::string_view body = in_.substr(pos_ + 1, semi - pos_ - 1);
        if (body.starts_with('#')) {
            const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
            const std::string_view digits = body.substr(hex ? 2 : 1);
            uint32_t value = 0;
            bool ok = !digits.empty();
            for (char c : digits) {
                int d = -1;
                if (c >= '0' && c <= '9') d = c - '0';
                if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
                if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
                // Leaves before the -1 can reach the sum below; one bad digit makes the whole
                // reference plain text.
                if (d < 0) ok = false;
                if (!ok) break;
                value = value * (hex ? 16 : 10) + static_cast<uint32_t>(d);
                // From 0x110000 a further hex digit gives at most 0x110000F, which fits in 32 bits
                // and is pulled back again.
                if (value > 0x10FFFF) value = 0x110000;  // stays out of range without overflowing
            }
            if (!ok) {
                put(U'&');
                ++pos_;
                return;
            }
            // Zero, surrogates and values past 0x10FFFF are well-formed but name no character, so
            // the whole reference is replaced rather than kept as text.
            const bool valid = value != 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
            put(valid ? static_cast<char32_t>(value) : kReplacementCharacter);
            pos_ = semi + 1;
            return;
        }
        // The match is exact and case-sensitive, so "&AMP;" stays as written.
        for (const auto& [name, cp] : kNamedReferences) {
            if (body == name) {
                put(cp);
                pos_ = semi + 1;
                return;
            }
        }
        // Only the "&" is consumed and what follows is read as usual. In "a & b &lt; c" the first
        // "&" finds the ";" of the second reference, fails to match, and "&lt;" is still decoded
        // in its turn.
        put(U'&');
        ++pos_;
    }

    std::string_view in_;
    size_t pos_ = 0;
    std::string out_;
    // Number of open pre and textarea elements; above 0, white space is copied instead of
    // collapsed.
    int preformatted_ = 0;
};

}  // namespace

std::string html_to_text(std::string_view html) { return TextBuilder(html).run(); }

}  // namespace vornic
