/*
 * Builds clipboard HTML with build_cf_html and reads it back with parse_cf_html, which cuts the
 * fragment out by the byte offsets in the text header. One test makes the round trip, one writes
 * by hand a header as other programs do, and one expects a refusal for each damaged document. Most
 * of the damaged ones are a good document with a single field overwritten at the same width, so
 * that all other offsets stay true.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "clipboard/cf_html.hpp"

namespace vornic {
namespace {

// Passes the length along with the pointer, so NUL bytes inside the data reach the parser.
std::optional<std::string> parse(std::string_view data) {
    return parse_cf_html(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
}

// Pads with zeros on the left: 37 at width 4 gives 0037. The min keeps the unsigned subtraction
// from wrapping when the number already has more digits than the width.
std::string padded(size_t n, size_t width) {
    std::string s = std::to_string(n);
    return std::string(width - std::min(width, s.size()), '0') + s;
}

// The value of a header field, read back as a number.
size_t field(const std::string& doc, const std::string& name) {
    // Relies on the builder writing ten digits for each offset; the first match is the header
    // field because the header comes before the HTML.
    const size_t at = doc.find(name + ":");
    EXPECT_NE(at, std::string::npos) << name;
    return std::stoul(doc.substr(at + name.size() + 1, 10));
}

// Offsets are bytes of the UTF-8 document: a fragment with characters of two, three and four bytes
// must still be cut exactly, and the document must be what the offsets say it is.
TEST(CfHtml, BuiltOffsetsAreByteOffsetsAndParseBack) {
    // The empty fragment has equal start and end offsets and must come back as an empty string,
    // not as a refusal.
    const std::string fragments[] = {"<b>tebal</b> <a href=\"https://contoh.id/?a=1&amp;b=2\">tautan</a>",
                                     "é 日本 😀 <i>miring</i>", ""};
    for (const std::string& fragment : fragments) {
        SCOPED_TRACE(fragment);
        const auto doc = build_cf_html(fragment);
        ASSERT_TRUE(doc);
        EXPECT_TRUE(doc->starts_with("Version:0.9\r\nStartHTML:"));
        const size_t start_html = field(*doc, "StartHTML"), end_html = field(*doc, "EndHTML");
        const size_t start = field(*doc, "StartFragment"), end = field(*doc, "EndFragment");
        EXPECT_EQ(doc->substr(start, end - start), fragment);
        EXPECT_TRUE(doc->substr(start_html).starts_with("<html>"));
        EXPECT_EQ(end_html, doc->size());
        EXPECT_TRUE(doc->substr(0, start).ends_with("<!--StartFragment-->"));
        EXPECT_TRUE(doc->substr(end).starts_with("<!--EndFragment-->"));
        EXPECT_EQ(parse(*doc), fragment);
        // A clipboard block is longer than its data and padded with zeros.
        EXPECT_EQ(parse(*doc + std::string(7, '\0')), fragment);
    }
}

// What other programs write: short offsets, LF line ends, a source address, no document context.
TEST(CfHtml, ReadsTheFormsOtherProgramsWrite) {
    const std::string body = "<html><body><!--StartFragment--><b>x</b><!--EndFragment--></body></html>";
    // The placeholders are as wide as the four digits that replace them, so the header's length
    // can be measured first and still holds afterwards. The address contains colons of its own, so
    // a field name has to end at the first one.
    std::string lf =
        "Version:1.0\nStartHTML:-1\nEndHTML:-1\nStartFragment:XXXX\nEndFragment:YYYY\n"
        "SourceURL:https://contoh.id/a:b\n";
    const size_t header = lf.size();
    // In the body the fragment starts at byte 32, after 12 bytes of tags and a marker of 20, and
    // ends at byte 40; the header's length is added to both.
    const size_t start = header + body.find("<b>"), end = header + body.find("<!--End");
    lf.replace(lf.find("XXXX"), 4, padded(start, 4));
    lf.replace(lf.find("YYYY"), 4, padded(end, 4));
    EXPECT_EQ(parse(lf + body), "<b>x</b>");
}

TEST(CfHtml, HostileHeadersAndOffsetsAreRefused) {
    const std::string good = *build_cf_html("<b>ok</b>");
    // Overwrites exactly ten characters, so each value passed in must be ten long, hence the
    // spaces after -1. Another length would shift the fragment and test something else.
    auto with = [&](const std::string& name, const std::string& value) {
        std::string doc = good;
        const size_t at = doc.find(name + ":") + name.size() + 1;
        doc.replace(at, 10, value);
        return doc;
    };
    const size_t size = good.size();
    const size_t start = field(good, "StartFragment");
    struct Case {
        const char* name;
        std::string data;
    };
    // Several cases miss by a single byte, such as an end at size + 1 or at start - 1, to pin the
    // limits exactly. The run of forty nines does not fit in 64 bits and must be refused, not
    // wrapped into a plausible offset. In the last case a NUL replaces the first byte of the
    // fragment, so the data ends before the offsets do.
    const Case cases[] = {
        {"no header at all", "<html><body><b>ok</b></body></html>"},
        {"empty", ""},
        {"no version", good.substr(good.find("StartHTML"))},
        {"no fragment offsets", "Version:0.9\r\nStartHTML:0000000020\r\nEndHTML:0000000030\r\n<html></html>"},
        {"fragment ends before it starts", with("EndFragment", padded(start - 1, 10))},
        {"fragment past the end", with("EndFragment", padded(size + 1, 10))},
        {"fragment far past the end", with("EndFragment", "9999999999")},
        {"fragment inside the header", with("StartFragment", "0000000005")},
        {"document past the end", with("EndHTML", padded(size + 1, 10))},
        {"document starts after the fragment", with("StartHTML", padded(start + 1, 10))},
        {"only one document offset is -1", with("StartHTML", "-1        ")},
        {"negative fragment offset", with("StartFragment", "-000000001")},
        {"not a number", with("StartFragment", "00000001x1")},
        {"hexadecimal", with("StartFragment", "0x00000010")},
        {"a number too long for any block", good.substr(0, good.find("StartFragment:")) + "StartFragment:" +
                                                std::string(40, '9') + good.substr(good.find("\r\nEndFragment"))},
        {"a field named twice", "StartFragment:0000000001\r\n" + good},
        {"the data ends at a NUL before the fragment", good.substr(0, start) + '\0' + good.substr(start + 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.data), std::nullopt) << c.name;

    // A fragment that is not UTF-8, and one cut in the middle of a character.
    std::string latin1 = *build_cf_html("caf\xE9");
    // The byte E9 opens a three-byte character in UTF-8, and what follows it here is no
    // continuation byte.
    EXPECT_EQ(parse(latin1), std::nullopt);
    std::string cut = *build_cf_html("日本");
    const size_t end = field(cut, "EndFragment");
    // The two characters take six bytes, so an end that is one lower leaves five and splits the
    // second one. The 12 is the length of the field name with its colon.
    cut.replace(cut.find("EndFragment:") + 12, 10, padded(end - 1, 10));
    EXPECT_EQ(parse(cut), std::nullopt);
}

}  // namespace
}  // namespace vornic
