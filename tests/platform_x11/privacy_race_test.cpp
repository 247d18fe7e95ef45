#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <thread>

#include "clipboard/ingest.hpp"
#include "clipboard_x_test.hpp"
#include "fakes/test_app.hpp"
#include "history/history_queries.hpp"
#include "history/history_store.hpp"
#include "runtime/app_state.hpp"
#include "x11_clipboard_reader.hpp"
#include "x11_clipboard_watcher.hpp"

namespace vornic::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kHarmless = "catatan rapat biasa";
constexpr std::string_view kSecret = "kata-sandi-bank-9f3k2";

// An owner that offers a harmless text and, at the worst moment (when the text itself is asked for,
// after its markers were judged), takes the clipboard again with a secret that carries the password
// manager's marker, and answers the pending request with the secret.
class SwappingOwner {
public:
    explicit SwappingOwner(const std::string& display) {
        conn_ = std::move(*x11::Connection::open(display));
        events_ = std::make_unique<x11::EventQueue>(*conn_, x11::EventQueue::Others::Keep);
        window_ = conn_->create_window(XCB_EVENT_MASK_PROPERTY_CHANGE);
        clipboard_ = conn_->atom("CLIPBOARD");
        targets_ = conn_->atom("TARGETS");
        utf8_ = conn_->atom("UTF8_STRING");
        hint_ = conn_->atom("x-kde-passwordManagerHint");
        taken_at_ = server_time();
        xcb_set_selection_owner(conn_->get(), window_, clipboard_, taken_at_);
        xcb_flush(conn_->get());
        thread_ = std::thread([this] { serve(); });
    }
    ~SwappingOwner() {
        stop_.raise();
        thread_.join();
    }
    bool swapped() const { return swapped_.load(); }

private:
    // The server's time now, from the notification of a change to a property of the owner's window.
    xcb_timestamp_t server_time() {
        xcb_change_property(conn_->get(), XCB_PROP_MODE_APPEND, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(conn_->get());
        auto ev =
            events_->wait_for([&](const xcb_generic_event_t& e) { return x11::event_type(e) == XCB_PROPERTY_NOTIFY; },
                              deadline_in(5000ms));
        return ev ? reinterpret_cast<xcb_property_notify_event_t&>(*ev).time : XCB_CURRENT_TIME;
    }

    void serve() {
        for (;;) {
            auto next = events_->next(std::nullopt, &stop_);
            if (next.woken || !next.event) return;
            if (x11::event_type(*next.event) != XCB_SELECTION_REQUEST) continue;
            answer(reinterpret_cast<const xcb_selection_request_event_t&>(*next.event));
        }
    }

    void answer(const xcb_selection_request_event_t& r) {
        xcb_connection_t* c = conn_->get();
        const xcb_atom_t property = r.property == XCB_ATOM_NONE ? r.target : r.property;
        bool given = true;
        if (r.target == targets_) {
            std::vector<xcb_atom_t> offered = {targets_, utf8_};
            if (swapped_) offered.push_back(hint_);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, XCB_ATOM_ATOM, 32,
                                static_cast<uint32_t>(offered.size()), offered.data());
        } else if (r.target == utf8_) {
            if (!swapped_) {
                // The password manager takes over between the verdict and the read: a later time
                // than the harmless text's, so the server counts it as a change of its own.
                xcb_timestamp_t now = server_time();
                while (now <= taken_at_)
                    now = server_time();
                xcb_set_selection_owner(c, window_, clipboard_, now);
                swapped_ = true;
            }
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, utf8_, 8,
                                static_cast<uint32_t>(kSecret.size()), kSecret.data());
        } else if (r.target == hint_ && swapped_) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, XCB_ATOM_STRING, 8, 6, "secret");
        } else {
            given = false;
        }
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.time = r.time;
        n.requestor = r.requestor;
        n.selection = r.selection;
        n.target = r.target;
        n.property = given ? property : XCB_ATOM_NONE;
        xcb_send_event(c, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
        xcb_flush(c);
    }

    std::unique_ptr<x11::Connection> conn_;
    std::unique_ptr<x11::EventQueue> events_;
    x11::WakeSignal stop_;
    xcb_window_t window_ = 0;
    xcb_atom_t clipboard_ = 0, targets_ = 0, utf8_ = 0, hint_ = 0;
    xcb_timestamp_t taken_at_ = 0;
    std::atomic<bool> swapped_{false};
    std::thread thread_;
};

class PrivacyRace : public ClipboardXTest {
protected:
    void SetUp() override {
        ClipboardXTest::SetUp();
        // The reader first, as the program makes them: it hears of every change the watcher reports.
        reader = std::make_unique<x11::X11ClipboardReader>(log.logger, x11::ReaderOptions{.display = display()});
        watcher = std::make_unique<x11::X11ClipboardWatcher>(log.logger, x11::WatcherOptions{.display = display()});
        ASSERT_TRUE(watcher->start(events.sink()));
        auto store = open_history_store(world.dir / "data");
        ASSERT_TRUE(store) << store.error().message();
        Services fakes = world.services();
        state = std::make_unique<AppState>(
            Services{fakes.clock, fakes.sleeper, fakes.shell, *reader, fakes.clipboard_writer, fakes.clipboard_watcher,
                     fakes.input, fakes.hotkeys, fakes.autostart, fakes.screens, fakes.grabber, fakes.folders,
                     fakes.launcher, fakes.random, fakes.threads, log.logger, fakes.executor, "linux"},
            std::move(*store), world.dir / "settings.json", world.dir / "data", Settings{});
    }
    // The next change the watcher reports, handled as the ingest thread handles a burst.
    void ingest_next_change() {
        auto e = events.next(deadline_in(10000ms));
        ASSERT_TRUE(e) << "no clipboard event";
        ingest_burst(*state, ClipboardBurst{e->source, e->is_private, e->change});
    }
    // The previews of the recorded clips: for texts this short, the whole text.
    std::vector<std::string> recorded_texts() {
        std::vector<std::string> out;
        auto list = history_list(*state->history, std::nullopt, 0, 100);
        EXPECT_TRUE(list);
        if (list)
            for (const auto& clip : *list)
                out.push_back(clip.value("preview", ""));
        return out;
    }

    FakeWorld world;
    EventRecorder events;
    std::unique_ptr<x11::X11ClipboardReader> reader;
    std::unique_ptr<x11::X11ClipboardWatcher> watcher;
    std::unique_ptr<AppState> state;
};

TEST_F(PrivacyRace, ASecretSwappedInBetweenTheVerdictAndTheReadIsNeverRecorded) {
    SwappingOwner owner(display());
    // The harmless text's change, judged not private; the read that follows gets the secret.
    ingest_next_change();
    EXPECT_TRUE(owner.swapped()) << "the owner was never asked for its text";
    EXPECT_TRUE(wait_for_log(*log.sink, "clipboard changed while it was read, change skipped", deadline_in(1000ms)));
    // The secret's own change carries the marker.
    ingest_next_change();
    EXPECT_TRUE(wait_for_log(*log.sink, "clipboard marked private, skipped", deadline_in(1000ms)));
    for (const auto& text : recorded_texts())
        EXPECT_NE(text, kSecret);
    EXPECT_TRUE(recorded_texts().empty());

    // An owner that does not swap is recorded as before.
    auto plain = xclip_owner(*session, "UTF8_STRING", kHarmless);
    ingest_next_change();
    EXPECT_EQ(recorded_texts(), std::vector<std::string>{std::string(kHarmless)});
}

}  // namespace
}  // namespace vornic::testing
