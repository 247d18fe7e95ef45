#pragma once

class QObject;
class QWebEngineProfile;

namespace vornic {

// The one web profile of the program: off the record (nothing of the pages is stored on disk), the
// channel script injected into every page, the pages' own scheme installed, downloads refused.
QWebEngineProfile* make_web_profile(QObject* parent);

}  // namespace vornic
