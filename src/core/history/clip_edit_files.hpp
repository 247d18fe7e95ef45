#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_error.hpp"
#include "history/history_store.hpp"

// A screenshot's parts, kept so that it can be edited again: its unannotated pixels as a PNG and its
// annotations as a document, in the folder "edits" beside "images", named by the clip's id
// ("12.png", "12.json"). The document is written last, under a temporary name renamed into place, so a
// clip has its parts only when both files are there; deleting the clip removes them with its images.
namespace vornic {

std::filesystem::path clip_edits_dir(const HistoryStore& store);
std::filesystem::path clip_source_path(const HistoryStore& store, int64_t id);
std::filesystem::path clip_edit_document_path(const HistoryStore& store, int64_t id);

// Writes both files for the clip, under the connection mutex, only while the clip's row exists (a clip
// trimmed or deleted in the meantime gets none). NotFound when there is no such row; Io when a file
// cannot be written, and then neither file is left.
Status store_clip_edit(HistoryStore& store, int64_t id, std::span<const uint8_t> source_png, std::string_view document);

struct ClipEditFiles {
    std::vector<uint8_t> source_png;
    std::string document;
    friend bool operator==(const ClipEditFiles&, const ClipEditFiles&) = default;
};

// Both files of the clip, or none when either is missing. Io when one exists and cannot be read;
// Internal, without reading it, for a document larger than max_document_bytes.
Result<std::optional<ClipEditFiles>> load_clip_edit(const HistoryStore& store, int64_t id,
                                                    uint64_t max_document_bytes = UINT64_MAX);

// Removes both files (and a document left half-written); a missing file is ignored.
void remove_clip_edit(const HistoryStore& store, int64_t id);

// Removes every file of the folder that is not one of a complete pair of a clip whose row names its
// image (its id among image_ids); the count of files removed.
int64_t sweep_clip_edits(const HistoryStore& store, const std::set<int64_t>& image_ids);

}  // namespace vornic
