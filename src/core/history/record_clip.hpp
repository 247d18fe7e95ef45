#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/app_error.hpp"
#include "history/clip.hpp"
#include "history/history_store.hpp"
#include "hash/blake3.hpp"
#include "image/parallel_jobs.hpp"
#include "image/png.hpp"
#include "ports/clock.hpp"

namespace vornic {

// Adds content to the history, all under the connection mutex:
// "now" is the clock's time, or just after the newest stored time when the clock reads earlier (it was
// put back), so the clip copied last is always listed first.
// - content already stored (same clip_hash): its last_used_at becomes now; returns {id, false}.
//   Nothing else changes, no files are written and nothing is trimmed.
// - otherwise a new row; an image also gets its full-size PNG in "images" (png_bytes unchanged when
//   given, else the pixels encoded) and a thumbnail PNG in "thumbs" (longest side at most 256, area
//   averaged). Then the unpinned clips beyond item_limit are deleted with their files, least recently
//   used first; pinned clips neither count nor go, and the new clip is never among them (unless the
//   limit is 0). Returns {new id, true}.
// Failures: Db for SQL; for images Io (file write), Internal (encoding, or "bad image buffer" when
// the pixels are fewer than width * height * 4) - then the new row and both files are removed again;
// when that removal fails too, the error is Db and names both failures. An image row left without
// its files that way is replaced, not refreshed, by the next recording of the same image.
// A trimming failure stops the trimming and is returned; the new clip stays. While another program
// holds the database's lock the whole recording is tried again (HistoryStore::with_db_retrying).
// A text with a secret mark is stored with its kind, masked preview and removal time; when it was
// stored already, its mark is set anew along with its time.
// source_app: the executable name of the clipboard owner, or a marker such as "vornic:capture".
// png_encoding exists so benchmarks can compare encoder settings; callers leave it.
// help: what the caller already knows of the content, and threads for encoding an image's PNG.
struct RecordHelp {
    std::optional<Hash32> hash;    // clip_hash(content), when the caller has computed it
    ParallelJobs* jobs = nullptr;  // where the PNG's parts are compressed; none: on the calling thread
};
Result<RecordedClip> record_clip(HistoryStore& store, Clock& clock, const ClipContent& content,
                                 const std::optional<std::string>& source_app, uint32_t item_limit,
                                 std::optional<std::span<const uint8_t>> png_bytes = std::nullopt,
                                 PngEncoding png_encoding = PngEncoding::Fast, RecordHelp help = {});

}  // namespace vornic
