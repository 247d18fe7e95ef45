#pragma once

#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>
#include <string>

#include "log/logger.hpp"
#include "ports/clipboard.hpp"
#include "selection_changes.hpp"
#include "selection_requestor.hpp"

namespace vornic::x11 {

struct ReaderOptions {
    std::string display;  // empty: the one DISPLAY names
    ConvertLimits limits;
};

// Reads CLIPBOARD on a connection and window of its own, opened on first use and again after the
// connection broke. One read at a time: callers on other threads wait their turn.
class X11ClipboardReader : public ClipboardReader {
public:
    explicit X11ClipboardReader(Logger& log, ReaderOptions options = {});
    ~X11ClipboardReader() override;

    ClipboardRead<std::vector<std::string>> read_files() override;
    ClipboardRead<std::string> read_text() override;
    ClipboardRead<std::string> read_html() override;
    ClipboardImageRead read_image(uint64_t max_rgba_bytes) override;
    std::optional<uint64_t> current_change() override;

private:
    struct Session;
    struct Fetched {
        xcb_atom_t target;
        SelectionData data;
    };
    // The data of the first of the wanted targets that the owner offers, in the order given.
    ClipboardRead<Fetched> fetch(Session& s, std::initializer_list<xcb_atom_t> wanted);
    // The open session, or none when the server cannot be reached.
    Session* session();
    ClipboardReadError failure(ConvertFailure why);

    Logger& log_;
    ReaderOptions options_;
    // Opened with the reader, before the watcher starts, so it hears of every change the watcher does.
    SelectionChanges changes_;
    // The targets the owner listed for one change, by its stamp.
    std::optional<std::pair<uint64_t, std::vector<xcb_atom_t>>> targets_of_change_;  // by changes heard
    std::mutex mutex_;
    std::unique_ptr<Session> session_;
    bool unreachable_logged_ = false;
};

}  // namespace vornic::x11
