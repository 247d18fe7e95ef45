// A settings patch inside a command's arguments keeps every level the settings document has.
#include <gtest/gtest.h>

#include "commands/call_text.hpp"
#include "settings/settings_reader.hpp"

namespace vornic {
namespace {

TEST(CallArgs, KeepThePasteKeysOfASettingsPatch) {
    auto args = read_call_args(R"({"patch": {"history": {"pasteKeys": [{"app": "mytool", "keys": "Ctrl+Shift+V"}]}}})");
    ASSERT_TRUE(args) << args.error();
    auto read = read_settings((*args)["patch"]);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->history.paste_keys, (std::vector<PasteKey>{{"mytool", PasteChord::CtrlShiftV}}));
}

}  // namespace
}  // namespace vornic
