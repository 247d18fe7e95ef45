#include "history/image_recognition.hpp"

#include "history/history_events.hpp"
#include "history/recognition_news.hpp"
#include "history/recognition_pause.hpp"
#include "history/recognition_worker.hpp"
#include "log/log_targets.hpp"

namespace vornic {

namespace {

// While a queue is read, the pages hear of its words at most this often.
constexpr int64_t kRecognitionNewsGapMs = 2000;
// How long an opening holds recognition back: the overlay is on the screen within a few hundred ms.
constexpr int64_t kOpeningHoldMs = 1000;

}  // namespace

void start_image_recognition(AppState& state) {
    if (!state.services.recognizer) return;
    auto pause = std::make_shared<RecognitionPause>(state.services.clock, state.services.sleeper);
    state.services.recognizer->set_pause_point([pause] { pause->wait(); });
    state.recognition_pause = pause;
    Shell& shell = state.services.shell;
    SharedSettings& settings = state.settings;
    // The overlay's opening beside a queue of 50 screenshots (bench/recognition/openings_busy.mjs), against
    // the same with nothing read: 22.7 % longer with a change told for every image, 14.6 % with the news
    // held to one per 2 s, 0.5 % with the openings' hold as well (18.9 % in the same run without either).
    auto news = std::make_shared<RecognitionNews>(state.services.clock, kRecognitionNewsGapMs, [&shell](int64_t id) {
        (void)emit_history_changed(shell, history_updated_payload(id));
    });
    auto worker = std::make_shared<RecognitionWorker>(RecognitionWorkerDeps{
        state.history, state.services.recognizer, state.services.threads, state.services.log,
        [&settings] { return settings.snapshot().history.recognition_languages; },
        [news](int64_t id) { news->recognized(id); }, [&settings] { return settings.snapshot().history; },
        [&clock = state.services.clock] { return clock.now_ms(); },
        [&shell](int64_t) { (void)emit_history_changed(shell, history_expired_payload()); },
        [news] { news->drained(); }});
    if (auto started = worker->start(settings.snapshot().history.recognize_text); !started) {
        state.services.log.warn(log_target::app, "could not start text recognition: {}", started.error());
        return;
    }
    state.recognition = std::move(worker);
}

void queue_recognition(AppState& state, const RecordedClip& clip, ClipKind kind) {
    if (state.recognition && clip.inserted && kind == ClipKind::Image) state.recognition->enqueue(clip.id);
}

void set_image_recognition(AppState& state, bool enabled) {
    if (state.recognition) state.recognition->set_enabled(enabled);
}

void hold_recognition_for_opening(AppState& state) {
    if (state.recognition_pause) state.recognition_pause->hold_for(kOpeningHoldMs);
}

}  // namespace vornic
