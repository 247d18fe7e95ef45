#include "x11_clipboard_writer.hpp"

#include <filesystem>
#include <system_error>

#include "clipboard/clipboard_texts.hpp"
#include "clipboard_formats.hpp"
#include "image/png.hpp"
#include "image/png_writer.hpp"
#include "posix_threads.hpp"

namespace vornic::x11 {
namespace {

std::shared_ptr<const std::vector<uint8_t>> bytes_of(std::string_view s) {
    return std::make_shared<const std::vector<uint8_t>>(s.begin(), s.end());
}

}  // namespace

Offer text_offer(const std::string& text) {
    // Both UTF-8 targets share one buffer; STRING needs its own because its bytes are Latin-1.
    auto utf8 = bytes_of(text);
    Offer offer{{"UTF8_STRING", utf8}, {"text/plain;charset=utf-8", utf8}};
    if (auto latin1 = utf8_to_latin1(text)) offer.push_back({"STRING", bytes_of(*latin1)});
    return offer;
}

Offer text_and_html_offer(const std::string& text, const std::string& html) {
    Offer offer{{"text/html", bytes_of(html)}};
    for (auto& f : text_offer(text))
        offer.push_back(std::move(f));
    return offer;
}

Offer files_offer(const std::vector<std::string>& paths) {
    std::string lines;
    // Joins with a newline between paths and none at the end: /a and /b become "/a\n/b".
    for (const auto& p : paths)
        lines += (lines.empty() ? "" : "\n") + p;
    Offer offer{{"text/uri-list", bytes_of(uri_list_of(paths))},
                {"x-special/gnome-copied-files", bytes_of(gnome_copied_files_of(paths))}};
    for (auto& f : text_offer(lines))
        offer.push_back(std::move(f));
    return offer;
}

X11ClipboardWriter::X11ClipboardWriter(Logger& log, WriterOptions options) : log_(log), options_(std::move(options)) {}

X11ClipboardWriter::~X11ClipboardWriter() {
    {
        // The flag is set before the wake-up so that the thread finds it when it looks. The join
        // comes after the lock is released, because run takes the same mutex before it ends.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.raise();
    if (thread_.joinable()) thread_.join();
}

Status X11ClipboardWriter::write_text(const std::string& text) { return publish(text_offer(text)); }

Status X11ClipboardWriter::write_text_and_html(const std::string& text, const std::string& html) {
    return publish(text_and_html_offer(text, html));
}

Status X11ClipboardWriter::write_files(const std::vector<std::string>& paths) {
    // Each path in its final form; the ones that no longer exist are left out.
    std::vector<std::string> resolved;
    for (const auto& p : paths) {
        std::error_code ec;
        auto final_path = std::filesystem::canonical(std::filesystem::path(p), ec);
        if (!ec) resolved.push_back(final_path.string());
    }
    // With no path left the write fails before publish, so the current clipboard content stays as
    // it is.
    if (resolved.empty()) return fail(clipboard_conversion_error());
    return publish(files_offer(resolved));
}

Status X11ClipboardWriter::write_image(const RgbaImage& image) {
    // The pixels must be exactly four bytes each, so a 2x3 image needs 24. Widening the width to
    // size_t first keeps the product from wrapping at 32 bits.
    if (image.width == 0 || image.height == 0 || image.pixels.size() != size_t{image.width} * image.height * 4)
        return fail(clipboard_conversion_error());
    auto png = write_png_rgba(image.pixels, image.width, image.height);
    if (!png) return fail(clipboard_conversion_error());
    return publish({{"image/png", std::make_shared<const std::vector<uint8_t>>(std::move(*png))}});
}

Status X11ClipboardWriter::write_png(std::shared_ptr<const std::vector<uint8_t>> png, const RgbaImage*) {
    if (!png) return fail(clipboard_conversion_error());
    const auto rgba_bytes = png_rgba_bytes(*png);
    if (!rgba_bytes || *rgba_bytes == 0) return fail(clipboard_conversion_error());
    return publish({{"image/png", std::move(png)}});
}

Status X11ClipboardWriter::share_with_primary() { return publish({}, true); }

Status X11ClipboardWriter::publish(Offer offer, bool to_primary) {
    if (!wake_.valid()) return fail(clipboard_unknown_error("cannot create the owner thread's wake-up descriptor"));
    std::future<Status> result;
    {
        std::lock_guard lock(mutex_);
        if (!running_) {
            // A thread that ended (its connection broke) has let go of the lock for good.
            if (thread_.joinable()) thread_.join();
            try {
                thread_ = std::thread([this] { run(); });
            } catch (const std::system_error& e) {
                return fail(clipboard_unknown_error("cannot start the clipboard-owner thread: " + e.code().message()));
            }
            running_ = true;
        }
        pending_.push_back({std::move(offer), {}, to_primary});
        result = pending_.back().result.get_future();
    }
    wake_.raise();
    if (result.wait_for(options_.confirm_timeout) != std::future_status::ready) return fail(AppError::clipboard_busy());
    return result.get();
}

void X11ClipboardWriter::run() {
    PosixThreads{}.name_current("clipboard-owner");
    const std::string reason = serve();
    std::lock_guard lock(mutex_);
    if (!reason.empty()) log_.warn(log_target::platform_x11, "clipboard owner stopped: {}", reason);
    // Offers can be waiting here because the connection never opened, because it broke, or because
    // the writer is closing; each gets an answer before running_ lets the next write start a
    // thread.
    for (auto& p : pending_)
        p.result.set_value(fail(clipboard_unknown_error(reason.empty() ? "the clipboard writer is closing" : reason)));
    pending_.clear();
    running_ = false;
}

bool X11ClipboardWriter::take_posted(SelectionOwner& owner, SelectionOwner& primary, Offer& last) {
    for (;;) {
        Pending p;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return false;
            if (pending_.empty()) return true;
            p = std::move(pending_.front());
            pending_.pop_front();
        }
        if (!p.to_primary) {
            last = p.offer;  // the formats' bytes are shared, not copied
            p.result.set_value(owner.take(std::move(p.offer)));
        } else if (last.empty()) {
            p.result.set_value(fail(clipboard_unknown_error("nothing was written to share with PRIMARY")));
        } else {
            p.result.set_value(primary.take(last));
        }
    }
}

std::string X11ClipboardWriter::serve() {
    auto opened = Connection::open(options_.display);
    if (!opened) return opened.error();
    Connection& conn = **opened;
    const ClipboardAtoms atoms = ClipboardAtoms::intern(conn);
    EventQueue events(conn, EventQueue::Others::Keep);
    SelectionOwner owner(conn, events, atoms);
    SelectionOwner primary(conn, events, atoms, XCB_ATOM_PRIMARY);
    Offer last;
    for (;;) {
        if (!take_posted(owner, primary, last)) return {};
        auto deadline = owner.next_deadline();
        if (auto d = primary.next_deadline(); d && (!deadline || *d < *deadline)) deadline = d;
        auto next = events.next(deadline, &wake_);
        if (next.event) {
            owner.handle(*next.event);
            primary.handle(*next.event);
        }
        owner.drop_stalled_transfers();
        primary.drop_stalled_transfers();
        if (conn.broken()) return "the connection to the X server was lost";
    }
}

}  // namespace vornic::x11
