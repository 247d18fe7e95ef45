/*
 * Runs html_to_text over a table of small pages and compares the plain text it gives, from
 * ordinary markup to broken references and pages cut off in the middle.
 */
#include <gtest/gtest.h>

#include "clipboard/html_text.hpp"

namespace vornic {
namespace {

TEST(HtmlText, TheTextAUserSeesInThePage) {
    struct Case {
        const char* name;
        std::string html;
        std::string text;
    };
    // Neighbouring blocks give one line break, not one for each tag: between tiga and a, a
    // paragraph closes and a list and its item open, yet a single break is expected. No result
    // starts or ends with white space, so even pre loses the spaces at the very start while
    // keeping those inside. A reference to zero, a surrogate or a value above 10FFFF gives one
    // U+FFFD, and a number with too many digits must do the same, not overflow.
    const Case cases[] = {
        {"inline markup",
         "<meta charset='utf-8'><b>tebal</b> dan <a href=\"https://contoh.id/?a=1&amp;b=2\">tautan</a>",
         "tebal dan tautan"},
        {"white space collapses", "  satu\n\n   dua\t tiga  ", "satu dua tiga"},
        {"blocks and breaks start lines", "<p>satu</p><p>dua<br>tiga</p><ul><li>a</li><li>b</li></ul>",
         "satu\ndua\ntiga\na\nb"},
        {"table cells", "<table><tr><td>a</td><td>b</td></tr><tr><th>c</th><td>d</td></tr></table>", "a\tb\nc\td"},
        {"pre keeps its spaces and line ends", "<pre>  a  b\r\n c</pre>x", "a  b\n c\nx"},
        {"script, style, head and comments are not text",
         "<head><title>judul</title><style>p{color:red}</style></head><script>if (a < b) x();</script>"
         "<!-- catatan <b> -->isi<SCRIPT type=x>y</SCRIPT >",
         "isi"},
        {"references", "&lt;tag&gt; &amp; &quot;q&quot; &#233;&#x1F600;&nbsp;&copy;", "<tag> & \"q\" é😀 ©"},
        {"references to no character", "a&#0;b&#xD800;c&#x110000;d&#99999999999;e", "a\uFFFDb\uFFFDc\uFFFDd\uFFFDe"},
        {"unknown or broken references stay as written", "&bogus; &amp &#xZZ; AT&T", "&bogus; &amp &#xZZ; AT&T"},
        {"a lone < is text", "1 < 2 and 3 <= 4", "1 < 2 and 3 <= 4"},
        {"quoted > inside an attribute", "<a title=\"a > b\" href='x>y'>isi</a>", "isi"},
        {"cut off in a tag", "awal <b class=\"", "awal"},
        {"cut off in a script", "awal<script>never ends", "awal"},
        {"an image alone has no text", "<img src=\"data:image/png;base64,AAAA\" alt=\"gambar\">", ""},
        {"invalid UTF-8 becomes U+FFFD",
         "a\xFF"
         "b",
         "a\uFFFDb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(html_to_text(c.html), c.text) << c.name;
}

}  // namespace
}  // namespace vornic
