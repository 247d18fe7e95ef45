#include "schemes.hpp"

#include <QWebEngineUrlScheme>

namespace vornic {
namespace {

void register_scheme(const char* name) {
    QWebEngineUrlScheme scheme(name);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure: pages on it are a secure context. CorsEnabled: the overlay can paint a frame from the
    // other scheme as an anonymous cross-origin image and still export the canvas.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

}  // namespace

void register_schemes() {
    register_scheme(kAppScheme);
    register_scheme(kResourceScheme);
}

}  // namespace vornic
