#pragma once

#include <functional>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QWidget>

#include "ports/pins.hpp"

namespace vornic {

// One pinned image: a frameless window above the others, showing the image pixel for pixel (times its
// zoom) inside a thin border. It never takes the keyboard focus from the program the user types in; a
// click on it gives it the keyboard until the pointer leaves it. Dragging moves it, the wheel zooms it; Escape or a
// double-click closes it, Ctrl+C asks for a copy, the right button offers copy, save, edit again and close. What the
// user asks goes to `tell` with the pin's place in physical pixels.
class PinWindow : public QWidget {
public:
    using Tell = std::function<void(PinRequest, PinPlace)>;
    // The picture as a PNG of width x height pixels: at rest the pin keeps only that and the pixels the
    // window system shows, and decodes it again when it has to draw anew (a zoom, a new screen).
    PinWindow(std::vector<uint8_t> png, int width, int height, PinPlace place, Tell tell);

    PinPlace place() const;
    // The thin border, in physical pixels, on each side of the image.
    static constexpr int kBorder = 1;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void fit_size();
    void close_by_user();

    std::vector<uint8_t> png_;
    int width_;
    int height_;
    double zoom_;
    Tell tell_;
    bool dragging_ = false;
    bool moved_ = false;
    bool keyboard_ = false;  // the keys go to the pin since a click on it
    QPoint grab_offset_;
};

}  // namespace vornic
