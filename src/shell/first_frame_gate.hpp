#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace vornic {

class GuardedPage;

// Keeps a window's first paint off the screen until its web view has drawn a frame with the page in
// it. The view draws its page only once its window is on the screen; the toolkit's first paint, at the
// window's first exposure, would put the view's empty surface there (black) for the tens of
// milliseconds that takes, and the view also draws that empty surface once or twice around the
// exposure. While the gate is shut the window's exposures are held back, so the X server leaves on the
// screen what was there (the window has no background of its own). The page's renderer says when it
// starts its first frame on the screen; the view's next drawing holds that frame, and one exposure of
// the whole window is delivered then, so the window paints the page at once. When that drawing does
// not come soon after, or the page says nothing before the deadline, the exposure is delivered anyway.
// Armed before the window is shown; it ends itself.
class FirstFrameGate : public QObject {
    Q_OBJECT
public:
    // `surface` is the web view's drawing widget (the view's focus proxy), `page` its page. Without a
    // surface the gate stays open.
    static void arm(QWidget* window, QWidget* surface, GuardedPage* page, int deadline_ms);

private:
    FirstFrameGate(QWidget* window, QWindow* handle);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void on_surface_drawn();
    void on_frame_started();
    void open();

    QPointer<QWindow> handle_;
    bool frame_started_ = false;
    bool exposed_ = false;
    bool open_ = false;
};

}  // namespace vornic
