/*
 * Confines a web page to one scheme and host by answering the engine's requests with a refusal,
 * partly through signals connected in the constructor and partly through overrides. It also turns
 * a console line into a signal: ask_for_frame_start plants a script that logs a mark, and
 * javaScriptConsoleMessage catches that mark and emits frame_started.
 */
#include "guarded_page.hpp"

#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>

#include "schemes.hpp"

namespace vornic {
namespace {

constexpr char kFrameStartMark[] = "vornic:frame-start";

}  // namespace

GuardedPage::GuardedPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl& origin, Feature feature) {
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
    });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
}

bool GuardedPage::is_own_origin(const QUrl& url) {
    return url.scheme() == QLatin1String(kAppScheme) && url.host() == QLatin1String(kAppHost);
}

// The flag for the main frame is ignored, so embedded frames are held to the same origin.
bool GuardedPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) { return is_own_origin(url); }

QWebEnginePage* GuardedPage::createWindow(WebWindowType) { return nullptr; }

void GuardedPage::ask_for_frame_start() {
    // The callback runs once, as the next frame begins and before it is painted; each further
    // notice needs another call.
    runJavaScript(
        QStringLiteral("requestAnimationFrame(() => console.debug('%1'))").arg(QLatin1String(kFrameStartMark)),
        QWebEngineScript::ApplicationWorld);
}

void GuardedPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                           const QString& source) {
    // The page's own scripts can write the same line; then the overlay's first paint is only let
    // through earlier.
    if (message == QLatin1String(kFrameStartMark)) {
        // The mark is swallowed here and never reaches the base class's console handling.
        Q_EMIT frame_started();
        return;
    }
    QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
}

}  // namespace vornic
