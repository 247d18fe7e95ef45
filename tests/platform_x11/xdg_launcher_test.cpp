/*
 * Runs XdgLauncher with a small shell script as the opener and checks what reaches the script and
 * what becomes of its process. One named pipe carries the script's report back, and a second keeps
 * it alive until the test writes to it. FakeThreads hands the reaper task to the test, which
 * therefore decides when the child is collected.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "fakes/fake_platform.hpp"
#include "fakes/temp_dir.hpp"
#include "named_pipe.hpp"
#include "xdg_launcher.hpp"

namespace vornic::testing {
namespace {

using std::filesystem::path;

// Stands in for xdg-open: reports its process id and each argument (NUL-terminated) through the pipe, then
// waits until the test lets it go.
path opener(const TempDir& dir, const NamedPipe& report, const NamedPipe& release) {
    const path program = dir / "opener";
    // The temporary stream closes the file at the end of this statement; a script still open for
    // writing could not be executed. The braces put both printf calls behind one redirection, so
    // the reader gets a single report before end of file.
    std::ofstream(program) << "#!/bin/sh\n"
                           << "{ printf '%s\\n' \"$$\"; printf '%s\\0' \"$@\"; } > '" << report.path().string()
                           << "'\nread -r line < '" << release.path().string() << "'\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
}

struct Opened {
    pid_t pid = 0;
    std::vector<std::string> argv;
};

// Splits at the first newline only, so "123\n/a\nb\0" gives pid 123 and the single argument
// "/a\nb".
std::optional<Opened> parse(const std::optional<std::string>& report) {
    if (!report) return std::nullopt;
    const auto nl = report->find('\n');
    if (nl == std::string::npos) return std::nullopt;
    Opened o{pid_t(std::stol(report->substr(0, nl))), {}};
    std::string rest = report->substr(nl + 1);
    // Each NUL ends one argument, so an empty argument is kept and text after the last NUL is
    // dropped.
    for (size_t start = 0, end; (end = rest.find('\0', start)) != std::string::npos; start = end + 1)
        o.argv.push_back(rest.substr(start, end - start));
    return o;
}

TEST(XdgLauncher, PassesTheFolderAsOneArgumentAndReapsTheOpener) {
    const char* folders[] = {
        "/srv/data/com.vornic-app.desktop",
        "/home/u/with space/and \"quotes\" 'too'",
        "/tmp/$(touch pwned); rm -rf x && `id` | cat > y",
        "/tmp/line\nbreak\tand tab",
        "/tmp/ünïcödé",
        "relative folder",
        "-looks-like-an-option",
    };
    for (const char* folder : folders) {
        TempDir dir;
        NamedPipe report(dir / "report");
        NamedPipe release(dir / "release", NamedPipe::Direction::ToProgram);
        FakeThreads threads;
        x11::XdgLauncher launcher(threads, opener(dir, report, release).string());

        ASSERT_TRUE(launcher.open_folder(folder)) << folder;
        auto opened = parse(report.read_all(deadline_in(10s)));
        ASSERT_TRUE(opened) << folder;
        // A relative folder is expected below the current directory, so "-looks-like-an-option"
        // reaches the opener starting with a slash and cannot be taken for an option.
        const path want = path(folder).is_absolute() ? path(folder) : std::filesystem::current_path() / folder;
        EXPECT_EQ(opened->argv, std::vector<std::string>{want.string()}) << folder;
        EXPECT_FALSE(std::filesystem::exists("pwned"));

        // open_folder came back while the opener still runs, leaving a reaper; once the opener ends the
        // reaper collects it, so no zombie stays behind.
        EXPECT_TRUE(is_running(opened->pid)) << folder;
        ASSERT_EQ(threads.spawned, std::vector<std::string>{"opener-reaper"}) << folder;
        // Must come before the reaper runs on this thread, since the script is still blocked
        // reading this pipe and would not end.
        ASSERT_TRUE(release.write("done\n"));
        threads.take_next()();
        // A zombie keeps its /proc entry, so a missing one shows the child was waited for, not
        // merely that it exited.
        EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(opened->pid))) << folder;
    }
}

TEST(XdgLauncher, ReportsAnOpenerThatCannotStart) {
    FakeThreads threads;
    x11::XdgLauncher missing(threads, "/nonexistent/xdg-open");
    auto r = missing.open_folder("/tmp");
    ASSERT_FALSE(r);
    // The failure comes back from open_folder itself, and its message has to name the program that
    // was tried.
    EXPECT_NE(r.error().find("/nonexistent/xdg-open"), std::string::npos) << r.error();
}

}  // namespace
}  // namespace vornic::testing
