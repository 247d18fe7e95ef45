#include "history/recognition_worker.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "history/clip_recognition.hpp"
#include "history/recognized_secret.hpp"
#include "image/png.hpp"
#include "log/log_targets.hpp"
#include "util/file_io.hpp"

namespace vornic {

struct RecognitionWorker::Shared {
    explicit Shared(RecognitionWorkerDeps d) : deps(std::move(d)) {}
    RecognitionWorkerDeps deps;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<int64_t> queue;
    int64_t in_work = 0;
    bool enabled = false;
    bool look_in_database = false;  // clips may wait that the queue does not hold
    bool engine_failed = false;     // the engine could not start: nothing is read until turned on again
    bool stopping = false;
    bool running = false;

    void run();
    void recognize(int64_t id);
    bool wanted() const { return stopping || (enabled && !engine_failed && (!queue.empty() || look_in_database)); }
};

void RecognitionWorker::Shared::recognize(int64_t id) {
    HistoryStore& store = *deps.store;
    auto source = recognition_source(store, id);
    if (!source) {
        deps.log.warn(log_target::app, "could not look up image clip {} for recognition: {}", id,
                      source.error().message());
        return;
    }
    if (!*source) return;  // deleted or done meanwhile

    RecognizedContent content;
    {
        auto png = read_file(**source);
        auto image = png ? decode_png(*png, kMaxImageBytes) : Result<RgbaImage>(fail(png.error()));
        if (!image) {
            // A file that is gone goes with its clip; any other reason is stored as holding nothing,
            // so the clip does not wait for ever.
            deps.log.warn(log_target::app, "image clip {} is not recognised: {}", id, image.error().message());
        } else {
            // The callbacks reach into the program's state, which outlives the worker only until the
            // worker is told to stop: they run under the lock, after a look at that.
            std::vector<std::string> languages;
            {
                std::lock_guard lock(mutex);
                if (stopping) return;
                if (deps.languages) languages = deps.languages();
            }
            auto read = deps.recognizer->recognize(*image, languages);
            if (!read) {
                deps.log.error(log_target::app, "text recognition does not work: {}", read.error());
                std::lock_guard lock(mutex);
                engine_failed = true;
                return;
            }
            content = std::move(*read);
        }
    }
    RecognizedSecret secret;
    {
        std::lock_guard lock(mutex);
        if (stopping) return;
        if (deps.history_settings)
            secret = check_recognized_secret(content, deps.history_settings(), deps.now_ms ? deps.now_ms() : 0);
    }
    if (secret.action == RecognizedSecret::Action::Remove) {
        // Only the kind is logged, never what was read.
        auto removed = remove_recognized_secret(store, id);
        if (!removed) {
            // Nothing is stored: the clip waits and is taken up again.
            deps.log.warn(log_target::app, "could not remove image clip {}, which holds a secret ({}): {}", id,
                          secret_kind_name(*secret.kind), removed.error().message());
            return;
        }
        if (*removed) {
            deps.log.info(log_target::app, "left out image clip {}, which holds a secret ({})", id,
                          secret_kind_name(*secret.kind));
            std::lock_guard lock(mutex);
            if (!stopping && deps.removed) deps.removed(id);
            return;
        }
        // Pinned before its words were read (or gone meanwhile): kept, masked.
        secret.action = RecognizedSecret::Action::Mask;
    }
    auto stored = secret.action == RecognizedSecret::Action::Mask ? store_masked_recognition(store, id, secret.mark)
                                                                  : store_recognition(store, id, content);
    if (secret.action == RecognizedSecret::Action::Mask && stored && *stored)
        deps.log.info(log_target::app, "image clip {} holds a secret ({}): its words are not kept", id,
                      secret_kind_name(*secret.kind));
    if (!stored) {
        deps.log.warn(log_target::app, "could not store the recognised text of clip {}: {}", id,
                      stored.error().message());
        return;
    }
    if (*stored && deps.recognized) {
        std::lock_guard lock(mutex);
        if (!stopping) deps.recognized(id);
    }
}

void RecognitionWorker::Shared::run() {
    deps.threads.lower_current_priority();
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [&] { return wanted(); });
        if (stopping) break;
        if (queue.empty()) {
            look_in_database = false;
            lock.unlock();
            auto ids = waiting_recognitions(*deps.store, kQueueCapacity);
            lock.lock();
            if (!ids) {
                deps.log.warn(log_target::app, "could not list the images waiting for recognition: {}",
                              ids.error().message());
                continue;
            }
            if (ids->empty() && queue.empty() && !stopping) {
                // Nothing waits after all (the last image read was the last one waiting): said, and the
                // engine's memory goes back until the next image, as after a queue read to its end.
                if (deps.drained) deps.drained();
                lock.unlock();
                deps.recognizer->release();
                lock.lock();
                continue;
            }
            for (int64_t id : *ids)
                if (std::find(queue.begin(), queue.end(), id) == queue.end()) queue.push_back(id);
            // A full page: more may wait beyond it.
            if (ids->size() == kQueueCapacity) look_in_database = true;
            continue;
        }
        in_work = queue.front();
        queue.pop_front();
        lock.unlock();
        recognize(in_work);
        lock.lock();
        in_work = 0;
        if (queue.empty() && !look_in_database) {
            if (deps.drained && !stopping) deps.drained();
            // Nothing more to read: the engine's memory goes back until the next image.
            lock.unlock();
            deps.recognizer->release();
            lock.lock();
        }
    }
    running = false;
    changed.notify_all();
}

RecognitionWorker::RecognitionWorker(RecognitionWorkerDeps deps) : shared_(std::make_shared<Shared>(std::move(deps))) {}

RecognitionWorker::~RecognitionWorker() {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    shared_->changed.notify_all();
}

OsStatus RecognitionWorker::start(bool enabled) {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->running || shared_->stopping) return {};
        shared_->enabled = enabled;
        shared_->look_in_database = true;
        shared_->running = true;
    }
    auto started = shared_->deps.threads.spawn("recognition", [shared = shared_] { shared->run(); });
    if (!started) {
        std::lock_guard lock(shared_->mutex);
        shared_->running = false;
    }
    return started;
}

void RecognitionWorker::enqueue(int64_t id) {
    std::lock_guard lock(shared_->mutex);
    auto& q = shared_->queue;
    if (id == shared_->in_work || std::find(q.begin(), q.end(), id) != q.end()) return;
    if (q.size() >= kQueueCapacity)
        shared_->look_in_database = true;
    else
        q.push_back(id);
    shared_->changed.notify_all();
}

void RecognitionWorker::set_enabled(bool enabled) {
    std::lock_guard lock(shared_->mutex);
    if (enabled && !shared_->enabled) {
        shared_->look_in_database = true;
        shared_->engine_failed = false;
    }
    if (!enabled) shared_->queue.clear();
    shared_->enabled = enabled;
    shared_->changed.notify_all();
}

void RecognitionWorker::stop() {
    std::unique_lock lock(shared_->mutex);
    shared_->stopping = true;
    shared_->changed.notify_all();
    shared_->changed.wait(lock, [&] { return !shared_->running; });
}

}  // namespace vornic
