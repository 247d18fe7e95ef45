#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vornic::xtools {

// Presses the keys of the keysyms (hexadecimal, separated by spaces) in order through XTEST and releases
// them in reverse, as a user's chord; false when one of them has no key.
inline bool press_keysyms(xcb_connection_t* c, xcb_window_t root, const std::string& keysyms) {
    std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(xcb_key_symbols_alloc(c),
                                                                                &xcb_key_symbols_free);
    std::vector<xcb_keycode_t> keys;
    std::istringstream in(keysyms);
    std::string word;
    while (in >> word) {
        std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(
            xcb_key_symbols_get_keycode(symbols.get(), xcb_keysym_t(std::stoul(word, nullptr, 16))), &std::free);
        if (!codes || codes.get()[0] == XCB_NO_SYMBOL) return false;
        keys.push_back(codes.get()[0]);
    }
    for (xcb_keycode_t k : keys)
        xcb_test_fake_input(c, XCB_KEY_PRESS, k, XCB_CURRENT_TIME, root, 0, 0, 0);
    for (auto k = keys.rbegin(); k != keys.rend(); ++k)
        xcb_test_fake_input(c, XCB_KEY_RELEASE, *k, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_flush(c);
    return true;
}

}  // namespace vornic::xtools
