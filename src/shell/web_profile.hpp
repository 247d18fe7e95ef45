#pragma once

class QObject;
class QWebEngineProfile;

namespace vornic {

// Before the application object: every page of the program shares one renderer process, so a new
// window's page starts in a process that is already running instead of starting one (the larger part
// of a window's opening time). The pages are all the program's own; flags the user set are kept.
void set_web_engine_flags();

// The one web profile of the program: off the record (nothing of the pages is stored on disk), the
// channel script injected into every page, the pages' own scheme installed, downloads refused.
QWebEngineProfile* make_web_profile(QObject* parent);

}  // namespace vornic
