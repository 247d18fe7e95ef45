#pragma once

#include <cstdint>
#include <concepts>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/app_error.hpp"
#include "db/sqlite.hpp"
#include "history/clip.hpp"

namespace vornic {

// The history: the "images" and "thumbs" folders and the one database connection behind its mutex.
// Every database operation holds the mutex for its whole duration, so a hash lookup and the insert
// that follows it never interleave with another writer of this process.
class HistoryStore {
public:
    HistoryStore(std::filesystem::path images_dir, std::filesystem::path thumbs_dir, SqliteDb db,
                 std::optional<std::string> kept_folder = std::nullopt)
        : images_dir_(std::move(images_dir)),
          thumbs_dir_(std::move(thumbs_dir)),
          kept_folder_(std::move(kept_folder)),
          db_(std::move(db)) {}
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    const std::filesystem::path& images_dir() const { return images_dir_; }
    const std::filesystem::path& thumbs_dir() const { return thumbs_dir_; }
    // When opening created the database beside image files it cannot know: the folder inside the data
    // directory they were moved to (history/unknown_files.hpp).
    const std::optional<std::string>& kept_folder() const { return kept_folder_; }

    // Runs fn(SqliteDb&) while holding the connection mutex and returns what it returns. A result that
    // says the file is damaged reaches the damage handler, the first time only.
    template <typename Fn>
    auto with_db(Fn&& fn) {
        std::lock_guard lock(mutex_);
        if constexpr (std::is_void_v<decltype(std::forward<Fn>(fn)(db_))>) {
            std::forward<Fn>(fn)(db_);
        } else {
            auto result = std::forward<Fn>(fn)(db_);
            if constexpr (requires {
                              { result.error() } -> std::convertible_to<const AppError&>;
                          })
                if (!result.has_value()) note_damage(result.error());
            return result;
        }
    }

    // Called (under the connection mutex, so it must not use the history) the first time an operation
    // finds the database damaged ("database disk image is malformed"): the log alone would leave the
    // user wondering where their clips went.
    void on_damage(std::function<void(const AppError&)> handler) {
        std::lock_guard lock(mutex_);
        damage_handler_ = std::move(handler);
    }

    // The same, run again when it fails because another program holds the database's lock for longer
    // than the busy timeout; kBusyAttempts runs in all. The mutex is let go between runs, and the retry
    // handler is told of each run again before it starts. fn must be safe to run again after a failure.
    template <typename Fn>
    auto with_db_retrying(Fn&& fn) {
        for (int attempt = 1;; ++attempt) {
            auto result = with_db(fn);
            if (result || attempt == kBusyAttempts || !is_busy_error(result.error())) return result;
            note_busy_retry(attempt + 1);
        }
    }

    // Called (outside the connection mutex) with the number of the run about to start when an operation
    // is run again because another program held the database for a whole busy timeout: the only sign,
    // while the program waits, that someone else has the history locked.
    void on_busy_retry(std::function<void(int attempt)> handler) {
        std::lock_guard lock(mutex_);
        busy_retry_handler_ = std::move(handler);
    }

    // How long each statement waits for another program's lock, and how many times an operation is
    // tried: a lock held for up to about six seconds loses nothing.
    static constexpr int kBusyTimeoutMs = 2000;
    static constexpr int kBusyAttempts = 3;

private:
    const std::filesystem::path images_dir_;
    const std::filesystem::path thumbs_dir_;
    const std::optional<std::string> kept_folder_;
    void note_damage(const AppError& error);
    void note_busy_retry(int attempt) {
        std::function<void(int)> handler;
        {
            std::lock_guard lock(mutex_);
            handler = busy_retry_handler_;
        }
        if (handler) handler(attempt);
    }

    std::mutex mutex_;
    SqliteDb db_;
    std::function<void(const AppError&)> damage_handler_;
    std::function<void(int)> busy_retry_handler_;
    bool damage_reported_ = false;
};

// Opens (and on first use creates) the history in the data directory: the folder itself, "images"
// and "thumbs" inside it (Io on failure), then "history.db" in WAL mode with the clips table
// (Db on failure). An existing database of schema version 1 is used as it is. When the tables are
// created now and the folders hold files, those are first moved away, kept (Io on failure).
Result<std::shared_ptr<HistoryStore>> open_history_store(const std::filesystem::path& data_dir);

// The file name of a clip's images, the same in both folders: the decimal id and ".png".
std::string clip_file_name(int64_t id);
// Where the full-size PNG and the thumbnail PNG of a clip live (whether or not they exist).
std::filesystem::path clip_image_path(const HistoryStore& store, int64_t id);
std::filesystem::path clip_thumb_path(const HistoryStore& store, int64_t id);

// One row by id: NotFound when there is none, Db when the query fails. A stored hash of the wrong
// length reads as 32 zero bytes.
Result<StoredClip> get_clip(HistoryStore& store, int64_t id);

// Moves everything the write-ahead log holds into history.db itself and empties the log, so that the
// file alone (a backup, a copy to another computer) has every clip. Run when the program quits. Db
// when it fails or another connection keeps it from completing.
Status checkpoint_history(HistoryStore& store);
// The same on a connection already held (inside with_db); `busy` is the error's text when another
// connection keeps the checkpoint from completing.
Status truncate_write_ahead_log(SqliteDb& db, std::string_view busy);

// Deletes the clip's file in "images" and in "thumbs" and the parts it was made of
// (history/clip_edit_files.hpp); a missing or undeletable file is ignored.
void remove_clip_files(const HistoryStore& store, int64_t id);

}  // namespace vornic
