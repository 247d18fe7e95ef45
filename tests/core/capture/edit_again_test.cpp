/*
 * Commits a screenshot, reopens it with history_edit and checks the session that this leaves
 * behind: the frame rebuilt at monitor size, the rectangle where the picture was placed, and the
 * document or a notice in its stead. Both commands run on one dispatcher over one AppState, whose
 * capture_session carries the result from one call to the next. A clip must be in the history
 * before it can be edited, and capture_frame_info is read after the edit has answered. Clips
 * without usable parts fall back to the composed picture.
 */
#include <gtest/gtest.h>

#include <future>

#include "capture/capture_session.hpp"
#include "capture/edit_again.hpp"
#include "capture/edit_document.hpp"
#include "capture/edit_parts.hpp"
#include "capture/frame_info.hpp"
#include "commands/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "fakes/history_fixture.hpp"
#include "fakes/test_app.hpp"
#include "history/clip_edit_files.hpp"
#include "history/history_queries.hpp"
#include "image/png.hpp"
#include "runtime/app_state.hpp"

namespace vornic {
namespace {

// A screenshot committed from a 64 x 48 frame, opened again from the popup on a 1920 x 1080 monitor.
struct EditAgain : ::testing::Test {
    ::vornic::testing::FakeWorld world;
    // Members are destroyed in reverse order: the dispatcher goes first, then the state its
    // commands were registered with, then the world under both.
    std::unique_ptr<AppState> state;
    std::unique_ptr<Dispatcher> d;
    RgbaImage frame = ::vornic::testing::test_image(64, 48, 9);
    RgbaImage picture{20, 10, std::vector<uint8_t>(20 * 10 * 4, 0x77)};

    void SetUp() override {
        auto store = open_history_store(world.dir / "data");
        ASSERT_TRUE(store) << store.error().message();
        state = world.make_state(Settings{}, *store);
        d = std::make_unique<Dispatcher>(world.executor);
        // One dispatcher serves the whole test, since capture_commit and history_edit have to work
        // on the same state.
        register_all_commands(*d, *state);
    }
    std::string document(int version = 1) {
        Json doc = Json::parse(R"({"scale":1,"selection":{"x":30,"y":12,"w":20,"h":10},
          "source":{"x":30,"y":12,"w":20,"h":10},
          "annotations":[{"type":"rect","x":32,"y":14,"w":5,"h":5,"color":"#ff4d50","width":4}]})");
        // Version 2 keeps the same members, so the number alone makes the document a newer one.
        doc["version"] = version;
        return doc.dump();
    }
    Json call(Call c) {
        std::promise<Reply> reply;
        d->dispatch(std::move(c), [&reply](Reply r) { reply.set_value(std::move(r)); });
        return Json::parse(reply.get_future().get().to_wire());
    }
    // Puts a fresh 64 x 48 session in place each time, whatever an earlier edit left there. The
    // check is an EXPECT because gtest's ASSERT macros need a function that returns void.
    int64_t commit(const std::string& doc) {
        auto session = std::make_shared<CaptureSession>();
        session->id = "6f1c2b9e-1d2a-4c3b-9e8f-0a1b2c3d4e5f";
        session->frame = std::make_shared<const RgbaImage>(frame);
        state->capture_session.replace(session);
        std::vector<uint8_t> body = *encode_png(picture);
        body.insert(body.end(), doc.begin(), doc.end());
        const Json answer = call(
            Call{"capture_commit",
                 body,
                 {{"X-Session-Id", session->id}, {"X-Action", "copy"}, {"X-Edit-Length", std::to_string(doc.size())}},
                 "overlay"});
        EXPECT_TRUE(answer.contains("ok")) << answer.dump();
        return answer["ok"]["clipId"].get<int64_t>();
    }
    Json edit(int64_t id) { return call(Call{"history_edit", Json{{"id", id}}, {}, "popup"}); }
    // Crops the current session's frame by a rectangle in the form the edit information gives it;
    // empty when no session is open.
    std::optional<RgbaImage> frame_region(const Json& placed) {
        const auto session = state->capture_session.current();
        if (!session) return std::nullopt;
        return crop_image(*session->frame, placed["x"], placed["y"], placed["w"], placed["h"]);
    }
};

TEST_F(EditAgain, AScreenshotOpensWithItsUnannotatedPixelsWhereTheyWereAndItsShapes) {
    const int64_t id = commit(document());
    // The popup must exist before the edit, or finding it gone afterwards would prove nothing. The
    // overlay is not created by the test, so it can come only from the commands.
    ASSERT_TRUE(world.shell.create_window("popup", WindowKind::Popup));
    const Json opened = edit(id);
    ASSERT_TRUE(opened.contains("ok")) << opened.dump();
    EXPECT_FALSE(world.shell.window_exists("popup"));
    EXPECT_TRUE(world.shell.window_exists("overlay"));

    auto info = capture_frame_info(*state);
    ASSERT_TRUE(info);
    // The frame now has the monitor's width, not the 64 pixels of the first capture.
    EXPECT_EQ((*info)["width"], 1920);
    const Json& e = (*info)["edit"];
    EXPECT_EQ(e["clipId"], id);
    EXPECT_EQ(e["placed"], Json::parse(R"({"x":30,"y":12,"w":20,"h":10})"));
    EXPECT_EQ(e["notice"], nullptr);
    // Only the shapes are compared, because the stored document also gains the context rectangle
    // of the kept pixels.
    EXPECT_EQ(e["document"]["annotations"], Json::parse(document())["annotations"]);
    // The frame's pixels under the placed rectangle are the screen's from the first time, not the composed
    // picture's; around them is the backdrop.
    EXPECT_EQ(*frame_region(e["placed"]), *crop_image(frame, 30, 12, 20, 10));
    // The kept margin lies around it (the whole 64 x 48 frame here), the backdrop beyond.
    EXPECT_EQ(*crop_image(*state->capture_session.current()->frame, 0, 0, 64, 48), frame);
    // Index 64 * 4 is the first byte of pixel (64, 0), four bytes to a pixel: the first column to
    // the right of the kept 64 x 48 pixels.
    EXPECT_EQ(state->capture_session.current()->frame->pixels[64 * 4], kEditBackdrop);

    // Committed again from this session, the parts come from the reopened frame, the same as before.
    const std::string again = document();
    // Built by hand instead of through commit(), which would replace the reopened session with a
    // new one and leave the reopened frame untested.
    const auto session = state->capture_session.current();
    // A picture that differs from the first one, whose bytes are all 0x77, is recorded as a clip
    // of its own.
    picture.pixels[0] = 1;
    std::vector<uint8_t> body = *encode_png(picture);
    body.insert(body.end(), again.begin(), again.end());
    const Json answer = call(
        Call{"capture_commit",
             body,
             {{"X-Session-Id", session->id}, {"X-Action", "copy"}, {"X-Edit-Length", std::to_string(again.size())}},
             "overlay"});
    ASSERT_TRUE(answer.contains("ok")) << answer.dump();
    const int64_t second = answer["ok"]["clipId"];
    EXPECT_NE(second, id) << "a new clip; the old one stays";
    EXPECT_TRUE(get_clip(*state->history, id));
    // The new clip keeps the same shapes and the same pixels under its selection.
    const auto first_parts = *load_clip_edit(*state->history, id).value();
    const auto second_parts = *load_clip_edit(*state->history, second).value();
    EXPECT_EQ(read_edit_document(second_parts.document)->annotations,
              read_edit_document(first_parts.document)->annotations);
    // The same offset fits both sources: with a margin of 48 around (30, 12), each kept rectangle
    // starts at (0, 0). Their sizes may differ, as the second is cut from the larger frame, so
    // only the selection is compared.
    EXPECT_EQ(*crop_image(*decode_png(second_parts.source_png), 30, 12, 20, 10),
              *crop_image(*decode_png(first_parts.source_png), 30, 12, 20, 10));
}

TEST_F(EditAgain, PicturesWithoutReadablePartsOpenPlainAndSaySo) {
    struct Case {
        const char* name;
        std::optional<std::string> doc;  // none: an image copied from another program
        Json notice;
    };
    // The last two commit a valid document and have its file overwritten afterwards; the first has
    // no document at all and so expects a null notice.
    const Case cases[] = {
        {"plain image", std::nullopt, nullptr},
        {"newer document", document(2), "newer"},
        {"damaged document", document(), "unreadable"},
        {"huge document", document(), "unreadable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picture.pixels[0]++;
        const int64_t id =
            c.doc ? commit(*c.doc)
                  : record_clip(*state->history, world.clock, ClipContent{picture}, std::string("gimp"), 100)->id;
        // Committing a newer document keeps no parts, so they are stored directly here to get one
        // into the history. The huge case is picked by name before the last branch, which would
        // otherwise take it as well, since it too has a document.
        if (c.doc && c.notice == "newer") {
            // A later version wrote its parts: an unreadable document of its own format.
            ASSERT_TRUE(store_clip_edit(*state->history, id, *encode_png(frame), *c.doc));
        } else if (std::string_view(c.name) == "huge document") {
            // Refused by its size, before it is read.
            std::ofstream(clip_edit_document_path(*state->history, id)) << std::string(kEditDocumentMaxBytes + 1, ' ');
        } else if (c.doc) {
            std::ofstream(clip_edit_document_path(*state->history, id)) << "{\"version\":1,";
        }
        const Json opened = edit(id);
        ASSERT_TRUE(opened.contains("ok")) << opened.dump();
        const Json e = (*capture_frame_info(*state))["edit"];
        EXPECT_EQ(e["document"], nullptr);
        EXPECT_EQ(e["notice"], c.notice);
        // Without a readable document there is no selection to place by, so the whole 20 x 10
        // picture lies at the frame's origin.
        EXPECT_EQ(e["placed"], Json::parse(R"({"x":0,"y":0,"w":20,"h":10})"));
        EXPECT_EQ(*frame_region(e["placed"]), picture) << "the composed picture, as the clip shows it";
    }
}

TEST_F(EditAgain, OnlyImageClipsOpenAndBigPicturesAreCutToTheMonitor) {
    auto text = record_clip(*state->history, world.clock, ClipText{"teks"}, std::nullopt, 100);
    const Json refused = edit(text->id);
    EXPECT_TRUE(refused.contains("err")) << refused.dump();
    EXPECT_TRUE(edit(987654).contains("err"));
    // Neither the text clip nor the unknown id may leave a session behind.
    EXPECT_EQ(state->capture_session.current(), nullptr);

    RgbaImage frame_of_monitor{100, 50, std::vector<uint8_t>(100 * 50 * 4)};
    const auto big = ::vornic::testing::test_image(120, 40, 3);
    // Writes into the frame and returns where the picture went. Width 120 is cut to the frame's
    // 100, which forces x from 90 to 0. Height 40 fits, but 30 + 40 = 70 passes the bottom at 50,
    // so y moves up to 50 - 40 = 10. The cut takes the picture's right side, leaving its columns 0
    // to 99.
    const Placed p = place_on_frame(frame_of_monitor, big, 90, 30);
    EXPECT_EQ(p.x, 0u);
    EXPECT_EQ(p.y, 10u);
    EXPECT_EQ(p.width, 100u);
    EXPECT_EQ(p.height, 40u);
    EXPECT_EQ(*crop_image(frame_of_monitor, 0, 10, 100, 40), *crop_image(big, 0, 0, 100, 40));
}

}  // namespace
}  // namespace vornic
