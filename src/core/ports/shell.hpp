#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/os_result.hpp"
#include "ports/screens.hpp"
#include "text/json.hpp"

namespace vornic {

// The kinds of window the program shows; each loads one page.
enum class WindowKind { Popup, Overlay, Settings };

enum class WindowEvent { FocusGained, FocusLost, Destroyed };

// One entry of the tray menu as the core describes it; the shell draws it.
struct TrayMenuItem {
    enum class Kind { Normal, Check, Separator };
    std::string id;
    Kind kind = Kind::Normal;
    std::string label;
    bool checked = false;
};

struct TrayMenu {
    std::string tooltip;
    std::vector<TrayMenuItem> items;
};

// What the core needs of the application shell. Every window operation names the window by its label
// ("popup", "overlay", "settings"); failures carry the shell's own message. Every call is safe from any
// thread; a call made on the UI thread runs directly. Positions are outer positions and, like sizes, in
// physical pixels.
class Shell {
public:
    virtual ~Shell() = default;

    // Sends an event to every page. False when it could not be sent.
    virtual bool emit(const std::string& event, const Json& payload) = 0;

    virtual bool window_exists(const std::string& label) = 0;
    // Creates a hidden window of the given kind under the label; an error when a window with that
    // label exists.
    virtual OsStatus create_window(const std::string& label, WindowKind kind) = 0;
    virtual OsStatus set_position(const std::string& label, Point physical) = 0;
    virtual OsStatus set_inner_size(const std::string& label, uint32_t width, uint32_t height) = 0;
    virtual OsStatus show(const std::string& label) = 0;
    virtual OsStatus focus(const std::string& label) = 0;
    virtual OsStatus unminimise(const std::string& label) = 0;
    virtual OsStatus destroy(const std::string& label) = 0;
    virtual bool is_visible(const std::string& label) = 0;
    // Window events are delivered on the UI thread to the handler attached to that window instance;
    // the handler is dropped with the window and gets Destroyed exactly once.
    virtual void on_window_event(const std::string& label, std::function<void(WindowEvent)> handler) = 0;

    // Runs a function on the UI thread and returns without waiting.
    virtual void run_on_ui(std::function<void()> fn) = 0;
    // Asks the event loop to end with an exit code.
    virtual void exit(int code) = 0;

    // Tells the user of something where no page of theirs can show it (a picture saved, or one that could
    // not be saved, after its overlay closed): the tray's notification, with a title and a text. A click
    // on it opens `folder` (UTF-8) when that is not empty.
    virtual void notify(const std::string& title, const std::string& text, const std::string& folder) = 0;

    // Shows the tray icon with a menu; clicks on menu items arrive with the item's id and, for a check
    // item, its new state. An error text when the tray cannot be built.
    virtual OsStatus build_tray(const TrayMenu& menu,
                                std::function<void(const std::string& id, bool checked)> on_click) = 0;
};

}  // namespace vornic
