#pragma once

#include <cstdint>
#include <concepts>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "base/app_error.hpp"
#include "history/clip.hpp"
#include "util/sqlite.hpp"

namespace vornic {

// The history: the "images" and "thumbs" folders and the one database connection behind its mutex.
// Every database operation holds the mutex for its whole duration, so a hash lookup and the insert
// that follows it never interleave with another writer of this process.
class HistoryStore {
public:
    HistoryStore(std::filesystem::path images_dir, std::filesystem::path thumbs_dir, SqliteDb db)
        : images_dir_(std::move(images_dir)), thumbs_dir_(std::move(thumbs_dir)), db_(std::move(db)) {}
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    const std::filesystem::path& images_dir() const { return images_dir_; }
    const std::filesystem::path& thumbs_dir() const { return thumbs_dir_; }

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

private:
    const std::filesystem::path images_dir_;
    const std::filesystem::path thumbs_dir_;
    void note_damage(const AppError& error);

    std::mutex mutex_;
    SqliteDb db_;
    std::function<void(const AppError&)> damage_handler_;
    bool damage_reported_ = false;
};

// Opens (and on first use creates) the history in the data directory: the folder itself, "images"
// and "thumbs" inside it (Io on failure), then "history.db" in WAL mode with the clips table
// (Db on failure). An existing database of schema version 1 is used as it is.
Result<std::shared_ptr<HistoryStore>> open_history_store(const std::filesystem::path& data_dir);

// The file name of a clip's images, the same in both folders: the decimal id and ".png".
std::string clip_file_name(int64_t id);
// Where the full-size PNG and the thumbnail PNG of a clip live (whether or not they exist).
std::filesystem::path clip_image_path(const HistoryStore& store, int64_t id);
std::filesystem::path clip_thumb_path(const HistoryStore& store, int64_t id);

// One row by id: NotFound when there is none, Db when the query fails. A stored hash of the wrong
// length reads as 32 zero bytes.
Result<StoredClip> get_clip(HistoryStore& store, int64_t id);

// Deletes the clip's file in "images" and in "thumbs"; a missing or undeletable file is ignored.
void remove_clip_files(const HistoryStore& store, int64_t id);

}  // namespace vornic
