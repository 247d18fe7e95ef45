// The ingest worker records while page commands list, pin, delete, clear and activate at the same
// time. Run under the tsan preset this also proves the locking; in every build it checks that no
// clip is lost or recorded twice.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <random>
#include <set>
#include <thread>

#include "clipboard/ingest.hpp"
#include "commands/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "fakes/scripted_source.hpp"
#include "fakes/test_app.hpp"
#include "history/history_queries.hpp"
#include "history/history_store.hpp"
#include "history/record_clip.hpp"
#include "runtime/app_state.hpp"

namespace vornic {
namespace {

// Hands out a new text on every read, so each burst is new content.
class CountingReader : public ClipboardReader {
public:
    ClipboardRead<std::vector<std::string>> read_files() override {
        return std::unexpected(ClipboardReadError::NotAvailable);
    }
    ClipboardRead<std::string> read_text() override { return "clip " + std::to_string(next++); }
    ClipboardRead<std::string> read_html() override { return std::unexpected(ClipboardReadError::NotAvailable); }
    std::optional<uint64_t> current_change() override { return std::nullopt; }
    ClipboardImageRead read_image(uint64_t) override { return std::unexpected(ClipboardReadError::NotAvailable); }
    std::atomic<int> next{0};
};

Reply call(const Dispatcher& d, const std::string& name, Json args) {
    std::promise<Reply> p;
    auto f = p.get_future();
    d.dispatch(Call{name, std::move(args), {}, "popup"}, [&p](Reply r) { p.set_value(std::move(r)); });
    return f.get();
}

TEST(ConcurrentHistory, IngestAndCommandsTogether) {
    testing::FakeWorld world;
    CountingReader reader;
    Services services = world.services();
    auto store = open_history_store(world.dir / "data");
    ASSERT_TRUE(store);
    AppState state(Services{services.clock, services.sleeper, services.shell, reader, services.clipboard_writer,
                            services.clipboard_watcher, services.input, services.hotkeys, services.autostart,
                            services.screens, services.grabber, services.folders, services.launcher, services.random,
                            services.threads, services.log, services.executor, services.os_name},
                   *store, world.dir / "settings.json", world.dir / "data", Settings{});
    state.settings.update([&](Settings& s) { s.history.max_items = 5000; });
    state.settings.update([&](Settings& s) { s.history.paste_on_select = false; });
    Dispatcher d(world.executor);
    register_all_commands(d, state);

    std::vector<int64_t> victims;
    for (int i = 0; i < 20; ++i) {
        auto r = record_clip(*state.history, world.clock, ClipText{"victim " + std::to_string(i)}, std::nullopt, 5000);
        ASSERT_TRUE(r);
        victims.push_back(r->id);
    }

    constexpr int kBursts = 300;
    testing::ScriptedSource source(world.clock);
    for (int i = 0; i < kBursts; ++i)
        source.event({"editor.exe", false}).quiet();
    std::thread ingest([&] { run_clipboard_ingest(source, state); });

    std::atomic<bool> done{false};
    std::vector<std::thread> clients;
    for (int t = 0; t < 3; ++t) {
        clients.emplace_back([&, t] {
            std::mt19937 rng(t);
            size_t victim = t;
            while (!done) {
                Reply list =
                    call(d, "history_list", {{"query", t == 0 ? Json("clip") : Json()}, {"offset", 0}, {"limit", 50}});
                ASSERT_EQ(list.kind, Reply::Kind::Ok);
                if (list.value.empty()) continue;
                const int64_t id = list.value[rng() % list.value.size()]["id"];
                switch (rng() % 4) {
                    case 0: call(d, "history_set_pinned", {{"id", id}, {"pinned", bool(rng() % 2)}}); break;
                    case 1: call(d, "history_activate", {{"id", id}, {"mode", "copy"}}); break;
                    case 2:
                        if (victim < victims.size()) {
                            // The clear may have taken it already.
                            Reply r = call(d, "history_delete", {{"id", victims[victim]}});
                            EXPECT_TRUE(r.kind == Reply::Kind::Ok || r.value["code"] == "not_found") << r.to_wire();
                            victim += 3;
                        }
                        break;
                    case 3: call(d, "history_get_text", {{"id", id}}); break;
                }
            }
        });
    }
    // One clear in the middle removes what is unpinned at that moment; it must not disturb the worker.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(call(d, "history_clear", {{"keepPinned", true}}).kind, Reply::Kind::Ok);

    ingest.join();
    done = true;
    for (auto& c : clients)
        c.join();

    // Every burst became exactly one new clip with its own id, announced once, ids rising.
    std::vector<int64_t> added;
    for (auto& [name, payload] : world.shell.events_snapshot())
        if (name == "history:changed" && payload["reason"] == "added") added.push_back(payload["id"]);
    ASSERT_EQ(added.size(), size_t(kBursts));
    EXPECT_TRUE(std::is_sorted(added.begin(), added.end()));
    EXPECT_EQ(std::set<int64_t>(added.begin(), added.end()).size(), added.size());

    // No text is stored twice, and the database is intact.
    std::set<std::string> texts;
    auto list = *history_list(*state.history, std::nullopt, 0, 200);
    for (uint32_t offset = 0; !list.empty();
         offset += 200, list = *history_list(*state.history, std::nullopt, offset, 200))
        for (auto& item : list)
            EXPECT_TRUE(texts.insert(item["preview"].get<std::string>()).second) << item.dump();
    auto ok = state.history->with_db([](SqliteDb& db) -> Result<std::string> {
        auto stmt = db.prepare("PRAGMA integrity_check");
        if (!stmt) return fail(stmt.error());
        if (auto row = (*stmt)->step(); !row || !*row) return fail(AppError::internal("no row"));
        return (*stmt)->column_text(0);
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, "ok");
}

}  // namespace
}  // namespace vornic
