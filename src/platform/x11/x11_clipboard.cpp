#include "x11_clipboard.hpp"

#include "x11_clipboard_reader.hpp"
#include "x11_clipboard_watcher.hpp"
#include "x11_clipboard_writer.hpp"

namespace vornic::x11 {

std::unique_ptr<ClipboardReader> make_x11_clipboard_reader(Logger& log) {
    return std::make_unique<x11::X11ClipboardReader>(log);
}

std::unique_ptr<ClipboardWriter> make_x11_clipboard_writer(Logger& log) {
    return std::make_unique<x11::X11ClipboardWriter>(log);
}

std::unique_ptr<ClipboardWatcher> make_x11_clipboard_watcher(Logger& log) {
    return std::make_unique<x11::X11ClipboardWatcher>(log);
}

}  // namespace vornic::x11
