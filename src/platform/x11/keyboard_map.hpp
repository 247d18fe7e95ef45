#pragma once

#include <xcb/xcb.h>

#include <optional>
#include <vector>

struct _XCBKeySymbols;

namespace vornic::x11 {

// The server's keyboard mapping and modifier mapping as they are now; read again for each use, because the
// user may switch layouts at any time.
class KeyboardMap {
public:
    explicit KeyboardMap(xcb_connection_t* c);
    ~KeyboardMap();
    KeyboardMap(const KeyboardMap&) = delete;
    KeyboardMap& operator=(const KeyboardMap&) = delete;

    // Every keycode that carries the keysym at any level or group.
    std::vector<xcb_keycode_t> keycodes_of(xcb_keysym_t keysym);
    std::optional<xcb_keycode_t> keycode_of(xcb_keysym_t keysym);
    // The key that types the keysym without Shift in the first group; else any key that carries it.
    std::optional<xcb_keycode_t> keycode_typing(xcb_keysym_t keysym);
    // The modifier bits that the keysym's keys are bound to (Num_Lock is usually Mod2); 0 when none.
    uint16_t modifier_mask_of(xcb_keysym_t keysym);

private:
    xcb_connection_t* c_;
    _XCBKeySymbols* symbols_;
};

}  // namespace vornic::x11
