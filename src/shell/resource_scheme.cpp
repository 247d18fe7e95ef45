#include "resource_scheme.hpp"

#include <QPointer>
#include <QUrl>
#include <QWebEngineUrlRequestJob>

#include <memory>

#include "body_device.hpp"
#include "guarded_reply.hpp"
#include "scheme/resource_handler.hpp"

namespace vornic {
namespace {

QByteArray header_value(const ResourceResponse& r, std::string_view name) {
    for (const auto& [k, v] : r.headers)
        if (k == name) return QByteArray::fromStdString(v);
    return {};
}

// Qt 6.4 cannot attach response headers to a scheme reply: the content type is the only one that
// travels. Cache-Control and the wildcard origin are the scheme's own flags (CorsEnabled) here.
void answer(QWebEngineUrlRequestJob& job, ResourceResponse response) {
    if (response.status != 200) {
        job.fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* device = new BodyDevice(std::move(response.body), &job);
    job.reply(header_value(response, "Content-Type"), device);
}

}  // namespace

ResourceSchemeHandler::ResourceSchemeHandler(AppState& state, UiThread& ui, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), state_(state), ui_(ui) {}

void ResourceSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    // The path still percent-encoded: the core decodes it before it splits kind and key.
    const std::string path = job->requestUrl().path(QUrl::FullyEncoded).toStdString();
    QPointer<QWebEngineUrlRequestJob> target(job);
    UiThread& ui = ui_;
    handle_resource_request(state_, path, [&ui, target](ResourceResponse response) {
        // Built on the request's own thread; handed to the job on its thread, if it is still there.
        auto shared = std::make_shared<ResourceResponse>(std::move(response));
        post_to_living(ui, target, [shared](QWebEngineUrlRequestJob& job) { answer(job, std::move(*shared)); });
    });
}

}  // namespace vornic
