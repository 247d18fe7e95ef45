#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "fakes/fake_platform.hpp"
#include "fakes/history_fixture.hpp"
#include "fakes/test_log.hpp"
#include "history/clip_recognition.hpp"
#include "history/history_queries.hpp"
#include "history/history_schema.hpp"
#include "history/recognition_worker.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::HistoryFixture;

// Answers each image with words and a code named after its width; can hold every call at a gate, and
// can fail as an engine without language data does.
class GatedRecognizer final : public TextRecognizer {
public:
    OsResult<RecognizedContent> recognize(const RgbaImage& image, const std::vector<std::string>& languages) override {
        std::unique_lock lock(mutex_);
        widths.push_back(image.width);
        last_languages = languages;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
        if (failure) return os_error(*failure);
        const std::string w = std::to_string(image.width);
        return RecognizedContent{"Kata Gambar " + w, {"https://contoh.example/" + w, "kode-" + w}};
    }
    void release() override {
        std::lock_guard lock(mutex_);
        ++releases;
        changed_.notify_all();
    }
    bool wait_releases(int n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return releases >= n; });
    }
    void set_open(bool open) {
        std::lock_guard lock(mutex_);
        open_ = open;
        changed_.notify_all();
    }
    bool wait_calls(size_t n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return widths.size() >= n; });
    }
    std::vector<uint32_t> seen() {
        std::lock_guard lock(mutex_);
        return widths;
    }

    std::vector<uint32_t> widths;
    std::vector<std::string> last_languages;
    std::optional<std::string> failure;
    int releases = 0;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
};

struct RecognitionWorkerTest : HistoryFixture {
    testing::FakeThreads threads;
    testing::TestLog log;
    std::shared_ptr<GatedRecognizer> recognizer = std::make_shared<GatedRecognizer>();
    std::unique_ptr<RecognitionWorker> worker;
    std::thread thread;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int64_t> recognized;
    std::vector<size_t> drained_after;  // how many images were read each time nothing more waited

    void start(bool enabled) {
        worker =
            std::make_unique<RecognitionWorker>(RecognitionWorkerDeps{store,
                                                                      recognizer,
                                                                      threads,
                                                                      log.logger,
                                                                      [] {
                                                                          return std::vector<std::string>{"ind", "eng"};
                                                                      },
                                                                      [this](int64_t id) {
                                                                          std::lock_guard lock(mutex);
                                                                          recognized.push_back(id);
                                                                          changed.notify_all();
                                                                      },
                                                                      {},
                                                                      {},
                                                                      {},
                                                                      [this] {
                                                                          std::lock_guard lock(mutex);
                                                                          drained_after.push_back(recognized.size());
                                                                      }});
        ASSERT_TRUE(worker->start(enabled));
        auto body = threads.take_next();
        ASSERT_TRUE(body);
        thread = std::thread(std::move(body));
    }
    // Ends the worker's thread; what it did is then all there is.
    void finish() {
        recognizer->set_open(true);
        if (worker) worker->stop();
        if (thread.joinable()) thread.join();
    }
    void TearDown() override { finish(); }

    bool wait_recognized(size_t n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return recognized.size() >= n; });
    }
    // A distinct image clip per width.
    int64_t image(uint32_t width) {
        return record(RgbaImage{width, 1, std::vector<uint8_t>(size_t(width) * 4, 200)}).id;
    }
    int64_t waiting(int64_t id) {
        return scalar("SELECT ifnull(recognition, -1) FROM clips WHERE id = " + std::to_string(id));
    }
};

TEST_F(RecognitionWorkerTest, ReadsEveryWaitingImageNewestFirstAndStoresWordsAndCodes) {
    const int64_t first = image(1), second = image(2);
    const int64_t text = record_text("teks biasa").id;
    EXPECT_EQ(waiting(first), 0);
    EXPECT_EQ(waiting(text), -1);

    start(true);
    ASSERT_TRUE(wait_recognized(2));
    EXPECT_EQ(recognizer->seen(), (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(recognizer->last_languages, (std::vector<std::string>{"ind", "eng"}));

    auto r = get_recognition(*store, second);
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_FALSE(r->waiting);
    EXPECT_EQ(r->text, "Kata Gambar 2");
    EXPECT_EQ(r->codes, (std::vector<std::string>{"https://contoh.example/2", "kode-2"}));
    EXPECT_EQ(waiting(text), -1);
    EXPECT_EQ(get_recognition(*store, text).error().kind(), AppError::Kind::NotFound);

    // A new image is read as it comes; the engine gives its memory back once nothing waits, and the
    // worker says when nothing does: never while the two that waited were read, and after the new one
    // (after the two as well, unless the new one came first).
    worker->enqueue(image(3));
    ASSERT_TRUE(wait_recognized(3));
    finish();
    EXPECT_GE(recognizer->releases, 1);
    ASSERT_FALSE(drained_after.empty());
    EXPECT_EQ(drained_after.back(), 3u);
    for (size_t read : drained_after)
        EXPECT_GE(read, 2u);
}

// What was left waiting when the program stopped (or was killed) is read at the next start, and what
// was read before is not read again.
TEST_F(RecognitionWorkerTest, ResumesWhatWasLeftWaitingAtTheNextStart) {
    image(1);
    start(true);
    ASSERT_TRUE(wait_recognized(1));
    finish();

    const int64_t left = image(2);  // recorded while no worker ran
    recognized.clear();
    start(true);
    ASSERT_TRUE(wait_recognized(1));
    finish();
    EXPECT_EQ(recognized, (std::vector<int64_t>{left}));
    EXPECT_EQ(recognizer->seen(), (std::vector<uint32_t>{1, 2}));
}

TEST_F(RecognitionWorkerTest, AClipDeletedWhileQueuedOrInWorkGetsNothingAndLeavesNothing) {
    recognizer->set_open(false);
    const int64_t queued = image(1), in_work = image(2);
    start(true);
    ASSERT_TRUE(recognizer->wait_calls(1));  // held at the gate with the newest
    ASSERT_TRUE(history_delete(*store, queued));
    ASSERT_TRUE(history_delete(*store, in_work));
    recognizer->set_open(true);

    const int64_t later = image(3);
    worker->enqueue(later);
    ASSERT_TRUE(wait_recognized(1));
    finish();
    EXPECT_EQ(recognized, (std::vector<int64_t>{later}));
    EXPECT_EQ(recognizer->seen(), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(scalar("SELECT count(*) FROM clips"), 1);
    EXPECT_FALSE(fs::exists(clip_image_path(*store, in_work)));
    EXPECT_FALSE(fs::exists(clip_thumb_path(*store, in_work)));
}

// Turned off, the image in work is finished and nothing else is read or removed; turned on, whatever
// has no words yet is read.
TEST_F(RecognitionWorkerTest, OffFinishesTheImageInWorkAndKeepsTheRestWaitingOnReadsThem) {
    recognizer->set_open(false);
    const int64_t older = image(1), newer = image(2);
    start(true);
    ASSERT_TRUE(recognizer->wait_calls(1));
    worker->set_enabled(false);
    worker->enqueue(image(3));
    recognizer->set_open(true);
    ASSERT_TRUE(wait_recognized(1));
    finish();
    EXPECT_EQ(recognized, (std::vector<int64_t>{newer}));
    EXPECT_EQ(waiting(older), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM clips"), 3);

    recognized.clear();
    start(false);
    worker->set_enabled(true);
    ASSERT_TRUE(wait_recognized(2));
    EXPECT_EQ(scalar("SELECT count(*) FROM clips WHERE recognition = 0"), 0);
}

// An image handed over while recognition is off is read once it is on, and the engine's memory goes
// back afterwards as after any queue.
TEST_F(RecognitionWorkerTest, AnImageQueuedWhileOffIsReadWhenTurnedOnAndTheEngineLetGoAfter) {
    start(false);
    const int64_t id = image(1);
    worker->enqueue(id);
    worker->set_enabled(true);
    ASSERT_TRUE(wait_recognized(1));
    EXPECT_EQ(recognized, (std::vector<int64_t>{id}));
    EXPECT_TRUE(recognizer->wait_releases(1));
}

// More images than the queue holds: those that did not fit are found in the database afterwards.
TEST_F(RecognitionWorkerTest, ImagesBeyondTheQueueAreFoundInTheDatabase) {
    recognizer->set_open(false);
    const int64_t blocker = image(1);
    start(true);
    ASSERT_TRUE(recognizer->wait_calls(1));
    const size_t more = RecognitionWorker::kQueueCapacity + 6;
    for (uint32_t w = 2; w < 2 + more; ++w)
        worker->enqueue(image(w));
    recognizer->set_open(true);
    ASSERT_TRUE(wait_recognized(1 + more));
    finish();
    auto seen = recognizer->seen();
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "an image was read twice";
    EXPECT_EQ(seen.size(), 1 + more);
    EXPECT_EQ(waiting(blocker), 1);
}

// An engine that cannot start leaves every clip waiting (nothing is lost) and reads no further.
TEST_F(RecognitionWorkerTest, AnEngineThatCannotStartLeavesTheClipsWaiting) {
    recognizer->failure = "no language data";
    const int64_t id = image(1);
    start(true);
    ASSERT_TRUE(log.sink->wait_for_line("text recognition does not work", std::chrono::steady_clock::now() + 10s));
    worker->enqueue(image(2));
    finish();
    EXPECT_EQ(recognizer->seen().size(), 1u);
    EXPECT_EQ(waiting(id), 0);
}

TEST(RecognitionCodes, JoinAndSplitKeepEveryCodeWhole) {
    const std::vector<std::vector<std::string>> cases{
        {}, {"satu"}, {"baris 1\nbaris 2", "https://a.example/?q=1&r=%20"}, {"", "x"}};
    for (const auto& codes : cases) {
        std::vector<std::string> kept;
        for (const auto& c : codes)
            if (!c.empty()) kept.push_back(c);
        EXPECT_EQ(split_codes(join_codes(codes)), kept);
    }
}

// A database of the first version is upgraded in place: its image clips wait for recognition, its
// other clips have nothing to read, and nothing else changes.
TEST(RecognitionSchema, AnOlderDatabaseIsUpgradedInPlace) {
    testing::TempDir dir;
    const auto data = dir / "data";
    fs::create_directories(data);
    {
        auto db = SqliteDb::open(data / "history.db");
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->exec(
            "CREATE TABLE clips (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL CHECK (kind IN "
            "('text', 'image', 'files')), text TEXT, image_file TEXT, thumb_file TEXT, width INTEGER, height "
            "INTEGER, byte_size INTEGER NOT NULL, hash BLOB NOT NULL, source_app TEXT, pinned INTEGER NOT NULL "
            "DEFAULT 0 CHECK (pinned IN (0, 1)), created_at INTEGER NOT NULL, last_used_at INTEGER NOT NULL);"
            "CREATE UNIQUE INDEX idx_clips_hash ON clips (hash);"
            "CREATE INDEX idx_clips_order ON clips (pinned DESC, last_used_at DESC);"
            "INSERT INTO clips (kind, text, byte_size, hash, created_at, last_used_at) VALUES "
            "('text', 'lama', 4, x'01', 1, 1);"
            "INSERT INTO clips (kind, image_file, thumb_file, width, height, byte_size, hash, created_at, "
            "last_used_at) VALUES ('image', '2.png', '2.png', 1, 1, 4, x'02', 2, 2);"
            "PRAGMA user_version = 1;"));
    }
    auto store = open_history_store(data);
    ASSERT_TRUE(store) << store.error().message();
    auto db = SqliteDb::open(data / "history.db");
    ASSERT_TRUE(db);
    auto rows = db->prepare(
        "SELECT (SELECT user_version FROM pragma_user_version), group_concat(kind || ':' || ifnull(recognition, '-') "
        "|| ':' || ifnull(text, ''), ' ') FROM (SELECT * FROM clips ORDER BY id)");
    ASSERT_TRUE(rows && (*rows)->step().value_or(false));
    EXPECT_EQ((*rows)->column_int(0).value_or(-1), history_schema_version());
    EXPECT_EQ((*rows)->column_text(1).value_or(""), "text:-:lama image:0:");
    auto ids = waiting_recognitions(**store, 10);
    ASSERT_TRUE(ids);
    EXPECT_EQ(*ids, (std::vector<int64_t>{2}));
}

}  // namespace
}  // namespace vornic
