/*
 * Answers page requests from the Qt resources under :/ui. A request must be a GET for the expected
 * host and name a file; its bytes are then copied into a buffer and sent with a content type
 * chosen by extension. Otherwise the job fails as denied or not found.
 */
#include "app_scheme.hpp"

#include <QBuffer>
#include <QFile>
#include <QUrl>
#include <QWebEngineUrlRequestJob>

#include <array>
#include <utility>

#include "schemes.hpp"

namespace vornic {

QByteArray content_type_for(const QString& path) {
    static const std::array<std::pair<const char*, const char*>, 12> kTypes{{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".txt", "text/plain"},
    }};
    for (const auto& [ext, type] : kTypes)
        if (path.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) return type;
    return "application/octet-stream";
}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (job->requestMethod() != "GET" || url.host() != QLatin1String(kAppHost)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString path = url.path();
    // Only files of the page build; ".." never leaves it because the resource tree has no parent.
    if (path.isEmpty() || path.endsWith('/') || path.contains(QLatin1String(".."))) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QFile file(QStringLiteral(":/ui") + path);
    if (!file.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The engine reads the buffer after this function returns, so it lives on the heap and is
    // deleted with the job, its parent.
    auto* buffer = new QBuffer(job);
    buffer->setData(file.readAll());
    buffer->open(QIODevice::ReadOnly);
    job->reply(content_type_for(path), buffer);
}

}  // namespace vornic
