#include "x11_clipboard_reader.hpp"

#include <algorithm>
#include <utility>

#include "clipboard/offered_image.hpp"
#include "clipboard_formats.hpp"

namespace vornic::x11 {

struct X11ClipboardReader::Session {
    std::unique_ptr<Connection> conn;
    ClipboardAtoms atoms;
    EventQueue events;
    SelectionRequestor requestor;
    xcb_atom_t text_html;

    explicit Session(std::unique_ptr<Connection> c)
        : conn(std::move(c)),
          atoms(ClipboardAtoms::intern(*conn)),
          events(*conn, EventQueue::Others::Drop),
          requestor(*conn, events, atoms),
          text_html(conn->atom("text/html")) {}
};

X11ClipboardReader::X11ClipboardReader(Logger& log, ReaderOptions options)
    : log_(log), options_(std::move(options)), changes_(options_.display) {}

// Defined here because Session is a complete type only in this source, and destroying session_
// needs that.
X11ClipboardReader::~X11ClipboardReader() = default;

X11ClipboardReader::Session* X11ClipboardReader::session() {
    if (session_ && session_->conn->broken()) session_.reset();
    if (!session_) {
        auto conn = Connection::open(options_.display);
        if (!conn) {
            if (!std::exchange(unreachable_logged_, true))
                log_.warn(log_target::platform_x11, "clipboard cannot be read: {}", conn.error());
            return nullptr;
        }
        unreachable_logged_ = false;
        session_ = std::make_unique<Session>(std::move(*conn));
    }
    return session_.get();
}

// A lost connection leaves the switch and destroys the session. Any Session reference is dangling
// after that, so fetch() returns straight after calling this.
ClipboardReadError X11ClipboardReader::failure(ConvertFailure why) {
    switch (why) {
        case ConvertFailure::Refused: return ClipboardReadError::NotAvailable;
        case ConvertFailure::Timeout: return ClipboardReadError::Busy;
        case ConvertFailure::TooLarge: return ClipboardReadError::Other;
        // Not busy: asking the same owner again would only wait as long once more.
        case ConvertFailure::TooSlow: return ClipboardReadError::Other;
        case ConvertFailure::Connection: break;
    }
    session_.reset();
    return ClipboardReadError::Other;
}

ClipboardRead<X11ClipboardReader::Fetched> X11ClipboardReader::fetch(Session& s,
                                                                     std::initializer_list<xcb_atom_t> wanted) {
    xcb_connection_t* c = s.conn->get();
    Owned<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, s.atoms.clipboard), nullptr));
    if (!owner) return std::unexpected(failure(ConvertFailure::Connection));
    if (owner->owner == XCB_WINDOW_NONE) return std::unexpected(ClipboardReadError::NotAvailable);

    // An owner that does not list its targets is asked for each wanted one in turn. The list is asked
    // for once per change: the file list, text and image reads of one change share it.
    std::optional<std::vector<xcb_atom_t>> offered;
    const std::optional<uint64_t> change = changes_.current();
    const uint64_t heard = changes_.heard();
    if (change && targets_of_change_ && targets_of_change_->first == heard) {
        offered = targets_of_change_->second;
    } else {
        auto targets = s.requestor.convert(s.atoms.clipboard, s.atoms.targets,
                                           {.answer_timeout = options_.limits.answer_timeout, .max_bytes = 1 << 20});
        if (targets)
            offered = atoms_of(*targets);
        else if (targets.error() != ConvertFailure::Refused)
            return std::unexpected(failure(targets.error()));
        targets_of_change_.reset();
        if (change && offered) targets_of_change_.emplace(heard, *offered);
    }

    for (xcb_atom_t target : wanted) {
        if (offered && std::find(offered->begin(), offered->end(), target) == offered->end()) continue;
        auto data = s.requestor.convert(s.atoms.clipboard, target, options_.limits);
        if (data) return Fetched{target, std::move(*data)};
        if (data.error() != ConvertFailure::Refused) return std::unexpected(failure(data.error()));
    }
    return std::unexpected(ClipboardReadError::NotAvailable);
}

ClipboardRead<std::vector<std::string>> X11ClipboardReader::read_files() {
    std::lock_guard lock(mutex_);
    Session* s = session();
    if (!s) return std::unexpected(ClipboardReadError::Other);
    // The URI list is preferred; the other format is used when the owner does not supply it. Each
    // has its own parser, chosen by the returned target.
    auto fetched = fetch(*s, {s->atoms.uri_list, s->atoms.gnome_copied_files});
    if (!fetched) return std::unexpected(fetched.error());
    const auto& bytes = fetched->data.bytes;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return fetched->target == s->atoms.uri_list ? parse_uri_list(text) : parse_gnome_copied_files(text);
}

ClipboardRead<std::string> X11ClipboardReader::read_text() {
    std::lock_guard lock(mutex_);
    Session* s = session();
    if (!s) return std::unexpected(ClipboardReadError::Other);
    // STRING comes last because it is defined as Latin-1 and cannot carry text outside that set.
    auto fetched = fetch(*s, {s->atoms.utf8_string, s->atoms.text_plain_utf8, XCB_ATOM_STRING});
    if (!fetched) return std::unexpected(fetched.error());
    if (fetched->target == XCB_ATOM_STRING) return latin1_to_utf8(fetched->data.bytes);
    // Bytes labelled as UTF-8 can still fail to convert, which is reported separately from a
    // format that is not available.
    auto text = utf8_text_of(fetched->data.bytes);
    if (!text) return std::unexpected(ClipboardReadError::ConversionFailed);
    return std::move(*text);
}

ClipboardRead<std::string> X11ClipboardReader::read_html() {
    std::lock_guard lock(mutex_);
    Session* s = session();
    if (!s) return std::unexpected(ClipboardReadError::Other);
    auto fetched = fetch(*s, {s->text_html});
    if (!fetched) return std::unexpected(fetched.error());
    auto html = html_text_of(fetched->data.bytes);
    if (!html) return std::unexpected(ClipboardReadError::ConversionFailed);
    return std::move(*html);
}

ClipboardImageRead X11ClipboardReader::read_image(uint64_t max_rgba_bytes) {
    std::lock_guard lock(mutex_);
    Session* s = session();
    if (!s) return std::unexpected(ClipboardReadError::Other);
    auto fetched = fetch(*s, {s->atoms.image_png, s->atoms.image_bmp});
    if (!fetched) return std::unexpected(fetched.error());
    // PNG data that does not decode is a failed read, not a reason to try the bitmap.
    return decode_offered_image(
        fetched->target == s->atoms.image_png ? OfferedImageFormat::Png : OfferedImageFormat::Bmp, fetched->data.bytes,
        max_rgba_bytes);
}

std::optional<uint64_t> X11ClipboardReader::current_change() { return changes_.current(); }

}  // namespace vornic::x11
