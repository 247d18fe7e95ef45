/*
 * Checks what X11ClipboardReader returns for text, HTML, file lists and images, and which error it
 * gives when an owner offers nothing fitting, sends broken data, stalls or never stops. The
 * fixture builds a new reader for each test on the session's display. A test puts an owner in
 * place with copy(), which runs xclip with a single target, or with own(), which scripts several
 * targets or bad behaviour, and then reads. Owners are kept in local variables because the data is
 * fetched from them on request, so they must outlive the read.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "clipboard/dib.hpp"
#include "clipboard_x_test.hpp"
#include "image/png_writer.hpp"
#include "x11_clipboard_reader.hpp"

namespace vornic::testing {
namespace {

using namespace std::string_literals;
using E = ClipboardReadError;

// A gradient with a ramp of transparency: every pixel differs from its neighbours.
RgbaImage gradient(uint32_t w, uint32_t h) {
    // Widening w first makes the whole product size_t, so large dimensions do not overflow 32
    // bits.
    RgbaImage img{w, h, std::vector<uint8_t>(size_t{w} * h * 4)};
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // Rows follow each other without padding, four bytes a pixel: with w = 17, pixel (2,
            // 1) starts at byte (17 + 2) * 4 = 76.
            uint8_t* p = &img.pixels[(size_t{y} * w + x) * 4];
            // The casts wrap at 256: x = 40, y = 0 gives 280, stored as 24.
            p[0] = uint8_t(x * 7 + y);
            p[1] = uint8_t(y * 3);
            p[2] = uint8_t(x ^ y);
            // Alpha falls from 255 to 56 and then starts over, so no pixel is fully transparent.
            p[3] = uint8_t(255 - (x + y) % 200);
        }
    return img;
}

std::string png_of(const RgbaImage& img) {
    auto png = write_png_rgba(img.pixels, img.width, img.height);
    EXPECT_TRUE(png);
    // A failed encoding marks the test as failed but does not stop it; the caller goes on with an
    // empty string.
    return png ? std::string(png->begin(), png->end()) : std::string();
}

// A BMP file: the 14-byte file header, then the bitmap as the other platform's clipboard carries it.
std::string bmp_of(const RgbaImage& img) {
    auto dib = encode_dibv5(img);
    EXPECT_TRUE(dib);
    // The size covers the whole file, and the offset is where the pixels begin, after both
    // headers.
    const uint32_t size = uint32_t(14 + dib->size()), offset = 14 + kBitmapV5HeaderSize;
    std::string bmp = "BM";
    // Size, a reserved zero and the pixel offset take 12 bytes, which with "BM" make up the 14 of
    // the file header. They are copied in the machine's byte order, while the format wants
    // little-endian.
    for (uint32_t v : {size, 0u, offset})
        bmp.append(reinterpret_cast<const char*>(&v), 4);
    bmp.append(dib->begin(), dib->end());
    return bmp;
}

class ClipboardReading : public ClipboardXTest {
protected:
    void SetUp() override {
        // The base has to be set up first, since the reader takes its log and display from it.
        ClipboardXTest::SetUp();
        // The empty braces leave the reader's limits at their defaults.
        reader = std::make_unique<x11::X11ClipboardReader>(log.logger, x11::ReaderOptions{display(), {}});
    }
    std::unique_ptr<BackgroundProgram> copy(const std::string& target, std::string_view data) {
        auto owner = xclip_owner(*session, target, data);
        EXPECT_TRUE(owner) << "xclip did not take the clipboard";
        return owner;
    }
    std::unique_ptr<ScriptedOwner> own(std::vector<OfferedTarget> targets, ScriptedOwnerOptions options = {}) {
        // Returns once the server has confirmed the owner, so a read may follow at once.
        auto owner = ScriptedOwner::take(display(), std::move(targets), options);
        EXPECT_TRUE(owner);
        return owner;
    }
    std::unique_ptr<x11::X11ClipboardReader> reader;
};

// A program that offers only HTML (xclip with text/html as its one target): the HTML reads, the
// text is not there; an HTML that is not UTF-8 is a failed conversion.
TEST_F(ClipboardReading, HtmlAloneReadsAndBrokenHtmlDoesNot) {
    auto owner = copy("text/html", "<p>hanya <b>html</b></p>");
    EXPECT_EQ(reader->read_html(), "<p>hanya <b>html</b></p>");
    EXPECT_EQ(reader->read_text(), std::unexpected(ClipboardReadError::NotAvailable));
    owner.reset();
    // The byte E9 opens a three-byte sequence in UTF-8, and nothing follows it here.
    auto broken = copy("text/html", "caf\xE9");
    EXPECT_EQ(reader->read_html(), std::unexpected(ClipboardReadError::ConversionFailed));
}

TEST_F(ClipboardReading, TheTargetsAreAskedForOncePerChange) {
    auto first = own({{"UTF8_STRING", bytes_of("satu")}});
    EXPECT_EQ(reader->read_files(), std::unexpected(E::NotAvailable));
    EXPECT_EQ(reader->read_text(), "satu");
    EXPECT_EQ(reader->read_image(kNoImageLimit), std::unexpected(E::NotAvailable));
    // Reading files and images costs no request of its own: the list of targets already shows that
    // they are missing. The first read fetched that list, and read_text() reused it and asked only
    // for the text.
    EXPECT_EQ(first->requests_seen(), 2) << "the targets once and the text once";
    // Another owner is another change: its own targets are asked for.
    auto second = own({{"UTF8_STRING", bytes_of("dua")}});
    EXPECT_EQ(reader->read_text(), "dua");
    EXPECT_EQ(second->requests_seen(), 2);
}

TEST_F(ClipboardReading, TextFromEachTargetAsXclipOffersIt) {
    struct Case {
        const char* name;
        const char* target;
        std::string data;
        ClipboardRead<std::string> expected;
    };
    // The s suffix keeps the length of a literal, so bytes after an embedded NUL are really
    // offered. C3 28 is broken because 28 cannot continue a sequence, and ED A0 80 would encode
    // the surrogate U+D800. Text is cut at its NUL before it is validated, which is why "fine"
    // reads although FF follows.
    const Case cases[] = {
        {"UTF-8 with all planes", "UTF8_STRING", "héllo wörld — 日本語 😀\r\n\ttab", "héllo wörld — 日本語 😀\r\n\ttab"},
        {"UTF-8 plain text", "text/plain;charset=utf-8", "ünïcödé ✓", "ünïcödé ✓"},
        {"Latin-1 STRING", "STRING", "caf\xE9 \xA9 \xFF", "café © ÿ"},
        {"text ends at its first NUL", "UTF8_STRING", "abc\0def"s, "abc"},
        {"Latin-1 ends at its first NUL", "STRING", "ab\0\xE9"s, "ab"},
        {"invalid UTF-8 is not repaired", "UTF8_STRING", "ok \xC3\x28", std::unexpected(E::ConversionFailed)},
        {"encoded surrogate", "text/plain;charset=utf-8", "\xED\xA0\x80", std::unexpected(E::ConversionFailed)},
        {"invalid after the NUL does not count", "UTF8_STRING", "fine\0\xFF"s, "fine"},
        {"no text target", "text/html", "<b>bold</b>", std::unexpected(E::NotAvailable)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = copy(c.target, c.data);
        EXPECT_EQ(reader->read_text(), c.expected);
    }
}

TEST_F(ClipboardReading, UnicodeTextOfFiveMegabytesThroughIncrementalTransfer) {
    std::string text;
    // Each line holds its own offset, so a part that is lost, repeated or out of order changes the
    // text.
    while (text.size() < (5u << 20))
        text += "line " + std::to_string(text.size()) + " — ünïcödé 😀\n";
    auto owner = copy("UTF8_STRING", text);
    auto got = reader->read_text();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->size(), text.size());
    // Compared as a bool because EXPECT_EQ would print both texts of five megabytes on a mismatch.
    EXPECT_TRUE(*got == text);
}

TEST_F(ClipboardReading, TextPreferenceAndSmallIncrementalParts) {
    // UTF8_STRING wins over the others; parts of 4 KiB make every read incremental.
    const std::string text = std::string(100000, 'x') + " ✓";
    // UTF8_STRING is offered last, so taking the first usable target would return "latin". The
    // text has 100004 bytes, as the check mark takes three: 24 parts of 4096, one of 1700, then
    // the empty end mark.
    auto owner = own({{"STRING", bytes_of("latin")},
                      {"text/plain;charset=utf-8", bytes_of("plain")},
                      {"UTF8_STRING", bytes_of(text)}},
                     {.part_bytes = 4096});
    EXPECT_EQ(reader->read_text(), text);

    // Without UTF8_STRING the plain text wins over STRING, again against the order in which they
    // are offered.
    auto plain = own({{"STRING", bytes_of("latin")}, {"text/plain;charset=utf-8", bytes_of("plain ✓")}});
    EXPECT_EQ(reader->read_text(), "plain ✓");
}

TEST_F(ClipboardReading, FileListsFromUriListsAndCopiedFiles) {
    struct Case {
        const char* name;
        const char* target;
        std::string data;
        std::vector<std::string> paths;
    };
    // A file URI counts when its host is empty or localhost; other hosts and schemes are left out
    // without failing the read. Escapes are decoded after the lines are sorted out, so %23 gives a
    // # inside a path and not a comment. An escape with one digit, or one that decodes to NUL,
    // drops only its own URI. In the copied-files format the first line is the verb, not a path. A
    // list with nothing usable is an empty result and not an error.
    const Case cases[] = {
        {"uri list with comments, hosts and other schemes",
         "text/uri-list",
         "# copied\r\nfile:///tmp/a%20b.txt\r\nfile://localhost/home/u/%C3%A9t%C3%A9%20%E6%97%A5.txt\r\n"
         "https://example.com/x\r\nfile://elsewhere/etc/passwd\r\nfile:///c%23d\r\n",
         {"/tmp/a b.txt", "/home/u/été 日.txt", "/c#d"}},
        {"bare line feeds and no final line end", "text/uri-list", "file:///one\nfile:///two", {"/one", "/two"}},
        {"broken escapes leave the URI out",
         "text/uri-list",
         "file:///ok\r\nfile:///bad%2\r\nfile:///nul%00x\r\n",
         {"/ok"}},
        {"copied files",
         "x-special/gnome-copied-files",
         "copy\nfile:///tmp/x%20y\nfile:///tmp/%C3%BC",
         {"/tmp/x y", "/tmp/ü"}},
        {"cut files", "x-special/gnome-copied-files", "cut\nfile:///moved\n", {"/moved"}},
        {"only other schemes", "text/uri-list", "https://example.com/\r\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = copy(c.target, c.data);
        EXPECT_EQ(reader->read_files(), c.paths);
    }
    // Text that looks like a path is not taken for a file list: without a file target the read is
    // not available, unlike the empty list above.
    auto owner = copy("UTF8_STRING", "/tmp/not a list");
    EXPECT_EQ(reader->read_files(), std::unexpected(E::NotAvailable));
}

TEST_F(ClipboardReading, FilesAndTextOfOneOwnerAreReadApart) {
    auto owner = own({{"UTF8_STRING", bytes_of("/srv/a.txt")}, {"text/uri-list", bytes_of("file:///srv/a.txt\r\n")}});
    EXPECT_EQ(reader->read_files(), std::vector<std::string>{"/srv/a.txt"});
    EXPECT_EQ(reader->read_text(), "/srv/a.txt");
    EXPECT_EQ(reader->read_image(kNoImageLimit), std::unexpected(E::NotAvailable));
}

TEST_F(ClipboardReading, PngCopiedByXclipReadsBackPixelExact) {
    const RgbaImage img = gradient(333, 211);
    auto owner = copy("image/png", png_of(img));
    auto got = reader->read_image(kNoImageLimit);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->width, 333u);
    EXPECT_EQ(got->height, 211u);
    // Covers alpha too, so colours that had been multiplied by it, or rounded on the way, would
    // fail here.
    EXPECT_TRUE(got->pixels == img.pixels);
}

TEST_F(ClipboardReading, ImageFormatsAndTheirFailures) {
    const RgbaImage img = gradient(17, 9);
    const std::string png = png_of(img), bmp = bmp_of(img);
    struct Case {
        const char* name;
        std::vector<OfferedTarget> targets;
        ClipboardRead<RgbaImage> expected;
    };
    // The bitmap offered ahead of the PNG is a different, 2 by 2 image, so choosing by order would
    // show. Once the PNG is chosen its failure is final, even with a good bitmap beside it. An
    // unsupported image type counts as not available, while a supported one with bad data is a
    // failed conversion.
    const Case cases[] = {
        {"bitmap file", {{"image/bmp", bytes_of(bmp)}}, img},
        {"PNG before bitmap", {{"image/bmp", bytes_of(bmp_of(gradient(2, 2)))}, {"image/png", bytes_of(png)}}, img},
        {"undecodable PNG does not fall back to the bitmap",
         {{"image/png", bytes_of(png.substr(0, png.size() / 2))}, {"image/bmp", bytes_of(bmp)}},
         std::unexpected(E::ConversionFailed)},
        {"bitmap that is not one", {{"image/bmp", bytes_of("BM not a bitmap")}}, std::unexpected(E::ConversionFailed)},
        {"no image target", {{"image/jpeg", bytes_of("\xFF\xD8\xFF")}}, std::unexpected(E::NotAvailable)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = own(c.targets);
        EXPECT_EQ(reader->read_image(kNoImageLimit), c.expected);
    }
}

TEST_F(ClipboardReading, EmptyClipboardIsNotAvailable) {
    EXPECT_EQ(reader->read_files(), std::unexpected(E::NotAvailable));
    EXPECT_EQ(reader->read_text(), std::unexpected(E::NotAvailable));
    EXPECT_EQ(reader->read_image(kNoImageLimit), std::unexpected(E::NotAvailable));
}

TEST_F(ClipboardReading, OwnerThatNeverAnswersIsBusyWithinTheWait) {
    auto silent = own({{"UTF8_STRING", bytes_of("never sent")}}, {.silent = true});
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(reader->read_text(), std::unexpected(E::Busy));
    const auto waited = std::chrono::steady_clock::now() - started;
    // The lower bound shows that the reader really waited for an answer and did not give up early.
    EXPECT_GE(waited, x11::ConvertLimits{}.answer_timeout);
    EXPECT_LT(waited, 3s);

    // The next owner's answer is not mistaken for anything the silent one might still send.
    auto owner = own({{"UTF8_STRING", bytes_of("answered")}});
    EXPECT_EQ(reader->read_text(), "answered");
}

TEST_F(ClipboardReading, IncrementalTransfersThatCannotFinishEndInTime) {
    const std::vector<uint8_t> data(64 << 10, 'z');
    struct Case {
        const char* name;
        ScriptedOwnerOptions options;
        ClipboardReadError expected;
    };
    // Silence in the middle of a transfer is busy, while breaking the size limit is another
    // failure. The second owner has only 64 KiB to send, so it is the announced size that breaks
    // the limit. The third announces its true 64 KiB and goes past 1 MiB with its 33rd part of 32
    // KiB.
    const Case cases[] = {
        {"stalls after two parts", {.part_bytes = 4096, .stall_after_parts = 2}, E::Busy},
        {"announces 2 GB", {.part_bytes = 4096, .announced_size = 0x80000000u}, E::Other},
        {"never ends", {.part_bytes = 32768, .endless = true}, E::Other},
    };
    // A limit of 1 MiB replaces the default; the other limits stay as they are.
    x11::X11ClipboardReader capped(log.logger, {display(), {.max_bytes = 1 << 20}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = own({{"UTF8_STRING", data}}, c.options);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(capped.read_text(), std::unexpected(c.expected));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    }
    // The same reader must still work after its abandoned transfers.
    auto owner = own({{"UTF8_STRING", bytes_of("after the failures")}});
    EXPECT_EQ(capped.read_text(), "after the failures");
}

// Owners that mean harm, with the reader's own limits: a transfer of 2 GB in large parts, and one that
// trickles a few bytes just inside each part's answer time and never ends. Each read gives up as
// "other" (not busy, so it is not asked again) by the transfer deadline, whichever format is asked for.
TEST_F(ClipboardReading, HostileIncrementalOwnersCannotHoldTheReaderPastItsDeadline) {
    const x11::ConvertLimits limits;
    // Allows one answer wait and a second of slack beyond the transfer deadline.
    const auto bound = limits.transfer_timeout + limits.answer_timeout + 1s;
    struct Case {
        const char* name;
        ScriptedOwnerOptions options;
        std::vector<uint8_t> data;  // sent in parts, from the start again when it is all sent
    };
    // The first owner announces nearly 2 GB, while the second announces 16 bytes and sends far
    // more, so the announcement alone cannot be relied on. The trickle repeats its 28 bytes as
    // parts of 8, 8, 8 and 4; at half the answer time apart each part is in time, so only a
    // deadline for the whole transfer can end it.
    const Case cases[] = {
        {"2 GB in parts of 64 kB",
         {.part_bytes = 64 << 10, .endless = true, .announced_size = 0x7FFFFFF0u},
         std::vector<uint8_t>(128 << 10, 'z')},
        {"2 GB announced small",
         {.part_bytes = 64 << 10, .endless = true, .announced_size = 16},
         std::vector<uint8_t>(128 << 10, 'z')},
        {"a trickle that never ends",
         {.part_bytes = 8, .endless = true, .part_delay = limits.answer_timeout / 2},
         bytes_of("a trickle, 8 bytes at a time")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = own({{"UTF8_STRING", c.data}, {"image/png", c.data}, {"text/uri-list", c.data}}, c.options);
        // The reads return different types, so each is reduced to its error, with none for
        // success. One loop can then time and check them all, and a read that succeeds fails the
        // comparison.
        const std::pair<const char*, std::function<std::optional<E>()>> reads[] = {
            {"files",
             [&]() -> std::optional<E> {
                 auto r = reader->read_files();
                 return r ? std::nullopt : std::optional(r.error());
             }},
            {"text",
             [&]() -> std::optional<E> {
                 auto r = reader->read_text();
                 return r ? std::nullopt : std::optional(r.error());
             }},
            {"image",
             [&]() -> std::optional<E> {
                 auto r = reader->read_image(kNoImageLimit);
                 // An image read carries its error kind inside a larger error value, while the
                 // other two return the kind itself.
                 return r ? std::nullopt : std::optional(r.error().kind);
             }},
        };
        for (const auto& [what, read] : reads) {
            SCOPED_TRACE(what);
            const auto started = std::chrono::steady_clock::now();
            EXPECT_EQ(read(), E::Other);
            EXPECT_LT(std::chrono::steady_clock::now() - started, bound);
        }
    }
    auto owner = own({{"UTF8_STRING", bytes_of("after the hostile owners")}});
    EXPECT_EQ(reader->read_text(), "after the hostile owners");
}

TEST_F(ClipboardReading, ReadsFromManyThreadsTakeTurns) {
    auto owner = own({{"UTF8_STRING", bytes_of("shared")}, {"text/uri-list", bytes_of("file:///shared\r\n")}});
    std::vector<std::thread> threads;
    std::atomic<int> right{0};
    // Even threads read the text and odd ones the files, so reads of different targets compete for
    // one reader. Each correct result adds 1: 4 threads of 10 reads make 40.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                if (t % 2 == 0)
                    right += reader->read_text() == ClipboardRead<std::string>("shared");
                else
                    right += reader->read_files() == ClipboardRead<std::vector<std::string>>({"/shared"});
            }
        });
    // All threads must have ended before the count is final, and before the reader and owner they
    // use go away.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(right.load(), 40);
}

TEST_F(ClipboardReading, NoServerIsAnotherFailure) {
    x11::X11ClipboardReader nowhere(log.logger, {"/nonexistent/socket:0", {}});
    EXPECT_EQ(nowhere.read_text(), std::unexpected(E::Other));
    EXPECT_EQ(nowhere.read_image(kNoImageLimit), std::unexpected(E::Other));
    // Both reads fail, but the warning is logged only once.
    EXPECT_EQ(log.sink->matching("[WARN][vornic_lib::platform::x11] clipboard cannot be read: ").size(), 1u);
}

}  // namespace
}  // namespace vornic::testing
