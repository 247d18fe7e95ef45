#include "history/image_recognition.hpp"

#include "history/history_events.hpp"
#include "history/recognition_worker.hpp"
#include "log/log_targets.hpp"

namespace vornic {

void start_image_recognition(AppState& state) {
    if (!state.services.recognizer) return;
    Shell& shell = state.services.shell;
    SharedSettings& settings = state.settings;
    auto worker = std::make_shared<RecognitionWorker>(RecognitionWorkerDeps{
        state.history, state.services.recognizer, state.services.threads, state.services.log,
        [&settings] { return settings.snapshot().history.recognition_languages; },
        [&shell](int64_t id) { (void)emit_history_changed(shell, history_updated_payload(id)); },
        [&settings] { return settings.snapshot().history; }, [&clock = state.services.clock] { return clock.now_ms(); },
        [&shell](int64_t) { (void)emit_history_changed(shell, history_expired_payload()); }});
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

}  // namespace vornic
