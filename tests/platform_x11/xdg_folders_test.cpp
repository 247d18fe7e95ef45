/*
 * Checks which data, config, pictures and log folders XdgFolders reports for a given environment
 * and user-dirs.dirs file. Both tests walk a table of cases and give the class a lookup over a
 * fixed map in place of the process environment. The first compares each answer with an expected
 * path or an expected failure. The second writes a real user-dirs.dirs into a temporary config
 * folder and, where a case allows it, also compares with the xdg-user-dir program, which must then
 * be installed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "fakes/temp_dir.hpp"
#include "x_session.hpp"
#include "xdg_folders.hpp"

namespace vornic::testing {
namespace {

using Env = std::map<std::string, std::string>;
using std::filesystem::path;

// The closure owns the map, so the returned function stays usable after the argument is gone. A
// name missing from the map gives none, while one mapped to "" gives an empty string, which lets a
// case tell unset from empty.
x11::EnvLookup lookup(Env env) {
    return [env = std::move(env)](const std::string& name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
}

// Turns a failure into text, so comparing it with a wanted path shows the error message instead of
// reading a value that is not there.
std::string text_of(const OsResult<path>& p) { return p ? p->string() : "error: " + p.error(); }

TEST(XdgFolders, FollowTheEnvironment) {
    // The word "error" in an expectation column marks a result that must fail; it is not a path.
    struct Case {
        const char* name;
        Env env;
        const char* data;
        const char* config;
        const char* pictures;
        const char* logs;
    };
    // The tilde in "~/s" is not expanded, so that value counts as relative and the logs fall back
    // to /home/u/.local/state. The /home/u/Pictures results rely on the machine having no
    // user-dirs.dirs in /home/u/.config or /no/such/config.
    const Case cases[] = {
        {"only HOME",
         {{"HOME", "/home/u"}},
         "/home/u/.local/share",
         "/home/u/.config",
         "/home/u/Pictures",
         "/home/u/.local/state/com.vornic-app.desktop"},
        {"every variable",
         {{"HOME", "/home/u"},
          {"XDG_DATA_HOME", "/data"},
          {"XDG_CONFIG_HOME", "/no/such/config"},
          {"XDG_STATE_HOME", "/state"}},
         "/data",
         "/no/such/config",
         "/home/u/Pictures",
         "/state/com.vornic-app.desktop"},
        {"empty and relative values count as unset",
         {{"HOME", "/home/u"}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", "rel/config"}, {"XDG_STATE_HOME", "~/s"}},
         "/home/u/.local/share",
         "/home/u/.config",
         "/home/u/Pictures",
         "/home/u/.local/state/com.vornic-app.desktop"},
        {"no HOME", {}, "error", "error", "error", "error"},
        {"no HOME but the variables",
         {{"XDG_DATA_HOME", "/data"}, {"XDG_CONFIG_HOME", "/config"}, {"XDG_STATE_HOME", "/state"}},
         "/data",
         "/config",
         "error",
         "/state/com.vornic-app.desktop"},
        {"a relative HOME", {{"HOME", "home/u"}}, "error", "error", "error", "error"},
    };
    for (const auto& c : cases) {
        x11::XdgFolders folders(lookup(c.env));
        auto check = [&](const OsResult<path>& got, const char* want, const char* which) {
            // Wrapped in std::string to compare characters; two bare const char pointers would
            // compare addresses.
            if (std::string(want) == "error")
                EXPECT_FALSE(got) << c.name << " " << which << ": " << text_of(got);
            else
                EXPECT_EQ(text_of(got), want) << c.name << " " << which;
        };
        check(folders.local_data(), c.data, "data");
        check(folders.roaming_config(), c.config, "config");
        check(folders.pictures(), c.pictures, "pictures");
        check(folders.log_dir(), c.logs, "logs");
    }
}

// The pictures folder named in user-dirs.dirs, checked against the desktop's own reader, xdg-user-dir, where
// the entry is one it understands the same way.
TEST(XdgFolders, PicturesFromUserDirs) {
    struct Case {
        const char* name;
        const char* file;
        const char* want;  // below the home folder, or absolute
        // False where the expected answer is the Pictures fallback; the program's answer is not
        // compared there.
        bool same_as_xdg_user_dir;
    };
    // XDG_PICTURES_DIR_OLD and $HOMEPAGE catch a reader that matches only the start of a name.
    const Case cases[] = {
        {"below home", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "Bilder", true},
        {"absolute", "XDG_PICTURES_DIR=\"/srv/photos\"\n", "/srv/photos", true},
        {"among others, with comments",
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR_OLD=\"/x\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Gambar\"\nXDG_VIDEOS_DIR=\"$HOME/Video\"\n",
         "Gambar", true},
        {"escaped quotes and spaces", "XDG_PICTURES_DIR=\"$HOME/My \\\"Best\\\" Pics\"\n", "My \"Best\" Pics", true},
        {"home itself", "XDG_PICTURES_DIR=\"$HOME\"\n", "", true},
        {"the last entry wins", "XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "b", true},
        {"relative value", "XDG_PICTURES_DIR=\"Pics\"\n", "Pictures", false},
        {"a variable that only starts like HOME", "XDG_PICTURES_DIR=\"$HOMEPAGE/x\"\n", "Pictures", false},
        {"no quotes", "XDG_PICTURES_DIR=$HOME/Bare\n", "Pictures", false},
        {"no entry", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "Pictures", false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const path home = dir / "home";
        const path config = dir / "config";
        // Only the config folder is created. The home folder never exists, so the answer must not
        // depend on the folders being there.
        std::filesystem::create_directories(config);
        std::ofstream(config / "user-dirs.dirs") << c.file;
        x11::XdgFolders folders(lookup({{"HOME", home.string()}, {"XDG_CONFIG_HOME", config.string()}}));
        auto got = folders.pictures();
        ASSERT_TRUE(got) << c.name << ": " << got.error();
        // An empty want means home itself. It is handled apart because home / "" would end in a
        // separator, and "/t/home/" does not compare equal to "/t/home".
        const path want = path(c.want).is_absolute() ? path(c.want) : (*c.want ? home / c.want : home);
        EXPECT_EQ(*got, want) << c.name;
        if (c.same_as_xdg_user_dir) {
            // Gets the same two variables as the lookup above, so both readers find the same file.
            auto oracle = run_program({"xdg-user-dir", "PICTURES"},
                                      {.env = {{"HOME", home.string()}, {"XDG_CONFIG_HOME", config.string()}}});
            ASSERT_TRUE(oracle.ok()) << oracle.err;
            // The program ends its answer with a newline, hence the one added here.
            EXPECT_EQ(got->string() + "\n", oracle.out) << c.name;
        }
    }
}

}  // namespace
}  // namespace vornic::testing
