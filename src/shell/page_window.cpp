#include "page_window.hpp"

#include <QCloseEvent>
#include <QColor>
#include <QCursor>
#include <QPointer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWindow>

#include "end_process.hpp"
#include "first_frame_gate.hpp"
#include "bridge.hpp"
#include "guarded_page.hpp"
#include "native_pointer.hpp"
#include "schemes.hpp"
#include "windows/window_kinds.hpp"

namespace vornic {
namespace {

Qt::WindowFlags flags_for(const WindowStyle& style) {
    Qt::WindowFlags flags = Qt::Window;
    if (!style.decorations) flags |= Qt::FramelessWindowHint;
    if (style.always_on_top) flags |= Qt::WindowStaysOnTopHint;
    // A tool window is left out of the taskbar and the window switcher, and still takes the focus.
    if (!style.in_taskbar) flags = (flags & ~Qt::Window) | Qt::Tool;
    if (!style.shadow) flags |= Qt::NoDropShadowWindowHint;
    return flags;
}

constexpr char kPreparedMark[] = "prepared";
// A page on the screen is asked for a sign of life this often, and is taken for hung when an answer
// has not come this long after the question while its renderer used no processor time.
constexpr int kPingEveryMs = 1000;
constexpr qint64 kAnswerDeadlineMs = 3000;
// How long the window must stay inactive before its handler hears FocusLost.
constexpr int kFocusLossGraceMs = 100;
// The longest the overlay's first paint waits for its page's frame (at 3840x2160 on a busy machine it
// comes 100-170 ms after the window is mapped).
constexpr int kFirstFrameDeadlineMs = 500;

// The monitor under the pointer, or the primary one when the pointer is on none.
QScreen* pointer_screen() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

QUrl page_url(std::string_view page, bool prepared) {
    QUrl url(QStringLiteral("%1://%2/%3")
                 .arg(QLatin1String(kAppScheme), QLatin1String(kAppHost),
                      QString::fromUtf8(page.data(), qsizetype(page.size()))));
    if (prepared) url.setFragment(QLatin1String(kPreparedMark));
    return url;
}

}  // namespace

PageWindow::PageWindow(std::string label, WindowKind kind, QWebEngineProfile* profile, const Dispatcher& dispatcher,
                       const NativePointer* pointer, bool prepared)
    : QWidget(nullptr), label_(std::move(label)), kind_(kind), prepared_(prepared) {
    if (kind == WindowKind::Overlay) pointer_ = pointer;
    const WindowStyle& style = window_style(kind);
    setWindowFlags(flags_for(style));
    setWindowTitle(QString::fromUtf8(style.title.data(), qsizetype(style.title.size())));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view_ = new QWebEngineView(this);
    layout->addWidget(view_);
    // The view takes its input in a child widget that it makes when the page's renderer is set up.
    if (pointer_) view_->installEventFilter(this);

    auto* page = new GuardedPage(profile, view_);
    // What the view shows where the page has not drawn yet, as on the first frame after the window is
    // shown: the pages' own background colour instead of the engine's white, so a window opens as a
    // panel of its colour rather than a white flash. The overlay keeps the default: its first frame
    // is the dimmed screenshot, never that colour.
    if (kind != WindowKind::Overlay) page->setBackgroundColor(QColor(0xdc, 0xeb, 0xfe));
    auto* channel = new QWebChannel(page);
    bridge_ = new Bridge(
        label_, dispatcher, [page] { return GuardedPage::is_own_origin(page->url()); }, channel);
    if (prepared) bridge_->hold();
    channel->registerObject(QStringLiteral("bridge"), bridge_);
    page->setWebChannel(channel);
    // A document of another origin that got into the view anyway gets no channel at all; the bridge's
    // own check covers the moment before this runs.
    connect(page, &QWebEnginePage::urlChanged, this, [page, channel](const QUrl& url) {
        QWebChannel* wanted = GuardedPage::is_own_origin(url) ? channel : nullptr;
        if (page->webChannel() != wanted) page->setWebChannel(wanted);
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus) Q_EMIT page_gone(this);
            });
    view_->setPage(page);
    if (pointer_)
        for (QObject* child : view_->children())
            watch_pointer(child);
    // The popup and the overlay are the program's own surfaces, not documents.
    if (kind != WindowKind::Settings) view_->setContextMenuPolicy(Qt::NoContextMenu);

    if (style.size) {
        if (style.resizable)
            resize(style.size->first, style.size->second);
        else
            setFixedSize(style.size->first, style.size->second);
    }
    if (style.min_size) setMinimumSize(style.min_size->first, style.min_size->second);
    if (style.centred) place_on_pointer_monitor(style);

    if (!prepared) run_unseen();
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok) Q_EMIT page_loaded(this);
    });
    if (prepared) {
        // A page taken into use while it still loads has its mark dropped once its document is there.
        connect(page, &QWebEnginePage::loadFinished, this, [this] {
            if (loaded_) return;
            loaded_ = true;
            if (!prepared_) drop_prepared_mark();
        });
    }
    page->load(page_url(style.page, prepared));
}

void PageWindow::run_unseen() {
    // The overlay's page decodes the frozen frame before it says it is ready, which a page in a hidden
    // view never gets to do: that window runs as if shown while it is still off the screen, until
    // window_ready puts it on the screen (full screen, so its position is the monitor's). A prepared
    // overlay waits hidden instead: a full-screen view that runs costs several frames of memory (its
    // window's image, the toolkit's and the engine's surfaces), which a hidden one gives back.
    if (kind_ != WindowKind::Overlay || testAttribute(Qt::WA_DontShowOnScreen)) return;
    setAttribute(Qt::WA_DontShowOnScreen, true);
    QWidget::show();
}

void PageWindow::put_in_use() {
    if (!prepared_) return;
    prepared_ = false;
    run_unseen();
    if (loaded_) drop_prepared_mark();
}

void PageWindow::drop_prepared_mark() {
    // The address loses its mark without a navigation, in a world of its own: the page's scripts and
    // its content security policy are not involved.
    view_->page()->runJavaScript(QStringLiteral("history.replaceState(history.state, '', location.pathname)"),
                                 QWebEngineScript::ApplicationWorld);
}

void PageWindow::answer_page() { bridge_->release(); }

void PageWindow::collect_garbage() {
    view_->page()->runJavaScript(QStringLiteral("typeof gc === 'function' && gc()"),
                                 QWebEngineScript::ApplicationWorld);
}

PageWindow::~PageWindow() { notify_destroyed(); }

void PageWindow::notify_destroyed() {
    auto handler = std::move(handler_);
    handler_ = nullptr;
    if (handler) handler(WindowEvent::Destroyed);
}

void PageWindow::delete_after_flush(int deadline_ms) {
    if (!bridge_->ask_to_flush()) {
        deleteLater();
        return;
    }
    // Later, not at once: the page's call is still being handled when the bridge hears it.
    connect(bridge_, &Bridge::page_flushed, this, &QObject::deleteLater, Qt::QueuedConnection);
    QTimer::singleShot(deadline_ms, this, &QObject::deleteLater);
}

void PageWindow::show_and_activate() {
    if (on_screen_) {
        activate();
        return;
    }
    on_screen_ = true;
    if (kind_ == WindowKind::Overlay) {
        QWidget::hide();
        setAttribute(Qt::WA_DontShowOnScreen, false);
        // Until the page's frame is drawn the screen keeps showing what the overlay froze, never the
        // view's empty surface.
        FirstFrameGate::arm(this, view_->focusProxy(), static_cast<GuardedPage*>(view_->page()), kFirstFrameDeadlineMs);
        // Full screen on the monitor it was placed on: the window manager stacks it above panels
        // and docks, which a plain always-on-top window does not get.
        showFullScreen();
    } else {
        show();
    }
    activate();
    watch_page();
}

int64_t PageWindow::render_process_pid() const { return view_->page()->renderProcessPid(); }

void PageWindow::watch_page() {
    if (watch_) return;
    watch_ = new QTimer(this);
    connect(watch_, &QTimer::timeout, this, [this] {
        if (ping_pending_) {
            if (since_ping_.elapsed() < kAnswerDeadlineMs) return;
            // A renderer still using the processor is busy (a page sending a large call can keep its
            // thread for many seconds on a slow machine): the deadline starts again. Only one that
            // neither answers nor runs is hung.
            const auto cpu = child_process_cpu_time(render_process_pid());
            if (cpu && renderer_cpu_ && *cpu != *renderer_cpu_) {
                renderer_cpu_ = cpu;
                since_ping_.start();
                return;
            }
            watch_->stop();
            Q_EMIT page_hung(this);
            return;
        }
        ping_pending_ = true;
        since_ping_.start();
        renderer_cpu_ = child_process_cpu_time(render_process_pid());
        // An empty script in a world of its own: the page's scripts are not involved, only its thread.
        view_->page()->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                                     [self = QPointer<PageWindow>(this)](const QVariant&) {
                                         if (self) self->ping_pending_ = false;
                                     });
    });
    watch_->start(kPingEveryMs);
}

void PageWindow::activate() {
    raise();
    activateWindow();
}

void PageWindow::cover_pointer_monitor() {
    if (QScreen* screen = pointer_screen()) setGeometry(screen->geometry());
}

void PageWindow::place_on_pointer_monitor(const WindowStyle& style) {
    QScreen* screen = pointer_screen();
    if (!screen || !style.size) return;
    const QRect area = screen->availableGeometry();
    const QSize size = this->size();
    move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

void PageWindow::watch_pointer(QObject* object) {
    if (object->isWidgetType()) object->installEventFilter(this);
}

bool PageWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildAdded:
            if (watched == view_) watch_pointer(static_cast<QChildEvent*>(event)->child());
            break;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            if (watched == view_ || !pointer_) break;
            // Sent before the view hands the event to the page. The input widget fills the window.
            auto* mouse = static_cast<QMouseEvent*>(event);
            const double ratio = devicePixelRatioF();
            if (auto at = pointer_->find(mouse->timestamp(), mouse->position() * ratio, ratio))
                bridge_->send_pointer(at->x(), at->y());
            break;
        }
        default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void PageWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow()) {
        if (focus_loss_) focus_loss_->stop();
        report_activation(true);
        return;
    }
    if (!active_) return;
    if (!focus_loss_) {
        focus_loss_ = new QTimer(this);
        focus_loss_->setSingleShot(true);
        connect(focus_loss_, &QTimer::timeout, this, [this] {
            if (!isActiveWindow()) report_activation(false);
        });
    }
    if (!focus_loss_->isActive()) focus_loss_->start(kFocusLossGraceMs);
}

void PageWindow::report_activation(bool active) {
    if (active == active_) return;
    active_ = active;
    if (handler_) {
        // Copied: the handler may end up replacing itself.
        auto handler = handler_;
        handler(active ? WindowEvent::FocusGained : WindowEvent::FocusLost);
    }
}

void PageWindow::closeEvent(QCloseEvent* event) {
    // The owner destroys the window, so the label is free again and the handler hears of it.
    event->ignore();
    Q_EMIT closed(this);
}

}  // namespace vornic
