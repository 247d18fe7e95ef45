// The names a copy's program is known by: the ignore list matches any of them, the popup shows one.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "clipboard/source_names.hpp"

namespace vornic {
namespace {

TEST(NameWithoutVersion, TakesOffOnlyATrailingVersion) {
    struct Case {
        const char* name;
        const char* expected;
    };
    for (const Case& c : {
             Case{"gimp-2.10", "gimp"},
             Case{"xclip-2.13", "xclip"},
             Case{"inkscape-1.2.2", "inkscape"},
             Case{"java_17", "java"},
             Case{"python3.11", "python"},
             Case{"Gimp-2.10", "Gimp"},
             // A number that is part of the name, or nothing that looks like a version, stays.
             Case{"x264", "x264"},
             Case{"mpg123", "mpg123"},
             Case{"st-256color", "st-256color"},
             Case{"KeePass.exe", "KeePass.exe"},
             Case{"libfoo.so.6", "libfoo.so.6"},
             Case{"gimp-2.10-bin", "gimp-2.10-bin"},
             // Nothing would be left.
             Case{"2.10", "2.10"},
             Case{"-2.10", "-2.10"},
             Case{"", ""},
         })
        EXPECT_EQ(name_without_version(c.name), c.expected) << c.name;
}

TEST(SourceNames, IgnoreListMatchesAnyNameWithoutCase) {
    struct Case {
        const char* what;
        std::optional<std::string> executable;
        std::vector<std::string> window_class;
        std::vector<std::string> ignored;
        bool ignored_expected;
        std::optional<std::string> shown;
    };
    for (const Case& c : {
             Case{"the class a user knows", "gimp-2.10", {"gimp-2.10", "Gimp-2.10"}, {"GIMP"}, true, "Gimp"},
             Case{"the executable as it is", "gimp-2.10", {}, {"Gimp-2.10"}, true, "gimp-2.10"},
             Case{"the executable without its version", "xclip-2.13", {}, {"XCLIP"}, true, "xclip-2.13"},
             Case{"the window's instance",
                  "soffice.bin",
                  {"libreoffice-writer", "libreoffice-writer"},
                  {"LibreOffice-Writer"},
                  true,
                  "libreoffice-writer"},
             Case{"a class without an executable",
                  std::nullopt,
                  {"keepassxc", "KeePassXC"},
                  {"keepassxc"},
                  true,
                  "KeePassXC"},
             Case{"other programs are recorded",
                  "gimp-2.10",
                  {"gimp-2.10", "Gimp-2.10"},
                  {"gimp-2", "gim"},
                  false,
                  "Gimp"},
             // A Windows name keeps its extension: "keepass" names nothing there.
             Case{"the extension stays", "KeePass.exe", {}, {"keepass"}, false, "KeePass.exe"},
             Case{"no owner at all", std::nullopt, {}, {""}, false, std::nullopt},
         }) {
        const SourceNames names = source_names(c.executable, c.window_class);
        EXPECT_EQ(is_ignored_source(names, c.ignored), c.ignored_expected) << c.what;
        EXPECT_EQ(names.shown, c.shown) << c.what;
    }
}

}  // namespace
}  // namespace vornic
