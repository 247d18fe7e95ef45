#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hash/blake3.hpp"
#include "image/image.hpp"

namespace vornic {

// How a text taken for a secret is kept: the kind's stored name ("github"), what the list shows in
// its place ("token GitHub ••••a3f9"), and when it is removed (ms since the epoch; none: never).
struct ClipSecret {
    std::string kind;
    std::string preview;
    std::optional<int64_t> expires_at;
};

// A copied text, stored as read (UTF-8, line ends as they were), with the HTML form of the same copy
// when the program offered one; masked when it carries a secret mark. The text alone identifies the clip.
struct ClipText {
    std::string text;
    std::optional<std::string> html = std::nullopt;
    std::optional<ClipSecret> secret = std::nullopt;
};

// A copied list of files, paths in clipboard order.
struct ClipFiles {
    std::vector<std::string> paths;
};

// What one clipboard change or one capture contributes to the history. An image is 8-bit RGBA.
using ClipContent = std::variant<ClipText, ClipFiles, RgbaImage>;

// Which of the three a clip is; history/clip_kind.hpp has its stored and wire names.
enum class ClipKind : uint8_t { Text, Files, Image };

// A row as fetched for activation and text retrieval.
struct StoredClip {
    int64_t id = 0;
    ClipKind kind = ClipKind::Text;
    std::optional<std::string> text;  // files: the JSON array of paths; image: absent
    std::optional<std::string> html;  // text: its HTML form, when the copy had one
    Hash32 hash{};
};

// Result of record_clip: the clip's id and whether a new row was created (false: an existing clip
// with the same content was refreshed).
struct RecordedClip {
    int64_t id = 0;
    bool inserted = false;
    friend bool operator==(const RecordedClip&, const RecordedClip&) = default;
};

}  // namespace vornic
