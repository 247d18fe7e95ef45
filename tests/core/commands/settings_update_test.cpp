/*
 * Exercises settings_update against fake system services: a JSON patch is checked, applied to the
 * hotkeys and the login item, saved, and announced with an event. The tests look at the settings
 * in memory, the file on disk and the recorded calls, because a refused patch must leave the old
 * settings standing everywhere. Failures fall into two groups: a bad value, a hotkey that cannot
 * be set or a failed save refuses the update, while a failed event or login item does not.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "commands/app_commands.hpp"
#include "commands/settings_update.hpp"
#include "fakes/test_app.hpp"
#include "runtime/app_state.hpp"
#include "settings/settings_file.hpp"
#include "settings/settings_json.hpp"
#include "shortcuts/apply_shortcuts.hpp"

namespace vornic {
namespace {

// Reads the bytes unchanged, without translating line ends, so that two reads can be compared
// exactly. A file that cannot be opened gives an empty string.
std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct SettingsUpdate : ::testing::Test {
    testing::FakeWorld world;
    std::unique_ptr<AppState> state = world.make_state();

    // Starts from a saved file and registered shortcuts, then clears the recorded hotkey calls, so
    // that whatever a test finds there came from its own update.
    void SetUp() override {
        ASSERT_TRUE(save_settings(state->settings_path, state->settings.snapshot()));
        ASSERT_TRUE(apply_shortcuts(*state, state->settings.snapshot().shortcuts));
        world.hotkeys.calls.clear();
    }
    Result<Json> update(const char* patch) { return settings_update(*state, Json::parse(patch)); }
    std::string file() { return read_file(state->settings_path); }
};

TEST_F(SettingsUpdate, EmptyPatchSavesAndAnnouncesWithoutTouchingTheSystem) {
    // The file that SetUp wrote is removed, so its presence afterwards proves that even an empty
    // patch saves.
    std::filesystem::remove(state->settings_path);
    auto r = update("{}");
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, settings_to_json(Settings{}));
    EXPECT_TRUE(std::filesystem::exists(state->settings_path));
    EXPECT_TRUE(world.hotkeys.calls.empty());
    EXPECT_TRUE(world.autostart.calls.empty());
    auto events = world.shell.events_snapshot();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "settings:changed");
    // The event carries the whole resulting document, the same as the reply, and not just the
    // patch.
    EXPECT_EQ(events[0].second.dump(), r->dump());
}

TEST_F(SettingsUpdate, AcceptedPatches) {
    struct Case {
        const char* patch;
        const char* pointer;
        Json expected;
    };
    // Numbers out of range are pulled to the nearest bound instead of being refused: 10 becomes 50
    // and 999999 becomes 5000. A null saveDir is a legal value, and a file name pattern keeps its
    // outer spaces and unknown placeholders as written.
    const Case cases[] = {
        {R"({"history": {"maxItems": 10}})", "/history/maxItems", 50},
        {R"({"history": {"maxItems": 999999}})", "/history/maxItems", 5000},
        {R"({"history": {"ignoredApps": ["KeePass.exe"]}})", "/history/ignoredApps", Json::array({"KeePass.exe"})},
        {R"({"capture": {"saveDir": null}})", "/capture/saveDir", nullptr},
        {R"({"capture": {"saveDir": "D:\\Shots"}})", "/capture/saveDir", "D:\\Shots"},
        {R"({"capture": {"fileNamePattern": " shot {unknown} "}})", "/capture/fileNamePattern", " shot {unknown} "},
    };
    // The cases share one state, so later patches land on top of earlier ones. Each case checks
    // just the member it points to, in the reply, in memory and in the file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.patch);
        auto r = update(c.patch);
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(r->at(Json::json_pointer(c.pointer)), c.expected);
        EXPECT_EQ(settings_to_json(state->settings.snapshot()).at(Json::json_pointer(c.pointer)), c.expected);
        EXPECT_EQ(Json::parse(file()).at(Json::json_pointer(c.pointer)), c.expected);
    }
}

TEST_F(SettingsUpdate, RejectedPatchesChangeNothing) {
    struct Case {
        const char* patch;
        const char* code;
        const char* message_prefix;
    };
    // Covers null where none is allowed, a wrong type, patterns that are empty or hold a slash or
    // a bar, and patches that are no object at all. The shortcut case collides with openHistory,
    // which is Ctrl+Alt+V by default, so the lower-case spelling must count as the same keys.
    const Case cases[] = {
        {R"({"capture": {"saveToDisk": null}})", "invalid_settings", "invalid settings: "},
        {R"({"history": {"maxItems": "many"}})", "invalid_settings", "invalid settings: "},
        {R"({"capture": {"fileNamePattern": "a/b"}})", "invalid_settings", "invalid settings: capture.fileNamePattern"},
        {R"({"capture": {"fileNamePattern": ""}})", "invalid_settings", "invalid settings: capture.fileNamePattern"},
        {R"({"capture": {"fileNamePattern": "x|y"}})", "invalid_settings", "invalid settings: capture.fileNamePattern"},
        {R"({"shortcuts": {"captureRegion": "ctrl+alt+v"}})", "invalid_settings",
         "invalid settings: shortcuts: duplicate"},
        {R"({"general": null})", "invalid_settings", "invalid settings: "},
        {"null", "invalid_settings", "invalid settings: "},
        {"5", "invalid_settings", "invalid settings: "},
        {R"("text")", "invalid_settings", "invalid settings: "},
    };
    const std::string before = file();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.patch);
        auto r = update(c.patch);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code(), c.code);
        // With position 0, rfind can match at the very start and nowhere else, so a result of 0
        // means that the message begins with the prefix. The rest of the text is left open.
        EXPECT_EQ(r.error().message().rfind(c.message_prefix, 0), 0u) << r.error().message();
    }
    // Checked once after the loop, so a trace left by any of the cases shows here. The empty
    // hotkey list means that these patches are refused before the system is touched, even the one
    // with the duplicate shortcut.
    EXPECT_EQ(file(), before);
    EXPECT_EQ(state->settings.snapshot(), Settings{});
    EXPECT_TRUE(world.hotkeys.calls.empty());
    EXPECT_TRUE(world.shell.events_snapshot().empty());
}

// A change names what changed, never the values (a folder or a program's name is the user's business); a
// refused patch writes no line.
TEST_F(SettingsUpdate, AChangeIsLoggedByTheMembersItNames) {
    // An object without members, such as general here, is logged by its own name, as there is
    // nothing below it to name. The refused patch in the middle is why two lines are expected and
    // not three.
    ASSERT_TRUE(update(R"({"capture": {"saveDir": "/home/u/secret-shots", "saveToDisk": true}, "general": {}})"));
    ASSERT_FALSE(update(R"({"history": {"maxItems": "many"}})"));
    ASSERT_TRUE(update(R"({"history": {"ignoredApps": ["KeePassXC"]}})"));
    const auto lines = world.log.sink->matching("[vornic_lib::settings] settings changed");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with(
        "[INFO][vornic_lib::settings] settings changed: capture.saveDir, capture.saveToDisk, general"))
        << lines[0];
    EXPECT_TRUE(lines[1].ends_with("settings changed: history.ignoredApps")) << lines[1];
    // The whole log is searched and not just the two lines above, so no other message may give the
    // values away either.
    for (const auto& l : world.log.sink->lines()) {
        EXPECT_EQ(l.find("secret-shots"), std::string::npos) << l;
        EXPECT_EQ(l.find("KeePassXC"), std::string::npos) << l;
    }
}

TEST_F(SettingsUpdate, NullShortcutReregistersTheOthers) {
    ASSERT_TRUE(update(R"({"shortcuts": {"openHistory": null}})"));
    // A change to one shortcut drops the whole set and registers what is left: openHistory is null
    // now, so two of the three come back.
    EXPECT_EQ(world.hotkeys.calls,
              (std::vector<std::string>{"unregister_all", "register:Ctrl+Alt+A", "register:Ctrl+Alt+F"}));
    EXPECT_EQ(world.hotkeys.registered.size(), 2u);
}

TEST_F(SettingsUpdate, TakenShortcutRollsBackToTheOldSet) {
    // The fake refuses this combination. The old set is cleared before new shortcuts are
    // registered, so the failure has to put it back: three are registered again, Ctrl+Alt+V among
    // them, and the file keeps its old text.
    world.hotkeys.taken = {"Ctrl+Shift+H"};
    const std::string before = file();
    auto r = update(R"({"shortcuts": {"openHistory": "Ctrl+Shift+H"}})");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code(), "shortcut_unavailable");
    EXPECT_EQ(r.error().message().rfind("shortcut unavailable: Ctrl+Shift+H: ", 0), 0u) << r.error().message();
    EXPECT_EQ(file(), before);
    EXPECT_EQ(world.hotkeys.registered.size(), 3u);
    EXPECT_TRUE(world.hotkeys.registered.count("Ctrl+Alt+V"));
}

TEST_F(SettingsUpdate, ShortcutsThatCannotBeClearedChangeNothing) {
    // Here the clearing itself fails, so the message carries the system's error without naming a
    // shortcut, unlike the case where one is taken.
    world.hotkeys.unregister_error = "XUngrabKey failed";
    const std::string before = file();
    auto r = update(R"({"shortcuts": {"openHistory": "Ctrl+Shift+H"}})");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "shortcut unavailable: XUngrabKey failed");
    EXPECT_EQ(file(), before);
    EXPECT_EQ(state->settings.snapshot(), Settings{});
    EXPECT_TRUE(world.shell.events_snapshot().empty());
}

TEST_F(SettingsUpdate, AnEventThatCannotBeSentStillSaves) {
    world.shell.fail_ops.insert("emit");
    auto r = update(R"({"general": {"theme": "dark"}})");
    ASSERT_TRUE(r);
    EXPECT_EQ(Json::parse(file())["general"]["theme"], "dark");
    EXPECT_EQ(state->settings.snapshot().general.theme, "dark");
    // The journal holds the attempt although it failed, which shows that the event was tried and
    // that its failure did not turn the update into an error.
    EXPECT_EQ(world.journal.only({"emit:"}), std::vector<std::string>{"emit:settings:changed"});
}

TEST_F(SettingsUpdate, UnparsableShortcutNamesTheString) {
    // A string that ends in a plus sign names no key. The error quotes it as it was written in the
    // patch.
    auto r = update(R"({"shortcuts": {"captureFullscreen": "Ctrl+Alt+"}})");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message().rfind("shortcut unavailable: Ctrl+Alt+: ", 0), 0u) << r.error().message();
}

TEST_F(SettingsUpdate, LoginItemFailureIsOnlyLogged) {
    world.autostart.error = "access denied";
    auto r = update(R"({"general": {"launchAtLogin": true}})");
    // The update succeeds and keeps the wanted value even though the login item could not be set.
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["general"]["launchAtLogin"], true);
    EXPECT_EQ(world.autostart.calls, std::vector<bool>{true});
    EXPECT_EQ(world.log.sink->matching("[WARN][vornic_lib] could not update autostart: access denied").size(), 1u);
    // Unchanged on the next update: the login item is not touched again.
    ASSERT_TRUE(update(R"({"general": {"theme": "dark"}})"));
    EXPECT_EQ(world.autostart.calls.size(), 1u);
}

TEST_F(SettingsUpdate, SaveFailureKeepsTheDocument) {
    auto blocked = world.make_state();
    // A file where the settings folder should be makes the save fail.
    std::filesystem::create_directories(blocked->settings_path.parent_path().parent_path());
    // Whatever stands at the settings folder's path is cleared, so that a plain file can take its
    // name. The folder above it has to exist, or that file could not be written and the save would
    // not be blocked.
    std::filesystem::remove_all(blocked->settings_path.parent_path());
    std::ofstream(blocked->settings_path.parent_path()) << "not a folder";
    auto r = settings_update(*blocked, Json::parse(R"({"general": {"theme": "dark"}})"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code(), "io");
    // The settings in memory must not run ahead of the file: the save failed, so the theme is
    // still "system" and not "dark".
    EXPECT_EQ(blocked->settings.snapshot().general.theme, "system");
}

TEST(DataOpenFolder, OpensTheDataDirectoryOrFailsInternal) {
    testing::FakeWorld world;
    auto state = world.make_state();
    ASSERT_TRUE(data_open_folder(*state));
    EXPECT_EQ(world.launcher.opened, std::vector<std::filesystem::path>{state->data_dir});
    // The launcher's own error text is passed on behind the "internal error: " prefix.
    world.launcher.error = "No such file or directory";
    auto r = data_open_folder(*state);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "internal error: No such file or directory");
}

}  // namespace
}  // namespace vornic
