#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <future>

#include "capture/capture_session.hpp"
#include "commands/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "commands/settings_update.hpp"
#include "fakes/drain_workers.hpp"
#include "fakes/fake_pins.hpp"
#include "fakes/history_fixture.hpp"
#include "fakes/test_app.hpp"
#include "history/history_queries.hpp"
#include "image/png.hpp"
#include "pins/pin_clip.hpp"
#include "pins/pins_file.hpp"
#include "runtime/app_state.hpp"
#include "util/file_io.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;
using ::vornic::testing::test_image;

TEST(PinsFile, TheListIsReadBackAsWritten) {
    const std::vector<KeptPin> pins = {{12, {100, -80, 1.0}}, {7, {2560, 40, 2.5}}};
    auto read = read_pins_text(pins_text(pins));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, pins);
    EXPECT_EQ(*read_pins_text(R"({"version":1,"pins":[]})"), std::vector<KeptPin>{});
}

TEST(PinsFile, ListsThatAreNotOneAreRefusedWithWhere) {
    const std::pair<const char*, const char*> cases[] = {
        {"[]", "document"},
        {R"({"version":2,"pins":[]})", "version"},
        {R"({"version":1,"pins":[],"more":1})", "document"},
        {R"({"version":1,"pins":{}})", "pins"},
        {R"({"version":1,"pins":[{"clipId":0,"x":1,"y":1,"zoom":1}]})", "pins[0].clipId"},
        {R"({"version":1,"pins":[{"clipId":1,"x":1.5,"y":1,"zoom":1}]})", "pins[0].x"},
        {R"({"version":1,"pins":[{"clipId":1,"x":1,"y":99999999,"zoom":1}]})", "pins[0].y"},
        {R"({"version":1,"pins":[{"clipId":1,"x":1,"y":1,"zoom":0}]})", "pins[0].zoom"},
        {R"({"version":1,"pins":[{"clipId":1,"x":1,"y":1}]})", "pins[0]"},
        {R"({"version":1,"pins":[[[[[[1]]]]]]})", "pins[0]"},
        {R"({"version":1,"version":1,"pins":[]})", "version"},
    };
    for (const auto& [text, says] : cases) {
        auto read = read_pins_text(text);
        ASSERT_FALSE(read) << text;
        EXPECT_NE(read.error().find(says), std::string::npos) << text << ": " << read.error();
    }
    std::vector<KeptPin> many(kMaxPins + 1, KeptPin{1, {0, 0, 1}});
    EXPECT_FALSE(read_pins_text(pins_text(many)));
    EXPECT_FALSE(read_pins_text(std::string(kPinsFileMaxBytes + 1, ' ')));
}

struct Pins : ::testing::Test {
    ::vornic::testing::FakeWorld world;
    ::vornic::testing::FakePinBoard board;
    std::unique_ptr<AppState> state;
    RgbaImage picture = test_image(30, 20, 4);
    int64_t image = 0;
    int64_t text = 0;

    void SetUp() override {
        auto store = open_history_store(world.dir / "data");
        ASSERT_TRUE(store) << store.error().message();
        state = world.make_state(Settings{}, *store);
        state->services.pins = &board;
        fs::create_directories(state->data_dir);  // where the program keeps its history
        image = record_clip(*state->history, world.clock, ClipContent{picture}, std::string("gimp"), 100)->id;
        text = record_clip(*state->history, world.clock, ClipText{"teks"}, std::nullopt, 100)->id;
    }
    // The state goes before the pool: every task still queued has to be done first. Once each of the
    // pool's two threads holds one of two tasks that wait for each other, all that came before is done.
    void TearDown() override { settle(); }
    std::vector<KeptPin> kept() {
        auto text = read_file<std::string>(pins_file_path(state->data_dir));
        if (!text) return {};
        return read_pins_text(*text).value_or(std::vector<KeptPin>{{-1, {}}});
    }
    // The pins' events are carried out on the blocking pool: waits until what was handed to it is done.
    void settle() {
        testing::drain_two_threads([&](std::function<void()> task) { world.executor.spawn_blocking(std::move(task)); });
    }
};

TEST_F(Pins, AnImageClipIsPinnedWithItsPixelsWhereAskedOrNextToThePointer) {
    auto at_place = open_pin(*state, image, PinPlace{300, 200, 1.0});
    ASSERT_TRUE(at_place) << at_place.error().message();
    world.screens.pointer = Point{50, 60};
    auto at_pointer = open_pin(*state, image);
    ASSERT_TRUE(at_pointer);
    EXPECT_NE(*at_place, *at_pointer) << "several pins at once, each its own";

    ASSERT_EQ(board.shown.size(), 2u);
    EXPECT_EQ(*board.shown[*at_place].image, picture);
    EXPECT_EQ(board.shown[*at_place].place, (PinPlace{300, 200, 1.0}));
    EXPECT_EQ(board.shown[*at_pointer].place, (PinPlace{50 + kPinPointerGap, 60 + kPinPointerGap, 1.0}));
    EXPECT_EQ(kept(), (std::vector<KeptPin>{{image, {300, 200, 1.0}}, {image, {66, 76, 1.0}}}));

    // No pin of a text, of a clip that is gone, or when the window cannot be made; none listed either.
    EXPECT_FALSE(open_pin(*state, text));
    EXPECT_FALSE(open_pin(*state, 9999));
    board.refuse = true;
    EXPECT_FALSE(open_pin(*state, image));
    EXPECT_EQ(state->pins.all().size(), 2u);
    EXPECT_EQ(kept().size(), 2u);
}

TEST_F(Pins, APinsRequestsMoveCopySaveEditAndClose) {
    world.folders.paths["pictures"] = world.dir / "pictures";
    const int64_t pin = *open_pin(*state, image, PinPlace{10, 10, 1.0});

    handle_pin_event(*state, {pin, PinRequest::Moved, {400, 30, 2.0}});
    EXPECT_EQ(kept(), (std::vector<KeptPin>{{image, {400, 30, 2.0}}}));

    handle_pin_event(*state, {pin, PinRequest::Copy, {400, 30, 2.0}});
    ASSERT_EQ(world.clipboard.writes.size(), 1u);
    EXPECT_EQ(std::get<RgbaImage>(world.clipboard.writes[0]), picture);

    handle_pin_event(*state, {pin, PinRequest::Save, {400, 30, 2.0}});
    const fs::path folder = world.dir / "pictures" / "Vornic";
    ASSERT_TRUE(fs::is_directory(folder));
    ASSERT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_EQ(::vornic::testing::read_bytes(fs::directory_iterator(folder)->path()),
              ::vornic::testing::read_bytes(clip_image_path(*state->history, image)));

    handle_pin_event(*state, {pin, PinRequest::EditAgain, {400, 30, 2.0}});
    EXPECT_TRUE(world.shell.window_exists("overlay"));
    EXPECT_TRUE(state->capture_session.current());

    handle_pin_event(*state, {pin, PinRequest::Closed, {400, 30, 2.0}});
    EXPECT_TRUE(state->pins.all().empty());
    EXPECT_TRUE(kept().empty());
    // A closed pin's late requests do nothing.
    handle_pin_event(*state, {pin, PinRequest::Copy, {}});
    EXPECT_EQ(world.clipboard.writes.size(), 1u);
}

TEST_F(Pins, ThePinsComeBackAtTheNextStartWhereTheyWereUnlessTheirClipIsGone) {
    const int64_t gone =
        record_clip(*state->history, world.clock, ClipContent{test_image(5, 5, 1)}, std::nullopt, 100)->id;
    ASSERT_TRUE(write_pins_file(state->data_dir, {{image, {120, 340, 1.5}}, {gone, {0, 0, 1.0}}, {text, {1, 1, 1.0}}}));
    ASSERT_TRUE(history_delete(*state->history, gone));

    start_pins(*state, false);
    EXPECT_TRUE(board.shown.empty()) << "restoring is off";

    // The pictures are decoded on the pool; a pin opened meanwhile is listed beside the restored ones.
    start_pins(*state, true);
    const auto opened = open_pin(*state, image, PinPlace{5, 6, 1.0});
    ASSERT_TRUE(opened);
    settle();
    ASSERT_EQ(board.shown.size(), 2u);
    const auto restored = std::ranges::find_if(board.shown, [&](const auto& s) { return s.first != *opened; });
    EXPECT_EQ(restored->second.place, (PinPlace{120, 340, 1.5}));
    EXPECT_EQ(*restored->second.image, picture);
    auto listed = kept();
    std::ranges::sort(listed, {}, [](const KeptPin& k) { return k.place.x; });
    EXPECT_EQ(listed, (std::vector<KeptPin>{{image, {5, 6, 1.0}}, {image, {120, 340, 1.5}}}));
    board.user({*opened, PinRequest::Closed, {5, 6, 1.0}});
    settle();

    // The window's own events reach the list through the blocking pool.
    board.user({board.shown.begin()->first, PinRequest::Closed, {120, 340, 1.5}});
    settle();
    EXPECT_TRUE(state->pins.all().empty());
    EXPECT_TRUE(kept().empty());

    // A list that is not one is left alone, and said so.
    std::ofstream(pins_file_path(state->data_dir)) << "{\"version\":1,\"pins\":[{}]}";
    start_pins(*state, true);
    settle();
    EXPECT_TRUE(board.shown.empty());
    EXPECT_FALSE(world.log.sink->matching("the list of pins is not read: pins[0]").empty());
    std::ofstream(pins_file_path(state->data_dir)) << std::string(kPinsFileMaxBytes + 1, ' ');
    start_pins(*state, true);
    EXPECT_TRUE(board.shown.empty());
    EXPECT_FALSE(world.log.sink->matching("the list of pins is not read: it has more than").empty());
}

}  // namespace
}  // namespace vornic

namespace vornic {
namespace {

// The overlay's pin: the commit records the clip (whatever the history setting says) and pins it where
// the selection lay on the screen.
TEST_F(Pins, TheOverlaysPinCommitsAClipAndPinsItWhereTheSelectionLay) {
    state->settings.update([](Settings& s) { s.capture.add_to_history = false; });
    Dispatcher d(world.executor);
    register_all_commands(d, *state);
    auto session = std::make_shared<CaptureSession>();
    session->id = "6f1c2b9e-1d2a-4c3b-9e8f-0a1b2c3d4e5f";
    session->x = 1920;  // the second monitor
    session->y = 0;
    session->frame = std::make_shared<const RgbaImage>(test_image(64, 48, 9));
    state->capture_session.replace(session);

    const RgbaImage composed = test_image(20, 10, 7);
    const std::string doc =
        R"({"version":1,"scale":1,"source":{"x":30,"y":12,"w":20,"h":10},"selection":{"x":30,"y":12,"w":20,"h":10},"annotations":[]})";
    std::vector<uint8_t> body = *encode_png(composed);
    body.insert(body.end(), doc.begin(), doc.end());
    std::promise<Reply> reply;
    d.dispatch(Call{"capture_commit",
                    body,
                    {{"X-Session-Id", session->id}, {"X-Action", "pin"}, {"X-Edit-Length", std::to_string(doc.size())}},
                    "overlay"},
               [&reply](Reply r) { reply.set_value(std::move(r)); });
    const Json answer = Json::parse(reply.get_future().get().to_wire());
    ASSERT_TRUE(answer.contains("ok")) << answer.dump();
    const int64_t clip = answer["ok"]["clipId"];
    ASSERT_EQ(board.shown.size(), 1u);
    EXPECT_EQ(board.shown.begin()->second.place, (PinPlace{1950, 12, 1.0}));
    EXPECT_EQ(*board.shown.begin()->second.image, composed);
    EXPECT_EQ(kept(), (std::vector<KeptPin>{{clip, {1950, 12, 1.0}}}));
}

}  // namespace
}  // namespace vornic

namespace vornic {
namespace {

// The settings page's switch: its patch turns restoring off and on again, and the file says so.
TEST_F(Pins, TheRestoreSwitchIsAPatchLikeAnyOther) {
    auto off = settings_update(*state, Json::parse(R"({"pins": {"restore": false}})"));
    ASSERT_TRUE(off) << off.error().message();
    EXPECT_EQ((*off)["pins"], Json::parse(R"({"restore": false})"));
    EXPECT_FALSE(state->settings.snapshot().pins.restore);
    auto on = settings_update(*state, Json::parse(R"({"pins": {"restore": true}})"));
    ASSERT_TRUE(on);
    EXPECT_TRUE(state->settings.snapshot().pins.restore);
    EXPECT_FALSE(on->contains("pins"));
    EXPECT_FALSE(settings_update(*state, Json::parse(R"({"pins": {"restore": 1}})")));
}

}  // namespace
}  // namespace vornic

namespace vornic {
namespace {

// Moves of several pins reach the list from the blocking pool at once: the file is always a whole list,
// and the last one written has every pin's last place.
TEST_F(Pins, ChangesKeptAtOnceLeaveAWholeNewestList) {
    std::vector<int64_t> pins;
    for (int i = 0; i < 4; ++i)
        pins.push_back(*open_pin(*state, image, PinPlace{i, i, 1.0}));
    start_pins(*state, false);
    for (int round = 1; round <= 25; ++round)
        for (size_t i = 0; i < pins.size(); ++i)
            board.user({pins[i], PinRequest::Moved, {round * 10, int32_t(i), 1.0}});
    settle();
    const auto list = kept();
    EXPECT_EQ(list.size(), 4u);
    EXPECT_TRUE(std::all_of(list.begin(), list.end(), [](const KeptPin& k) { return k.place.x == 250; }));
    EXPECT_TRUE(world.log.sink->matching("could not keep the list of pins").empty());
}

}  // namespace
}  // namespace vornic
