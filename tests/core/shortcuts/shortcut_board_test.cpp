// Every shortcut is tried and its live state kept: a combination another program holds does not take
// the others with it, and the page can read the states and ask for a second try.
#include <gtest/gtest.h>

#include <future>

#include "commands/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "commands/settings_update.hpp"
#include "fakes/test_app.hpp"
#include "runtime/app_state.hpp"
#include "settings/settings_file.hpp"
#include "shortcuts/apply_shortcuts.hpp"
#include "shortcuts/shortcut_notice.hpp"

namespace vornic {
namespace {

using L = ShortcutLive;

struct Board : ::testing::Test {
    testing::FakeWorld world;
    std::unique_ptr<AppState> state = world.make_state();
    // The entries stand in a fixed order: openHistory, captureRegion, captureFullscreen.
    std::array<ShortcutStatus, 3> board() { return state->shortcut_board.snapshot(); }
    std::array<L, 3> lives() {
        auto b = board();
        return {b[0].live, b[1].live, b[2].live};
    }
};

// All cases run on the same state, so each call must also drop the registrations of the case
// before. An empty Shortcuts stands for the three default combinations, while nullopt switches a
// field off.
TEST_F(Board, EachFieldIsTriedWhateverBecameOfTheOnesBefore) {
    struct Case {
        const char* name;
        Shortcuts shortcuts;
        std::vector<std::string> taken;
        std::array<L, 3> lives;
        std::vector<std::string> registered;
        const char* error;  // the start of the first failure, or null
    };
    // In the last case Ctrl+Alt+V is taken, but the field that would use it is off. It is never
    // tried, so the call succeeds.
    const Case cases[] = {
        {"all free", {}, {}, {L::Active, L::Active, L::Active}, {"Ctrl+Alt+A", "Ctrl+Alt+F", "Ctrl+Alt+V"}, nullptr},
        {"first held",
         {},
         {"Ctrl+Alt+V"},
         {L::Held, L::Active, L::Active},
         {"Ctrl+Alt+A", "Ctrl+Alt+F"},
         "shortcut unavailable: Ctrl+Alt+V: HotKey already registered"},
        {"first and last held",
         {},
         {"Ctrl+Alt+V", "Ctrl+Alt+F"},
         {L::Held, L::Active, L::Held},
         {"Ctrl+Alt+A"},
         "shortcut unavailable: Ctrl+Alt+V: "},
        {"unparsable middle",
         {"Ctrl+Alt+V", "Ctrl+Alt+", "Ctrl+Alt+F"},
         {},
         {L::Active, L::Invalid, L::Active},
         {"Ctrl+Alt+F", "Ctrl+Alt+V"},
         "shortcut unavailable: Ctrl+Alt+: "},
        {"one off",
         {std::nullopt, "Ctrl+Alt+A", "Ctrl+Alt+F"},
         {"Ctrl+Alt+V"},
         {L::Off, L::Active, L::Active},
         {"Ctrl+Alt+A", "Ctrl+Alt+F"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.hotkeys.taken = c.taken;
        auto r = apply_shortcuts(*state, c.shortcuts);
        // One failed field makes the whole call fail even though the others are active. With the
        // first and last held, the error names Ctrl+Alt+V, the first in field order.
        EXPECT_EQ(r.has_value(), c.error == nullptr);
        if (!r && c.error) {
            EXPECT_EQ(r.error().message().rfind(c.error, 0), 0u) << r.error().message();
        }
        EXPECT_EQ(lives(), c.lives);
        std::vector<std::string> registered;
        for (const auto& [accel, handler] : world.hotkeys.registered)
            registered.push_back(accel);
        // The registered combinations come out sorted by name, not in field order.
        EXPECT_EQ(registered, c.registered);
        for (const auto& f : board())
            EXPECT_EQ(f.reason.empty(), f.live == L::Active || f.live == L::Off);
    }
}

TEST_F(Board, OldRegistrationsThatCannotBeClearedLeaveEveryFieldUntried) {
    // Old registrations are cleared before any field is tried. If that fails, no field is
    // attempted and all three carry the same reason.
    world.hotkeys.unregister_error = "XUngrabKey failed";
    ASSERT_FALSE(apply_shortcuts(*state, Shortcuts{}));
    for (const auto& f : board()) {
        EXPECT_EQ(f.live, L::NotTried);
        EXPECT_EQ(f.reason, "XUngrabKey failed");
    }
}

TEST_F(Board, RetryRegistersOnlyTheHeldOnesAgain) {
    world.hotkeys.taken = {"Ctrl+Alt+V"};
    (void)apply_shortcuts(*state, Shortcuts{"Ctrl+Alt+V", "Ctrl+Alt+", "Ctrl+Alt+F"});
    // Forgets the calls of the first attempt, so the list below holds only what the retry does.
    world.hotkeys.calls.clear();

    retry_shortcuts(*state);  // still held
    EXPECT_EQ(world.hotkeys.calls, std::vector<std::string>{"register:Ctrl+Alt+V"});
    // An unparsable combination stays Invalid without a new attempt, since the same text would
    // fail again. The active one is not unregistered in between, so it keeps working during a
    // retry.
    EXPECT_EQ(lives(), (std::array{L::Held, L::Invalid, L::Active}));

    world.hotkeys.taken.clear();  // the other program let go
    world.hotkeys.calls.clear();
    retry_shortcuts(*state);
    EXPECT_EQ(world.hotkeys.calls, std::vector<std::string>{"register:Ctrl+Alt+V"})
        << "neither the working one nor the unparsable one is touched";
    EXPECT_EQ(lives(), (std::array{L::Active, L::Invalid, L::Active}));
    EXPECT_TRUE(board()[0].reason.empty());
    // The shortcut now works like any other.
    world.hotkeys.press("Ctrl+Alt+V");
    EXPECT_EQ(world.threads.spawned, std::vector<std::string>{"action"});
}

// A held shortcut fails only a change of itself: changing another field goes through, and a change to
// a held combination rolls back as before.
TEST_F(Board, AHeldShortcutDoesNotBlockChangesOfTheOthers) {
    ASSERT_TRUE(save_settings(state->settings_path, state->settings.snapshot()));
    // Ctrl+Shift+H is held from the start as well, ready for the refused change further down.
    world.hotkeys.taken = {"Ctrl+Alt+V", "Ctrl+Shift+H"};
    (void)apply_shortcuts(*state, state->settings.snapshot().shortcuts);

    // Ctrl+Alt+V is still held here, which makes apply_shortcuts report a failure, yet the update
    // succeeds because the field it changes could be registered.
    auto changed = settings_update(*state, Json::parse(R"({"shortcuts": {"captureRegion": "Ctrl+Shift+R"}})"));
    ASSERT_TRUE(changed) << changed.error().message();
    EXPECT_EQ((*changed)["shortcuts"]["captureRegion"], "Ctrl+Shift+R");
    EXPECT_EQ(lives(), (std::array{L::Held, L::Active, L::Active}));
    EXPECT_EQ(board()[1].chord, "Ctrl+Shift+R");

    auto refused = settings_update(*state, Json::parse(R"({"shortcuts": {"captureFullscreen": "Ctrl+Shift+H"}})"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().rfind("shortcut unavailable: Ctrl+Shift+H: ", 0), 0u);
    // Rolling back covers both sides: the old combination is registered again and the stored
    // settings still name it.
    EXPECT_EQ(board()[2], (ShortcutStatus{"Ctrl+Alt+F", L::Active, ""})) << "the old set is back";
    EXPECT_EQ(state->settings.snapshot().shortcuts.capture_fullscreen, "Ctrl+Alt+F");

    // Switching off the held shortcut itself goes through as well, and its state turns from Held
    // to Off.
    auto off = settings_update(*state, Json::parse(R"({"shortcuts": {"openHistory": null}})"));
    ASSERT_TRUE(off) << off.error().message();
    EXPECT_EQ(lives(), (std::array{L::Off, L::Active, L::Active}));
}

// Turns the callback of dispatch into a return value by waiting for the reply. A command that
// never answered would block the test here.
Reply call(const Dispatcher& d, std::string name, const char* args) {
    std::promise<Reply> p;
    auto f = p.get_future();
    d.dispatch(Call{std::move(name), Json::parse(args), {}, "settings"}, [&p](Reply r) { p.set_value(std::move(r)); });
    return f.get();
}

TEST_F(Board, ThePageReadsTheStatesAndAsksForARetry) {
    Dispatcher d{world.executor};
    register_all_commands(d, *state);
    world.hotkeys.taken = {"Ctrl+Alt+V"};
    (void)apply_shortcuts(*state, Shortcuts{"Ctrl+Alt+V", std::nullopt, "Ctrl+Alt+F"});

    Reply r = call(d, "shortcuts_state", "{}");
    ASSERT_EQ(r.kind, Reply::Kind::Ok) << r.to_wire();
    // The whole object is compared, so a further member would fail the test. A switched-off
    // shortcut has a null chord and an empty reason.
    EXPECT_EQ(r.value, Json::parse(R"({
        "openHistory": {"chord": "Ctrl+Alt+V", "state": "held", "reason": "HotKey already registered"},
        "captureRegion": {"chord": null, "state": "off", "reason": ""},
        "captureFullscreen": {"chord": "Ctrl+Alt+F", "state": "active", "reason": ""}})"));

    world.hotkeys.taken.clear();
    r = call(d, "shortcuts_retry", "{}");
    ASSERT_EQ(r.kind, Reply::Kind::Ok) << r.to_wire();
    // The reply to a retry already carries the new states, so no second request is needed to see
    // them.
    EXPECT_EQ(r.value["openHistory"]["state"], "active");
    EXPECT_EQ(r.value["captureRegion"]["state"], "off");
}

// What the start-up notice names: the refused ones, never a working or switched-off one.
TEST(ShortcutNotice, NamesOnlyTheShortcutsThatDoNotWork) {
    const ShortcutStatus active{"Ctrl+Alt+A", L::Active, ""};
    const ShortcutStatus off{std::nullopt, L::Off, ""};
    const ShortcutStatus held{"Ctrl+Alt+V", L::Held, "grabbed"};
    const ShortcutStatus invalid{"Ctrl+Alt+", L::Invalid, "empty key"};
    // With nothing refused there is no notice at all, rather than one with an empty text.
    EXPECT_FALSE(shortcut_notice({active, off, active}));

    auto one = shortcut_notice({held, active, off});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->title, "Shortcut tidak aktif");
    // The text is Indonesian and says that the combination could not be registered.
    EXPECT_EQ(one->text.rfind("Ctrl+Alt+V tidak bisa didaftarkan", 0), 0u) << one->text;
    EXPECT_EQ(one->text.find("Ctrl+Alt+A"), std::string::npos);

    auto both = shortcut_notice({held, invalid, active});
    ASSERT_TRUE(both);
    // An unparsable combination gets its own sentence, saying that it is not a known one, in the
    // same notice as the held one.
    EXPECT_NE(both->text.find("Ctrl+Alt+ bukan kombinasi yang dikenal"), std::string::npos) << both->text;
}

}  // namespace
}  // namespace vornic
