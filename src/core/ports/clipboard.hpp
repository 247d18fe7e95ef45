#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/app_error.hpp"
#include "base/os_result.hpp"
#include "image/image.hpp"

namespace vornic {

// Why a clipboard read yielded nothing.
enum class ClipboardReadError {
    Busy,              // the clipboard could not be opened
    NotAvailable,      // no data in that format
    ConversionFailed,  // data present but not decodable
    Other,
    TooLarge,  // an image whose header asks for more pixels than the read allows
};

template <typename T>
using ClipboardRead = std::expected<T, ClipboardReadError>;

// Why an image read yielded nothing; a TooLarge image also tells how many RGBA bytes its header asked for.
struct ImageReadError {
    ClipboardReadError kind;
    uint64_t needed_bytes = 0;

    ImageReadError(ClipboardReadError k, uint64_t needed = 0) : kind(k), needed_bytes(needed) {}  // NOLINT
    friend bool operator==(const ImageReadError& a, ClipboardReadError b) { return a.kind == b; }
};

using ClipboardImageRead = std::expected<RgbaImage, ImageReadError>;

// The rules every reader keeps: text is valid UTF-8 and ends at its first NUL (invalid UTF-8 is
// ConversionFailed, never repaired); an image offered as PNG that does not decode is ConversionFailed,
// with no fallback to a bitmap format; an owner that does not answer in time is Busy. An image whose
// header asks for more than max_rgba_bytes of RGBA pixels is TooLarge, judged before any pixel is
// decoded, so a few kilobytes of data cannot make the reader allocate gigabytes.
class ClipboardReader {
public:
    virtual ~ClipboardReader() = default;
    virtual ClipboardRead<std::vector<std::string>> read_files() = 0;
    virtual ClipboardRead<std::string> read_text() = 0;
    virtual ClipboardImageRead read_image(uint64_t max_rgba_bytes) = 0;
    // The HTML form of the copy, as UTF-8 (X11: text/html; Windows: the fragment of "HTML Format"). Data
    // that is not valid UTF-8, or a Windows header whose offsets do not fit the data, is ConversionFailed.
    virtual ClipboardRead<std::string> read_html() = 0;
    // The content the clipboard holds now, in the terms of ClipboardEvent::change, asked of the system
    // after every read before it was answered; none when it cannot be told.
    virtual std::optional<uint64_t> current_change() = 0;
};

// Writes replace the clipboard's content; failures are ClipboardWrite or ClipboardBusy.
class ClipboardWriter {
public:
    virtual ~ClipboardWriter() = default;
    virtual Status write_text(const std::string& text) = 0;
    // The text and its HTML form in one write, for programs that paste either (X11: text/html beside
    // the text targets; Windows: "HTML Format" beside CF_UNICODETEXT).
    virtual Status write_text_and_html(const std::string& text, const std::string& html) = 0;
    virtual Status write_files(const std::vector<std::string>& paths) = 0;
    virtual Status write_image(const RgbaImage& image) = 0;
    // Puts a PNG file's image there. pixels, when given, are the PNG's own pixels as decoded. A system
    // that takes PNG as it is offers these bytes unchanged; otherwise the image is written as
    // write_image does, from the pixels, or from the PNG decoded here when none are given (a PNG that
    // does not decode is the decoder's error).
    virtual Status write_png(std::shared_ptr<const std::vector<uint8_t>> png, const RgbaImage* pixels);
    // Puts the content of the last write on the primary selection as well, for programs that paste
    // from it; where the system has no such selection there is nothing to do.
    virtual Status share_with_primary() = 0;
};

// One clipboard update as the watcher saw it.
struct ClipboardEvent {
    std::optional<std::string> source;  // executable file name of the owner, when known
    bool is_private = false;            // the owner marked the content as not to be recorded
    // Which content the verdict was made on: the owner and the time it took the clipboard on X11, the
    // clipboard's sequence number on Windows; 0 when unknown. A read whose content is no longer this
    // one must not be recorded under this verdict.
    uint64_t change = 0;
    // The class names of the owner's window (on X11 the WM_CLASS instance and class); empty when it has none.
    std::vector<std::string> window_class;
    // The same report: the same source, window and verdict, whichever content they were made on.
    friend bool operator==(const ClipboardEvent& a, const ClipboardEvent& b) {
        return a.source == b.source && a.is_private == b.is_private && a.window_class == b.window_class;
    }
};

// Owns the "clipboard-watcher" thread and delivers one event per clipboard update.
class ClipboardWatcher {
public:
    virtual ~ClipboardWatcher() = default;
    // Starts watching; the sink is called on the watcher's thread. Fails only when the thread cannot
    // start; a failure inside the thread is logged by the watcher as "clipboard watcher stopped: {}".
    virtual OsStatus start(std::function<void(ClipboardEvent)> sink) = 0;
};

}  // namespace vornic
