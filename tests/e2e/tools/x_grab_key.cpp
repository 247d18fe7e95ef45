// Another program that wants a global shortcut: grabs a key combination on the root window as any X client
// would, to show whether it is free. Used by the end-to-end journeys.
//
//   x_grab_key probe CHORD   exits 0 when the combination could be grabbed (and lets it go), 1 when another
//                            client holds it, 2 on any other failure
//   x_grab_key hold CHORD    grabs it, prints "held" and keeps it until its standard input closes; exits 1
//                            (printing "taken") when another client holds it. A press of the chord is handed
//                            on to the window with the focus (a synchronous grab replayed), so the user's
//                            program still sees the keys while the combination stays taken.
//
// CHORD is written like "ctrl+alt+v": modifiers ctrl, alt, shift, super and one key that is a keysym name.
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Chord {
    uint16_t modifiers = 0;
    xcb_keysym_t keysym = 0;
};

xcb_keysym_t keysym_of(const std::string& name) {
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= 'A' && c <= 'Z') return xcb_keysym_t(c - 'A' + 'a');
        return xcb_keysym_t(static_cast<unsigned char>(c));
    }
    if ((name[0] == 'F' || name[0] == 'f') && name.size() <= 3)
        return xcb_keysym_t(0xffbe + std::atoi(name.c_str() + 1) - 1);
    return 0;
}

bool parse(const std::string& text, Chord& chord) {
    size_t start = 0;
    for (;;) {
        const size_t plus = text.find('+', start);
        std::string part = text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        for (auto& ch : part)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if (plus == std::string::npos) {
            chord.keysym = keysym_of(part);
            return chord.keysym != 0;
        }
        if (part == "ctrl")
            chord.modifiers |= XCB_MOD_MASK_CONTROL;
        else if (part == "alt")
            chord.modifiers |= XCB_MOD_MASK_1;
        else if (part == "shift")
            chord.modifiers |= XCB_MOD_MASK_SHIFT;
        else if (part == "super")
            chord.modifiers |= XCB_MOD_MASK_4;
        else
            return false;
        start = plus + 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "probe") != 0 && std::strcmp(argv[1], "hold") != 0)) {
        std::fprintf(stderr, "usage: x_grab_key probe|hold CHORD\n");
        return 2;
    }
    const bool hold = std::strcmp(argv[1], "hold") == 0;
    Chord chord;
    if (!parse(argv[2], chord)) {
        std::fprintf(stderr, "cannot read the chord %s\n", argv[2]);
        return 2;
    }
    int screen_number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot connect to the X server\n");
        xcb_disconnect(c);
        return 2;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen_number; ++i)
        xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;

    // Freed on every way out, the early ones included (LeakSanitizer checks this tool in the journeys).
    std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(xcb_key_symbols_alloc(c),
                                                                                &xcb_key_symbols_free);
    std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(xcb_key_symbols_get_keycode(symbols.get(), chord.keysym),
                                                               &std::free);
    if (!codes || codes.get()[0] == XCB_NO_SYMBOL) {
        std::fprintf(stderr, "no key types %s\n", argv[2]);
        xcb_disconnect(c);
        return 2;
    }
    // Every key that types the symbol, as the program grabs them.
    std::vector<xcb_keycode_t> keycodes;
    for (xcb_keycode_t* k = codes.get(); *k != XCB_NO_SYMBOL; ++k)
        keycodes.push_back(*k);

    int taken = 0;
    int other = 0;
    const uint8_t keyboard_mode = hold ? XCB_GRAB_MODE_SYNC : XCB_GRAB_MODE_ASYNC;
    for (xcb_keycode_t k : keycodes) {
        xcb_generic_error_t* err = xcb_request_check(
            c, xcb_grab_key_checked(c, 1, root, chord.modifiers, k, XCB_GRAB_MODE_ASYNC, keyboard_mode));
        if (err) {
            (err->error_code == XCB_ACCESS ? taken : other)++;
            std::free(err);
        }
    }
    if (taken > 0 || other > 0) {
        std::printf("taken\n");
        std::fflush(stdout);
        symbols.reset();
        xcb_disconnect(c);
        return taken > 0 ? 1 : 2;
    }
    if (hold) {
        std::printf("held\n");
        std::fflush(stdout);
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
        for (;;) {
            if (poll(fds, 2, -1) < 0) continue;
            if (fds[0].revents) {
                char buf[64];
                if (read(STDIN_FILENO, buf, sizeof buf) <= 0) break;
            }
            while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
                if ((ev->response_type & 0x7f) == XCB_KEY_PRESS) {
                    auto* press = reinterpret_cast<xcb_key_press_event_t*>(ev);
                    xcb_allow_events(c, XCB_ALLOW_REPLAY_KEYBOARD, press->time);
                    xcb_flush(c);
                }
                std::free(ev);
            }
            if (xcb_connection_has_error(c)) break;
        }
    }
    symbols.reset();
    xcb_disconnect(c);
    return 0;
}
