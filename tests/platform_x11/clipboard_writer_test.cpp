#include <gtest/gtest.h>

#include <fstream>

#include "clipboard/clipboard_texts.hpp"
#include "clipboard_atoms.hpp"
#include "clipboard_x_test.hpp"
#include "fakes/temp_dir.hpp"
#include "image/png.hpp"
#include "image/png_writer.hpp"
#include "x11_clipboard_reader.hpp"
#include "x11_clipboard_writer.hpp"

namespace vornic::testing {
namespace {

using x11::Connection;
using x11::Event;
using x11::Owned;

// A fixed seed gives the same image on each run, and noise hardly compresses, so the PNG stays
// large. Widening w first keeps the byte count out of 32-bit arithmetic.
RgbaImage noise(uint32_t w, uint32_t h) {
    RgbaImage img{w, h, std::vector<uint8_t>(size_t{w} * h * 4)};
    uint32_t s = 12345;
    for (auto& b : img.pixels) {
        s = s * 1664525u + 1013904223u;
        // The top byte is used because the low bits of this generator repeat quickly: with an odd
        // factor and an odd addend, the lowest bit just alternates.
        b = uint8_t(s >> 24);
    }
    return img;
}

class ClipboardWriting : public ClipboardXTest {
protected:
    void SetUp() override {
        ClipboardXTest::SetUp();
        writer = std::make_unique<x11::X11ClipboardWriter>(log.logger, x11::WriterOptions{.display = display()});
        reader = std::make_unique<x11::X11ClipboardReader>(log.logger, x11::ReaderOptions{display(), {}});
    }
    // Gives std::nullopt for a target the owner does not serve, which differs from an empty
    // string, the result for a target served with no data.
    std::optional<std::string> read(const std::string& target) { return xclip_read(*session, target); }

    std::unique_ptr<x11::X11ClipboardWriter> writer;
    std::unique_ptr<x11::X11ClipboardReader> reader;
};

TEST_F(ClipboardWriting, TextReadsBackByteExactInEachForm) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> latin1;
    };
    // A latin1 of std::nullopt means STRING must not be offered at all. Where it is offered, each
    // character takes one byte: é is E9 there but C3 A9 in UTF-8, and ÿ (FF) is the last one that
    // fits.
    const Case cases[] = {
        {"all planes and line breaks", "héllo 😀\r\nzwei\tdrei\n日本語", std::nullopt},
        {"Latin-1 is enough", "café © ÿ", "caf\xE9 \xA9 \xFF"},
        {"plain ASCII", "plain", "plain"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writer->write_text(c.text));
        EXPECT_EQ(read("UTF8_STRING"), c.text);
        EXPECT_EQ(read("text/plain;charset=utf-8"), c.text);
        EXPECT_EQ(read("STRING"), c.latin1);
        EXPECT_EQ(read("TARGETS"), std::string("TARGETS\nTIMESTAMP\nUTF8_STRING\ntext/plain;charset=utf-8\n") +
                                       (c.latin1 ? "STRING\n" : ""));
        EXPECT_EQ(reader->read_text(), c.text);
    }
}

// A text with its HTML offers text/html beside the text targets, so a rich editor takes the HTML and
// a terminal the text; a later write of a text alone offers no HTML.
TEST_F(ClipboardWriting, TextWithHtmlOffersBoth) {
    const std::string html = "<b>tebal</b> <a href=\"https://contoh.id/\">tautan é</a>";
    ASSERT_TRUE(writer->write_text_and_html("tebal tautan é", html));
    EXPECT_EQ(read("TARGETS"), "TARGETS\nTIMESTAMP\ntext/html\nUTF8_STRING\ntext/plain;charset=utf-8\nSTRING\n");
    EXPECT_EQ(read("text/html"), html);
    EXPECT_EQ(read("UTF8_STRING"), "tebal tautan é");
    EXPECT_EQ(reader->read_html(), html);
    EXPECT_EQ(reader->read_text(), "tebal tautan é");

    ASSERT_TRUE(writer->write_text("polos"));
    EXPECT_EQ(read("text/html"), std::nullopt);
    EXPECT_EQ(reader->read_html(), std::unexpected(ClipboardReadError::NotAvailable));
}

// For programs that paste the primary selection: the last write is offered there too, in the same
// formats, while CLIPBOARD goes on answering; a later write does not reach PRIMARY until shared again.
TEST_F(ClipboardWriting, SharesTheLastWriteWithPrimary) {
    auto primary = [&](const std::string& target) {
        auto r = session->run({"xclip", "-o", "-selection", "primary", "-t", target});
        return r.ok() ? std::optional<std::string>(r.out) : std::nullopt;
    };
    EXPECT_FALSE(writer->share_with_primary()) << "nothing written yet";
    ASSERT_TRUE(writer->write_text("ls -l 日本"));
    EXPECT_FALSE(primary("UTF8_STRING"));
    ASSERT_TRUE(writer->share_with_primary());
    EXPECT_EQ(primary("UTF8_STRING"), "ls -l 日本");
    EXPECT_EQ(read("UTF8_STRING"), "ls -l 日本");
    ASSERT_TRUE(writer->write_text("pwd"));
    EXPECT_EQ(read("UTF8_STRING"), "pwd");
    EXPECT_EQ(primary("UTF8_STRING"), "ls -l 日本");
    ASSERT_TRUE(writer->share_with_primary());
    EXPECT_EQ(primary("UTF8_STRING"), "pwd");
}

TEST_F(ClipboardWriting, FilesAsPercentEncodedUrisAndAsText) {
    TempDir dir;
    // The writer publishes paths in canonical form, so the expected strings must start from the
    // canonical folder, even if the temporary path leads through a link.
    const std::string base = std::filesystem::canonical(dir.path()).string();
    std::filesystem::create_directory(base + "/dir with space");
    std::ofstream(base + "/a b.txt") << "a";
    std::ofstream(base + "/été 日本.txt") << "b";
    const std::vector<std::string> paths{base + "/a b.txt", base + "/été 日本.txt", base + "/dir with space"};
    ASSERT_TRUE(writer->write_files(paths));

    const std::string uri = "file://" + base;  // the temporary folder's name needs no escapes
    // Escapes work on UTF-8 bytes: a space becomes %20 and é becomes %C3%A9. Here each URI ends in
    // CR LF, the last one included, while the GNOME form below starts with the line "copy" and
    // puts a bare LF between entries, with none at the end.
    EXPECT_EQ(read("text/uri-list"), uri + "/a%20b.txt\r\n" + uri + "/%C3%A9t%C3%A9%20%E6%97%A5%E6%9C%AC.txt\r\n" +
                                         uri + "/dir%20with%20space\r\n");
    EXPECT_EQ(read("x-special/gnome-copied-files"), "copy\n" + uri + "/a%20b.txt\n" + uri +
                                                        "/%C3%A9t%C3%A9%20%E6%97%A5%E6%9C%AC.txt\n" + uri +
                                                        "/dir%20with%20space");
    EXPECT_EQ(read("UTF8_STRING"), paths[0] + "\n" + paths[1] + "\n" + paths[2]);
    EXPECT_EQ(reader->read_files(), paths);
}

TEST_F(ClipboardWriting, FilesThatNoLongerExistAreLeftOut) {
    TempDir dir;
    const std::string base = std::filesystem::canonical(dir.path()).string();
    std::ofstream(base + "/kept") << "k";
    // The folder has to exist, or "sub/../kept" would not resolve to a file.
    std::filesystem::create_directory(base + "/sub");
    // A path that is not in its final form is put on the clipboard in it.
    ASSERT_TRUE(writer->write_files({base + "/gone", base + "/sub/../kept"}));
    EXPECT_EQ(reader->read_files(), std::vector<std::string>{base + "/kept"});

    // With no path left, the write fails before it touches the clipboard.
    EXPECT_EQ(writer->write_files({base + "/gone", base + "/also gone"}), fail(clipboard_conversion_error()));
    EXPECT_EQ(reader->read_files(), std::vector<std::string>{base + "/kept"});  // the clipboard kept the last write
}

TEST_F(ClipboardWriting, FourKImageGoesIncrementallyAndReadsBackExact) {
    const RgbaImage img = noise(3840, 2160);
    auto png = write_png_rgba(img.pixels, img.width, img.height);
    ASSERT_TRUE(png);
    ASSERT_GT(png->size(), x11::SelectionOwner::kMaxPartBytes);
    ASSERT_TRUE(writer->write_image(img));

    auto got = read("image/png");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->size(), png->size());
    EXPECT_TRUE(*got == std::string(png->begin(), png->end()));
    auto decoded = decode_png(std::span(reinterpret_cast<const uint8_t*>(got->data()), got->size()));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(*decoded == img);
    EXPECT_EQ(read("TARGETS"), "TARGETS\nTIMESTAMP\nimage/png\n");
    EXPECT_EQ(reader->read_image(kNoImageLimit), img);
}

TEST_F(ClipboardWriting, PngBytesAreOfferedAsTheyAreNeverReencoded) {
    // Encoded with the codec's own settings, which the writer's encoder never produces: bytes that came
    // back equal can only be the ones handed over. Large enough to go in several parts.
    const RgbaImage img = noise(900, 700);
    auto png = encode_png(img, PngEncoding::CodecDefault);
    ASSERT_TRUE(png);
    auto own = write_png_rgba(img.pixels, img.width, img.height);
    ASSERT_TRUE(own);
    ASSERT_NE(*png, *own);
    ASSERT_GT(png->size(), x11::SelectionOwner::kMaxPartBytes);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(*png);
    ASSERT_TRUE(writer->write_png(bytes, nullptr));

    auto got = read("image/png");
    ASSERT_TRUE(got);
    EXPECT_TRUE(*got == std::string(png->begin(), png->end()));
    EXPECT_EQ(read("TARGETS"), "TARGETS\nTIMESTAMP\nimage/png\n");
    EXPECT_EQ(reader->read_image(kNoImageLimit), img);

    // Bytes that are not a PNG picture leave the clipboard as it was.
    const std::vector<uint8_t> junk(64, 'x');
    auto empty_picture = *png;
    std::fill(empty_picture.begin() + 16, empty_picture.begin() + 20, uint8_t{0});  // width 0
    for (const auto& bad : {junk, empty_picture, std::vector<uint8_t>{}})
        EXPECT_EQ(writer->write_png(std::make_shared<const std::vector<uint8_t>>(bad), &img),
                  fail(clipboard_conversion_error()));
    EXPECT_EQ(writer->write_png(nullptr, &img), fail(clipboard_conversion_error()));
    got = read("image/png");
    ASSERT_TRUE(got);
    EXPECT_TRUE(*got == std::string(png->begin(), png->end()));
}

TEST_F(ClipboardWriting, ImagesThatCannotBeEncodedAreRefused) {
    // One byte short: 2 x 2 pixels of 4 bytes need 16.
    EXPECT_EQ(writer->write_image({2, 2, std::vector<uint8_t>(15)}), fail(clipboard_conversion_error()));
    EXPECT_EQ(writer->write_image({0, 0, {}}), fail(clipboard_conversion_error()));
}

TEST_F(ClipboardWriting, EveryWriteReplacesAllFormats) {
    TempDir dir;
    std::ofstream(dir / "f") << "f";
    ASSERT_TRUE(writer->write_image(noise(4, 4)));
    ASSERT_TRUE(writer->write_files({(dir / "f").string()}));
    ASSERT_TRUE(writer->write_text("only text"));
    EXPECT_EQ(read("TARGETS"), "TARGETS\nTIMESTAMP\nUTF8_STRING\ntext/plain;charset=utf-8\nSTRING\n");
    EXPECT_EQ(read("text/uri-list"), std::nullopt);
    EXPECT_EQ(read("image/png"), std::nullopt);
    EXPECT_EQ(reader->read_files(), std::unexpected(ClipboardReadError::NotAvailable));
}

TEST_F(ClipboardWriting, OwnershipIsConfirmedBeforeTheWriteReturns) {
    auto theirs = xclip_owner(*session, "UTF8_STRING", "theirs");
    ASSERT_TRUE(theirs);
    OwnerChanges changes(display());
    ASSERT_TRUE(writer->write_text("ours"));
    // No waiting: the server already names the writer's window.
    const auto ours = changes.current_owner();
    EXPECT_NE(ours, XCB_WINDOW_NONE);
    EXPECT_EQ(read("UTF8_STRING"), "ours");

    // Another client takes the selection; the writer lets go, and takes it back with the next write.
    auto again = xclip_owner(*session, "UTF8_STRING", "theirs again");
    ASSERT_TRUE(again);
    EXPECT_EQ(read("UTF8_STRING"), "theirs again");
    ASSERT_TRUE(writer->write_text("ours again"));
    // The writer takes the selection back with the same window it used before.
    EXPECT_EQ(changes.current_owner(), ours);
    EXPECT_EQ(read("UTF8_STRING"), "ours again");
}

TEST_F(ClipboardWriting, MultipleIsRefusedAndTimestampAnswered) {
    ASSERT_TRUE(writer->write_text("t"));
    EXPECT_EQ(read("MULTIPLE"), std::nullopt);
    auto stamp = read("TIMESTAMP");
    ASSERT_TRUE(stamp);
    // The value differs from run to run, so only its presence is checked.
    EXPECT_FALSE(stamp->empty());
}

// A requestor written here: asks for a target and starts an incremental transfer, then does as told.
struct HalfRequestor {
    std::unique_ptr<Connection> conn;
    xcb_window_t window = 0;

    explicit HalfRequestor(const std::string& display) {
        auto opened = Connection::open(display);
        if (opened) conn = std::move(*opened);
    }
    // Asks for image/png; true once the owner announced an incremental transfer and sent the first part.
    bool begin() {
        xcb_connection_t* c = conn->get();
        const auto atoms = x11::ClipboardAtoms::intern(*conn);
        window = conn->create_window(XCB_EVENT_MASK_PROPERTY_CHANGE);
        xcb_convert_selection(c, window, atoms.clipboard, atoms.image_png, atoms.transfer_property, XCB_CURRENT_TIME);
        x11::EventQueue events(*conn, x11::EventQueue::Others::Drop);
        auto notified = events.wait_for(
            [](const xcb_generic_event_t& e) { return x11::event_type(e) == XCB_SELECTION_NOTIFY; }, deadline_in(5s));
        auto value = x11::get_property(conn->get(), window, atoms.transfer_property);
        if (!notified || !value || value->type != atoms.incr) return false;
        xcb_delete_property(c, window, atoms.transfer_property);
        return bool(events.wait_for(
            [&](const xcb_generic_event_t& e) {
                return x11::event_type(e) == XCB_PROPERTY_NOTIFY &&
                       reinterpret_cast<const xcb_property_notify_event_t&>(e).state == XCB_PROPERTY_NEW_VALUE;
            },
            deadline_in(5s)));
    }
};

TEST_F(ClipboardWriting, RequestorsThatVanishOrStallHoldNoOneUp) {
    const RgbaImage img = noise(1024, 768);
    ASSERT_TRUE(writer->write_image(img));
    HalfRequestor vanishing(display()), stalling(display());
    ASSERT_TRUE(vanishing.begin());
    ASSERT_TRUE(stalling.begin());
    vanishing.conn.reset();  // gone mid-transfer, window and all

    // The stalled transfer is still open while these are served.
    const auto started = std::chrono::steady_clock::now();
    auto got = read("image/png");
    ASSERT_TRUE(got);
    auto png = write_png_rgba(img.pixels, img.width, img.height);
    EXPECT_TRUE(*got == std::string(png->begin(), png->end()));
    EXPECT_EQ(reader->read_image(kNoImageLimit), img);
    EXPECT_LT(std::chrono::steady_clock::now() - started, x11::SelectionOwner::kTransferTimeout);
    ASSERT_TRUE(writer->write_text("next write"));
    EXPECT_EQ(read("UTF8_STRING"), "next write");
}

TEST(ClipboardWriterSetUp, NoServerIsAWriteFailure) {
    TestLog log;
    // Constructing the writer without a server is no error; the failure shows in the result of
    // each write.
    x11::X11ClipboardWriter writer(log.logger, {.display = "/nonexistent/socket:0"});
    for (int i = 0; i < 2; ++i) {  // a failed connection is tried again on the next write
        auto written = writer.write_text("x");
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().kind(), AppError::Kind::ClipboardWrite);
        EXPECT_NE(written.error().detail().find("cannot connect to the X server"), std::string::npos)
            << written.error().detail();
    }
}

}  // namespace
}  // namespace vornic::testing
