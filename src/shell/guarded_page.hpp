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

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
};

}  // namespace vornic
