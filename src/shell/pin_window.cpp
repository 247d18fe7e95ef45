#include "pin_window.hpp"

#include <algorithm>
#include <cmath>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "image/png.hpp"

namespace vornic {
namespace {

constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 16;
constexpr double kZoomStep = 1.25;

int to_logical(double physical, qreal ratio) { return int(std::lround(physical / ratio)); }

}  // namespace

PinWindow::PinWindow(std::vector<uint8_t> png, int width, int height, PinPlace place, Tell tell)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      png_(std::move(png)),
      width_(width),
      height_(height),
      zoom_(std::clamp(place.zoom, kMinZoom, kMaxZoom)),
      tell_(std::move(tell)) {
    // Shown over the program the user types in without taking its keyboard focus: the window says it
    // takes no input focus, so the window manager neither gives it the focus on showing nor falls back
    // to it when another window closes.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("Vornic pin"));
    setFocusPolicy(Qt::ClickFocus);
    const qreal ratio = devicePixelRatioF();
    move(to_logical(place.x, ratio), to_logical(place.y, ratio));
    fit_size();
}

PinPlace PinWindow::place() const {
    const qreal ratio = devicePixelRatioF();
    return PinPlace{int32_t(std::lround(pos().x() * ratio)), int32_t(std::lround(pos().y() * ratio)), zoom_};
}

void PinWindow::fit_size() {
    const qreal ratio = devicePixelRatioF();
    const double w = std::max(1.0, width_ * zoom_) + 2 * kBorder;
    const double h = std::max(1.0, height_ * zoom_) + 2 * kBorder;
    setFixedSize(int(std::ceil(w / ratio)), int(std::ceil(h / ratio)));
}

void PinWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Drawn in physical pixels: at zoom 1 each image pixel is one pixel of the screen.
    const qreal ratio = devicePixelRatioF();
    painter.scale(1 / ratio, 1 / ratio);
    const QRectF inside(kBorder, kBorder, width_ * zoom_, height_ * zoom_);
    painter.fillRect(QRectF(0, 0, width() * ratio, height() * ratio), QColor(0x52, 0x94, 0xff));
    // Decoded for this paint only; the pixels stay in the window's backing store.
    auto pixels = decode_png(png_);
    if (!pixels) return;
    const QImage image(pixels->pixels.data(), int(pixels->width), int(pixels->height), int(pixels->width) * 4,
                       QImage::Format_RGBA8888);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 1);
    painter.drawImage(inside, image);
}

void PinWindow::mousePressEvent(QMouseEvent* event) {
    // A click is the one way a pin takes the keyboard: it has it until the pointer leaves it.
    if (!keyboard_) {
        grabKeyboard();
        keyboard_ = true;
    }
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    moved_ = false;
    grab_offset_ = event->globalPosition().toPoint() - pos();
}

void PinWindow::leaveEvent(QEvent*) {
    if (!keyboard_ || dragging_) return;
    releaseKeyboard();
    keyboard_ = false;
}

void PinWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    move(event->globalPosition().toPoint() - grab_offset_);
    moved_ = true;
}

void PinWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    if (moved_) tell_(PinRequest::Moved, place());
}

void PinWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) close_by_user();
}

void PinWindow::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) return;
    zoom_ = std::clamp(zoom_ * std::pow(kZoomStep, steps), kMinZoom, kMaxZoom);
    // Back to exactly 1 when the steps return there, so the pin shows its pixels as they are again.
    if (std::abs(zoom_ - 1) < 1e-9) zoom_ = 1;
    fit_size();
    update();
    tell_(PinRequest::Moved, place());
}

void PinWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close_by_user();
    } else if (event->matches(QKeySequence::Copy)) {
        tell_(PinRequest::Copy, place());
    } else {
        QWidget::keyPressEvent(event);
    }
}

void PinWindow::contextMenuEvent(QContextMenuEvent* event) {
    // The menu takes the keys while it is open.
    if (keyboard_) releaseKeyboard();
    keyboard_ = false;
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("Salin"));
    QAction* save = menu.addAction(QStringLiteral("Simpan"));
    QAction* edit = menu.addAction(QStringLiteral("Sunting lagi"));
    menu.addSeparator();
    QAction* close = menu.addAction(QStringLiteral("Tutup"));
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == copy) tell_(PinRequest::Copy, place());
    if (chosen == save) tell_(PinRequest::Save, place());
    if (chosen == edit) tell_(PinRequest::EditAgain, place());
    if (chosen == close) close_by_user();
}

void PinWindow::close_by_user() {
    if (keyboard_) releaseKeyboard();
    keyboard_ = false;
    tell_(PinRequest::Closed, place());
    close();
}

}  // namespace vornic
