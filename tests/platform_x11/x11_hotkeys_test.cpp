/*
 * Presses real key combinations on X servers started for each test and checks what the hotkey
 * registrar makes of them. Heard collects the handler calls, which come on the registrar's thread,
 * while the test's thread waits for a number of calls and then compares the whole sequence.
 * OtherClient is a second connection to the same server: a key and modifier combination can be
 * grabbed by one client at a time, so its own attempts show what the registrar holds or has let
 * go. Keys are sent with xdotool and arrive asynchronously, hence the waits with deadlines.
 */
#include <gtest/gtest.h>
#include <xcb/xcb_keysyms.h>

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "fakes/test_log.hpp"
#include "shortcuts/accelerator.hpp"
#include "test_window.hpp"
#include "x11_hotkeys.hpp"
#include "x_session.hpp"
#include "xcb_support.hpp"

namespace vornic::testing {
namespace {

// Mod1 stands for Alt here: the tests grab with this mask to collide with "Ctrl+Alt+V".
constexpr uint16_t kCtrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
constexpr uint16_t kNumLock = XCB_MOD_MASK_2;  // where Xvfb's keymap puts Num_Lock

// What the handlers heard, in order, with the thread each call came on.
class Heard {
public:
    // Holds copies of the names, so a record stays valid after the call that made it.
    struct Call {
        std::string name;
        HotkeyState state;
        std::string thread;
    };
    // The returned function runs on the thread that delivers the hotkey, so it reads the thread's
    // name there, before the record passes to the test's thread.
    std::function<void(HotkeyState)> handler(std::string name) {
        return [this, name](HotkeyState s) {
            // Linux limits a thread's name to 15 characters and the closing zero.
            char thread[16] = {};
            pthread_getname_np(pthread_self(), thread, sizeof thread);
            std::lock_guard lock(mutex_);
            calls_.push_back({name, s, thread});
            changed_.notify_all();
        };
    }
    // Waits until at least `count` calls arrived; false at the deadline.
    bool wait_for(size_t count, Deadline deadline) {
        std::unique_lock lock(mutex_);
        // The condition counts what is already recorded, so calls that came before the wait are
        // not missed. It asks for at least `count`, which means surplus calls pass here and show
        // only in the summary.
        return changed_.wait_until(lock, deadline, [&] { return calls_.size() >= count; });
    }
    // Returns a copy, so the caller can go through the calls without the lock while more arrive.
    std::vector<Call> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // "V+ V-": the names with + for a press and - for a release.
    std::string summary() {
        // Takes no lock itself: calls() locks the mutex, and locking it twice on one thread is not
        // allowed.
        std::string out;
        for (const auto& c : calls())
            out += (out.empty() ? "" : " ") + c.name + (c.state == HotkeyState::Pressed ? "+" : "-");
        return out;
    }

private:
    // Guards calls_, which the hotkey thread fills and the test's thread reads.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Call> calls_;
};

// Another X client of the same server, grabbing keys on the root window as other programs do.
class OtherClient {
public:
    explicit OtherClient(const XSession& x) : c_(xcb_connect(x.display().c_str(), nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    // The server drops a client's grabs with its connection, so the end of this object frees the
    // combinations it took.
    ~OtherClient() { xcb_disconnect(c_); }
    // Looks the symbol up in the server's current mapping and takes the first key that carries it;
    // 0 when there is none.
    xcb_keycode_t keycode(xcb_keysym_t keysym) {
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c_);
        x11::Owned<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols, keysym));
        xcb_key_symbols_free(symbols);
        return codes ? codes.get()[0] : 0;
    }
    // The X error code of the grab; 0 when it succeeded.
    int grab(xcb_keysym_t keysym, uint16_t modifiers) {
        // The checked request waits for the server's verdict, so on return the grab is either in
        // force or refused. A combination that another client holds is refused with an access
        // error.
        x11::Error err(xcb_request_check(c_, xcb_grab_key_checked(c_, 1, root_, modifiers, keycode(keysym),
                                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        return err ? err->error_code : 0;
    }
    // Compares the key code alone, not the modifiers: a press of the key with any modifiers
    // counts.
    bool sees_press(xcb_keysym_t keysym, Deadline deadline) {
        const xcb_keycode_t k = keycode(keysym);
        return x11::wait_for_event(
                   c_,
                   [&](const xcb_generic_event_t& e) {
                       return x11::event_type(e) == XCB_KEY_PRESS &&
                              reinterpret_cast<const xcb_key_press_event_t&>(e).detail == k;
                   },
                   deadline) != nullptr;
    }

private:
    xcb_connection_t* c_;
    xcb_window_t root_;
};

// Presses and releases the chord, so a registered combination yields two handler calls. Returning
// does not mean that they have arrived; callers wait for them on Heard.
void press(const XSession& x, const std::string& chord) {
    auto r = x.run({"xdotool", "key", chord});
    ASSERT_TRUE(r.ok()) << r.err;
}

// Returns null after recording the failure, so each test must check the pointer before using it.
// The window manager is off by default because it grabs combinations of its own.
std::unique_ptr<XSession> server(bool window_manager = false) {
    auto s = XSession::start({.width = 800, .height = 600, .window_manager = window_manager});
    EXPECT_TRUE(s) << s.error();
    return s ? std::move(*s) : nullptr;
}

TEST(Hotkeys, DeliversPressAndReleaseOnTheHotkeysThread) {
    auto x = server();
    ASSERT_TRUE(x);
    TestLog log;
    x11::X11HotkeyRegistrar hotkeys(log.logger, x->display());
    Heard heard;
    ASSERT_TRUE(hotkeys.register_hotkey("Ctrl+Alt+V", heard.handler("V")));

    press(*x, "ctrl+alt+v");
    ASSERT_TRUE(heard.wait_for(2, deadline_in(5s))) << heard.summary();
    EXPECT_EQ(heard.summary(), "V+ V-");
    for (const auto& c : heard.calls())
        EXPECT_EQ(c.thread, "hotkeys");

    // Letting go of the modifiers first still ends the press.
    for (const char* step : {"keydown ctrl+alt+v", "keyup ctrl", "keyup alt", "keyup v"}) {
        std::string command = step;
        // Splits at the first space: "keydown ctrl+alt+v" becomes the command keydown and the
        // argument ctrl+alt+v.
        auto r = x->run({"xdotool", command.substr(0, command.find(' ')), command.substr(command.find(' ') + 1)});
        ASSERT_TRUE(r.ok()) << r.err;
    }
    // The counts run on through the test: two calls from the first chord and two from this one.
    ASSERT_TRUE(heard.wait_for(4, deadline_in(5s))) << heard.summary();
    EXPECT_EQ(heard.summary(), "V+ V- V+ V-");

    // The modifiers must match: Ctrl+V alone and Ctrl+Alt+Shift+V are other combinations.
    ASSERT_TRUE(hotkeys.register_hotkey("Ctrl+Alt+B", heard.handler("B")));
    // Neither of these two chords may be heard. Ctrl+Alt+B is pressed after them, so a wrong V
    // would be recorded ahead of B+ and spoil the summary, with no need to wait for silence.
    press(*x, "ctrl+v");
    press(*x, "ctrl+alt+shift+v");
    press(*x, "ctrl+alt+b");
    ASSERT_TRUE(heard.wait_for(6, deadline_in(5s))) << heard.summary();
    EXPECT_EQ(heard.summary(), "V+ V- V+ V- B+ B-");
}

// X compares a grab with the exact modifier state, lock bits included, so a grab of plain
// Ctrl+Alt+V alone would stay silent while NumLock or CapsLock is lit.
TEST(Hotkeys, FireWhateverLockKeysAreLit) {
    auto x = server();
    ASSERT_TRUE(x);
    TestLog log;
    x11::X11HotkeyRegistrar hotkeys(log.logger, x->display());
    Heard heard;
    ASSERT_TRUE(hotkeys.register_hotkey("Ctrl+Alt+V", heard.handler("V")));

    struct Case {
        const char* name;
        std::vector<std::string> locks;
    };
    const Case cases[] = {{"none", {}},
                          {"NumLock", {"Num_Lock"}},
                          {"CapsLock", {"Caps_Lock"}},
                          {"NumLock and CapsLock", {"Num_Lock", "Caps_Lock"}}};
    size_t expected = 0;
    for (const auto& c : cases) {
        for (const auto& lock : c.locks)
            press(*x, lock);
        // Confirms that the lock really is lit; otherwise the case would pass without testing
        // anything. The text, spaces included, must match what xset prints.
        auto leds = x->run({"xset", "q"});
        for (const auto& lock : c.locks) {
            const std::string led = lock == "Num_Lock" ? "Num Lock:    on" : "Caps Lock:   on";
            EXPECT_NE(leds.out.find(led), std::string::npos) << c.name << "\n" << leds.out;
        }
        press(*x, "ctrl+alt+v");
        // Heard is never emptied, so the target grows by a press and a release for each case: 2,
        // 4, 6, 8.
        expected += 2;
        EXPECT_TRUE(heard.wait_for(expected, deadline_in(5s))) << c.name << ": " << heard.summary();
        // A second press turns the lock off again, so that the next case starts with none lit.
        for (const auto& lock : c.locks)
            press(*x, lock);
    }
}

TEST(Hotkeys, AHeldCombinationPressesOnce) {
    auto x = server();
    ASSERT_TRUE(x);
    // Repeat after 20 ms, 100 times a second.
    ASSERT_TRUE(x->run({"xset", "r", "rate", "20", "100"}).ok());

    // The server does repeat a held key: a focused window sees the presses pile up.
    auto window = TestWindow::create(x->display(), {.title = "vornic-repeat-witness"});
    ASSERT_TRUE(window);
    // No window manager runs here to give the window the focus, and without it the window would
    // not get the key.
    ASSERT_TRUE(x->run({"xdotool", "windowfocus", "--sync", std::to_string((*window)->id())}).ok());
    ASSERT_TRUE(x->run({"xdotool", "keydown", "b"}).ok());
    size_t presses = 0;
    // Releases among the events are passed over. The loop ends at five presses, or when no key
    // event comes within 5 s.
    while (presses < 5)
        if (auto k = (*window)->next_key(deadline_in(5s)); k && k->press)
            ++presses;
        else if (!k)
            break;
    // The key is let go before the count is checked, so a failed check does not leave it held.
    ASSERT_TRUE(x->run({"xdotool", "keyup", "b"}).ok());
    ASSERT_EQ(presses, 5u) << "the server did not repeat the held key";

    TestLog log;
    x11::X11HotkeyRegistrar hotkeys(log.logger, x->display());
    Heard heard;
    ASSERT_TRUE(hotkeys.register_hotkey("Ctrl+Alt+V", heard.handler("V")));
    ASSERT_TRUE(x->run({"xdotool", "keydown", "ctrl+alt+v"}).ok());
    ASSERT_TRUE(heard.wait_for(1, deadline_in(5s)));
    // Held for 400 ms, time for some 38 repeats at this rate: no second press may come.
    EXPECT_FALSE(heard.wait_for(2, deadline_in(400ms))) << heard.summary();
    ASSERT_TRUE(x->run({"xdotool", "keyup", "ctrl+alt+v"}).ok());
    // The release is the second call, and it may come only now: a release reported while the key
    // was held would have ended the 400 ms wait above.
    ASSERT_TRUE(heard.wait_for(2, deadline_in(5s)));
    EXPECT_EQ(heard.summary(), "V+ V-");
}

TEST(Hotkeys, ACombinationAnotherClientGrabbedIsUnavailable) {
    auto x = server();
    ASSERT_TRUE(x);
    OtherClient other(*x);
    // The other client must hold the combination before the registrar asks for it. For plain
    // letters the key symbol equals the character code, so 'v' can be passed as it is.
    ASSERT_EQ(other.grab('v', kCtrlAlt), 0);

    TestLog log;
    x11::X11HotkeyRegistrar hotkeys(log.logger, x->display());
    Heard heard;
    auto taken = hotkeys.register_hotkey("Ctrl+Alt+V", heard.handler("V"));
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error(), x11::X11HotkeyRegistrar::kUnavailable);

    // The combination still goes to its owner, and this program hears nothing of it: the press of a
    // combination registered afterwards arrives, with nothing before it.
    ASSERT_TRUE(hotkeys.register_hotkey("Ctrl+Alt+B", heard.handler("B")));
    press(*x, "ctrl+alt+v");
    EXPECT_TRUE(other.sees_press('v', deadline_in(5s)));
    press(*x, "ctrl+alt+b");
    ASSERT_TRUE(heard.wait_for(2, deadline_in(5s)));
    EXPECT_EQ(heard.summary(), "B+ B-");
}

TEST(Hotkeys, AFailedRegistrationLeavesNothingGrabbed) {
    auto x = server();
    ASSERT_TRUE(x);
    OtherClient other(*x);
    // Only the CapsLock form is taken: the plain form is granted first and must be given back.
    ASSERT_EQ(other.grab('v', kCtrlAlt | XCB_MOD_MASK_LOCK), 0);

    TestLog log;
    x11::X11HotkeyRegistrar hotkeys(log.logger, x->display());
    // The handler does nothing, as no key is pressed in this test; only the grabs matter.
    auto taken = hotkeys.register_hotkey("Ctrl+Alt+V", [](HotkeyState) {});
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error(), x11::X11HotkeyRegistrar::kUnavailable);
    // The other client now takes the three remaining forms, which succeeds only if the registrar
    // kept none of them. The CapsLock form is left out because this client holds it already.
    for (uint16_t variant : {0, int(kNumLock), kNumLock | XCB_MOD_MASK_LOCK})
        EXPECT_EQ(other.grab('v', kCtrlAlt | variant), 0) << "lock bits " << variant;
}

TEST(Hotkeys, AWindowManagerBindingIsUnavailable) {
    auto x = server(true);
    ASSERT_TRUE(x);
    TestLog log;
    x11::X11HotkeyRegistrar hotkeys(log.logger, x->display());
    // openbox binds Ctrl+Alt+Left to switching desktops.
    auto taken = hotkeys.register_hotkey("Ctrl+Alt+Left", [](HotkeyState) {});
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error(), x11::X11HotkeyRegistrar::kUnavailable);
    // A refusal must not spoil the registrar: a free combination can still be registered
    // afterwards.
    EXPECT_TRUE(hotkeys.register_hotkey("Ctrl+Alt+V", [](HotkeyState) {}));
}

TEST(Hotkeys, UnregisterAllAndDestructionReleaseEveryGrab) {
    auto x = server();
    ASSERT_TRUE(x);
    TestLog log;
    Heard heard;
    // The four lock states in which a combination must fire: none, CapsLock (2), NumLock (16) and
    // both (18). Added to Ctrl+Alt, which is 12, they give the masks 12, 14, 28 and 30.
    const uint16_t variants[] = {0, XCB_MOD_MASK_LOCK, kNumLock, kNumLock | XCB_MOD_MASK_LOCK};
    {
        x11::X11HotkeyRegistrar hotkeys(log.logger, x->display());
        ASSERT_TRUE(hotkeys.register_hotkey("Ctrl+Alt+V", heard.handler("V")));
        ASSERT_TRUE(hotkeys.register_hotkey("Super+F5", heard.handler("F5")));
        ASSERT_TRUE(hotkeys.unregister_all());
        {
            // A block of its own, so that this client disconnects and gives up its grabs before
            // the registrar asks for Ctrl+Alt+V again.
            OtherClient other(*x);
            for (uint16_t v : variants) {
                EXPECT_EQ(other.grab('v', kCtrlAlt | v), 0) << v;
                // 0xffc2 is the key symbol of F5, and Mod4 stands for Super.
                EXPECT_EQ(other.grab(0xffc2, XCB_MOD_MASK_4 | v), 0) << v;
            }
        }
        // Registered again once the other client is gone, then left for the destructor.
        ASSERT_TRUE(hotkeys.register_hotkey("Ctrl+Alt+V", heard.handler("V")));
        press(*x, "ctrl+alt+v");
        ASSERT_TRUE(heard.wait_for(2, deadline_in(5s)));
        // One press and one release only: the handler from before unregister_all must not be
        // called as well.
        EXPECT_EQ(heard.summary(), "V+ V-");
        EXPECT_TRUE(hotkeys.unregister_all());
        // With nothing registered any more, the call must still succeed.
        EXPECT_TRUE(hotkeys.unregister_all());
        ASSERT_TRUE(hotkeys.register_hotkey("Ctrl+Alt+V", heard.handler("V")));
    }
    // The registrar is destroyed by now with Ctrl+Alt+V still registered, so these grabs succeed
    // only if its destructor released all four forms.
    OtherClient other(*x);
    for (uint16_t v : variants)
        EXPECT_EQ(other.grab('v', kCtrlAlt | v), 0) << v;
}

TEST(Hotkeys, RefusesWhatDoesNotParseAndWhatIsRegisteredAlready) {
    auto x = server();
    ASSERT_TRUE(x);
    TestLog log;
    x11::X11HotkeyRegistrar hotkeys(log.logger, x->display());
    Heard heard;

    auto empty_part = hotkeys.register_hotkey("Ctrl+Alt+", heard.handler("bad"));
    ASSERT_FALSE(empty_part);
    // The parser's own message must reach the caller unchanged.
    EXPECT_EQ(empty_part.error(), parse_accelerator("Ctrl+Alt+").error());
    EXPECT_FALSE(hotkeys.register_hotkey("Ctrl+Alt+NoSuchKey", heard.handler("bad")));

    ASSERT_TRUE(hotkeys.register_hotkey("Ctrl+Alt+V", heard.handler("V")));
    EXPECT_FALSE(hotkeys.register_hotkey("Ctrl+Alt+V", heard.handler("again")));
    // The same combination in other words: order, letter case and the name of the modifier differ,
    // so duplicates have to be found by the parsed keys and not by the text.
    EXPECT_FALSE(hotkeys.register_hotkey("alt+control+v", heard.handler("again")));

    press(*x, "ctrl+alt+v");
    ASSERT_TRUE(heard.wait_for(2, deadline_in(5s)));
    // The refused attempts leave the first handler in place: "again" appears nowhere.
    EXPECT_EQ(heard.summary(), "V+ V-");
}

TEST(Hotkeys, RegistersFromManyThreadsAtOnce) {
    auto x = server();
    ASSERT_TRUE(x);
    TestLog log;
    x11::X11HotkeyRegistrar hotkeys(log.logger, x->display());
    Heard heard;
    const std::string keys = "ABCDEFGH";
    std::vector<std::thread> threads;
    // Atomic, as several threads may count a failure at once; it is read after all of them are
    // joined.
    std::atomic<int> failures = 0;
    for (char k : keys)
        threads.emplace_back([&, k] {
            if (!hotkeys.register_hotkey(std::string("Ctrl+Alt+") + k, heard.handler(std::string(1, k)))) ++failures;
        });
    for (auto& t : threads)
        t.join();
    ASSERT_EQ(failures, 0);
    // Lower case, because a capital letter could bring Shift into the chord and make it another
    // combination.
    for (char k : keys)
        press(*x, std::string("ctrl+alt+") + char(std::tolower(k)));
    ASSERT_TRUE(heard.wait_for(keys.size() * 2, deadline_in(10s))) << heard.summary();
    // The order in which the threads registered is open, but the keys are pressed one after
    // another, so the calls must follow the alphabet.
    EXPECT_EQ(heard.summary(), "A+ A- B+ B- C+ C- D+ D- E+ E- F+ F- G+ G- H+ H-");
}

TEST(Hotkeys, ReportsAnUnreachableServer) {
    TestLog log;
    // Construction must succeed without a server; the failure is reported by the registration,
    // with the display's name in the message.
    x11::X11HotkeyRegistrar hotkeys(log.logger, ":999999");
    auto r = hotkeys.register_hotkey("Ctrl+Alt+V", [](HotkeyState) {});
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find(":999999"), std::string::npos) << r.error();
    EXPECT_TRUE(hotkeys.unregister_all());
}

}  // namespace
}  // namespace vornic::testing
