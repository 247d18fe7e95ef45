#include "clipboard/clipboard_monitor.hpp"

#include "clipboard/clipboard_channel.hpp"
#include "clipboard/ingest.hpp"
#include "runtime/app_state.hpp"

namespace vornic {

void start_clipboard_monitor(AppState& state) {
    Logger& log = state.services.log;
    if (state.clipboard_monitor_started.exchange(true)) {
        log.warn(log_target::platform(state.services.os_name), "clipboard watcher already started");
        return;
    }

    // The state's end closes the channel, and the ingest loop ends with it.
    auto channel = std::make_shared<ClipboardChannel>(state.stopping.get_token());
    std::weak_ptr<ClipboardChannel> sender = channel;
    auto started = state.services.clipboard_watcher.start([sender](ClipboardEvent e) {
        if (auto ch = sender.lock()) ch->send(std::move(e));
    });
    if (!started)
        log.error(log_target::platform(state.services.os_name), "could not start clipboard watcher: {}",
                  started.error());

    auto ingest = state.services.threads.spawn("clipboard-ingest", [channel, &state] {
        state.services.threads.name_current("clipboard-ingest");
        run_clipboard_ingest(*channel, state);
    });
    if (!ingest) {
        log.error(log_target::clipboard, "could not start clipboard ingest thread: {}", ingest.error());
        // Nobody will drain the channel: later events are dropped instead of piling up.
        channel->close();
    }
}

}  // namespace vornic
