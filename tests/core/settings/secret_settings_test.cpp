// The settings of copied secrets: their names in the document, their defaults and their bounds.
#include <gtest/gtest.h>

#include <string>

#include "settings/settings_json.hpp"
#include "settings/settings_limits.hpp"
#include "settings/settings_reader.hpp"

namespace vornic {
namespace {

// With nothing configured, secrets are masked and an expiry of 0 minutes is in force.
TEST(SecretSettings, DefaultToMaskedAndKept) {
    const Settings s = default_settings();
    EXPECT_EQ(s.history.secret_handling, SecretHandling::Mask);
    EXPECT_EQ(s.history.secret_expiry_minutes, 0u);
    // The defaults are left out of the written document; a changed one writes both members.
    EXPECT_FALSE(settings_to_json(s)["history"].contains("secretHandling"));
    Settings changed = s;
    changed.history.secret_expiry_minutes = 5;
    // Only the expiry differs from its default here, yet the handling must appear too, with its
    // default value "mask".
    const Json json = settings_to_json(changed);
    EXPECT_EQ(json["history"]["secretHandling"], "mask");
    EXPECT_EQ(json["history"]["secretExpiryMinutes"], 5);
}

// Each member may be given alone, and the other then keeps its default. The largest expiry tried
// is 10080 minutes, which is 7 * 24 * 60.
TEST(SecretSettings, ReadEachHandlingAndTheExpiryUpToAWeek) {
    const struct {
        const char* text;
        SecretHandling handling;
        uint32_t minutes;
    } cases[] = {
        {R"({"history": {"secretHandling": "record"}})", SecretHandling::Record, 0},
        {R"({"history": {"secretHandling": "skip"}})", SecretHandling::Skip, 0},
        {R"({"history": {"secretHandling": "mask", "secretExpiryMinutes": 1}})", SecretHandling::Mask, 1},
        {R"({"history": {"secretExpiryMinutes": 10080}})", SecretHandling::Mask, 10080},
    };
    for (const auto& c : cases) {
        auto read = read_settings_text(c.text);
        ASSERT_TRUE(read.has_value()) << read.error();
        EXPECT_EQ(read->history.secret_handling, c.handling) << c.text;
        EXPECT_EQ(read->history.secret_expiry_minutes, c.minutes) << c.text;
        // The round trip goes through the Json value, not text. It must also restore members that
        // were left out because they equal their defaults.
        auto back = read_settings(settings_to_json(*read));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, *read);
    }
}

// Handling names are matched exactly, so "Mask" is refused. The reader's upper bound for the
// expiry is that of a 32-bit unsigned number; the week is not its concern.
TEST(SecretSettings, RefuseUnknownHandlingsAndNegativeExpiries) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"history": {"secretHandling": "Mask"}})",
         R"(history.secretHandling: expected "record", "mask" or "skip", found the string "Mask" at line 1, column 32)"},
        {R"({"history": {"secretHandling": true}})",
         R"(history.secretHandling: expected "record", "mask" or "skip", found true at line 1, column 32)"},
        {R"({"history": {"secretExpiryMinutes": -5}})",
         "history.secretExpiryMinutes: expected a whole number from 0 to 4294967295, found the number -5 at line 1, "
         "column 37"},
    };
    for (const auto& c : cases) {
        auto read = read_settings_text(c.text);
        ASSERT_FALSE(read.has_value()) << c.text;
        EXPECT_EQ(read.error(), c.error);
    }
}

// Two steps share the work: the reader accepts 100000 as it stands, and clamp_history_limits
// lowers it to the week afterwards.
TEST(SecretSettings, AnExpiryOverAWeekIsBroughtDownToAWeek) {
    auto read = read_settings_text(R"({"history": {"secretExpiryMinutes": 100000}})");
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(clamp_history_limits(*read).history.secret_expiry_minutes, kMaxSecretExpiryMinutes);
    Settings week = *read;
    week.history.secret_expiry_minutes = kMaxSecretExpiryMinutes;
    // A value exactly at the limit is left alone, and so is the rest of the settings.
    EXPECT_EQ(clamp_history_limits(week), week);
}

}  // namespace
}  // namespace vornic
