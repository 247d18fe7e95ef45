#include <gtest/gtest.h>

#include <thread>

#include "capture/capture_session.hpp"
#include "capture/commit_capture.hpp"
#include "clipboard/ingest.hpp"
#include "fakes/scripted_source.hpp"
#include "fakes/test_app.hpp"
#include "history/clip_recognition.hpp"
#include "history/history_events.hpp"
#include "history/history_store.hpp"
#include "history/image_recognition.hpp"
#include "history/record_clip.hpp"
#include "history/recognition_worker.hpp"
#include "image/png.hpp"
#include "runtime/app_state.hpp"

namespace vornic {
namespace {

using namespace std::chrono_literals;

// Names each picture by its width.
class WidthReader final : public TextRecognizer {
public:
    OsResult<RecognizedContent> recognize(const RgbaImage& image, const std::vector<std::string>&) override {
        return RecognizedContent{"lebar " + std::to_string(image.width), {}};
    }
};

// Both ways a picture enters the history, a copy in another program and a screenshot, hand it to the
// recognition worker.
struct EveryPictureIsRead : ::testing::Test {
    testing::FakeWorld world;
    std::unique_ptr<AppState> state;
    std::shared_ptr<WidthReader> reader = std::make_shared<WidthReader>();
    std::thread worker;

    void SetUp() override {
        auto store = open_history_store(world.dir / "data");
        ASSERT_TRUE(store) << store.error().message();
        state = world.make_state(Settings{}, *store);
        state->services.recognizer = reader;
        // A picture already waiting: once it is read, the worker's look into the database at its start
        // is over, and only a picture handed to it can wake it.
        auto waiting = record_clip(*state->history, world.clock, RgbaImage{1, 1, {1, 2, 3, 255}}, std::nullopt, 100);
        ASSERT_TRUE(waiting);
        start_image_recognition(*state);
        auto body = world.threads.take_next();
        ASSERT_TRUE(body);
        worker = std::thread(std::move(body));
        ASSERT_EQ(words(waiting->id), "lebar 1");
        world.clock.advance(1000);
    }
    void TearDown() override {
        if (state->recognition) state->recognition->stop();
        if (worker.joinable()) worker.join();
    }
    // The stored words of a clip, once the worker says it has read them ("history:changed").
    std::string words(int64_t id) {
        for (size_t seen = 0;; ++seen) {
            if (!world.shell.wait_for_events(seen + 1, 10s)) return "<not read>";
            const auto events = world.shell.events_snapshot();
            if (events[seen].first == "history:changed" && events[seen].second == history_updated_payload(id)) break;
        }
        auto r = get_recognition(*state->history, id);
        return r && !r->waiting ? r->text : "<not stored>";
    }
};

TEST_F(EveryPictureIsRead, ACopiedPictureAndAScreenshotAreBothRead) {
    testing::ScriptedSource source(world.clock);
    world.clipboard.image = RgbaImage{3, 2, std::vector<uint8_t>(24, 9)};
    source.event({"viewer", false}).quiet();
    run_clipboard_ingest(source, *state);
    const auto copied = get_clip(*state->history, 2);
    ASSERT_TRUE(copied);
    EXPECT_EQ(words(copied->id), "lebar 3");

    auto session = std::make_shared<CaptureSession>();
    session->id = "5a0c7e1b-8f2d-4d3c-9b1a-aabbccddeeff";
    state->capture_session.replace(session);
    (void)world.shell.create_window("overlay", WindowKind::Overlay);
    auto committed =
        commit_capture(*state, session->id, "copy", *encode_png(RgbaImage{5, 2, std::vector<uint8_t>(40, 7)}));
    ASSERT_TRUE(committed && committed->clip_id) << (committed ? "" : committed.error().message());
    EXPECT_EQ(words(*committed->clip_id), "lebar 5");
}

}  // namespace
}  // namespace vornic
