#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_error.hpp"
#include "history/history_store.hpp"
#include "ports/text_recognizer.hpp"

namespace vornic {

// The words and codes of image clips, kept in the clip's row: each new image clip waits for them
// (record_clip), the recognition worker fills them in, and deleting the clip takes them with it.

// What is stored of an image's recognition.
struct ClipRecognition {
    bool waiting = false;  // not recognised yet
    std::string text;
    std::vector<std::string> codes;
};

// The codes as one column, and back: joined by U+001E (the record separator).
std::string join_codes(const std::vector<std::string>& codes);
std::vector<std::string> split_codes(std::string_view joined);

// The ids of the image clips still waiting, newest first, at most limit. Db on failure.
Result<std::vector<int64_t>> waiting_recognitions(HistoryStore& store, uint32_t limit);

// The full-size image file of a clip that is still waiting; none when the clip is gone, done, or has
// no file. Db on failure.
Result<std::optional<std::filesystem::path>> recognition_source(HistoryStore& store, int64_t id);

// Stores what was read from a waiting clip and marks it done; false (and nothing written) when the
// clip was deleted or done meanwhile. Db on failure.
Result<bool> store_recognition(HistoryStore& store, int64_t id, const RecognizedContent& content);

// The stored recognition of an image clip; NotFound for an unknown id or a clip that is not an
// image. Db on failure.
Result<ClipRecognition> get_recognition(HistoryStore& store, int64_t id);

}  // namespace vornic
