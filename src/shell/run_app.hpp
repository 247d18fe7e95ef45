#pragma once

namespace vornic {

// The whole of the program's main: the logger, the single-instance guard, the schemes, start-up of
// the core with the real services, then the event loop until the tray's quit. Returns the exit code.
int run_app(int argc, char** argv);

}  // namespace vornic
