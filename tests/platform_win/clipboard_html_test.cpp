#include <gtest/gtest.h>

#include <string>

#include "clipboard/cf_html.hpp"
#include "fakes/temp_dir.hpp"
#include "win_clipboard_reader.hpp"
#include "win_clipboard_writer.hpp"
#include "win_test_support.hpp"

namespace vornic::testing {
namespace {

std::vector<uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

std::string ten_digits(size_t n) {
    std::string s = std::to_string(n);
    return std::string(10 - s.size(), '0') + s;
}

struct HtmlClipboard : ::testing::Test {
    RecordingSleeper sleeper;
    WinClipboardWriter writer{sleeper};
    WinClipboardReader reader{sleeper};
    TempDir dir;
    const UINT html_format = RegisterClipboardFormatW(L"HTML Format");

    void helper_sets(const std::vector<std::wstring>& formats) {
        std::vector<std::wstring> args{L"set"};
        for (const auto& f : formats)
            args.insert(args.end(), {L"--format", f});
        ASSERT_EQ(run_helper(args), 0u);
    }
};

// Another program finds both forms; the HTML Format's offsets are bytes of its UTF-8 document, so a
// fragment with characters of two to four bytes is cut exactly where it was put.
TEST_F(HtmlClipboard, TextAndHtmlReachOtherProgramsTogether) {
    const std::string text = "tebal tautan \xc3\xa9 \xf0\x9f\x98\x80";
    const std::string html =
        "<b>tebal</b> <a href=\"https://contoh.id/\">tautan</a> \xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80";
    ASSERT_TRUE(writer.write_text_and_html(text, html));
    auto dump = dump_clipboard(dir / "dump", L"13," + std::to_wstring(html_format));
    ASSERT_TRUE(dump);
    ASSERT_TRUE(dump->data.contains("HTML Format"));
    const std::vector<uint8_t>& block = dump->data["HTML Format"];
    const std::string document(block.begin(), block.end());
    EXPECT_TRUE(document.starts_with("Version:0.9\r\nStartHTML:")) << document;
    EXPECT_EQ(parse_cf_html(block), html);
    const size_t start = std::stoul(document.substr(document.find("StartFragment:") + 14, 10));
    EXPECT_EQ(document.substr(start, html.size()), html);
    EXPECT_TRUE(dump->has("CF_UNICODETEXT"));

    EXPECT_EQ(reader.read_text(), text);
    EXPECT_EQ(reader.read_html(), html);

    // A text written alone takes the HTML away with what was there.
    ASSERT_TRUE(writer.write_text("polos"));
    EXPECT_EQ(reader.read_html().error(), ClipboardReadError::NotAvailable);
    EXPECT_EQ(reader.read_text(), "polos");
}

// What other programs put there: a short header with LF line ends and no document offsets is read; a
// header that lies about its data is refused as a failed conversion, and the text beside it still reads.
TEST_F(HtmlClipboard, HeadersOfOtherProgramsAreCheckedAgainstTheirData) {
    const std::string body = "<html><body><!--StartFragment--><i>miring</i><!--EndFragment--></body></html>";
    const std::string head =
        "Version:1.0\nStartHTML:-1\nEndHTML:-1\nStartFragment:0000000000\nEndFragment:0000000000\n";
    auto document = [&](size_t start, size_t end) {
        std::string d = head;
        d.replace(d.find("StartFragment:") + 14, 10, ten_digits(start));
        d.replace(d.find("EndFragment:") + 12, 10, ten_digits(end));
        return d + body;
    };
    const size_t start = head.size() + body.find("<i>");
    const size_t end = head.size() + body.find("<!--End");
    helper_sets({L"HTML Format=hex:" + hex_of(bytes_of(document(start, end))), L"13=text:miring"});
    EXPECT_EQ(reader.read_html(), "<i>miring</i>");

    struct Case {
        const char* name;
        std::string data;
    };
    const Case cases[] = {
        {"no header", body},
        {"fragment past the end", document(start, head.size() + body.size() + 40)},
        {"fragment ends before it starts", document(end, start)},
        {"offsets inside the header", document(3, end)},
        {"not UTF-8", document(start, end).replace(head.size() + body.find("miring"), 1, "\xff")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        helper_sets({L"HTML Format=hex:" + hex_of(bytes_of(c.data)), L"13=text:miring"});
        EXPECT_EQ(reader.read_html().error(), ClipboardReadError::ConversionFailed);
        EXPECT_EQ(reader.read_text(), "miring");
    }
}

}  // namespace
}  // namespace vornic::testing
