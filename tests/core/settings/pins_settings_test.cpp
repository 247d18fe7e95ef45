/*
 * Checks that restoring pins is on by default, stays out of the written document until it is
 * turned off, and then survives writing and reading, while a value of the wrong type is refused.
 */
#include <gtest/gtest.h>

#include "settings/settings_json.hpp"
#include "settings/settings_reader.hpp"

namespace vornic {
namespace {

TEST(PinsSettings, RestoringIsOnUntilTurnedOffAndTheOffIsReadBack) {
    EXPECT_TRUE(default_settings().pins.restore);
    EXPECT_FALSE(settings_to_json(default_settings()).contains("pins")) << "an untouched document keeps its form";

    Settings off = default_settings();
    off.pins.restore = false;
    const Json written = settings_to_json(off);
    EXPECT_EQ(written["pins"], Json({{"restore", false}}));
    auto read = read_settings(written);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, off);

    auto wrong = read_settings_text(R"({"pins": {"restore": "no"}})");
    ASSERT_FALSE(wrong);
    // Columns count from 1, so 22 is the opening quote of "no".
    EXPECT_EQ(wrong.error(), "pins.restore: expected true or false, found the string \"no\" at line 1, column 22");
    EXPECT_FALSE(read_settings_text(R"({"pins": 3})"));
    EXPECT_TRUE(read_settings_text(R"({"pins": {"restore": true, "later": 1}})")) << "unknown members are ignored";
}

}  // namespace
}  // namespace vornic
