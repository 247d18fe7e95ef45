#pragma once

namespace vornic {

// True when the process runs with the system's administrator identity (root), where the web
// engine's sandbox refuses to start.
bool running_as_root();

}  // namespace vornic
