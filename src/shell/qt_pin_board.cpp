/*
 * Keeps one window per pin id and moves work between callers and the UI thread. Showing encodes
 * the image on the calling thread, then builds the window through the UI thread; requests made on
 * a window come back through tell to the installed handler. A window's destruction removes its own
 * map entry.
 */
#include "qt_pin_board.hpp"

#include "image/png.hpp"

namespace vornic {

QtPinBoard::~QtPinBoard() {
    // Windows left at the end are deleted quietly: the list keeps them for the next start.
    auto windows = std::move(windows_);
    windows_.clear();
    for (auto& [pin, window] : windows) {
        if (!window) continue;
        // The destroyed handler would erase from windows_, so it is cut off before the delete.
        QObject::disconnect(window.data(), &QObject::destroyed, nullptr, nullptr);
        delete window.data();
    }
}

OsStatus QtPinBoard::show_pin(int64_t pin, std::shared_ptr<const RgbaImage> image, PinPlace place) {
    // Four bytes a pixel: 3 x 2 needs at least 24. Widening to size_t first keeps large products
    // from wrapping.
    if (!image || image->width == 0 || image->height == 0 ||
        image->pixels.size() < size_t(image->width) * image->height * 4)
        return std::unexpected(std::string("the pin's image is empty"));
    // Kept compressed, losslessly: a pin at rest holds a PNG instead of a second copy of its pixels.
    auto png = encode_png(*image, PngEncoding::Fast);
    if (!png) return std::unexpected(png.error().message());
    auto shown = ui_.call([&]() -> OsStatus {
        // Deleting a pin's old window erases its entry at once, so this must precede storing the
        // new one.
        if (auto old = windows_.find(pin); old != windows_.end() && old->second) delete old->second.data();
        auto* window = new PinWindow(std::move(*png), int(image->width), int(image->height), place,
                                     [this, pin](PinRequest request, PinPlace at) { tell(pin, request, at); });
        windows_[pin] = window;
        QObject::connect(window, &QObject::destroyed, [this, pin] { windows_.erase(pin); });
        window->show();
        return {};
    });
    if (!shown) return std::unexpected(std::string("the program is ending"));
    return *shown;
}

void QtPinBoard::close_pin(int64_t pin) {
    ui_.post([this, pin] {
        auto it = windows_.find(pin);
        if (it != windows_.end() && it->second) it->second->close();
    });
}

void QtPinBoard::on_pin_event(std::function<void(const PinEvent&)> handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void QtPinBoard::tell(int64_t pin, PinRequest request, PinPlace place) {
    std::function<void(const PinEvent&)> handler;
    {
        // Copied under the lock but called outside it, so a handler may itself call on_pin_event
        // without deadlock.
        std::lock_guard lock(mutex_);
        handler = handler_;
    }
    if (handler) handler(PinEvent{pin, request, place});
}

}  // namespace vornic
