/*
 * Runs image recognition the way the program wires it, from a recorded image to a search hit, with
 * a stub in place of the text reader. An image goes into the history store and is queued; a real
 * thread runs the worker, which reads it and announces the update; the test waits for that event
 * before it asks the dispatcher for the list. The wait is needed because the reading happens on
 * the other thread and the list could otherwise be asked for too early.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "commands/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "commands/settings_update.hpp"
#include "fakes/history_fixture.hpp"
#include "fakes/test_app.hpp"
#include "history/history_events.hpp"
#include "history/image_recognition.hpp"
#include "history/recognition_worker.hpp"
#include "history/record_clip.hpp"

namespace vornic {
namespace {

using namespace std::chrono_literals;

class ReceiptReader final : public TextRecognizer {
public:
    // The first requested language ends the text, so a search hit also shows which languages the
    // reader was given: "Struk belanja ind" when "ind" comes first, "Struk belanja eng" once the
    // setting names "eng".
    OsResult<RecognizedContent> recognize(const RgbaImage&, const std::vector<std::string>& languages) override {
        return RecognizedContent{"Struk belanja " + (languages.empty() ? std::string() : languages.front()), {}};
    }
};

// The program's wiring of recognition: a recorded image is read by the worker and then found by the
// popup's search; the setting turns the reading off and on.
struct RecognitionCommandsTest : ::testing::Test {
    testing::FakeWorld world;
    std::unique_ptr<AppState> state;
    std::unique_ptr<Dispatcher> dispatcher;
    std::thread worker_thread;

    void SetUp() override {
        auto store = open_history_store(world.dir / "data");
        ASSERT_TRUE(store);
        state = world.make_state({}, *store);
        // The recognizer is put into the services before recognition starts. The thread body that
        // the start hands to the fake is then taken and run on a real thread.
        state->services.recognizer = std::make_shared<ReceiptReader>();
        start_image_recognition(*state);
        ASSERT_TRUE(state->recognition);
        auto body = world.threads.take_next();
        ASSERT_TRUE(body);
        worker_thread = std::thread(std::move(body));
        dispatcher = std::make_unique<Dispatcher>(world.executor);
        register_all_commands(*dispatcher, *state);
    }
    void TearDown() override {
        // Stopping comes before the join, which would otherwise wait for a worker that was never
        // told to end. The checks cover a SetUp that failed halfway, since TearDown runs then too.
        if (state && state->recognition) state->recognition->stop();
        if (worker_thread.joinable()) worker_thread.join();
    }
    Json list(const char* query) {
        std::promise<Reply> p;
        auto f = p.get_future();
        dispatcher->dispatch(Call{"history_list",
                                  Json{{"query", query ? Json(query) : Json()}, {"offset", 0}, {"limit", 10}},
                                  {},
                                  "popup"},
                             [&p](Reply r) { p.set_value(std::move(r)); });
        return Json::parse(f.get().to_wire())["ok"];
    }
    int64_t copy_image(uint8_t seed) {
        auto r = record_clip(*state->history, world.clock, testing::test_image(4, 4, seed), std::nullopt, 100);
        EXPECT_TRUE(r);
        queue_recognition(*state, *r, ClipKind::Image);
        world.clock.advance(1);
        return r->id;
    }
    // The worker's "history:changed" for the clip.
    bool wait_updated(int64_t id) {
        // The scan begins at the first event, so an update that came before the call is found too.
        // Each round waits up to 10 s for one event more than was already looked at, and passes
        // over events that do not match.
        for (size_t seen = 0;; ++seen) {
            if (!world.shell.wait_for_events(seen + 1, 10s)) return false;
            auto events = world.shell.events_snapshot();
            if (events[seen].first == "history:changed" && events[seen].second == history_updated_payload(id))
                return true;
        }
    }
};

TEST_F(RecognitionCommandsTest, ACopiedImageIsFoundByItsWordsAndTheSettingStopsAndResumesTheReading) {
    const int64_t first = copy_image(1);
    ASSERT_TRUE(wait_updated(first));
    Json found = list("STRUK");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["textMatch"]["excerpt"], "Struk belanja ind");

    ASSERT_TRUE(settings_update(*state, Json::parse(R"({"history": {"recognizeText": false}})")));
    const int64_t second = copy_image(2);
    // Off: the new image waits in the database, and the list does not claim it is being read.
    for (const Json& item : list(nullptr))
        EXPECT_FALSE(item.contains("recognitionWaiting")) << item.dump();
    ASSERT_TRUE(settings_update(
        *state, Json::parse(R"({"history": {"recognizeText": true, "recognitionLanguages": ["eng"]}})")));
    // The second image is not queued again here: turning the setting back on is what gets it read,
    // and with the new language.
    ASSERT_TRUE(wait_updated(second));
    found = list("belanja eng");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["id"], second);
    EXPECT_EQ(list("struk").size(), 2u);
}

}  // namespace
}  // namespace vornic
