#include "bridge.hpp"

#include <QCoreApplication>
#include <QPromise>

#include <memory>

#include "bridge_call.hpp"
#include "commands/dispatcher.hpp"

namespace vornic {
namespace {

constexpr const char* kForeignPageRefusal = "commands are answered only for the program's own pages";

void finish_now(QPromise<QString>& promise, const QString& wire) {
    promise.addResult(wire);
    promise.finish();
}

void finish_on_ui_thread(const std::shared_ptr<QPromise<QString>>& promise, QString wire) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->thread() == QThread::currentThread()) {
        finish_now(*promise, wire);
        return;
    }
    // Kept by the queued call: when the application is gone before it runs, the promise is destroyed
    // unfinished, which cancels the future.
    QMetaObject::invokeMethod(
        app, [promise, wire = std::move(wire)] { finish_now(*promise, wire); }, Qt::QueuedConnection);
}

QString shell_error_wire(const std::string& text) {
    Reply reply;
    reply.kind = Reply::Kind::ShellError;
    reply.shell_error = text;
    return QString::fromStdString(reply.to_wire());
}

}  // namespace

Bridge::Bridge(std::string window_label, const Dispatcher& dispatcher, std::function<bool()> serves_own_page,
               QObject* parent)
    : QObject(parent),
      label_(std::move(window_label)),
      dispatcher_(dispatcher),
      serves_own_page_(std::move(serves_own_page)) {}

void Bridge::send_event(const QString& name, const QString& payloadJson) {
    if (serves_own_page_()) Q_EMIT event(name, payloadJson);
}

bool Bridge::ask_to_flush() {
    if (!serves_own_page_()) return false;
    Q_EMIT closing();
    return true;
}

void Bridge::flushed() { Q_EMIT page_flushed(); }

void Bridge::send_pointer(int x, int y) {
    if (serves_own_page_()) Q_EMIT pointer(x, y);
}

QFuture<QString> Bridge::invoke(const QString& command, const QString& argsJson, const QJsonValue& body,
                                const QString& headersJson) {
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();

    if (!serves_own_page_()) {
        promise->addResult(shell_error_wire(kForeignPageRefusal));
        promise->finish();
        return future;
    }
    // The body's text is decoded where it lies, in UTF-16, straight into the call's bytes.
    std::optional<QString> body_text;
    if (!body.isNull() && !body.isUndefined()) {
        if (!body.isString()) {
            promise->addResult(shell_error_wire("the body must be base64 text or null"));
            promise->finish();
            return future;
        }
        body_text = body.toString();
    }
    const std::string args = argsJson.toStdString();
    const std::string headers = headersJson.toStdString();
    auto call = body_text ? read_bridge_call(label_, command.toStdString(), args,
                                             std::u16string_view(reinterpret_cast<const char16_t*>(body_text->utf16()),
                                                                 size_t(body_text->size())),
                                             headers)
                          : read_bridge_call(label_, command.toStdString(), args, std::nullopt, headers);
    if (!call) {
        promise->addResult(shell_error_wire(call.error()));
        promise->finish();
        return future;
    }
    // The answer comes from the thread that ran the command and is handed to the UI thread, which
    // finishes the future there: the channel attaches its continuation to the future on the UI thread,
    // and a future finished on another thread at that moment could run the continuation twice (the
    // web channel's second run crashed the program in a worker under a copy storm with the popup
    // opened and closed).
    auto run = [this, promise, call = std::make_shared<Call>(std::move(*call))] {
        dispatcher_.dispatch(std::move(*call), [promise](Reply reply) {
            finish_on_ui_thread(promise, QString::fromStdString(reply.to_wire()));
        });
    };
    if (held_)
        waiting_.push_back(std::move(run));
    else
        run();
    return future;
}

void Bridge::release() {
    held_ = false;
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& run : waiting)
        run();
}

}  // namespace vornic
