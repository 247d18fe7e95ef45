#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>

#include "capture/capture_session.hpp"
#include "fakes/test_app.hpp"
#include "history/history_store.hpp"
#include "scheme/frame_bmp.hpp"
#include "scheme/frame_pixels.hpp"
#include "scheme/resource_handler.hpp"
#include "scheme/resource_routes.hpp"

namespace vornic {
namespace {

using testing::FakeWorld;

const std::string kSessionId = "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f0";

ResponseBody bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

void write_file(const std::filesystem::path& p, const std::string& content) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

uint32_t u32_at(const ResponseBody& b, size_t off) {
    return uint32_t(b[off]) | uint32_t(b[off + 1]) << 8 | uint32_t(b[off + 2]) << 16 | uint32_t(b[off + 3]) << 24;
}

uint16_t u16_at(const ResponseBody& b, size_t off) { return uint16_t(b[off] | b[off + 1] << 8); }

class ResourceRoutes : public ::testing::Test {
protected:
    ResourceRoutes() {
        write_file(state->history->thumbs_dir() / "42.png", "thumb of 42");
        write_file(state->history->images_dir() / "42.png", "image of 42");
    }

    // Answers the raw path through the scheme handler: the request thread it starts runs here on a thread
    // of the test's, and the response comes from there.
    ResourceResponse serve(const std::string& raw) {
        std::promise<std::pair<ResourceResponse, std::thread::id>> answer;
        auto got = answer.get_future();
        handle_resource_request(*state, raw, [&answer](ResourceResponse r) {
            answer.set_value({std::move(r), std::this_thread::get_id()});
        });
        EXPECT_EQ(got.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
            << "answered on the shell's thread: " << raw;
        EXPECT_EQ(world.threads.spawned.back(), "resource-request");
        std::thread request(world.threads.take_next());
        request.join();
        auto [response, thread] = got.get();
        EXPECT_NE(thread, std::this_thread::get_id()) << "answered on the shell's thread: " << raw;
        return response;
    }

    void start_session(RgbaImage frame) {
        auto s = std::make_shared<CaptureSession>();
        s->id = kSessionId;
        s->mode = CaptureMode::Region;
        s->width = frame.width;
        s->height = frame.height;
        s->frame = std::make_shared<const RgbaImage>(std::move(frame));
        state->capture_session.replace(std::move(s));
    }

    static std::shared_ptr<HistoryStore> open_store(const std::filesystem::path& dir) {
        auto store = open_history_store(dir);
        EXPECT_TRUE(store) << store.error().message();
        return store ? *store : nullptr;
    }

    FakeWorld world;
    // A real store; its database file sits next to the two folders, out of the routes' reach.
    std::unique_ptr<AppState> state = world.make_state({}, open_store(world.dir / "data"));
};

void expect_headers(const ResourceResponse& r, const std::string& type, const std::string& cache) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Content-Type", type}, {"Cache-Control", cache}, {"Access-Control-Allow-Origin", "*"}};
    EXPECT_EQ(r.headers, expected);
}

void expect_not_found(const ResourceResponse& r, const std::string& what) {
    EXPECT_EQ(r.status, 404) << what;
    EXPECT_TRUE(r.body.empty()) << what;
    expect_headers(r, "text/plain", "no-store");
}

TEST_F(ResourceRoutes, ServesClipFilesForEveryFormOfTheAddress) {
    struct Case {
        std::string raw;
        std::string body;
    };
    const Case cases[] = {
        {"/thumb%2F42", "thumb of 42"},     {"/thumb/42", "thumb of 42"},    {"/thumb%2F42/", "thumb of 42"},
        {"/thumb%2F42?v=3", "thumb of 42"}, {"//thumb/42//", "thumb of 42"}, {"/thumb%2F%2B42", "thumb of 42"},
        {"/thumb%2F042", "thumb of 42"},    {"/image%2F42", "image of 42"},  {"/image/+0042", "image of 42"},
    };
    for (const auto& c : cases) {
        const auto r = serve(c.raw);
        EXPECT_EQ(r.status, 200) << c.raw;
        EXPECT_EQ(r.body, bytes_of(c.body)) << c.raw;
        expect_headers(r, "image/png", "max-age=31536000, immutable");
    }
}

TEST_F(ResourceRoutes, AnswersNotFoundForEverythingElse) {
    const std::string cases[] = {
        "/thumb%2Fabc",
        "/thumb%2F",
        "/thumbs%2F42",
        "/thumb%2F4%2F2",
        "/thumb//42",
        "/thumb/42/x",
        "/thumb%zz42",
        "/Thumb%2F42",
        "/thumb%2F43",  // no such clip, or a deleted one
        "/thumb%2F+",
        "/thumb%2F-",
        "/thumb%2F4 2",
        "/thumb%2F 42",
        "/thumb%2F0x2A",
        "/thumb%2F42.png",
        "/thumb%2F%2B-42",
        "/thumb%2F9223372036854775808",
        "/image%2F-1",
        "/image%2F..%2Fhistory.db",
        "/image%2F..",
        "/image%2F%2E%2E%2Fthumbs%2F42",
        "/",
        "",
        "/frame",
        "/other%2F42",
    };
    for (const auto& raw : cases)
        expect_not_found(serve(raw), raw);
}

TEST_F(ResourceRoutes, WithoutARequestThreadTheAnswerIsNotFoundAtOnce) {
    world.threads.spawn_error = "Resource temporarily unavailable";
    std::optional<ResourceResponse> answer;
    handle_resource_request(*state, "/thumb%2F42", [&answer](ResourceResponse r) { answer = std::move(r); });
    ASSERT_TRUE(answer);
    expect_not_found(*answer, "no thread");
}

TEST_F(ResourceRoutes, NegativeIdsReadTheirOwnFile) {
    write_file(state->history->images_dir() / "-1.png", "minus one");
    write_file(state->history->images_dir() / "0.png", "zero");
    EXPECT_EQ(serve("/image%2F-1").body, bytes_of("minus one"));
    EXPECT_EQ(serve("/image%2F-0").body, bytes_of("zero"));
    EXPECT_EQ(serve("/image%2F-9223372036854775808").status, 404);
}

TEST_F(ResourceRoutes, DeletedClipFileIsNotFound) {
    ASSERT_EQ(serve("/thumb%2F42").status, 200);
    std::filesystem::remove(state->history->thumbs_dir() / "42.png");
    expect_not_found(serve("/thumb%2F42"), "deleted thumbnail");
}

TEST_F(ResourceRoutes, NoHistoryStoreMeansNotFound) {
    state = world.make_state();
    expect_not_found(serve("/thumb%2F42"), "no store");
    expect_not_found(route_resource(ResourceSources{}, "image/42"), "no folders");
}

// 3 x 2 pixels; some stored alpha is 0 or partial, which a frame served to the page gives as 255.
RgbaImage mixed_alpha_frame() {
    RgbaImage frame{3, 2, {}};
    for (uint8_t i = 0; i < 6; ++i) {
        const uint8_t alpha = i % 3 == 0 ? 0 : (i % 3 == 1 ? 128 : 255);
        frame.pixels.insert(frame.pixels.end(), {uint8_t(10 * i), uint8_t(10 * i + 1), uint8_t(10 * i + 2), alpha});
    }
    return frame;
}

TEST_F(ResourceRoutes, ServesTheCurrentFrameAsOpaqueTopDownBmp) {
    const RgbaImage frame = mixed_alpha_frame();
    start_session(frame);

    const auto r = serve("/frame%2F" + kSessionId);
    ASSERT_EQ(r.status, 200);
    expect_headers(r, "image/bmp", "no-store");
    const auto& b = r.body;
    ASSERT_EQ(b.size(), 54u + 3 * 2 * 4);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(u32_at(b, 2), 54u + 3 * 2 * 4);
    EXPECT_EQ(u32_at(b, 6), 0u);
    EXPECT_EQ(u32_at(b, 10), 54u);
    EXPECT_EQ(u32_at(b, 14), 40u);
    EXPECT_EQ(u32_at(b, 18), 3u);
    EXPECT_EQ(int32_t(u32_at(b, 22)), -2);
    EXPECT_EQ(u16_at(b, 26), 1);
    EXPECT_EQ(u16_at(b, 28), 32);
    EXPECT_EQ(u32_at(b, 30), 0u);
    EXPECT_EQ(u32_at(b, 34), 3u * 2 * 4);
    EXPECT_EQ(u32_at(b, 38), 2835u);
    EXPECT_EQ(u32_at(b, 42), 2835u);
    EXPECT_EQ(u32_at(b, 46), 0u);
    EXPECT_EQ(u32_at(b, 50), 0u);
    for (size_t i = 0; i < 6; ++i) {
        const uint8_t* px = &b[54 + 4 * i];
        EXPECT_EQ(px[0], frame.pixels[4 * i + 2]) << "blue of pixel " << i;
        EXPECT_EQ(px[1], frame.pixels[4 * i + 1]) << "green of pixel " << i;
        EXPECT_EQ(px[2], frame.pixels[4 * i + 0]) << "red of pixel " << i;
        EXPECT_EQ(px[3], 255) << "alpha of pixel " << i;
    }
}

TEST_F(ResourceRoutes, ServesOnlyTheExactCurrentSessionId) {
    start_session(RgbaImage{1, 1, {1, 2, 3, 4}});
    std::string upper = kSessionId;
    for (auto& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    std::string bare = kSessionId;
    std::erase(bare, '-');
    const std::string other_session = "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f1";
    const std::string not_current[] = {
        upper, "{" + kSessionId + "}", "urn:uuid:" + kSessionId, bare, other_session, "not-a-session", kSessionId + "0",
    };
    for (const auto& id : not_current)
        expect_not_found(serve("/frame%2F" + id), id);
    EXPECT_EQ(serve("/frame%2F" + kSessionId).status, 200);
    EXPECT_EQ(serve("/frame/" + kSessionId + "/").status, 200);

    {
        state->capture_session.replace(nullptr);  // committed or cancelled
    }
    expect_not_found(serve("/frame%2F" + kSessionId), "ended session");
}

TEST_F(ResourceRoutes, ServesTheCurrentFrameAsOpaqueRawPixels) {
    const RgbaImage frame = mixed_alpha_frame();
    start_session(frame);

    const auto r = serve("/pixels%2F" + kSessionId);
    ASSERT_EQ(r.status, 200);
    expect_headers(r, "application/octet-stream", "no-store");
    ASSERT_EQ(r.body.size(), 3u * 2 * 4) << "the pixels alone, no header";
    for (size_t i = 0; i < 6; ++i) {
        for (size_t c = 0; c < 3; ++c)
            EXPECT_EQ(r.body[4 * i + c], frame.pixels[4 * i + c]) << "channel " << c << " of pixel " << i;
        EXPECT_EQ(r.body[4 * i + 3], 255) << "alpha of pixel " << i;
    }

    // Only the exact current session, as for the BMP.
    expect_not_found(serve("/pixels%2F0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f1"), "another session");
    expect_not_found(serve("/pixels%2Fnot-a-session"), "not a session id");
    state->capture_session.replace(nullptr);
    expect_not_found(serve("/pixels%2F" + kSessionId), "ended session");
}

TEST(EncodeFramePixels, RefusesPixelBuffersThatDoNotMatchTheSizeAndReusesALetGoBody) {
    EXPECT_FALSE(encode_frame_pixels(RgbaImage{2, 2, std::vector<uint8_t>(12)}));
    EXPECT_FALSE(encode_frame_pixels(RgbaImage{2, 2, std::vector<uint8_t>(20)}));
    const auto empty = encode_frame_pixels(RgbaImage{0, 0, {}});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    // Large enough to be kept (1 MiB); the second frame is written over the first one's memory.
    auto spare = std::make_shared<SpareBlock>();
    const uint8_t* first_memory = nullptr;
    {
        const auto body = encode_frame_pixels(RgbaImage{512, 512, std::vector<uint8_t>(size_t(512) * 512 * 4, 0x11)},
                                              BodyAllocator<uint8_t>(spare));
        ASSERT_TRUE(body);
        first_memory = body->data();
    }
    RgbaImage second{512, 512, std::vector<uint8_t>(size_t(512) * 512 * 4)};
    for (size_t i = 0; i < second.pixels.size(); ++i)
        second.pixels[i] = uint8_t(i * 7);
    const auto reused = encode_frame_pixels(second, BodyAllocator<uint8_t>(spare));
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->data(), first_memory);
    for (size_t i = 0; i < second.pixels.size(); ++i)
        ASSERT_EQ((*reused)[i], i % 4 == 3 ? 255 : second.pixels[i]) << "byte " << i;
}

TEST(ParseClipId, AcceptsOnlyPlainDecimalIntegersInRange) {
    struct Case {
        std::string text;
        std::optional<int64_t> id;
    };
    const Case cases[] = {
        {"42", 42},
        {"+42", 42},
        {"042", 42},
        {"-1", -1},
        {"-0", 0},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1e3", std::nullopt},
        {"4\xD9\xA2", std::nullopt},  // a non-ASCII digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_clip_id(c.text), c.id) << c.text;
}

TEST(IsUuidText, AcceptsTheFourTextForms) {
    const std::string h = "0F1e2d3c-4b5a-4978-8695-a4b3c2d1e0f0";
    EXPECT_TRUE(is_uuid_text(h));
    EXPECT_TRUE(is_uuid_text("{" + h + "}"));
    EXPECT_TRUE(is_uuid_text("urn:uuid:" + h));
    EXPECT_TRUE(is_uuid_text("0F1e2d3c4b5a49788695a4b3c2d1e0f0"));
    EXPECT_FALSE(is_uuid_text("0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0fg"));
    EXPECT_FALSE(is_uuid_text("0f1e2d3c4-b5a-4978-8695-a4b3c2d1e0f0"));
    EXPECT_FALSE(is_uuid_text("{" + h));
    EXPECT_FALSE(is_uuid_text("URN:UUID:" + h));
    EXPECT_FALSE(is_uuid_text("0f1e2d3c4b5a49788695a4b3c2d1e0f"));
    EXPECT_FALSE(is_uuid_text(""));
}

TEST(EncodeFrameBmp, RefusesPixelBuffersThatDoNotMatchTheSize) {
    EXPECT_FALSE(encode_frame_bmp(RgbaImage{2, 2, std::vector<uint8_t>(12)}));
    EXPECT_FALSE(encode_frame_bmp(RgbaImage{2, 2, std::vector<uint8_t>(20)}));
    const auto empty = encode_frame_bmp(RgbaImage{0, 0, {}});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 54u);
}

TEST(EncodeFrameBmp, ABodyLetGoIsWrittenOverByTheNextFrameOfItsSize) {
    // Large enough to be kept: 1024 x 256 pixels is 1 MiB.
    RgbaImage first{1024, 256, std::vector<uint8_t>(size_t(1024) * 256 * 4, 0x11)};
    RgbaImage second{1024, 256, std::vector<uint8_t>(size_t(1024) * 256 * 4)};
    for (size_t i = 0; i < second.pixels.size(); ++i)
        second.pixels[i] = uint8_t(i * 7);
    auto spare = std::make_shared<SpareBlock>();

    const uint8_t* first_memory = nullptr;
    {
        const auto body = encode_frame_bmp(first, BodyAllocator<uint8_t>(spare));
        ASSERT_TRUE(body);
        first_memory = body->data();
    }
    {
        const auto reused = encode_frame_bmp(second, BodyAllocator<uint8_t>(spare));
        ASSERT_TRUE(reused);
        EXPECT_EQ(reused->data(), first_memory);
        const auto fresh = encode_frame_bmp(second);
        ASSERT_TRUE(fresh);
        EXPECT_TRUE(*reused == *fresh) << "nothing of the first frame shows through";
    }

    // A frame of another size gets memory of its own; a body too small to keep leaves the kept one.
    {
        const auto other = encode_frame_bmp(RgbaImage{1024, 257, std::vector<uint8_t>(size_t(1024) * 257 * 4)},
                                            BodyAllocator<uint8_t>(spare));
        ASSERT_TRUE(other);
        EXPECT_NE(other->data(), first_memory);
    }
    {
        const auto small = encode_frame_bmp(RgbaImage{2, 2, std::vector<uint8_t>(16)}, BodyAllocator<uint8_t>(spare));
        ASSERT_TRUE(small);
    }
    std::byte* kept = spare->take(kBmpHeaderSize + size_t(1024) * 257 * 4);
    EXPECT_NE(kept, nullptr) << "the body let go last is the one kept";
    spare->give(kept, kBmpHeaderSize + size_t(1024) * 257 * 4);
}

}  // namespace
}  // namespace vornic
