/*
 * Checks the conversions between clipboard bytes and file paths or UTF-8 text. Paths are tested in
 * both directions, as URI lists and as the GNOME form with its action line, and then through a
 * round trip. Text and HTML decoders are fed good, cut and broken bytes; broken input has to give
 * no value, which differs from an empty string. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>

#include "clipboard_formats.hpp"

namespace vornic::x11 {
namespace {

using namespace std::string_literals;
using Paths = std::vector<std::string>;

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(UriList, LocalFilePathsOnly) {
    // gethostname need not end a truncated name with a NUL, so the last byte of the zeroed buffer
    // is kept out of its reach.
    char host[HOST_NAME_MAX + 1] = {};
    gethostname(host, sizeof host - 1);
    struct Case {
        const char* name;
        std::string data;
        Paths paths;
    };
    // Refused entries vanish from the result without stopping the rest. Bytes that are not UTF-8
    // do not refuse a path: %FF becomes U+FFFD, the bytes EF BF BD. The s suffix keeps the NULs in
    // the data.
    const Case cases[] = {
        {"escapes of spaces and UTF-8", "file:///a%20b/%C3%A9%e6%97%a5\r\n", {"/a b/é日"}},
        {"this host by name", "file://" + std::string(host) + "/srv/x\r\n", {"/srv/x"}},
        {"localhost in capitals", "FILE://LOCALHOST/srv/y\r\n", {"/srv/y"}},
        {"no authority", "file:/srv/z\r\n", {"/srv/z"}},
        {"another host", "file://fileserver/share/x\r\n", {}},
        {"other schemes", "https://example.com/a\r\nsmb://s/x\r\n", {}},
        {"relative path", "file:relative\r\n", {}},
        {"comments and blank lines", "# a comment\r\n\r\nfile:///kept\r\n#file:///commented\r\n", {"/kept"}},
        {"fragment and query are not part of the path",
         "file:///doc.html#top\r\nfile:///q?x=1\r\n",
         {"/doc.html", "/q"}},
        {"an escaped hash is", "file:///c%23d\r\n", {"/c#d"}},
        {"escape cut short", "file:///a%2\r\nfile:///b%\r\n", {}},
        {"escape that is not hex", "file:///a%zz\r\n", {}},
        {"NUL escape", "file:///a%00b\r\n", {}},
        {"trailing NULs of the owner", "file:///x\r\n\0\0"s, {"/x"}},
        {"escaped bytes that are not UTF-8", "file:///bad%FF\r\n", {"/bad\xEF\xBF\xBD"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_uri_list(c.data), c.paths) << c.name;
}

TEST(GnomeCopiedFiles, ActionLineThenUris) {
    EXPECT_EQ(parse_gnome_copied_files("copy\nfile:///a\nfile:///b%20c"), (Paths{"/a", "/b c"}));
    EXPECT_EQ(parse_gnome_copied_files("cut\r\nfile:///m\r\n"), (Paths{"/m"}));
    // The first line is taken as the action whatever it says, so a lone URI gives no path.
    EXPECT_EQ(parse_gnome_copied_files("file:///only-an-action-line"), Paths{});
    EXPECT_EQ(parse_gnome_copied_files(""), Paths{});
}

TEST(FileUris, EncodeAndDecodeRoundTrip) {
    EXPECT_EQ(file_uri("/a b/été#1%.txt"), "file:///a%20b/%C3%A9t%C3%A9%231%25.txt");
    EXPECT_EQ(file_uri("/Aa-0._~/x"), "file:///Aa-0._~/x");
    // These paths break if escaping is left out: a bare CR LF would split the entry, and /%41
    // would come back as /A.
    const Paths paths{"/tmp/a b", "/home/ü/日本 語", "/odd\r\nname", "/%41"};
    EXPECT_EQ(parse_uri_list(uri_list_of(paths)), paths);
    EXPECT_EQ(parse_gnome_copied_files(gnome_copied_files_of(paths)), paths);
    EXPECT_EQ(uri_list_of({"/x", "/y"}), "file:///x\r\nfile:///y\r\n");
    EXPECT_EQ(gnome_copied_files_of({"/x", "/y"}), "copy\nfile:///x\nfile:///y");
}

TEST(ClipboardText, Utf8AndLatin1) {
    EXPECT_EQ(utf8_text_of(bytes("ok ✓")), "ok ✓");
    EXPECT_EQ(utf8_text_of(bytes("cut\0here"s)), "cut");
    EXPECT_EQ(utf8_text_of(bytes("")), "");
    // In order: a wrong continuation byte, an overlong form, a surrogate, a value above U+10FFFF
    // and a sequence cut short.
    for (const char* broken : {"\xC3\x28", "\xC0\xA0", "\xED\xA0\x80", "\xF4\x90\x80\x80", "tail \xE2\x82"})
        EXPECT_EQ(utf8_text_of(bytes(broken)), std::nullopt) << broken;

    // 0x80 maps to U+0080, as in Latin-1 proper, not to the euro sign of Windows-1252.
    EXPECT_EQ(latin1_to_utf8(bytes("caf\xE9 \xFF\x80")), "café ÿ\u0080");
    EXPECT_EQ(latin1_to_utf8(bytes("a\0\xE9"s)), "a");
    EXPECT_EQ(utf8_to_latin1("café ÿ"), "caf\xE9 \xFF");
    EXPECT_EQ(utf8_to_latin1("€"), std::nullopt);
    EXPECT_EQ(utf8_to_latin1("\xC3"), std::nullopt);
}

// Browsers write text/html as UTF-8, some as UTF-16 with a byte order mark.
TEST(ClipboardHtml, Utf8OrUtf16ByItsMark) {
    struct Case {
        const char* name;
        std::string data;
        std::optional<std::string> html;
    };
    // The emoji is the surrogate pair D83D DE00, stored little-endian as 3D D8 00 DE, where 3D is
    // the equals sign. Some literals are split after \xFE because a following letter a would be
    // read as another hex digit.
    const Case cases[] = {
        {"UTF-8", "<meta charset='utf-8'><b>é</b>", "<meta charset='utf-8'><b>é</b>"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF<i>x</i>", "<i>x</i>"},
        {"ends at a NUL", "<b>a</b>\0junk"s, "<b>a</b>"},
        {"UTF-16 little-endian", "\xFF\xFE<\0b\0>\0\xE9\0=\xD8\0\xDE"s, "<b>é😀"},
        {"UTF-16 big-endian", "\xFE\xFF\0<\0i\0>\0\xE9"s, "<i>é"},
        {"UTF-16 up to a NUL unit",
         "\xFF\xFE"
         "a\0\0\0b\0"s,
         "a"},
        {"UTF-16 of an odd length",
         "\xFF\xFE"
         "a\0b"s,
         std::nullopt},
        {"not UTF-8", "caf\xE9", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(html_text_of(bytes(c.data)), c.html) << c.name;
}

}  // namespace
}  // namespace vornic::x11
