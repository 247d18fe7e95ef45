#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <variant>

#include "fakes/journal.hpp"
#include "ports/clipboard.hpp"

namespace vornic::testing {

// A clipboard with a file list, a text, an HTML and an image slot. Reads answer from the slots, or from
// queued scripted results first (to play a busy clipboard), and every read is counted; writes replace
// all slots and are recorded.
class FakeClipboard : public ClipboardReader, public ClipboardWriter {
public:
    ClipboardRead<std::vector<std::string>> read_files() override {
        std::lock_guard lock(mutex_);
        count_read("read_files");
        if (auto e = scripted(files_errors)) return std::unexpected(*e);
        if (!files) return std::unexpected(ClipboardReadError::NotAvailable);
        return *files;
    }
    ClipboardRead<std::string> read_text() override {
        std::lock_guard lock(mutex_);
        count_read("read_text");
        if (auto e = scripted(text_errors)) return std::unexpected(*e);
        if (!text) return std::unexpected(ClipboardReadError::NotAvailable);
        return *text;
    }
    ClipboardRead<std::string> read_html() override {
        std::lock_guard lock(mutex_);
        count_read("read_html");
        if (auto e = scripted(html_errors)) return std::unexpected(*e);
        if (!html) return std::unexpected(ClipboardReadError::NotAvailable);
        return *html;
    }
    ClipboardImageRead read_image(uint64_t max_rgba_bytes) override {
        std::lock_guard lock(mutex_);
        count_read("read_image");
        last_image_limit = max_rgba_bytes;
        if (auto e = scripted(image_errors)) return std::unexpected(*e);
        if (!image) return std::unexpected(ClipboardReadError::NotAvailable);
        // As a real reader does: the size is judged before the pixels are handed over.
        if (image->byte_size() > max_rgba_bytes)
            return std::unexpected(ImageReadError(ClipboardReadError::TooLarge, image->byte_size()));
        return *image;
    }

    std::optional<uint64_t> current_change() override {
        std::lock_guard lock(mutex_);
        note(journal, "current_change");
        return change;
    }

    Status write_text(const std::string& t) override {
        std::lock_guard lock(mutex_);
        note(journal, "write_text:" + t);
        if (write_error) return fail(*write_error);
        clear_locked();
        text = t;
        writes.emplace_back(t);
        return {};
    }
    Status write_text_and_html(const std::string& t, const std::string& h) override {
        std::lock_guard lock(mutex_);
        note(journal, "write_text_and_html:" + t);
        if (write_error) return fail(*write_error);
        clear_locked();
        text = t;
        html = h;
        writes.emplace_back(t);
        return {};
    }
    Status write_files(const std::vector<std::string>& paths) override {
        std::lock_guard lock(mutex_);
        note(journal, "write_files:" + std::to_string(paths.size()));
        if (write_error) return fail(*write_error);
        clear_locked();
        files = paths;
        writes.emplace_back(paths);
        return {};
    }
    Status write_image(const RgbaImage& img) override {
        std::lock_guard lock(mutex_);
        note(journal, "write_image:" + std::to_string(img.width) + "x" + std::to_string(img.height));
        if (write_error) return fail(*write_error);
        clear_locked();
        image = img;
        writes.emplace_back(img);
        return {};
    }

    // Keeps the PNG as it was handed over, then writes the image as a writer without PNG does.
    Status write_png(std::shared_ptr<const std::vector<uint8_t>> png, const RgbaImage* pixels) override {
        {
            std::lock_guard lock(mutex_);
            png_writes.push_back(png);
        }
        return ClipboardWriter::write_png(std::move(png), pixels);
    }

    Status share_with_primary() override {
        std::lock_guard lock(mutex_);
        note(journal, "share_with_primary");
        ++primary_shares;
        return {};
    }

    // Empties the slots only: writes, reads and the queued errors stay, and nothing is noted.
    void clear() {
        std::lock_guard lock(mutex_);
        clear_locked();
    }

    std::mutex mutex_;
    std::optional<std::vector<std::string>> files;
    std::optional<std::string> text;
    std::optional<std::string> html;
    std::optional<RgbaImage> image;
    uint64_t last_image_limit = 0;   // the limit the last image read was given
    std::optional<uint64_t> change;  // what current_change answers
    // Results handed out before the slots are consulted, one per read.
    std::deque<ClipboardReadError> files_errors, text_errors, html_errors, image_errors;
    std::optional<AppError> write_error;
    int primary_shares = 0;
    std::vector<std::variant<std::string, std::vector<std::string>, RgbaImage>> writes;
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> png_writes;  // every write_png's bytes, in order
    int reads = 0;                                                        // of every format
    Journal* journal = nullptr;
    // Runs at every read, for example to let a fake clock pass the time a slow owner takes.
    std::function<void()> on_read;

private:
    void count_read(const char* what) {
        ++reads;
        note(journal, what);
        if (on_read) on_read();
    }
    static std::optional<ClipboardReadError> scripted(std::deque<ClipboardReadError>& q) {
        if (q.empty()) return std::nullopt;
        auto e = q.front();
        q.pop_front();
        return e;
    }
    void clear_locked() {
        files.reset();
        text.reset();
        html.reset();
        image.reset();
    }
};

class FakeClipboardWatcher : public ClipboardWatcher {
public:
    OsStatus start(std::function<void(ClipboardEvent)> s) override {
        std::lock_guard lock(mutex_);
        note(journal, "watch_clipboard");
        // A failed start keeps the sink of an earlier one.
        if (start_error) return os_error(*start_error);
        sink = std::move(s);
        return {};
    }
    void send(ClipboardEvent e) {
        std::function<void(ClipboardEvent)> s;
        {
            std::lock_guard lock(mutex_);
            // Copied so that the call below runs without the lock and the sink may itself call
            // start or send.
            s = sink;
        }
        if (s) s(std::move(e));
    }
    std::mutex mutex_;
    std::function<void(ClipboardEvent)> sink;
    std::optional<std::string> start_error;
    Journal* journal = nullptr;
};

}  // namespace vornic::testing
