// The process logger: its line format, level, targets and the rotating log file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "fakes/temp_dir.hpp"
#include "fakes/test_log.hpp"
#include "log/log_targets.hpp"
#include "log/logger.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestLog;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The local time the line claims, in seconds since the epoch, or -1 when the stamp does not read.
std::time_t stamp_of(const std::string& line) {
    std::tm tm{};
    char tail = 0;
    if (std::sscanf(line.c_str(), "[%4d-%2d-%2d][%2d:%2d:%2d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec, &tail) != 7 ||
        tail != ']')
        return -1;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

TEST(Logger, WritesTheLineFormatForEachLevel) {
    TestLog log;
    const std::time_t before = std::time(nullptr);
    log.logger.info(log_target::app, "Vornic started");
    log.logger.warn(log_target::shortcuts, "could not register shortcuts: {}", "taken");
    log.logger.error(log_target::clipboard, "ingest failed: {} of {}", 1, 3);
    const std::time_t after = std::time(nullptr);

    const auto lines = log.sink->lines();
    ASSERT_EQ(lines.size(), 3u);
    const std::regex stamp(R"(^\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\])");
    const std::vector<std::string> tails = {
        "[INFO][vornic_lib] Vornic started",
        "[WARN][vornic_lib::shortcuts] could not register shortcuts: taken",
        "[ERROR][vornic_lib::clipboard] ingest failed: 1 of 3",
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_TRUE(std::regex_search(lines[i], stamp));
        EXPECT_EQ(lines[i].substr(22), tails[i]);
        // The stamp is the local date and time of the call: year-month-day and hours:minutes:seconds.
        const std::time_t t = stamp_of(lines[i]);
        EXPECT_GE(t, before - 1);
        EXPECT_LE(t, after + 1);
    }
}

TEST(Logger, DropsDebugMessages) {
    TestLog log;
    log.logger.debug(log_target::app, "noise {}", 1);
    log.logger.target(log_target::tray).trace("more noise");
    log.logger.info(log_target::tray, "kept");
    const auto lines = log.sink->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("[INFO][vornic_lib::tray] kept"));
}

TEST(Logger, OneTargetPerModuleBelowVornicLib) {
    TestLog log;
    const std::vector<std::string_view> targets = {
        log_target::app,       log_target::settings,  log_target::tray,     log_target::platform_win,
        log_target::clipboard, log_target::shortcuts, log_target::commands, log_target::capture,
    };
    for (auto t : targets) {
        EXPECT_TRUE(t == "vornic_lib" || t.starts_with("vornic_lib::")) << t;
        log.logger.info(t, "from {}", t);
        // Asking again gives the same logger, not a second one writing twice.
        EXPECT_EQ(&log.logger.target(t), &log.logger.target(std::string(t)));
    }
    const auto lines = log.sink->lines();
    ASSERT_EQ(lines.size(), targets.size());
    for (size_t i = 0; i < targets.size(); ++i)
        EXPECT_TRUE(lines[i].ends_with("[INFO][" + std::string(targets[i]) + "] from " + std::string(targets[i])))
            << lines[i];
}

TEST(Logger, LogFileRotatesPast40000Bytes) {
    TempDir dir;
    const auto log_dir = dir / "logs";
    auto logger = Logger::create_default(log_dir);
    const std::string filler(400, 'x');
    // About 45 KB in all: the first file fills up and is moved aside.
    for (int i = 0; i < 105; ++i)
        logger->info(log_target::app, "line {} {}", i, filler);

    const auto current = log_dir / "Vornic.log";
    const auto rotated = log_dir / "Vornic.1.log";
    ASSERT_TRUE(fs::exists(current));
    ASSERT_TRUE(fs::exists(rotated));
    EXPECT_LE(fs::file_size(current), kLogRotateBytes);
    EXPECT_LE(fs::file_size(rotated), kLogRotateBytes);
    EXPECT_GT(fs::file_size(rotated), kLogRotateBytes - 1000);

    const std::string text = slurp(current);
    EXPECT_NE(text.find("[INFO][vornic_lib] line 104 " + filler + "\n"), std::string::npos);
    EXPECT_NE(slurp(rotated).find("[INFO][vornic_lib] line 0 " + filler + "\n"), std::string::npos);
    // Every line in the file has the same shape as on standard output.
    const std::regex line(R"(\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[INFO\]\[vornic_lib\] line \d+ x+)");
    size_t start = 0, count = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "unterminated last line";
        EXPECT_TRUE(std::regex_match(text.substr(start, end - start), line)) << text.substr(start, end - start);
        start = end + 1;
        ++count;
    }
    EXPECT_GT(count, 0u);
}

TEST(Logger, KeepsThreeOlderFilesAndAppendsAfterARestart) {
    TempDir dir;
    const std::string filler(400, 'y');
    {
        auto logger = Logger::create_default(dir.path());
        // About 200 KB: five files' worth, of which the newest and three older ones stay.
        for (int i = 0; i < 470; ++i)
            logger->info(log_target::app, "line {} {}", i, filler);
    }
    for (const char* name : {"Vornic.log", "Vornic.1.log", "Vornic.2.log", "Vornic.3.log"})
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_FALSE(fs::exists(dir / "Vornic.4.log"));
    // The oldest lines were dropped and each older file holds earlier lines than the newer one.
    const auto first_line = [&](const char* name) {
        std::smatch m;
        const std::string text = slurp(dir / name);
        return std::regex_search(text, m, std::regex(R"(line (\d+) )")) ? std::stoi(m[1]) : -1;
    };
    EXPECT_GT(first_line("Vornic.3.log"), 0);
    EXPECT_LT(first_line("Vornic.3.log"), first_line("Vornic.2.log"));
    EXPECT_LT(first_line("Vornic.2.log"), first_line("Vornic.1.log"));
    EXPECT_LT(first_line("Vornic.1.log"), first_line("Vornic.log"));

    const auto before = slurp(dir / "Vornic.log");
    Logger::create_default(dir.path())->info(log_target::app, "after the restart");
    const auto after = slurp(dir / "Vornic.log");
    ASSERT_TRUE(after.starts_with(before));  // the lines of the last run stay
    EXPECT_TRUE(after.ends_with("[INFO][vornic_lib] after the restart\n"));
}

TEST(Logger, LogFolderNamedOutsideTheWindowsCodePage) {
    TempDir dir;
    const auto log_dir = dir.path() / fs::path(u8"Журнал 日志 ✓");
    Logger::create_default(log_dir)->info(log_target::app, "Vornic started");
    EXPECT_TRUE(slurp(log_dir / "Vornic.log").ends_with("[INFO][vornic_lib] Vornic started\n"));
}

// The log file the program's shell attaches once the platform has named the folder.
TEST(Logger, TheProgramsLogFileInAFolderNamedOutsideTheWindowsCodePage) {
    TempDir dir;
    const auto log_dir = dir.path() / fs::path(u8"Журнал 日志 ✓") / fs::path(u8"логи");
    Logger logger({open_log_file(log_dir)});
    logger.info(log_target::app, "Vornic started in {}", "Журнал");
    EXPECT_TRUE(slurp(log_dir / "Vornic.log").ends_with("[INFO][vornic_lib] Vornic started in Журнал\n"));
    std::ofstream(dir / "blocked") << "a file where the folder should be";
    EXPECT_THROW(open_log_file(dir / "blocked" / "logs"), std::system_error);
}

TEST(Logger, WithoutAUsableLogFolderStillLogs) {
    TempDir dir;
    std::ofstream(dir / "blocked") << "a file where the folder should be";
    auto logger = Logger::create_default(dir / "blocked" / "logs");
    ASSERT_NE(logger, nullptr);
    logger->warn(log_target::app, "still running");  // reaches standard output only
    EXPECT_FALSE(fs::exists(dir / "blocked" / "logs"));
}

}  // namespace
}  // namespace vornic
