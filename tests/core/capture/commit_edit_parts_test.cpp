/*
 * Sends capture_commit through a Dispatcher and checks what reaches the history: the picture as a
 * clip, and with it the parts for editing it again, a PNG of frame pixels and the document. The
 * fixture's commit() puts a new session in place, joins picture and document into one body and
 * waits for the reply; the tests then read clip and parts back by the returned id. A document that
 * fails its checks leaves a plain clip, while an unusable X-Edit-Length fails the call and records
 * nothing.
 */
#include <gtest/gtest.h>

#include <future>

#include "capture/capture_session.hpp"
#include "capture/edit_document.hpp"
#include "capture/edit_parts.hpp"
#include "commands/capture_commands.hpp"
#include "commands/dispatcher.hpp"
#include "fakes/history_fixture.hpp"
#include "fakes/test_app.hpp"
#include "history/clip_edit_files.hpp"
#include "history/history_queries.hpp"
#include "image/png.hpp"
#include "runtime/app_state.hpp"

namespace vornic {
namespace {

// A commit from the overlay, over the wire: the composed picture with the document after it; the frame is
// 160 x 120, the selection 20 x 10 at (30, 12).
struct CommitEditParts : ::testing::Test {
    ::vornic::testing::FakeWorld world;
    // Declared after world, so it is destroyed first, while the world it was made from still
    // exists.
    std::unique_ptr<AppState> state;
    RgbaImage frame = ::vornic::testing::test_image(160, 120, 9);
    // The composed picture of a 20 x 10 selection at (30, 12): other pixels than the frame's there.
    RgbaImage picture{20, 10, std::vector<uint8_t>(20 * 10 * 4, 0x77)};

    void SetUp() override {
        auto store = open_history_store(world.dir / "data");
        ASSERT_TRUE(store) << store.error().message();
        state = world.make_state(Settings{}, *store);
    }
    // Only the source follows the arguments; the selection and the shape stay fixed. A test can so
    // make the source disagree with the 20 x 10 picture, or leave the frame, without touching the
    // rest of the document.
    std::string document(uint32_t x = 30, uint32_t y = 12, uint32_t w = 20, uint32_t h = 10) {
        Json doc = Json::parse(R"({"version":1,"scale":1,"selection":{"x":30,"y":12,"w":20,"h":10},
          "annotations":[{"type":"rect","x":32,"y":14,"w":5,"h":5,"color":"#ff4d50","width":4}]})");
        doc["source"] = {{"x", x}, {"y", y}, {"w", w}, {"h", h}};
        return doc.dump();
    }
    // X-Edit-Length counts the document's bytes at the end of the body, which tells where the PNG
    // stops. A given length replaces the header alone; the body stays the same.
    Json commit(const std::string& doc, std::optional<std::string> length = std::nullopt) {
        auto session = std::make_shared<CaptureSession>();
        session->id = "6f1c2b9e-1d2a-4c3b-9e8f-0a1b2c3d4e5f";
        session->frame = std::make_shared<const RgbaImage>(frame);
        session->width = frame.width;
        session->height = frame.height;
        state->capture_session.replace(session);
        (void)world.shell.create_window("overlay", WindowKind::Overlay);

        std::vector<uint8_t> body = *encode_png(picture);
        body.insert(body.end(), doc.begin(), doc.end());
        Dispatcher d(world.executor);
        register_capture_commands(d, *state);
        // get() below blocks until the handler has answered, so the promise outlives the
        // callback's use of it.
        std::promise<Reply> reply;
        d.dispatch(Call{"capture_commit",
                        body,
                        {{"X-Session-Id", session->id},
                         {"X-Action", "copy"},
                         {"X-Edit-Length", length.value_or(std::to_string(doc.size()))}},
                        "overlay"},
                   [&reply](Reply r) { reply.set_value(std::move(r)); });
        return Json::parse(reply.get_future().get().to_wire());
    }
};

TEST_F(CommitEditParts, AScreenshotKeepsTheFramesPixelsUnderItsSelectionAndItsDocument) {
    const Json answer = commit(document());
    ASSERT_TRUE(answer.contains("ok")) << answer.dump();
    const int64_t id = answer["ok"]["clipId"];
    auto parts = load_clip_edit(*state->history, id);
    // Two layers: the outer value tells whether loading worked, the inner one whether the clip has
    // parts.
    ASSERT_TRUE(parts && *parts);
    // The pixels under the selection and 48 px around it, as far as the frame goes.
    auto doc = read_edit_document((*parts)->document);
    ASSERT_TRUE(doc) << doc.error().message;
    EXPECT_EQ(doc->annotations[0]["type"], "rect");
    ASSERT_TRUE(doc->context);
    // Left and top stop at 0, as 30 - 48 and 12 - 48 are negative; the right edge is 30 + 20 + 48
    // = 98 and the bottom 12 + 10 + 48 = 70, both inside the frame.
    EXPECT_EQ(edit_document_json(*doc)["context"], Json::parse(R"({"x":0,"y":0,"w":98,"h":70})"));
    auto source = decode_png((*parts)->source_png);
    ASSERT_TRUE(source);
    EXPECT_EQ(*source, *crop_image(frame, 0, 0, 98, 70));
    EXPECT_EQ(*crop_image(*source, 30, 12, 20, 10), *crop_image(frame, 30, 12, 20, 10));
    // The clip itself is the composed picture.
    EXPECT_EQ(*decode_png(::vornic::testing::read_bytes(clip_image_path(*state->history, id))), picture);
}

// A document that does not describe the picture costs the parts, never the clip.
TEST_F(CommitEditParts, ADocumentThatDoesNotFitThePictureKeepsAPlainClip) {
    // The last source has the picture's size but ends at 150 + 20 = 170 and 115 + 10 = 125, past
    // the 160 x 120 frame, so its position alone is wrong.
    const struct {
        const char* name;
        std::string doc;
        const char* logged;
    } cases[] = {
        {"not a document", "{\"version\":1", "not kept"},
        {"newer", R"({"version":2})", "newer version"},
        {"other size", document(30, 12, 21, 10), "the source is 21x10, the picture 20x10"},
        {"outside the frame", document(150, 115, 20, 10), "outside the frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        picture.pixels[0]++;  // a new clip each time
        const Json answer = commit(c.doc);
        ASSERT_TRUE(answer.contains("ok")) << answer.dump();
        const int64_t id = answer["ok"]["clipId"];
        EXPECT_TRUE(std::filesystem::exists(clip_image_path(*state->history, id)));
        auto parts = load_clip_edit(*state->history, id);
        // Having no parts is a successful load with an empty value, not an error.
        ASSERT_TRUE(parts);
        EXPECT_FALSE(*parts);
        EXPECT_FALSE(world.log.sink->matching(c.logged).empty());
    }
}

TEST_F(CommitEditParts, ALengthThatIsNoLengthOfTheBodyIsRefused) {
    // "12 " would be a possible length but for its trailing space, so the digits must fill the
    // header; 99999999 is a number but exceeds the body.
    for (const std::string length : {"x", "-1", "99999999", "12 "}) {
        const Json answer = commit(document(), length);
        EXPECT_TRUE(answer.contains("err")) << length << ": " << answer.dump();
    }
    EXPECT_TRUE(history_list(*state->history, std::nullopt, 0, 10)->empty());
}

}  // namespace
}  // namespace vornic
