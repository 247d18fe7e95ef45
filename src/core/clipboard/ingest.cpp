#include "clipboard/ingest.hpp"

#include <algorithm>

#include "clipboard/html_text.hpp"
#include "clipboard/secret_marking.hpp"
#include "clipboard/self_write.hpp"
#include "clipboard/source_names.hpp"
#include "executor/executor.hpp"
#include "history/clip_hash.hpp"
#include "history/clip_kind.hpp"
#include "history/file_list.hpp"
#include "history/history_events.hpp"
#include "history/image_recognition.hpp"
#include "history/record_clip.hpp"
#include "runtime/app_state.hpp"
#include "text/ascii.hpp"
#include "text/unicode.hpp"

namespace vornic {
namespace {

std::string describe(const ClipContent& content) {
    return std::visit(
        [](const auto& c) -> std::string {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, ClipText>) {
                if (c.secret) return fmt::format("text, {} bytes, masked as {}", c.text.size(), c.secret->kind);
                return c.html ? fmt::format("text, {} bytes, html {} bytes", c.text.size(), c.html->size())
                              : fmt::format("text, {} bytes", c.text.size());
            }
            if constexpr (std::is_same_v<T, ClipFiles>) return fmt::format("files, {} items", c.paths.size());
            if constexpr (std::is_same_v<T, RgbaImage>) return fmt::format("image {}x{}", c.width, c.height);
        },
        content);
}

// The copy's HTML form, when it has one that is not empty; a failed read is no reason to drop the text.
std::optional<std::string> read_html_beside(ClipboardReader& reader, Logger& log) {
    auto html = reader.read_html();
    if (!html) {
        if (html.error() != ClipboardReadError::NotAvailable)
            log.debug(log_target::clipboard, "the copy's html could not be read, text kept alone");
        return std::nullopt;
    }
    if (html->empty()) return std::nullopt;
    return std::move(*html);
}

// The text and its HTML count together toward the text limit; when both do not fit, the text (which
// does) is kept alone. The HTML itself is never logged, only its size.
ClipText text_with_html(std::string text, std::optional<std::string> html, uint64_t max_text_bytes, Logger& log) {
    if (html && text.size() + html->size() > max_text_bytes) {
        log.info(log_target::clipboard, "html of {} bytes beside a text of {} bytes exceeds limit, text kept alone",
                 html->size(), text.size());
        html.reset();
    }
    return ClipText{std::move(text), std::move(html)};
}

}  // namespace

bool is_ignored_app(std::string_view source, const std::vector<std::string>& ignored) {
    return std::any_of(ignored.begin(), ignored.end(), [&](const std::string& e) { return ascii_iequal(source, e); });
}

void run_clipboard_ingest(ClipboardEventSource& source, AppState& state) {
    for (;;) {
        auto first = source.recv();
        if (!first) return;
        ClipboardBurst burst{first->source, first->is_private, first->change, first->window_class};
        bool closed = false;
        for (;;) {
            auto next = source.recv_for(kBurstQuietMs);
            if (next.wait != ClipboardEventSource::Wait::Event) {
                closed = next.wait == ClipboardEventSource::Wait::Closed;
                break;
            }
            // A newer owner replaces the kept one only when it is known.
            if (next.event->source || !next.event->window_class.empty()) {
                burst.source = next.event->source;
                burst.window_class = next.event->window_class;
            }
            burst.is_private = burst.is_private || next.event->is_private;
            burst.change = next.event->change;
        }
        ingest_burst(state, burst);
        if (closed) return;
    }
}

void ingest_burst(AppState& state, const ClipboardBurst& burst) {
    Logger& log = state.services.log;
    const HistorySettings settings = state.settings.snapshot().history;
    const bool paused = state.paused.load(std::memory_order_relaxed);
    if (!settings.enabled || paused) return;
    if (burst.is_private) {
        log.debug(log_target::clipboard, "clipboard marked private, skipped");
        return;
    }
    // The program is known by its executable, that name without its version, and its window's class.
    const SourceNames names = source_names(burst.source, burst.window_class);
    if (is_ignored_source(names, settings.ignored_apps)) return;

    ClipboardReader& reader = state.services.clipboard_reader;
    Clock& clock = state.services.clock;
    const int64_t read_deadline = clock.mono_ms() + kBurstReadDeadlineMs;
    auto out_of_time = [&] {
        if (clock.mono_ms() < read_deadline) return false;
        log.warn(log_target::clipboard, "clipboard reads took over {} ms, change skipped", kBurstReadDeadlineMs);
        return true;
    };
    // Kept for the popup, which tells the user once; the log alone is not where they look.
    // The program's own write of a clip over today's limit (one kept before the limit was lowered) is
    // no copy of the user's: it is not told.
    auto skipped = [&](SkippedCopy::Kind kind, uint64_t size, uint64_t limit, const Hash32& hash) {
        if (take_self_write(state, hash, kind == SkippedCopy::Kind::Image)) return;
        state.skipped_copy.record({.kind = kind, .size = size, .limit = limit, .at_ms = clock.now_ms()});
    };
    std::optional<ClipContent> content;
    for (int attempt = 0; attempt < kReadAttempts && !content; ++attempt) {
        bool busy = false;
        if (auto files = reader.read_files(); files && !files->empty()) {
            // A file list is stored as text and shown like it, so the text limit holds for what is stored.
            if (const size_t stored = files_to_json_text(*files).size(); stored > settings.max_text_bytes) {
                log.info(log_target::clipboard, "file list of {} items and {} bytes exceeds limit, skipped",
                         files->size(), stored);
                skipped(SkippedCopy::Kind::Files, stored, settings.max_text_bytes, clip_hash(ClipFiles{*files}));
                return;
            }
            content = ClipFiles{std::move(*files)};
            break;
        } else if (!files && files.error() == ClipboardReadError::Busy) {
            busy = true;
        }
        if (out_of_time()) return;
        if (auto text = reader.read_text(); text && has_visible_text(*text)) {
            if (text->size() > settings.max_text_bytes) {
                log.info(log_target::clipboard, "text clip of {} bytes exceeds limit, skipped", text->size());
                skipped(SkippedCopy::Kind::Text, text->size(), settings.max_text_bytes, clip_hash_text(*text));
                return;
            }
            // The HTML is an extra: past the deadline, or unreadable, the text is kept alone.
            std::optional<std::string> html;
            if (clock.mono_ms() < read_deadline) html = read_html_beside(reader, log);
            content = text_with_html(std::move(*text), std::move(html), settings.max_text_bytes, log);
            break;
        } else if (!text && text.error() == ClipboardReadError::Busy) {
            busy = true;
        } else if (!text && text.error() == ClipboardReadError::NotAvailable) {
            // A copy with HTML and no text is kept as the text of its HTML, beside the HTML itself.
            if (out_of_time()) return;
            if (auto html = read_html_beside(reader, log)) {
                std::string derived = html_to_text(*html);
                if (has_visible_text(derived)) {
                    if (derived.size() > settings.max_text_bytes) {
                        log.info(log_target::clipboard, "text clip of {} bytes exceeds limit, skipped", derived.size());
                        return;
                    }
                    content = text_with_html(std::move(derived), std::move(html), settings.max_text_bytes, log);
                    break;
                }
            }
        }
        if (settings.store_images) {
            if (out_of_time()) return;
            if (auto image = reader.read_image(settings.max_image_bytes); image) {
                if (image->byte_size() > settings.max_image_bytes) {
                    log.info(log_target::clipboard, "image clip of {} bytes exceeds limit, skipped",
                             image->byte_size());
                    skipped(SkippedCopy::Kind::Image, image->byte_size(), settings.max_image_bytes, Hash32{});
                    return;
                }
                content = std::move(*image);
                break;
            } else if (image.error() == ClipboardReadError::TooLarge) {
                // Judged from the image's header: its pixels were never decoded.
                log.info(log_target::clipboard, "image clip of {} bytes exceeds limit, skipped",
                         image.error().needed_bytes);
                skipped(SkippedCopy::Kind::Image, image.error().needed_bytes, settings.max_image_bytes, Hash32{});
                return;
            } else if (image.error() == ClipboardReadError::Busy) {
                busy = true;
            }
        }
        if (!busy) return;  // empty, or only formats that are not recorded
        log.debug(log_target::clipboard, "clipboard busy, retry {}", attempt);
        if (attempt + 1 == kReadAttempts) {
            log.warn(log_target::clipboard, "clipboard stayed busy, change skipped");
            return;
        }
        if (out_of_time()) return;
        state.services.sleeper.sleep_ms(kReadRetryDelayMs);
    }
    if (!content) return;

    // The privacy markers and the source were judged on one content; what was read must be that same
    // content. When another owner took the clipboard meanwhile (a password manager, say, putting a
    // marked secret there), the read is dropped: the newer content has an event and a verdict of its own.
    if (burst.change != 0) {
        if (auto now = reader.current_change(); now && *now != burst.change) {
            log.info(log_target::clipboard, "clipboard changed while it was read, change skipped");
            return;
        }
    }

    const Hash32 hash = clip_hash(*content);
    if (take_self_write(state, hash, std::holds_alternative<RgbaImage>(*content))) return;

    // A text that looks like a secret is masked or left out as the settings say; the log names its
    // kind only.
    if (auto* text = std::get_if<ClipText>(&*content)) {
        const SecretVerdict verdict = mark_secret(*text, settings, clock.now_ms());
        if (!verdict.record) {
            log.info(log_target::clipboard, "text clip taken for a secret ({}), not recorded",
                     secret_kind_name(*verdict.kind));
            return;
        }
    }

    auto recorded =
        record_clip(*state.history, state.services.clock, *content, names.shown, settings.max_items, std::nullopt,
                    PngEncoding::Fast, RecordHelp{.hash = hash, .jobs = &state.services.executor.jobs()});
    if (!recorded) {
        log.warn(log_target::clipboard, "clipboard change not recorded: {}", recorded.error().message());
        return;
    }
    log.debug(log_target::clipboard, "recorded clip {} ({}, new: {})", recorded->id, describe(*content),
              recorded->inserted);
    queue_recognition(state, *recorded, clip_kind(*content));
    (void)emit_history_changed(state.services.shell, recorded->inserted ? history_added_payload(recorded->id)
                                                                        : history_updated_payload(recorded->id));
}

}  // namespace vornic
