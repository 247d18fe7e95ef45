/*
 * Checks uuid_v4 on fixed bytes, where the exact text is known, and new_uuid on generated ones,
 * where only the form and the absence of repeats can be checked.
 */
#include "util/uuid.hpp"

#include <gtest/gtest.h>

#include <set>

#include "fakes/fake_platform.hpp"

namespace vornic {
namespace {

TEST(Uuid, SetsVersionAndVariantAndKeepsTheOtherBits) {
    struct Case {
        std::array<uint8_t, 16> bytes;
        const char* text;
    };
    // Only the high half of byte 6 and the top two bits of byte 8 are replaced. In the last case
    // 3e becomes 4e, and 5a (01011010) becomes 9a (10011010).
    const Case cases[] = {
        {{}, "00000000-0000-4000-8000-000000000000"},
        {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
         "ffffffff-ffff-4fff-bfff-ffffffffffff"},
        {{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef},
         "01234567-89ab-4def-8123-456789abcdef"},
        {{0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0x3e, 0xf0, 0x5a, 0xa5, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55},
         "12345678-9abc-4ef0-9aa5-001122334455"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uuid_v4(c.bytes), c.text);
}

TEST(Uuid, NewUuidsHaveTheFormAndDiffer) {
    testing::FakeRandom random;
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const std::string id = new_uuid(random);
        ASSERT_EQ(id.size(), 36u);
        for (size_t p = 0; p < id.size(); ++p) {
            if (p == 8 || p == 13 || p == 18 || p == 23)
                EXPECT_EQ(id[p], '-') << id;
            else
                EXPECT_TRUE((id[p] >= '0' && id[p] <= '9') || (id[p] >= 'a' && id[p] <= 'f')) << id;
        }
        // Index 14 is the version digit. Index 19 holds the variant bits 10 and two free bits,
        // hence 8, 9, a or b.
        EXPECT_EQ(id[14], '4') << id;
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace vornic
