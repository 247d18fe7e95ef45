#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "image/image.hpp"
#include "base/os_result.hpp"

namespace vornic {

// Where a pin is: its top-left corner in physical pixels of the virtual screen and its zoom (1 shows
// the image pixel for pixel).
struct PinPlace {
    int32_t x = 0;
    int32_t y = 0;
    double zoom = 1.0;
    friend bool operator==(const PinPlace&, const PinPlace&) = default;
};

enum class PinRequest { Moved, Closed, Copy, Save, EditAgain };

struct PinEvent {
    int64_t pin = 0;
    PinRequest request = PinRequest::Moved;
    PinPlace place;  // where the pin is now (Moved, and with every other event)
};

// The pins on the screen: frameless always-on-top windows of their own, each showing one image, that
// never take the keyboard focus from another program unless clicked. The user moves them by dragging,
// zooms them with the wheel and closes them; what they ask for (copy, save, edit again) comes back as
// events, which arrive on the UI thread and must not block it.
class PinBoard {
public:
    virtual ~PinBoard() = default;
    // Shows the image in a pin of the given id at the place; an id already shown is replaced.
    virtual OsStatus show_pin(int64_t pin, std::shared_ptr<const RgbaImage> image, PinPlace place) = 0;
    // Closes the pin, if it is there; no Closed event follows.
    virtual void close_pin(int64_t pin) = 0;
    // One handler for every pin's events, set before the first pin is shown.
    virtual void on_pin_event(std::function<void(const PinEvent&)> handler) = 0;
};

}  // namespace vornic
