#include <gtest/gtest.h>

#include <string>

#include "history/clip_kind.hpp"

namespace vornic {
namespace {

// The names are the stored ones (the clips table accepts exactly these) and the pages' "kind".
TEST(ClipKind, EachContentHasItsStoredName) {
    const struct {
        ClipContent content;
        ClipKind kind;
        const char* name;
    } cases[] = {
        {ClipText{"a"}, ClipKind::Text, "text"},
        {ClipFiles{{"/a"}}, ClipKind::Files, "files"},
        {RgbaImage{1, 1, {0, 0, 0, 255}}, ClipKind::Image, "image"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clip_kind(c.content), c.kind) << c.name;
        EXPECT_EQ(clip_kind_name(c.kind), c.name);
        EXPECT_EQ(clip_kind_from_name(c.name), c.kind) << c.name;
    }
}

TEST(ClipKind, OtherNamesAreNoKind) {
    const std::string names[] = {"", "Text", "IMAGE", "file", "texts", " text", std::string("text\0", 5)};
    for (const std::string& name : names)
        EXPECT_EQ(clip_kind_from_name(name), std::nullopt) << name;
}

}  // namespace
}  // namespace vornic
