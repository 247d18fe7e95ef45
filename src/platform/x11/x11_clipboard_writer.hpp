#pragma once

#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "log/logger.hpp"
#include "ports/clipboard.hpp"
#include "selection_owner.hpp"
#include "xcb_support.hpp"

namespace vornic::x11 {

struct WriterOptions {
    std::string display;  // empty: the one DISPLAY names
    // How long a write waits for the owner thread to confirm the ownership.
    std::chrono::milliseconds confirm_timeout{5000};
};

// Puts content on CLIPBOARD by owning it from the "clipboard-owner" thread, which keeps its own
// connection and serves requestors until another client takes the selection. The thread starts with
// the first write (and again after its connection broke); destroying the writer stops it, and with
// it the ownership. Each write replaces every format of the previous one.
class X11ClipboardWriter : public ClipboardWriter {
public:
    explicit X11ClipboardWriter(Logger& log, WriterOptions options = {});
    ~X11ClipboardWriter() override;

    Status write_text(const std::string& text) override;
    Status write_text_and_html(const std::string& text, const std::string& html) override;
    Status write_files(const std::vector<std::string>& paths) override;
    Status write_image(const RgbaImage& image) override;
    // X11 programs take image/png as it is: the bytes are offered unchanged, never decoded. Bytes that
    // do not begin with a PNG signature and header of a picture are refused.
    Status write_png(std::shared_ptr<const std::vector<uint8_t>> png, const RgbaImage* pixels) override;
    // Owns PRIMARY as well with the formats of the last write, until another client selects something.
    Status share_with_primary() override;

private:
    struct Pending {
        Offer offer;
        std::promise<Status> result;
        bool to_primary = false;  // the last offer goes to PRIMARY; offer is empty
    };
    Status publish(Offer offer, bool to_primary = false);
    void run();
    // Serves until stopped; the reason when the connection cannot be had or broke.
    std::string serve();
    // Takes the posted offers; false when the writer is being destroyed.
    bool take_posted(SelectionOwner& owner, SelectionOwner& primary, Offer& last);

    Logger& log_;
    WriterOptions options_;
    WakeSignal wake_;
    std::mutex mutex_;  // guards what follows
    std::deque<Pending> pending_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

// The formats of a text: UTF8_STRING, text/plain;charset=utf-8, and STRING when Latin-1 can hold it.
Offer text_offer(const std::string& text);
// The formats of a text with its HTML form: text/html, then those of the text.
Offer text_and_html_offer(const std::string& text, const std::string& html);
// The formats of a file list: text/uri-list, x-special/gnome-copied-files and the paths as text, one a line.
Offer files_offer(const std::vector<std::string>& paths);

}  // namespace vornic::x11
