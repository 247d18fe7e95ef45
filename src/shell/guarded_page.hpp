#pragma once

#include <QWebEnginePage>

namespace vornic {

// A page that stays on the program's own origin: navigation elsewhere, new windows and permission
// requests are refused.
class GuardedPage : public QWebEnginePage {
    Q_OBJECT
public:
    GuardedPage(QWebEngineProfile* profile, QObject* parent);

    static bool is_own_origin(const QUrl& url);

    // Asks the page's renderer to say when it starts its next frame (`frame_started`): the frame drawn
    // right after it is the first one the page shows once its view is on the screen. Asked in a world
    // of its own; the page's scripts are not involved.
    void ask_for_frame_start();

Q_SIGNALS:
    void frame_started();

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
};

}  // namespace vornic
