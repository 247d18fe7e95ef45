// Copied secrets: recorded, masked or left out as the settings say, removed on time, and the
// clipboard emptied of them only while it still holds them. The log names their kind alone.
#include <gtest/gtest.h>

#include "clipboard/clip_expiry.hpp"
#include "clipboard/ingest.hpp"
#include "fakes/scripted_source.hpp"
#include "fakes/test_app.hpp"
#include "history/history_queries.hpp"
#include "history/history_store.hpp"
#include "history/recognized_secret.hpp"
#include "history/record_clip.hpp"
#include "runtime/app_state.hpp"

namespace vornic {
namespace {

constexpr const char* kToken = "ghp_1a2B3c4D5e6F7g8H9i0JkLmNoPqRsTuVa3f9";
constexpr const char* kCard = "Kartu saya 4012 8888 8888 1881 exp 12/29";

struct SecretIngest : ::testing::Test {
    testing::FakeWorld world;
    std::unique_ptr<AppState> state;
    testing::ScriptedSource source{world.clock};

    void start(SecretHandling handling, uint32_t expiry_minutes = 0) {
        Settings s;
        s.history.secret_handling = handling;
        s.history.secret_expiry_minutes = expiry_minutes;
        state = world.make_state_with_history(s);
        ASSERT_TRUE(state);
    }
    void copy(const std::string& text) {
        world.clipboard.text = text;
        source.event({"gedit", false}).quiet();
        run_clipboard_ingest(source, *state);
    }
    Json clips() {
        auto list = history_list(*state->history, std::nullopt, 0, 200);
        EXPECT_TRUE(list);
        return list ? *list : Json::array();
    }
    void expect_log_free_of(const std::string& secret) {
        for (const auto& line : world.log.sink->lines())
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
};

TEST_F(SecretIngest, EachHandlingRecordsMasksOrLeavesOut) {
    const struct {
        SecretHandling handling;
        size_t rows;
        const char* preview;  // of the secret's row, when there is one
    } cases[] = {
        {SecretHandling::Record, 2, kToken},
        {SecretHandling::Mask, 2, "token GitHub \u2022\u2022\u2022\u2022a3f9"},
        {SecretHandling::Skip, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(secret_handling_name(c.handling)));
        start(c.handling);
        ASSERT_TRUE(clear_history(*state->history, false));
        copy("catatan rapat besok");  // no secret: recorded the same way in every case
        copy(kToken);
        const Json list = clips();
        ASSERT_EQ(list.size(), c.rows);
        EXPECT_EQ(list.back()["preview"], "catatan rapat besok");
        if (c.preview) {
            EXPECT_EQ(list[0]["preview"], c.preview);
            EXPECT_EQ(list[0].contains("secretKind"), c.handling == SecretHandling::Mask);
        } else {
            EXPECT_EQ(world.log.sink->matching("text clip taken for a secret (github), not recorded").size(), 1u);
        }
        if (c.handling != SecretHandling::Record) expect_log_free_of("4D5e6F7g8H9i");
        state.reset();
    }
}

TEST_F(SecretIngest, AMaskedSecretGoesOnTimeAndTheClipboardIsEmptiedOnlyWhileItHoldsIt) {
    const struct {
        const char* name;
        const char* clipboard_at_expiry;  // none: the clipboard holds the secret still
        bool emptied;
    } cases[] = {
        {"still the secret", nullptr, true},
        {"another copy since", "teks lain", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(SecretHandling::Mask, 1);
        copy(kCard);
        copy("catatan");
        ASSERT_EQ(clips().size(), 2u);
        world.clipboard.text = c.clipboard_at_expiry ? c.clipboard_at_expiry : kCard;
        world.clipboard.writes.clear();

        world.clock.advance(59'000);
        expire_clips(*state);
        EXPECT_EQ(clips().size(), 2u) << "a minute has not passed";
        world.clock.advance(1'000);
        expire_clips(*state);
        const Json list = clips();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]["preview"], "catatan");
        if (c.emptied) {
            ASSERT_EQ(world.clipboard.writes.size(), 1u);
            EXPECT_EQ(std::get<std::string>(world.clipboard.writes[0]), "");
        } else {
            EXPECT_TRUE(world.clipboard.writes.empty());
            EXPECT_EQ(world.clipboard.text, std::optional<std::string>(c.clipboard_at_expiry));
        }
        expect_log_free_of("8888 8888");
        state.reset();
    }
}

// An image whose words held a secret is masked with a removal time; the clipboard still holding that
// image is emptied, one holding another image is left alone.
TEST_F(SecretIngest, AnExpiredImageEmptiesTheClipboardOnlyWhileItHoldsThatImage) {
    const auto pixels = [](uint8_t shade) { return RgbaImage{4, 3, std::vector<uint8_t>(4 * 3 * 4, shade)}; };
    for (const bool same : {true, false}) {
        SCOPED_TRACE(same ? "the same image" : "another image");
        start(SecretHandling::Mask, 1);
        auto shot = record_clip(*state->history, world.clock, pixels(90), std::nullopt, 100);
        ASSERT_TRUE(shot);
        auto marked = store_masked_recognition(
            *state->history, shot->id, ClipSecret{"github", "gambar: token GitHub", world.clock.now_ms() + 60'000});
        ASSERT_TRUE(marked && *marked);
        world.clipboard.text.reset();
        world.clipboard.image = pixels(same ? 90 : 91);
        world.clipboard.writes.clear();

        world.clock.advance(60'000);
        expire_clips(*state);
        EXPECT_EQ(clips().size(), 0u);
        if (same) {
            ASSERT_EQ(world.clipboard.writes.size(), 1u);
            EXPECT_EQ(std::get<std::string>(world.clipboard.writes[0]), "");
        } else {
            EXPECT_TRUE(world.clipboard.writes.empty());
        }
        state.reset();
    }
}

TEST_F(SecretIngest, TheExpiryThreadStartsOnlyWhenSomethingCanExpire) {
    start(SecretHandling::Mask, 0);
    start_clip_expiry_if_needed(*state);
    EXPECT_TRUE(world.threads.spawned.empty());
    state.reset();
    start(SecretHandling::Mask, 5);
    start_clip_expiry_if_needed(*state);
    start_clip_expiry_if_needed(*state);
    EXPECT_EQ(world.threads.spawned, std::vector<std::string>{"clip-expiry"});
    // A clip recorded with a removal time by an earlier run goes even when expiry is now off.
    copy(kToken);
    state.reset();
    world.threads.spawned.clear();
    start(SecretHandling::Mask, 0);
    start_clip_expiry_if_needed(*state);
    EXPECT_EQ(world.threads.spawned, std::vector<std::string>{"clip-expiry"});
}

}  // namespace
}  // namespace vornic
