#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "fakes/temp_dir.hpp"
#include "named_pipe.hpp"
#include "x_session.hpp"
#include "xdg_autostart.hpp"
#include "xdg_folders.hpp"

namespace vornic::testing {
namespace {

using std::filesystem::path;

x11::EnvLookup config_home(const path& config) {
    return [config](const std::string& name) -> std::optional<std::string> {
        if (name == "XDG_CONFIG_HOME") return config.string();
        if (name == "HOME") return "/nonexistent-home";
        return std::nullopt;
    };
}

std::string read_file(const path& p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A program that reports the path it was started as and how many arguments it got to $VORNIC_PIPE.
path reporting_program(const path& dir) {
    std::filesystem::create_directories(dir);
    const path program = dir / "vornic";
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n%s\\n' \"$0\" \"$#\" > \"$VORNIC_PIPE\"\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
}

// The entry is started by the desktop's own launcher (GLib's, through `gio launch`), which parses the Exec
// line as sessions do at login: the program must start as itself, with no arguments, whatever its path.
TEST(XdgAutostart, TheEntryStartsTheProgramWhateverItsPath) {
    const char* folder_names[] = {
        "plain",
        "with space",
        "dollar $HOME and $(touch pwned)",
        "quotes \" and ' here",
        "back\\slash and \\\\ two",
        "tick `id`",
        "semi;amp&pipe|lt<gt>#hash~tilde*star?",
        "tab\there",
        "line\nbreak",
        "ünïcödé ✓",
    };
    for (const char* name : folder_names) {
        TempDir dir;
        NamedPipe pipe(dir / "report");
        const path program = reporting_program(dir / name / "bin");
        const path config = dir / "config";
        x11::XdgFolders folders(config_home(config));
        x11::XdgAutostart autostart(folders, program);

        ASSERT_TRUE(autostart.set_enabled(true)) << name;
        const path entry = config / "autostart" / "com.vornic-app.desktop.desktop";
        ASSERT_TRUE(std::filesystem::exists(entry)) << name;
        EXPECT_EQ(*autostart.entry_path(), entry);

        auto launched = run_program({"gio", "launch", entry.string()}, {.env = {{"VORNIC_PIPE", pipe.path()}}});
        ASSERT_TRUE(launched.ok()) << name << ": " << launched.err << "\n" << read_file(entry);
        auto report = pipe.read_all(deadline_in(10s));
        ASSERT_TRUE(report) << name;
        EXPECT_EQ(*report, program.string() + "\n0\n") << name << "\n" << read_file(entry);
        EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
        EXPECT_FALSE(std::filesystem::exists("pwned"));
    }
}

TEST(XdgAutostart, EnablingWritesOneEntryAndDisablingRemovesIt) {
    TempDir dir;
    const path config = dir / "config";
    x11::XdgFolders folders(config_home(config));
    const path entry = config / "autostart" / "com.vornic-app.desktop.desktop";

    x11::XdgAutostart first(folders, path("/opt/vornic/bin/vornic"));
    ASSERT_TRUE(first.set_enabled(true));
    EXPECT_EQ(read_file(entry),
              "[Desktop Entry]\nType=Application\nName=Vornic\nExec=\"/opt/vornic/bin/vornic\"\nTerminal=false\n"
              "X-GNOME-Autostart-enabled=true\n");

    // Enabling again, from a program that moved, replaces the entry; no temporary file stays behind.
    x11::XdgAutostart moved(folders, path("/usr/local/bin/vornic"));
    ASSERT_TRUE(moved.set_enabled(true));
    EXPECT_NE(read_file(entry).find("Exec=\"/usr/local/bin/vornic\"\n"), std::string::npos);
    size_t files = 0;
    for ([[maybe_unused]] auto& f : std::filesystem::directory_iterator(config / "autostart"))
        ++files;
    EXPECT_EQ(files, 1u);

    // A percent sign is written doubled, as the entry's field codes require. (GLib's launcher cannot start
    // such a path: it looks for the program before undoubling, so this one is not checked with gio.)
    x11::XdgAutostart percent(folders, path("/opt/100% sure/vornic"));
    ASSERT_TRUE(percent.set_enabled(true));
    EXPECT_NE(read_file(entry).find("Exec=\"/opt/100%% sure/vornic\"\n"), std::string::npos) << read_file(entry);

    ASSERT_TRUE(moved.set_enabled(false));
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_TRUE(moved.set_enabled(false));
}

TEST(XdgAutostart, ReportsWhatStopsIt) {
    TempDir dir;
    {
        // A file where the autostart folder should be.
        const path config = dir / "blocked";
        std::filesystem::create_directories(config);
        std::ofstream(config / "autostart") << "not a folder";
        x11::XdgFolders folders(config_home(config));
        x11::XdgAutostart autostart(folders, path("/usr/bin/vornic"));
        auto enabled = autostart.set_enabled(true);
        ASSERT_FALSE(enabled);
        EXPECT_NE(enabled.error().find("autostart"), std::string::npos) << enabled.error();
        EXPECT_TRUE(autostart.set_enabled(false));
    }
    {
        x11::XdgFolders folders(config_home(dir / "config"));
        x11::XdgAutostart unknown(folders, os_error("the program's own path is unknown"));
        auto enabled = unknown.set_enabled(true);
        ASSERT_FALSE(enabled);
        EXPECT_EQ(enabled.error(), "the program's own path is unknown");
        x11::XdgAutostart not_utf8(folders, path("/opt/\xff\xfe/vornic"));
        EXPECT_FALSE(not_utf8.set_enabled(true));
        EXPECT_FALSE(std::filesystem::exists(dir / "config" / "autostart" / "com.vornic-app.desktop.desktop"));
    }
    {
        x11::XdgFolders homeless([](const std::string&) -> std::optional<std::string> { return std::nullopt; });
        x11::XdgAutostart autostart(homeless, path("/usr/bin/vornic"));
        EXPECT_FALSE(autostart.set_enabled(true));
        EXPECT_FALSE(autostart.set_enabled(false));
    }
}

TEST(XdgAutostart, OwnExecutableIsThisProgram) {
    auto self = x11::own_executable();
    ASSERT_TRUE(self) << self.error();
    EXPECT_EQ(self->filename(), "vornic_x11_test");
    EXPECT_TRUE(self->is_absolute());
}

}  // namespace
}  // namespace vornic::testing
