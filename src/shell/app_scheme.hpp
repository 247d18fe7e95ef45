#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace vornic {

// Serves the embedded pages (resources under :/ui) on vornic-app://localhost/.
class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

// The content type the pages' files are served with, by file name.
QByteArray content_type_for(const QString& path);

}  // namespace vornic
