#pragma once

#include <memory>

#include "log/logger.hpp"
#include "ports/clipboard.hpp"

namespace vornic::x11 {

// The CLIPBOARD selection of the X server named by DISPLAY: each service keeps its own connection and
// thread. Defined by the clipboard sources of this folder.
std::unique_ptr<ClipboardReader> make_x11_clipboard_reader(Logger& log);
std::unique_ptr<ClipboardWriter> make_x11_clipboard_writer(Logger& log);
std::unique_ptr<ClipboardWatcher> make_x11_clipboard_watcher(Logger& log);

}  // namespace vornic::x11
