#include "web_profile.hpp"

#include <QFile>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "app_scheme.hpp"
#include "schemes.hpp"

namespace vornic {
namespace {

QString read_channel_script() {
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QWebEngineProfile* make_web_profile(QObject* parent) {
    auto* profile = new QWebEngineProfile(parent);  // no storage name: off the record

    // The pages find QWebChannel on window before their own scripts run. Scripts the profile injects
    // are not subject to the pages' content security policy, which admits no inline script.
    QWebEngineScript channel;
    channel.setName(QStringLiteral("qwebchannel"));
    channel.setSourceCode(read_channel_script());
    channel.setInjectionPoint(QWebEngineScript::DocumentCreation);
    channel.setWorldId(QWebEngineScript::MainWorld);
    channel.setRunsOnSubFrames(false);
    profile->scripts()->insert(channel);

    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [](QWebEngineDownloadRequest* download) { download->cancel(); });

    profile->installUrlSchemeHandler(kAppScheme, new AppSchemeHandler(profile));
    return profile;
}

}  // namespace vornic
