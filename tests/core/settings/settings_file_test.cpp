// load_settings and save_settings against real files in a temporary folder.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fakes/temp_dir.hpp"
#include "settings/settings_file.hpp"
#include "settings/settings_json.hpp"
#include "settings/settings_reader.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Reads the raw bytes, or gives nullopt when the file cannot be opened. Keeping that apart from an
// empty string matters: a file of zero length is backed up as an empty backup, while a missing one
// leaves no backup at all.
std::optional<std::string> slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode keeps line ends and invalid UTF-8 exactly as given, so offsets in the expected
// messages and comparisons with the backup hold on every platform.
void put(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The exact text a default document is saved as: two spaces of indent, no newline at the end, and
// an empty list kept on one line. Members such as secretHandling or pins are absent because they
// are written only once changed.
const std::string kDefaultsText = R"({
  "version": 1,
  "general": {
    "launchAtLogin": false,
    "theme": "system",
    "language": "id",
    "showNotifications": false
  },
  "shortcuts": {
    "openHistory": "Ctrl+Alt+V",
    "captureRegion": "Ctrl+Alt+A",
    "captureFullscreen": "Ctrl+Alt+F"
  },
  "history": {
    "enabled": true,
    "maxItems": 500,
    "maxTextBytes": 1048576,
    "maxImageBytes": 52428800,
    "storeImages": true,
    "pasteOnSelect": true,
    "ignoredApps": []
  },
  "capture": {
    "copyToClipboard": true,
    "addToHistory": true,
    "saveToDisk": false,
    "saveDir": null,
    "fileNamePattern": "Vornic_{yyyy}-{MM}-{dd}_{HH}-{mm}-{ss}"
  }
})";

TEST(SettingsWrittenForm, DefaultsByteExact) {
    auto text = settings_to_text(default_settings());
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, kDefaultsText);
}

TEST(SettingsWrittenForm, ListsOneElementPerLineAndNonAsciiAsUtf8) {
    Settings s = default_settings();
    s.history.ignored_apps = {"a.exe", "ñ \"q\"\t\x01"};
    s.capture.save_dir = "C:\\Gambar\\☾";
    auto text = settings_to_text(s);
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("    \"ignoredApps\": [\n      \"a.exe\",\n      \"ñ \\\"q\\\"\\t\\u0001\"\n    ]\n  },"),
              std::string::npos)
        << *text;
    EXPECT_NE(text->find(R"("saveDir": "C:\\Gambar\\☾",)"), std::string::npos) << *text;
}

// What the settings file holds after loading: the bytes it had before, or the default document.
enum class FileAfter { Unchanged, Defaults };

struct LoadCase {
    const char* name;
    std::optional<std::string> file;  // nullopt: no file at all
    // Applied to the default settings to get the expected result; null means plain defaults.
    std::function<void(Settings&)> change;
    FileAfter after;
    // When true, the backup must hold the original bytes of the file, not a rewritten form.
    bool backed_up;
    std::string warning;  // the reader's text start-up puts in its Warn line, or empty for none
};

class LoadSettings : public ::testing::TestWithParam<LoadCase> {};

// One load is checked from every side: the returned settings, the file, its backup, the temporary
// file and the warning. An invalid document yields defaults as a whole; none of its members is
// carried over.
TEST_P(LoadSettings, ReturnsWritesBacksUpAndLogs) {
    const auto& c = GetParam();
    TempDir dir;
    const auto path = dir / "settings.json";
    if (c.file) put(path, *c.file);

    Settings expected = default_settings();
    if (c.change) c.change(expected);
    const LoadedSettings loaded = load_settings(path);
    EXPECT_EQ(loaded.settings, expected);

    EXPECT_EQ(slurp(path), c.after == FileAfter::Unchanged ? c.file : std::optional(kDefaultsText));
    // For a case without a backup, nullopt demands that the backup file does not exist.
    EXPECT_EQ(slurp(dir / "settings.json.bak"), c.backed_up ? c.file : std::nullopt);
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
    // Start-up logs the reader's text (see the setup test); nothing is said about a file it only replaces.
    EXPECT_EQ(loaded.invalid, c.warning.empty() ? std::nullopt : std::optional(c.warning));
}

// Encoding is checked before syntax: "{}" followed by a cut-off UTF-8 sequence is reported as bad
// UTF-8, not as a parse error. Byte offsets count from 0, lines and columns from 1. The names
// become part of the test names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadSettings,
    ::testing::Values(
        LoadCase{"MissingFile", std::nullopt, nullptr, FileAfter::Defaults, false, ""},
        LoadCase{"EmptyObject", "{}", nullptr, FileAfter::Unchanged, false, ""},
        LoadCase{"LowMaxItemsClampedInMemoryOnly", R"({"history": {"maxItems": 10}})",
                 [](Settings& s) { s.history.max_items = 50; }, FileAfter::Unchanged, false, ""},
        LoadCase{"HighAndLowLimitsClamped", R"({"history": {"maxItems": 999999, "maxImageBytes": 1}})",
                 [](Settings& s) {
                     // Both ends are clamped in one load: 999999 items come down to 5000, and an
                     // image limit of 1 byte goes up to 1048576. The file keeps the numbers the
                     // user wrote.
                     s.history.max_items = 5000;
                     s.history.max_image_bytes = 1048576;
                 },
                 FileAfter::Unchanged, false, ""},
        LoadCase{"TextLimitClampedBothWays", R"({"history": {"maxTextBytes": 18446744073709551615}})",
                 [](Settings& s) { s.history.max_text_bytes = 10485760; }, FileAfter::Unchanged, false, ""},
        LoadCase{"NullOpenHistory", R"({"shortcuts": {"openHistory": null}})",
                 [](Settings& s) { s.shortcuts.open_history.reset(); }, FileAfter::Unchanged, false, ""},
        LoadCase{"ThemeNumberInvalid", R"({"general": {"theme": 5}})", nullptr, FileAfter::Defaults, true,
                 "general.theme: expected a string, found the number 5 at line 1, column 23"},
        LoadCase{"SecondValueInvalid", "{}{}", nullptr, FileAfter::Defaults, true,
                 "parse error at line 1, column 3: syntax error while parsing value - unexpected '{'; expected end "
                 "of input"},
        LoadCase{"StrayCharacterInvalid", "{}\n;", nullptr, FileAfter::Defaults, true,
                 "parse error at line 2, column 1: syntax error while parsing value - invalid literal; last read: "
                 "'{}<U+000A>;'; expected end of input"},
        LoadCase{"ZeroLengthInvalid", "", nullptr, FileAfter::Defaults, true,
                 "parse error at line 1, column 1: syntax error while parsing value - unexpected end of input; "
                 "expected '[', '{', or a literal"},
        LoadCase{"DuplicateMemberInvalid", R"({"version": 1, "version": 2})", nullptr, FileAfter::Defaults, true,
                 R"(document: duplicate member "version" at line 1, column 16)"},
        // A byte that is not UTF-8 (a file saved by an editor in a legacy encoding) keeps the user's lists
        // and limits in the backup, as an invalid document does.
        LoadCase{"NotUtf8BackedUp",
                 "{\"history\": {\"ignoredApps\": [\"KeePassXC\"]}, \"general\": {\"theme\": \"gr\xFC\x6E\"}}", nullptr,
                 FileAfter::Defaults, true, "the file is not UTF-8 text: invalid byte at offset 68"},
        LoadCase{"TruncatedUtf8BackedUp", "{}\xE2\x98", nullptr, FileAfter::Defaults, true,
                 "the file is not UTF-8 text: invalid byte at offset 2"},
        LoadCase{"OverlongUtf8BackedUp", "{\"general\": {\"theme\": \"\xC0\xAF\"}}", nullptr, FileAfter::Defaults, true,
                 "the file is not UTF-8 text: invalid byte at offset 23"},
        LoadCase{"EncodedSurrogateBackedUp", "{\"general\": {\"theme\": \"\xED\xA0\x80\"}}", nullptr,
                 FileAfter::Defaults, true, "the file is not UTF-8 text: invalid byte at offset 23"},
        LoadCase{"PastU10FFFFBackedUp", "{\"general\": {\"theme\": \"\xF4\x90\x80\x80\"}}", nullptr,
                 FileAfter::Defaults, true, "the file is not UTF-8 text: invalid byte at offset 23"},
        LoadCase{"Utf8OutsideStringsIsInvalidJson", "{}☾", nullptr, FileAfter::Defaults, true,
                 "parse error at line 1, column 3: syntax error while parsing value - invalid literal; last read: "
                 "'{}\uFFFD'; expected end of input"}),
    [](const auto& info) { return std::string(info.param.name); });

// Loading accepts a version other than 1 and keeps it, and it ignores the unknown member without
// touching the file. The next save writes the known members only, so "extra" is gone from then on.
TEST(LoadSettingsFile, VersionAndUnknownMemberOnTheNextSave) {
    TempDir dir;
    const auto path = dir / "settings.json";
    put(path, R"({"version": 7, "extra": true})");
    Settings loaded = load_settings(path).settings;
    Settings expected = default_settings();
    expected.version = 7;
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(slurp(path), R"({"version": 7, "extra": true})");

    ASSERT_TRUE(save_settings(path, loaded).has_value());
    std::string saved = *slurp(path);
    EXPECT_TRUE(saved.starts_with("{\n  \"version\": 7,\n  \"general\": {")) << saved;
    EXPECT_EQ(saved.find("extra"), std::string::npos);
}

TEST(LoadSettingsFile, ReplacesAnEarlierBackup) {
    TempDir dir;
    const auto path = dir / "settings.json";
    put(dir / "settings.json.bak", "old backup");
    // Well-formed JSON, but not accepted as a settings document, so it takes the same way to the
    // backup as broken text. Only the latest backup is kept.
    put(path, "[1, 2, 3, 4, 5, 6]");
    EXPECT_EQ(load_settings(path).settings, default_settings());
    EXPECT_EQ(slurp(dir / "settings.json.bak"), "[1, 2, 3, 4, 5, 6]");
}

TEST(LoadSettingsFile, UnreadablePathGivesDefaultsSilently) {
    TempDir dir;
    const auto path = dir / "settings.json";
    fs::create_directory(path);  // a folder where the file should be: cannot be read, cannot be replaced
    const LoadedSettings loaded = load_settings(path);
    EXPECT_EQ(loaded.settings, default_settings());
    // A folder in the file's place gives no warning, unlike the unreadable file in the next test,
    // and it is neither moved nor replaced.
    EXPECT_EQ(loaded.invalid, std::nullopt);
    EXPECT_FALSE(fs::exists(dir / "settings.json.bak"));
    EXPECT_TRUE(fs::is_directory(path));
}

// A settings file that is there but cannot be read (here a link to a drive that is not mounted; a file
// without read access, for a user other than root) is moved to the backup before the defaults replace it.
TEST(LoadSettingsFile, UnreadableFileIsMovedToTheBackup) {
    TempDir dir;
    const auto path = dir / "settings.json";
    // The folder "unmounted" is never created, so the link itself exists while opening it fails.
    const fs::path target = dir / "unmounted" / "settings.json";
    std::error_code no_links;
    fs::create_symlink(target, path, no_links);
    if (no_links) GTEST_SKIP() << "symbolic links cannot be made here: " << no_links.message();
    const LoadedSettings loaded = load_settings(path);
    EXPECT_EQ(loaded.settings, default_settings());
    ASSERT_TRUE(loaded.invalid.has_value());
    EXPECT_TRUE(loaded.invalid->starts_with("the file cannot be read: io error: ")) << *loaded.invalid;
    // Both checks look at the link itself, because fs::exists would follow it and find nothing.
    // The backup is the moved link, still pointing at the old target.
    ASSERT_TRUE(fs::is_symlink(dir / "settings.json.bak"));
    EXPECT_EQ(fs::read_symlink(dir / "settings.json.bak"), target);
    EXPECT_EQ(slurp(path), kDefaultsText);
}

// The settings folder and file are the user's alone, whatever the umask; folders above that existed
// before keep their modes.
TEST(SaveSettings, FolderAndFileAreOpenOnlyToTheUser) {
    TempDir dir;
    // Where the file system reports full access for everyone, as on Windows, the modes below would
    // prove nothing.
    if (fs::status(dir.path()).permissions() == fs::perms::all) GTEST_SKIP() << "no POSIX modes here";
    // The parent gets 0750 so that it differs from the 0700 expected of the new folder. A save
    // that also tightened existing folders would show in the last check.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    const auto path = dir / "config" / "settings.json";
    ASSERT_TRUE(save_settings(path, default_settings()).has_value());
    // The mask drops the set-id and sticky bits, which a new folder may inherit from its parent.
    // What remains must be 0700 for the folder and 0600 for the file.
    EXPECT_EQ(fs::status(dir / "config").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(dir.path()).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

TEST(SaveSettings, CreatesMissingFoldersAndLeavesNoTemporaryFile) {
    TempDir dir;
    const auto path = dir / "a" / "b" / "settings.json";
    ASSERT_TRUE(save_settings(path, default_settings()).has_value());
    EXPECT_EQ(slurp(path), kDefaultsText);
    EXPECT_FALSE(fs::exists(dir / "a" / "b" / "settings.json.tmp"));
}

TEST(SaveSettings, FailuresAreIoAndKeepTheOldFile) {
    TempDir dir;
    put(dir / "file", "x");
    // A regular file stands where the settings folder should be, so the folder cannot be created.
    auto blocked = save_settings(dir / "file" / "settings.json", default_settings());
    ASSERT_FALSE(blocked.has_value());
    EXPECT_EQ(blocked.error().kind(), AppError::Kind::Io);

    const auto path = dir / "settings.json";
    put(path, "{}");
    fs::create_directory(dir / "settings.json.tmp");  // the temporary file cannot be created
    auto no_tmp = save_settings(path, default_settings());
    ASSERT_FALSE(no_tmp.has_value());
    EXPECT_EQ(no_tmp.error().kind(), AppError::Kind::Io);
    EXPECT_NE(no_tmp.error().message().find("settings.json.tmp"), std::string::npos) << no_tmp.error().message();
    // The document goes to the temporary file first, so a failure there leaves the old settings as
    // they were.
    EXPECT_EQ(slurp(path), "{}");
}

TEST(SaveSettings, UnwritableStringIsInternalAndKeepsTheOldFile) {
    TempDir dir;
    const auto path = dir / "settings.json";
    put(path, "{}");
    Settings s = default_settings();
    // The byte 0xFF never occurs in UTF-8, so the settings cannot be turned into JSON text. The
    // error is Internal, not Io, because the value is at fault and not the disk.
    s.general.theme = "\xFF";
    auto r = save_settings(path, s);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind(), AppError::Kind::Internal);
    EXPECT_EQ(slurp(path), "{}");
}

// Saves from several threads share the temporary name; the file must always hold one whole document.
TEST(SaveSettings, ConcurrentSavesLeaveOneWholeDocument) {
    TempDir dir;
    const auto path = dir / "settings.json";
    std::vector<Settings> docs;
    // The four documents differ in version, letter and list length (200, 250, 300 and 350
    // entries), so a mixture of two saves would either fail to parse or equal none of them.
    for (uint32_t i = 0; i < 4; ++i) {
        Settings s = default_settings();
        s.version = i;
        s.history.ignored_apps.assign(200 + i * 50, std::string(40, static_cast<char>('a' + i)));
        docs.push_back(s);
    }
    // A first save puts a whole document in place before the watcher starts reading.
    ASSERT_TRUE(save_settings(path, docs[0]).has_value());

    std::atomic<bool> done{false};
    std::atomic<int> broken{0};
    std::thread watcher([&] {
        while (!done) {
            auto text = slurp(path);
            // Counts only text that was read and does not parse. A moment in which the file cannot
            // be opened is not held against the saves.
            if (text && !read_settings_text(*text)) ++broken;
        }
    });
    std::vector<std::thread> writers;
    std::atomic<int> failed{0};
    for (const auto& d : docs)
        writers.emplace_back([&, d] {
            for (int n = 0; n < 25; ++n)
                if (!save_settings(path, d)) ++failed;
        });
    for (auto& t : writers)
        t.join();
    // Set only after all writers have been joined, so the watcher keeps reading through all 100
    // saves.
    done = true;
    watcher.join();

    EXPECT_EQ(failed, 0);
    EXPECT_EQ(broken, 0);
    auto last = read_settings_text(*slurp(path));
    ASSERT_TRUE(last.has_value());
    // Which thread saves last is not fixed, so any of the four documents is right, provided it is
    // complete.
    EXPECT_NE(std::find(docs.begin(), docs.end(), *last), docs.end());
}

}  // namespace
}  // namespace vornic
