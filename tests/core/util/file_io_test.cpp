#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fakes/temp_dir.hpp"
#include "text/utf8_path.hpp"
#include "util/file_io.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Drops the value and keeps the error, so that reads of any result type fit in one table with
// writes, which return a plain Status.
template <typename T>
Status status_of(const Result<T>& r) {
    if (!r) return fail(r.error());
    return {};
}

TEST(FileIo, WritesAndReadsWholeFilesIntoAnyByteContainer) {
    TempDir dir;
    // More than 64 KiB, and the step of 7 runs through all 256 byte values before it repeats.
    std::vector<uint8_t> bytes(70000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    bytes[10] = 0;  // binary, NUL bytes included
    ASSERT_TRUE(write_file(dir / "a.bin", bytes));
    EXPECT_EQ(read_file(dir / "a.bin"), bytes);

    // The carriage return must survive, so neither direction may translate line ends.
    ASSERT_TRUE(write_file(dir / "t.txt", std::string_view("line\r\n☾")));
    EXPECT_EQ(read_file<std::string>(dir / "t.txt"), "line\r\n☾");

    // Writing replaces the whole file; an empty file reads as nothing.
    ASSERT_TRUE(write_file(dir / "t.txt", std::string_view()));
    EXPECT_EQ(read_file<std::string>(dir / "t.txt"), "");
}

// Every failure is Io with the system's own text and the path as UTF-8.
TEST(FileIo, FailuresCarryTheSystemsErrorAndThePath) {
    if (kUtf16Paths) GTEST_SKIP() << "the expected texts are the Linux system's (a link loop, /dev/full)";
    TempDir dir;
    fs::create_directory(dir / "folder");
    // The relative target is resolved inside dir, so the link points to itself.
    fs::create_symlink("loop", dir / "loop");
    const std::string root = path_to_utf8(dir.path());
    struct Case {
        const char* name;
        Status status;
        std::string message;
    };
    // The operations run while this table is being built, so the folder and the link must exist
    // before it; the loop only compares. Writing to /dev/full fails with "no space" although the
    // device can be opened.
    const Case cases[] = {
        {"read a missing file", status_of(read_file(dir / "missing.png")),
         "io error: No such file or directory (" + root + "/missing.png)"},
        {"read a folder", status_of(read_file(dir / "folder")), "io error: Is a directory (" + root + "/folder)"},
        {"read through a link to itself", status_of(read_file(dir / "loop")),
         "io error: Too many levels of symbolic links (" + root + "/loop)"},
        {"write into a missing folder", write_file(dir / "no" / "x.png", std::string_view("x")),
         "io error: No such file or directory (" + root + "/no/x.png)"},
        {"write over a folder", write_file(dir / "folder", std::string_view("x")),
         "io error: Is a directory (" + root + "/folder)"},
        {"write past a full device", write_file("/dev/full", std::vector<uint8_t>(100000, 1)),
         "io error: No space left on device (/dev/full)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.status);
        EXPECT_EQ(c.status.error().kind(), AppError::Kind::Io);
        EXPECT_EQ(c.status.error().message(), c.message);
    }
}

TEST(FileIo, APathThatIsNotUtf8IsShownWithReplacementCharacters) {
    if (kUtf16Paths) GTEST_SKIP() << "Windows names are always Unicode";
    TempDir dir;
    // A folder named in Latin-1, as an old system may have made it.
    const fs::path latin1 = dir / std::string("Bilder-\xE9t\xE9");
    // The folder is never created, so the read fails and the path appears in the message. Byte E9
    // would start a three-byte UTF-8 sequence, but 't' and '/' cannot continue it, so each E9
    // becomes one U+FFFD and the next character is kept.
    auto r = read_file(latin1 / "x.png");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              "io error: No such file or directory (" + path_to_utf8(dir.path()) + "/Bilder-\uFFFDt\uFFFD/x.png)");
}

}  // namespace
}  // namespace vornic
