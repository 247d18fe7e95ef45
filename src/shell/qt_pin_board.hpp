#pragma once

#include <functional>
#include <map>
#include <mutex>

#include <QPointer>

#include "pin_window.hpp"
#include "ports/pins.hpp"
#include "ui_thread.hpp"

namespace vornic {

// The pins as windows of the shell (pin_window.hpp), made and closed on the UI thread.
class QtPinBoard : public PinBoard {
public:
    explicit QtPinBoard(UiThread& ui) : ui_(ui) {}
    ~QtPinBoard() override;
    QtPinBoard(const QtPinBoard&) = delete;
    QtPinBoard& operator=(const QtPinBoard&) = delete;

    OsStatus show_pin(int64_t pin, std::shared_ptr<const RgbaImage> image, PinPlace place) override;
    void close_pin(int64_t pin) override;
    void on_pin_event(std::function<void(const PinEvent&)> handler) override;

private:
    void tell(int64_t pin, PinRequest request, PinPlace place);

    UiThread& ui_;
    std::map<int64_t, QPointer<PinWindow>> windows_;  // on the UI thread only
    std::mutex mutex_;
    std::function<void(const PinEvent&)> handler_;
};

}  // namespace vornic
