#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "ports/pins.hpp"

namespace vornic::testing {

// Records the pins shown and closed, and sends the events a test makes up as a user's.
class FakePinBoard : public PinBoard {
public:
    struct Shown {
        std::shared_ptr<const RgbaImage> image;
        PinPlace place;
    };
    OsStatus show_pin(int64_t pin, std::shared_ptr<const RgbaImage> image, PinPlace place) override {
        std::lock_guard lock(mutex);
        if (refuse) return std::unexpected(std::string("no window for the pin"));
        shown[pin] = Shown{std::move(image), place};
        return {};
    }
    void close_pin(int64_t pin) override {
        std::lock_guard lock(mutex);
        shown.erase(pin);
        closed.push_back(pin);
    }
    void on_pin_event(std::function<void(const PinEvent&)> h) override {
        std::lock_guard lock(mutex);
        handler = std::move(h);
    }
    // What the window does when the user acts on it: a close takes the pin off the screen first.
    void user(const PinEvent& event) {
        std::function<void(const PinEvent&)> h;
        {
            std::lock_guard lock(mutex);
            if (event.request == PinRequest::Closed) shown.erase(event.pin);
            h = handler;
        }
        if (h) h(event);
    }

    std::mutex mutex;
    std::map<int64_t, Shown> shown;
    std::vector<int64_t> closed;
    std::function<void(const PinEvent&)> handler;
    bool refuse = false;
};

}  // namespace vornic::testing
