#include <gtest/gtest.h>

#include <future>
#include <type_traits>

#include "commands/dispatcher.hpp"
#include "commands/folder_pick_command.hpp"
#include "fakes/fake_folder_picker.hpp"
#include "fakes/test_app.hpp"
#include "text/utf8_path.hpp"

namespace vornic {
namespace {

struct FolderPickTest : ::testing::Test {
    testing::FakeWorld world;
    std::unique_ptr<AppState> state = world.make_state();
    testing::FakeFolderPicker picker;
    Dispatcher dispatcher{world.executor};

    void SetUp() override { register_folder_pick_command(dispatcher, *state, picker); }
    std::string call() {
        std::promise<Reply> p;
        auto f = p.get_future();
        dispatcher.dispatch(Call{"settings_pick_folder", Json::object(), {}, "settings"},
                            [&p](Reply r) { p.set_value(std::move(r)); });
        return f.get().to_wire();
    }
    void set_save_dir(std::optional<std::string> dir) {
        Settings s = state->settings.snapshot();
        s.capture.save_dir = std::move(dir);
        state->settings.replace(s);
    }
};

TEST_F(FolderPickTest, AnswersTheChosenFolderOrNullAndChangesNoSetting) {
    const Settings before = state->settings.snapshot();
    EXPECT_EQ(call(), R"({"ok":null})");  // cancelled
    std::filesystem::create_directories(world.dir / "Gambar saya");
    picker.answer = std::optional(world.dir / "Gambar saya");
    const Json chosen = {{"ok", path_to_valid_utf8(world.dir / "Gambar saya")}};
    EXPECT_EQ(call(), chosen.dump());
    // Saving the choice is the page's edit, as for a typed folder.
    EXPECT_EQ(state->settings.snapshot(), before);
    EXPECT_FALSE(std::filesystem::exists(state->settings_path));
    EXPECT_EQ(picker.starts.size(), 2u);
}

TEST_F(FolderPickTest, AFolderWhoseNameIsNoUtf8IsRefusedNotKeptAsAnotherName) {
    // Windows names are UTF-16: a narrow name goes through the code page and always reads back.
    if constexpr (std::is_same_v<std::filesystem::path::value_type, wchar_t>)
        GTEST_SKIP() << "file names are not bytes here";
    // Latin-1 "Bilder-\xe4": kept as text, it would name a folder that does not exist.
    const auto legacy = world.dir / std::string("Bilder-\xe4");
    std::filesystem::create_directories(legacy);
    picker.answer = std::optional(legacy);
    const std::string answer = call();
    EXPECT_NE(answer.find(R"("code":"internal")"), std::string::npos) << answer;
    EXPECT_NE(answer.find("the chosen folder cannot be kept in the settings: "), std::string::npos) << answer;
    EXPECT_FALSE(state->settings.snapshot().capture.save_dir);
}

TEST_F(FolderPickTest, AChooserThatCannotBeShownIsAnInternalError) {
    picker.answer = std::unexpected<std::string>("the folder chooser is already open");
    EXPECT_EQ(call(), R"({"err":{"code":"internal","message":"internal error: the folder chooser is already open"}})");
}

TEST_F(FolderPickTest, OpensAtTheFolderInForceOrItsNearestExistingParent) {
    const auto pictures = world.dir / "pictures";
    const auto chosen = world.dir / "shots";
    std::filesystem::create_directories(chosen / "2026");
    struct Case {
        const char* what;
        std::optional<std::string> save_dir;
        bool pictures_exist;
        std::filesystem::path want;
    };
    const Case cases[] = {
        {"a set folder that exists", (chosen / "2026").string(), false, chosen / "2026"},
        {"a set folder not made yet", (chosen / "later" / "deeper").string(), false, chosen},
        {"no folder set: Pictures/Vornic not made yet", std::nullopt, true, pictures},
        {"a blank folder is the default one", std::string("  "), true, pictures},
        {"the default folder once it exists", std::nullopt, true, pictures / "Vornic"},
        {"nothing of the default folder exists", std::nullopt, false, world.dir.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(pictures);
        if (c.pictures_exist) std::filesystem::create_directories(pictures);
        if (c.want == pictures / "Vornic") std::filesystem::create_directories(c.want);
        set_save_dir(c.save_dir);
        EXPECT_EQ(folder_pick_start(*state), c.want);
    }
    // The chooser is asked to open there.
    set_save_dir((chosen / "2026").string());
    (void)call();
    EXPECT_EQ(picker.starts.back(), chosen / "2026");
}

TEST_F(FolderPickTest, NoKnownFolderOpensWhereTheSystemChooses) {
    world.folders.errors["pictures"] = "no Pictures folder";
    EXPECT_EQ(folder_pick_start(*state), std::filesystem::path());
}

}  // namespace
}  // namespace vornic
