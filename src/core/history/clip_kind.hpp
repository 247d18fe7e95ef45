#pragma once

#include <optional>
#include <string_view>

#include "history/clip.hpp"

namespace vornic {

ClipKind clip_kind(const ClipContent& content);

// The name a kind has in the database and in what the pages are sent: "text", "files", "image".
std::string_view clip_kind_name(ClipKind kind);

// The kind of a stored name; none for any other text (names are compared exactly).
std::optional<ClipKind> clip_kind_from_name(std::string_view name);

}  // namespace vornic
