#include "first_frame_gate.hpp"

#include <QCoreApplication>
#include <QExposeEvent>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QRect>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "guarded_page.hpp"

namespace vornic {
namespace {

// How long after the page's frame started the exposure waits for the view to draw that frame: that
// takes 20-40 ms at 1920x1080 and 60-110 ms at 3840x2160 on a busy machine.
constexpr int kDrawAfterStartMs = 200;

}  // namespace

void FirstFrameGate::arm(QWidget* window, QWidget* surface, GuardedPage* page, int deadline_ms) {
    auto* quick = qobject_cast<QQuickWidget*>(surface);
    if (!window || !page || !quick || !quick->quickWindow()) return;
    window->winId();  // the native window, so that its exposures can be watched from the first
    QWindow* handle = window->windowHandle();
    if (!handle) return;
    auto* gate = new FirstFrameGate(window, handle);
    handle->installEventFilter(gate);
    // The view renders on the thread of the widgets; its frame is in its image when this is emitted,
    // and painted into the window by the paint that the delivered exposure starts. Heard as it happens,
    // so that a drawing before the page's frame started is told from one after.
    connect(quick->quickWindow(), &QQuickWindow::afterRendering, gate, &FirstFrameGate::on_surface_drawn,
            Qt::DirectConnection);
    connect(page, &GuardedPage::frame_started, gate, &FirstFrameGate::on_frame_started);
    // Asked once the window is being shown: a frame the page starts while its view is hidden waits for
    // the view to be shown again.
    QMetaObject::invokeMethod(page, &GuardedPage::ask_for_frame_start, Qt::QueuedConnection);
    QTimer::singleShot(deadline_ms, gate, &FirstFrameGate::open);
}

FirstFrameGate::FirstFrameGate(QWidget* window, QWindow* handle) : QObject(window), handle_(handle) {}

bool FirstFrameGate::eventFilter(QObject* watched, QEvent* event) {
    if (open_ || watched != handle_ || event->type() != QEvent::Expose) return QObject::eventFilter(watched, event);
    // An exposure that takes the window off the screen again goes through: nothing is painted then. The
    // window's exposed state is already the event's when the event comes.
    if (!handle_->isExposed()) return QObject::eventFilter(watched, event);
    exposed_ = true;
    return true;
}

void FirstFrameGate::on_surface_drawn() {
    // Opened from the event loop, not from inside the rendering.
    if (frame_started_ && exposed_) QMetaObject::invokeMethod(this, &FirstFrameGate::open, Qt::QueuedConnection);
}

void FirstFrameGate::on_frame_started() {
    if (frame_started_) return;
    frame_started_ = true;
    QTimer::singleShot(kDrawAfterStartMs, this, &FirstFrameGate::open);
}

void FirstFrameGate::open() {
    if (open_) return;
    open_ = true;
    deleteLater();
    if (!handle_) return;
    handle_->removeEventFilter(this);
    if (!exposed_ || !handle_->isExposed()) return;
    // The whole window, in the toolkit's pixels, as the first exposure of a mapped window is.
    QExposeEvent expose(QRegion(QRect(QPoint(0, 0), handle_->size())));
    QCoreApplication::sendEvent(handle_, &expose);
}

}  // namespace vornic
