#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_error.hpp"
#include "text/json.hpp"

namespace vornic {

struct AppState;

inline constexpr std::string_view kCaptureSourceApp = "vornic:capture";
// Decoded pictures larger than this are refused before any pixel is allocated.
inline constexpr uint64_t kCaptureDecodeLimitBytes = 512ull * 1024 * 1024;

struct CommitResult {
    std::optional<int64_t> clip_id;
    std::optional<std::string> file_path;  // valid UTF-8; a name that is not has U+FFFD in place
};

// Ends the session the picture belongs to, then copies, saves and records the picture as the capture
// settings say. The action "save" forces the file, "pin" the clip (the caller shows it as a pin), and
// "text" copies the words read from the picture instead (capture/capture_text.hpp). With the
// annotations' document, a recorded clip also keeps what it was made of (capture/edit_parts.hpp).
// The PNG is decoded once and its pixels hashed once; the clipboard, the saved file and the history's
// image file are given the page's PNG bytes as they are (only the thumbnail is encoded here).
Result<CommitResult> commit_capture(AppState& state, std::string_view session_id, std::string_view action,
                                    std::shared_ptr<const std::vector<uint8_t>> png,
                                    std::optional<std::string_view> document = std::nullopt);
// The same with the bytes copied first.
Result<CommitResult> commit_capture(AppState& state, std::string_view session_id, std::string_view action,
                                    std::span<const uint8_t> png,
                                    std::optional<std::string_view> document = std::nullopt);

// {"clipId": ..., "filePath": ...}
Json commit_result_json(const CommitResult& r);

}  // namespace vornic
