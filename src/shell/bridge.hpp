#pragma once

#include <QFuture>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace vornic {

class Dispatcher;

// The one object a page sees on its channel ("bridge"). It knows the label of the window it serves, so
// a command always acts for the page that sent it. Answers are JSON texts, {"ok": result} or
// {"err": error}, delivered when the command has run: the channel hands the finished future to the
// page's callback. It serves only the program's own pages: while the view shows a document of any other
// origin, calls are refused before they reach the dispatcher and events are not sent.
class Bridge : public QObject {
    Q_OBJECT
public:
    // serves_own_page tells whether the view currently shows one of the program's own pages.
    Bridge(std::string window_label, const Dispatcher& dispatcher, std::function<bool()> serves_own_page,
           QObject* parent = nullptr);

    // While held, commands wait instead of running: the page of a window prepared ahead of time loads
    // and renders, but what it asks for is answered only once its window is in use, so its answers
    // are as fresh as a page loaded at that moment would get. release() runs them in arrival order.
    void hold() { held_ = true; }
    void release();

    // body is null for a JSON call, else the raw bytes in base64.
    Q_INVOKABLE QFuture<QString> invoke(const QString& command, const QString& argsJson, const QJsonValue& body,
                                        const QString& headersJson);

    // Sends an event of the core to the page, unless the view shows a document of another origin.
    void send_event(const QString& name, const QString& payloadJson);

    // The window is closing: asks the page to send what it has not sent yet. The page calls flushed()
    // once the core has answered that. False when the view shows no page of the program's own.
    bool ask_to_flush();
    Q_INVOKABLE void flushed();
    // Tells the page where the pointer is over its window, in physical pixels.
    void send_pointer(int x, int y);

Q_SIGNALS:
    // An event of the core for every page.
    void event(const QString& name, const QString& payloadJson);
    // To the page: its window is closing.
    void closing();
    // From the page: it has sent everything, and its window may go.
    void page_flushed();
    // To the page: the pointer's position over the window in physical pixels.
    void pointer(int x, int y);

private:
    std::string label_;
    const Dispatcher& dispatcher_;
    std::function<bool()> serves_own_page_;
    bool held_ = false;
    std::vector<std::function<void()>> waiting_;
};

}  // namespace vornic
