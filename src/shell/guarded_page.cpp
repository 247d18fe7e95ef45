/*
 * Turns down what a page may ask for: the constructor's handlers answer permission, file system
 * and protocol handler requests, and the overrides decide on navigation and new windows.
 */
#include "guarded_page.hpp"

#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>

#include "schemes.hpp"

namespace vornic {

GuardedPage::GuardedPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl& origin, Feature feature) {
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
    });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
}

// Path and fragment are not compared, so an address with a mark after `#` still counts as own; an
// empty address does not.
bool GuardedPage::is_own_origin(const QUrl& url) {
    return url.scheme() == QLatin1String(kAppScheme) && url.host() == QLatin1String(kAppHost);
}

// The frame flag is ignored: embedded frames follow the main frame's rule.
bool GuardedPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) { return is_own_origin(url); }

QWebEnginePage* GuardedPage::createWindow(WebWindowType) { return nullptr; }

}  // namespace vornic
