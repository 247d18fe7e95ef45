// The words and codes read from an image are checked for secrets as a copied text is: recorded,
// masked (kept out of the database and the search, removed on time) or left out with their clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "fakes/fake_platform.hpp"
#include "fakes/history_fixture.hpp"
#include "fakes/test_log.hpp"
#include "history/clip_recognition.hpp"
#include "history/expire_secrets.hpp"
#include "history/history_queries.hpp"
#include "history/recognition_worker.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kToken = "ghp_1a2B3c4D5e6F7g8H9i0JkLmNoPqRsTuVa3f9";
constexpr const char* kTokenMiddle = "4D5e6F7g8H9i0JkL";

// Reads the same words from every image.
class FixedRecognizer final : public TextRecognizer {
public:
    explicit FixedRecognizer(RecognizedContent c) : content(std::move(c)) {}
    OsResult<RecognizedContent> recognize(const RgbaImage&, const std::vector<std::string>&) override {
        return content;
    }
    void release() override {}
    RecognizedContent content;
};

struct RecognizedSecrets : testing::HistoryFixture {
    testing::FakeThreads threads;
    testing::TestLog log;
    HistorySettings settings;
    std::unique_ptr<RecognitionWorker> worker;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int64_t> recognized, removed;

    // Records an image, lets the worker read it as `content` under `handling`, and waits until it is done.
    int64_t read_image(const RecognizedContent& content, SecretHandling handling, uint32_t expiry_minutes = 0,
                       bool pinned = false) {
        settings.secret_handling = handling;
        settings.secret_expiry_minutes = expiry_minutes;
        const int64_t id = record(testing::test_image(24, 16, 7)).id;
        if (pinned) {
            EXPECT_TRUE(history_set_pinned(*store, id, true));
        }
        auto note = [this](std::vector<int64_t>& into) {
            return [this, &into](int64_t id) {
                std::lock_guard lock(mutex);
                into.push_back(id);
                changed.notify_all();
            };
        };
        worker = std::make_unique<RecognitionWorker>(
            RecognitionWorkerDeps{store, std::make_shared<FixedRecognizer>(content), threads, log.logger,
                                  [] { return std::vector<std::string>{}; }, note(recognized),
                                  [this] { return settings; }, [this] { return clock.now_ms(); }, note(removed)});
        EXPECT_TRUE(worker->start(true));
        auto body = threads.take_next();
        EXPECT_TRUE(body);
        thread = std::thread(std::move(body));
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, 10s, [&] { return !recognized.empty() || !removed.empty(); }));
        return id;
    }
    void TearDown() override {
        if (worker) worker->stop();
        if (thread.joinable()) thread.join();
    }

    size_t found(const std::optional<std::string>& query) {
        auto list = history_list(*store, query, 0, 200);
        EXPECT_TRUE(list);
        return list ? list->size() : 0;
    }
    bool files_hold(const std::string& needle) {
        for (const char* name : {"history.db", "history.db-wal"}) {
            const auto bytes = testing::read_bytes(data_dir / name);
            if (std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end()) return true;
        }
        return false;
    }
    bool logged(const std::string& needle) { return !log.sink->matching(needle).empty(); }
};

// The token alone among the words, or alone as a code (the link a QR code holds).
const RecognizedContent kSecretImages[] = {
    {std::string("Masuk dengan ") + kToken + " lalu simpan", {"https://contoh.example/masuk"}},
    {"Pindai untuk masuk", {std::string("https://contoh.example/?t=") + kToken}},
};

TEST_F(RecognizedSecrets, MaskedTheWordsAreNotKeptAndTheClipGoesOnTime) {
    for (const RecognizedContent& content : kSecretImages) {
        SCOPED_TRACE(content.text);
        const int64_t id = read_image(content, SecretHandling::Mask, 5);
        ASSERT_EQ(recognized, std::vector<int64_t>{id});

        auto r = get_recognition(*store, id);
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->waiting);
        EXPECT_EQ(r->text, "");
        EXPECT_TRUE(r->codes.empty()) << "nothing to paste or open";
        EXPECT_EQ(scalar("SELECT expires_at FROM clips WHERE id = " + std::to_string(id)), clock.now_ms() + 5 * 60'000);
        EXPECT_FALSE(files_hold(kToken) || files_hold(kTokenMiddle));

        auto list = history_list(*store, std::nullopt, 0, 200);
        ASSERT_TRUE(list);
        ASSERT_EQ(list->size(), 1u);
        const Json& item = (*list)[0];
        EXPECT_EQ(item["secretKind"], "github");
        EXPECT_EQ(item["preview"].get<std::string>().rfind("gambar: token GitHub", 0), 0u) << item.dump();
        EXPECT_FALSE(item.contains("code"));
        EXPECT_FALSE(item.contains("textRead"));
        for (const char* query : {"ghp_", "Masuk", "Pindai", "contoh"})
            EXPECT_EQ(found(query), 0u) << query;
        EXPECT_EQ(found("token github"), 1u);
        EXPECT_TRUE(logged("github"));
        EXPECT_FALSE(logged("ghp_"));

        auto early = remove_expired_clips(*store, clock.now_ms() + 5 * 60'000 - 1);
        ASSERT_TRUE(early);
        EXPECT_TRUE(early->empty());
        auto gone = remove_expired_clips(*store, clock.now_ms() + 5 * 60'000);
        ASSERT_TRUE(gone);
        ASSERT_EQ(gone->size(), 1u);
        EXPECT_EQ((*gone)[0].id, id);
        EXPECT_FALSE(fs::exists(clip_image_path(*store, id)));
        EXPECT_FALSE(fs::exists(clip_thumb_path(*store, id)));
        EXPECT_EQ(found(std::nullopt), 0u);

        TearDown();
        worker.reset();
        recognized.clear();
    }
}

TEST_F(RecognizedSecrets, MaskedWithoutAnExpiryTheyStay) {
    const int64_t id = read_image(kSecretImages[0], SecretHandling::Mask);
    EXPECT_EQ(scalar("SELECT expires_at IS NULL FROM clips WHERE id = " + std::to_string(id)), 1);
    EXPECT_EQ(scalar("SELECT secret_kind = 'github' FROM clips WHERE id = " + std::to_string(id)), 1);
}

TEST_F(RecognizedSecrets, SkippedTheImageClipGoesWithItsFilesAndOnlyTheKindIsLogged) {
    const int64_t id = read_image(kSecretImages[0], SecretHandling::Skip);
    EXPECT_EQ(removed, std::vector<int64_t>{id});
    EXPECT_TRUE(recognized.empty());
    EXPECT_EQ(scalar("SELECT count(*) FROM clips"), 0);
    EXPECT_FALSE(fs::exists(clip_image_path(*store, id)));
    EXPECT_FALSE(fs::exists(clip_thumb_path(*store, id)));
    EXPECT_FALSE(files_hold(kToken) || files_hold(kTokenMiddle));
    EXPECT_TRUE(logged("github"));
    EXPECT_FALSE(logged("ghp_"));
}

// Pinned before its words were read, the user has said the picture is wanted: it stays, masked.
TEST_F(RecognizedSecrets, SkippedButPinnedTheImageStaysMasked) {
    const int64_t id = read_image(kSecretImages[0], SecretHandling::Skip, 5, true);
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(recognized, std::vector<int64_t>{id});
    EXPECT_TRUE(fs::exists(clip_image_path(*store, id)));
    EXPECT_EQ(scalar("SELECT secret_kind = 'github' AND expires_at IS NULL AND recognized_text = '' FROM clips "
                     "WHERE id = " +
                     std::to_string(id)),
              1);
    EXPECT_FALSE(files_hold(kToken));
}

TEST_F(RecognizedSecrets, RecordedOrHarmlessTheWordsAreStoredAsRead) {
    struct Case {
        RecognizedContent content;
        SecretHandling handling;
    } cases[] = {
        {kSecretImages[0], SecretHandling::Record},
        {{"Rapat pukul 10.00 di ruang 3, tautan di bawah", {"https://contoh.example/rapat"}}, SecretHandling::Mask},
        {{"Rapat pukul 10.00 di ruang 3, tautan di bawah", {"https://contoh.example/rapat"}}, SecretHandling::Skip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.text + " / " + std::to_string(int(c.handling)));
        const int64_t id = read_image(c.content, c.handling, 5);
        EXPECT_TRUE(removed.empty());
        auto r = get_recognition(*store, id);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->text, c.content.text);
        EXPECT_EQ(r->codes, c.content.codes);
        EXPECT_EQ(
            scalar("SELECT secret_kind IS NULL AND expires_at IS NULL FROM clips WHERE id = " + std::to_string(id)), 1);
        EXPECT_EQ(found(c.content.text.substr(0, 5)), 1u);
        TearDown();
        worker.reset();
        recognized.clear();
        exec("DELETE FROM clips");
    }
}

}  // namespace
}  // namespace vornic
