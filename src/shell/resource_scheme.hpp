#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace vornic {

struct AppState;
class UiThread;

// Hands requests on the vornic scheme to the core's resource handler and carries its answer back to
// the request, which may have been dropped meanwhile (its page closed).
class ResourceSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    ResourceSchemeHandler(AppState& state, UiThread& ui, QObject* parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    AppState& state_;
    UiThread& ui_;
};

}  // namespace vornic
