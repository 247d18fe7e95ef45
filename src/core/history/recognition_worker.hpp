#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/os_result.hpp"
#include "history/history_store.hpp"
#include "log/logger.hpp"
#include "ports/text_recognizer.hpp"
#include "ports/threads.hpp"
#include "settings/settings.hpp"

namespace vornic {

struct RecognitionWorkerDeps {
    std::shared_ptr<HistoryStore> store;
    std::shared_ptr<TextRecognizer> recognizer;
    Threads& threads;
    Logger& log;
    // The languages to read, asked before each image.
    std::function<std::vector<std::string>()> languages;
    // Called on the worker's thread after an image's words are stored.
    std::function<void(int64_t id)> recognized;
    // The history settings, asked after each image: words and codes that hold a secret are recorded,
    // masked or left out (with their clip) as a copied secret is. None: stored as read.
    std::function<HistorySettings()> history_settings;
    // The wall clock, for a masked image's removal time.
    std::function<int64_t()> now_ms;
    // Called on the worker's thread after an image clip that holds a secret was left out.
    std::function<void(int64_t id)> removed;
    // Called on the worker's thread when it has read everything that waited; none: nothing is called.
    std::function<void()> drained;
};

// Reads the words and codes of image clips on one thread of its own at a lowered priority, one image
// at a time, outside the history's mutex (which it takes only to look up the clip and to store what it
// read). Which clips wait is kept in the database, so what a stopped or killed program left waiting is
// taken up at the next start; the queue in memory only holds the next few ids, and an id that does not
// fit is found again in the database once the queue is empty. A clip deleted while queued or while
// being read is skipped and gets nothing stored.
class RecognitionWorker {
public:
    static constexpr size_t kQueueCapacity = 64;
    // An image that decodes to more than this (8192 x 8192) is stored as holding no text.
    static constexpr uint64_t kMaxImageBytes = 256ull << 20;

    explicit RecognitionWorker(RecognitionWorkerDeps deps);
    // Asks the thread to end after the image in work, without waiting for it.
    ~RecognitionWorker();
    RecognitionWorker(const RecognitionWorker&) = delete;
    RecognitionWorker& operator=(const RecognitionWorker&) = delete;

    // Starts the thread; turned on, it first takes up the clips the database says are waiting. The
    // error text when the thread cannot start.
    OsStatus start(bool enabled);
    // A clip that now waits for recognition.
    void enqueue(int64_t id);
    // Off: the image in work is finished and nothing more is read. On: the waiting clips are taken up.
    void set_enabled(bool enabled);
    // Ends the thread and waits until it has.
    void stop();

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace vornic
