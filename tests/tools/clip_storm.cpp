// vornic_clip_storm: another application that sets the clipboard many times, faster than starting
// one xclip per copy allows. It owns CLIPBOARD and answers TARGETS, UTF8_STRING (and the plain text
// names), text/uri-list and image/png for whatever it offers at the moment.
//
// The plan comes on standard input, one copy per line, fields separated by a tab:
//   <at_ms>\t<kind>\t<hex bytes>       kind is text, files (a text/uri-list) or image (a PNG file's bytes)
// at_ms counts from the first copy. For every copy it prints "copied <index> <ms since start>" once it
// owns the selection, then, after the last one, keeps serving it for the linger time (--linger-ms, default
// 3000) so that the program can still read the last copy, and prints "done". Each answered request for
// data (not TARGETS) prints "served <index> <ms since start>", so a copy the reader never asked for can be
// told from one that it read and then lost.
#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Copy {
    int64_t at_ms = 0;
    std::string kind;
    std::string bytes;
};

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parse_line(const std::string& line, Copy& copy) {
    const auto tab1 = line.find('\t');
    const auto tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) return false;
    copy.at_ms = std::strtoll(line.substr(0, tab1).c_str(), nullptr, 10);
    copy.kind = line.substr(tab1 + 1, tab2 - tab1 - 1);
    const std::string_view hex = std::string_view(line).substr(tab2 + 1);
    if (hex.size() % 2) return false;
    copy.bytes.resize(hex.size() / 2);
    for (size_t i = 0; i < copy.bytes.size(); ++i) {
        const int hi = hex_value(hex[2 * i]), lo = hex_value(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        copy.bytes[i] = static_cast<char>(hi * 16 + lo);
    }
    return copy.kind == "text" || copy.kind == "files" || copy.kind == "image";
}

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    auto reply = std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)>(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr), &free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

struct Atoms {
    xcb_atom_t clipboard, targets, timestamp, utf8, text, text_plain, text_plain_utf8, uri_list, png, atom;
};

class Owner {
public:
    Owner(xcb_connection_t* c, xcb_window_t window, const Atoms& atoms, std::function<void(size_t)> served)
        : c_(c), window_(window), a_(atoms), served_(std::move(served)) {
        // Larger data would need the INCR protocol; the plan's images stay below this.
        max_bytes_ = static_cast<size_t>(xcb_get_maximum_request_length(c)) * 4 - 64;
    }

    bool offer(const Copy& copy, size_t index) {
        current_ = &copy;
        index_ = index;
        xcb_set_selection_owner(c_, window_, a_.clipboard, XCB_CURRENT_TIME);
        auto reply = std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)>(
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, a_.clipboard), nullptr), &free);
        return reply && reply->owner == window_;
    }

    // Answers one selection request for the current copy; unknown targets are refused.
    void answer(const xcb_selection_request_event_t& req) {
        xcb_atom_t property = req.property == XCB_ATOM_NONE ? req.target : req.property;
        if (!current_ || req.selection != a_.clipboard || !write(req, property))
            property = XCB_ATOM_NONE;
        else if (req.target != a_.targets)
            served_(index_);
        xcb_selection_notify_event_t ev{};
        ev.response_type = XCB_SELECTION_NOTIFY;
        ev.time = req.time;
        ev.requestor = req.requestor;
        ev.selection = req.selection;
        ev.target = req.target;
        ev.property = property;
        xcb_send_event(c_, 0, req.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
        xcb_flush(c_);
    }

    void lost() { current_ = nullptr; }

private:
    std::vector<xcb_atom_t> targets() const {
        std::vector<xcb_atom_t> t{a_.targets, a_.timestamp};
        if (current_->kind == "text") t.insert(t.end(), {a_.utf8, a_.text_plain_utf8, a_.text, a_.text_plain});
        if (current_->kind == "files") t.push_back(a_.uri_list);
        if (current_->kind == "image") t.push_back(a_.png);
        return t;
    }

    bool write(const xcb_selection_request_event_t& req, xcb_atom_t property) {
        if (req.target == a_.targets) {
            auto t = targets();
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, req.requestor, property, a_.atom, 32,
                                static_cast<uint32_t>(t.size()), t.data());
            return true;
        }
        bool offered = false;
        for (xcb_atom_t t : targets())
            offered = offered || (t == req.target && t != a_.timestamp);
        if (!offered || current_->bytes.size() > max_bytes_) return false;
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, req.requestor, property, req.target, 8,
                            static_cast<uint32_t>(current_->bytes.size()), current_->bytes.data());
        return true;
    }

    xcb_connection_t* c_;
    xcb_window_t window_;
    Atoms a_;
    std::function<void(size_t)> served_;
    const Copy* current_ = nullptr;
    size_t index_ = 0;
    size_t max_bytes_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int64_t linger_ms = 3000;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string_view(argv[i]) == "--linger-ms") linger_ms = std::strtoll(argv[i + 1], nullptr, 10);

    std::vector<Copy> plan;
    for (std::string line; std::getline(std::cin, line);) {
        if (line.empty()) continue;
        Copy copy;
        if (!parse_line(line, copy)) {
            std::fprintf(stderr, "vornic_clip_storm: bad plan line %zu\n", plan.size() + 1);
            return 2;
        }
        plan.push_back(std::move(copy));
    }

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "vornic_clip_storm: cannot open the display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, 0, nullptr);
    const char title[] = "vornic-clip-storm";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof title - 1,
                        title);
    Atoms atoms{intern(c, "CLIPBOARD"),
                intern(c, "TARGETS"),
                intern(c, "TIMESTAMP"),
                intern(c, "UTF8_STRING"),
                intern(c, "TEXT"),
                intern(c, "text/plain"),
                intern(c, "text/plain;charset=utf-8"),
                intern(c, "text/uri-list"),
                intern(c, "image/png"),
                XCB_ATOM_ATOM};
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto since_start = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    Owner owner(c, window, atoms, [&](size_t index) {
        std::printf("served %zu %lld\n", index, static_cast<long long>(since_start()));
        std::fflush(stdout);
    });
    size_t next = 0;
    int64_t end_ms = -1;
    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            const uint8_t type = ev->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST)
                owner.answer(*reinterpret_cast<xcb_selection_request_event_t*>(ev));
            else if (type == XCB_SELECTION_CLEAR)
                owner.lost();
            free(ev);
        }
        if (xcb_connection_has_error(c)) return 1;
        const int64_t now = since_start();
        if (next < plan.size() && now >= plan[next].at_ms) {
            if (!owner.offer(plan[next], next)) {
                std::fprintf(stderr, "vornic_clip_storm: could not own CLIPBOARD\n");
                return 1;
            }
            std::printf("copied %zu %lld\n", next, static_cast<long long>(since_start()));
            std::fflush(stdout);
            if (++next == plan.size()) end_ms = since_start() + linger_ms;
            continue;
        }
        if (end_ms >= 0 && now >= end_ms) break;
        const int64_t due = next < plan.size() ? plan[next].at_ms : end_ms;
        const int64_t wait = due < 0 ? 1000 : std::max<int64_t>(0, due - now);
        poll(&pfd, 1, static_cast<int>(wait));
    }
    std::printf("done\n");
    std::fflush(stdout);
    xcb_disconnect(c);
    return 0;
}
