#include "clipboard/clipboard_monitor.hpp"

#include <system_error>
#include <thread>

#include "app/app_state.hpp"
#include "clipboard/clipboard_channel.hpp"
#include "clipboard/ingest.hpp"
#include "exec/thread_name.hpp"

namespace vornic {

void start_clipboard_monitor(AppState& state) {
    auto channel = std::make_shared<ClipboardChannel>();
    Logger& log = state.services.log;

    bool fill = false;
    {
        std::lock_guard lock(state.clipboard_sender.mutex);
        if (!state.clipboard_sender.sender) {
            state.clipboard_sender.sender = channel;
            fill = true;
        }
    }
    if (fill) {
        std::weak_ptr<ClipboardChannel> sender = channel;
        auto err = state.services.clipboard_watcher.start([sender](ClipboardEvent e) {
            if (auto ch = sender.lock()) ch->send(std::move(e));
        });
        if (err) log.error(log_target::platform_win, "could not start clipboard watcher: {}", *err);
    } else {
        // The sending end is dropped, so the ingest thread started below sees a closed channel.
        log.warn(log_target::platform_win, "clipboard watcher already started");
        channel->close();
    }

    try {
        std::thread([channel, &state] {
            set_current_thread_name("clipboard-ingest");
            run_clipboard_ingest(*channel, state);
        }).detach();
    } catch (const std::system_error& e) {
        log.error(log_target::clipboard, "could not start clipboard ingest thread: {}", e.code().message());
    }
}

}  // namespace vornic
