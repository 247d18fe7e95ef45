// vornic_x11_core_driver: the core as the program runs it, on the real X11 platform (the same source is
// vornic_win_core_driver on the Win32 platform, run under wine by tests/drivers/run_win_driver.py), with a headless
// shell in place of the web views, for ThreadSanitizer. setup_app starts the clipboard threads and registers the
// shortcuts with the X server; what the pages would do runs on threads of its own:
//   - a "page" that answers an open overlay with capture_frame_info and capture_commit (a noisy PNG),
//   - a "page" that lists and searches the history for half a second when the popup opens, then closes it,
//   - a settings stream through settings_update,
//   - a "page" that prints every history change the core announces (a runner waits on these lines).
// Other applications (the clipboard owner tool, xdotool pressing the shortcuts) come from the caller.
//   vornic_x11_core_driver <seconds>
// It ends as soon as its standard input ends (the runner is done), or after <seconds> at the latest.
// Prints one line of counts at the end and ends the process the way the program does (no teardown).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <random>
#include <string>
#include <thread>

#include <spdlog/sinks/stdout_sinks.h>

#include "app/setup_app.hpp"
#include "commands/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "executor/executor.hpp"
#include "executor/pooled_threads.hpp"
#include "fakes/fake_shell.hpp"
#include "history/history_store.hpp"
#include "image/png.hpp"
#include "platform.hpp"
#include "runtime/app_state.hpp"

namespace vornic {
namespace {

using namespace std::chrono_literals;

// A shell whose UI work runs on one thread of its own, as on the real event loop.
struct HeadlessShell : testing::FakeShell {
    HeadlessShell() { ui = Ui::Queued; }
};

Reply call(const Dispatcher& d, Call c) {
    std::promise<Reply> answer;
    auto got = answer.get_future();
    d.dispatch(std::move(c), [&answer](Reply r) { answer.set_value(std::move(r)); });
    return got.get();
}

std::vector<uint8_t> noisy_png(std::mt19937& rng) {
    RgbaImage image{640 + rng() % 400, 360 + rng() % 300, {}};
    image.pixels.resize(size_t{image.width} * image.height * 4);
    for (auto& p : image.pixels)
        p = static_cast<uint8_t>(rng());
    return encode_png(image).value_or(std::vector<uint8_t>{});
}

// A line for the runner, which presses the next shortcut once the page has done its part.
void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

struct Counts {
    std::atomic<int> commits{0}, lists{0}, settings{0}, ui_runs{0};
};

}  // namespace
}  // namespace vornic

int main(int argc, char** argv) {
    using namespace vornic;
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;

    Logger log({std::make_shared<spdlog::sinks::stdout_sink_mt>()});
    auto platform = make_platform(log);
    HeadlessShell shell;
    Threads& threads = platform->threads();
    Executor executor(log, 2, 4, [&threads](const std::string& name) { threads.name_current(name); });
    PooledThreads pooled(threads, executor);
    Services services = platform_services(*platform, shell, log, executor, pooled);

    std::atomic<bool> running{true};
    Counts counts;
    std::thread ui([&] {
        threads.name_current("ui");
        while (running.load()) {
            if (shell.wait_for_ui_work(100ms) && shell.run_ui() > 0) counts.ui_runs++;
        }
    });

    std::promise<std::unique_ptr<AppState>> built;
    shell.run_on_ui([&] {
        auto state = setup_app(services);
        if (!state) {
            std::fprintf(stderr, "setup failed: %s\n", state.error().message().c_str());
            std::_Exit(1);
        }
        built.set_value(std::move(*state));
    });
    std::unique_ptr<AppState> state = built.get_future().get();
    Dispatcher dispatcher(executor);
    register_all_commands(dispatcher, *state);

    std::thread overlay_page([&] {
        std::mt19937 rng(1);
        while (running.load()) {
            if (!shell.wait_for_window("overlay", 100ms)) continue;
            // The page shows its window once it has loaded, then commits what the user selected.
            if (!shell.is_visible("overlay"))
                (void)call(dispatcher, {.command = "window_ready", .window_label = "overlay"});
            Reply info = call(dispatcher, {.command = "capture_frame_info", .window_label = "overlay"});
            if (info.kind != Reply::Kind::Ok) continue;
            Call commit{.command = "capture_commit", .body = noisy_png(rng), .window_label = "overlay"};
            commit.headers["x-session-id"] = info.value.value("sessionId", "");
            commit.headers["x-action"] = "copy";
            if (call(dispatcher, std::move(commit)).kind == Reply::Kind::Ok) {
                counts.commits++;
                say("page: overlay committed");
            }
        }
    });
    std::thread popup_page([&] {
        // The user searches for half a second and closes the popup with Escape; a popup left open would
        // be closed by the next press of its shortcut instead of shown.
        const char* queries[] = {"", "storm", "copy", "東京", "zz"};
        while (running.load()) {
            if (!shell.wait_for_window("popup", 100ms)) continue;
            if (!shell.is_visible("popup")) {
                (void)call(dispatcher, {.command = "window_ready", .window_label = "popup"});
                say("page: popup shown");
            }
            const auto until = std::chrono::steady_clock::now() + 500ms;
            for (int i = 0; running.load() && std::chrono::steady_clock::now() < until; ++i) {
                Json args{{"query", queries[i % 5]}, {"offset", 0}, {"limit", 50}};
                if (call(dispatcher, {.command = "history_list", .body = args, .window_label = "popup"}).kind ==
                    Reply::Kind::Ok)
                    counts.lists++;
            }
            (void)call(dispatcher, {.command = "popup_close", .window_label = "popup"});
        }
    });
    std::thread settings_page([&] {
        for (int i = 0; running.load(); ++i) {
            Json patch{{"history", {{"maxItems", 100 + (i * 37) % 900}}}};
            if (call(dispatcher,
                     {.command = "settings_update", .body = Json{{"patch", patch}}, .window_label = "settings"})
                    .kind == Reply::Kind::Ok)
                counts.settings++;
            std::this_thread::sleep_for(20ms);
        }
    });

    std::thread history_page([&] {
        size_t seen = 0;
        while (running.load()) {
            if (!shell.wait_for_events(seen + 1, 100ms)) continue;
            const auto events = shell.events_snapshot();
            for (; seen < events.size(); ++seen)
                if (events[seen].first == "history:changed")
                    say(("page: history changed " + events[seen].second.dump()).c_str());
        }
    });

    std::promise<void> stdin_ended;
    auto ended = stdin_ended.get_future();
    // Detached: a read cannot be interrupted, and the process ends without teardown anyway.
    std::thread([&stdin_ended] {
        int c;
        while ((c = std::getchar()) != EOF) {
        }
        stdin_ended.set_value();
    }).detach();
    if (ended.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready)
        say("deadline: standard input still open; ending");
    running = false;
    history_page.join();
    overlay_page.join();
    popup_page.join();
    settings_page.join();
    ui.join();
    const int64_t clips = state->history->with_db([](SqliteDb& db) -> int64_t {
        auto s = db.prepare("SELECT count(*) FROM clips");
        if (!s || !(*s)->step().value_or(false)) return -1;
        return (*s)->column_int(0).value_or(-1);
    });
    std::printf("driver: %lld clips, %d capture commits, %d history lists, %d settings updates\n",
                static_cast<long long>(clips), counts.commits.load(), counts.lists.load(), counts.settings.load());
    std::fflush(stdout);
    // The program ends without tearing the core down (its threads run to the end); so does this.
    std::_Exit(0);
}
