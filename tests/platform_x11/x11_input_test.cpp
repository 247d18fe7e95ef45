/*
 * Tests x11::X11Input, which reads and sets the foreground window, sends paste chords and reads
 * window classes. All but the last test start their own XSession and then open windows on it; the
 * session is declared first, so the server outlives the windows and connections that use it. What
 * X11Input claims is compared with a second source: xdotool for the active or focused window,
 * xmodmap for the keyboard mapping, and the key events or text that the receiving window reports.
 * A chord goes to whatever holds the focus, so set_foreground comes before send_paste_chord.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fakes/temp_dir.hpp"
#include "test_window.hpp"
#include "x11_input.hpp"
#include "x_session.hpp"

namespace vornic::testing {
namespace {

constexpr xcb_keysym_t kControlL = 0xffe3;
// For Latin-1 characters the X keysym equals the character code, so a plain character literal
// serves.
constexpr xcb_keysym_t kV = 'v';

// The window xdotool names (getactivewindow, getwindowfocus); none when it names none.
std::optional<WindowHandle> xdotool_window(const XSession& x, const std::string& command) {
    auto r = x.run({"xdotool", command});
    if (!r.ok() || r.out.empty()) return std::nullopt;
    // std::stoul stops at the newline after the decimal id. Output that does not start with a
    // number makes it throw, which fails the test.
    return WindowHandle(std::stoul(r.out));
}

// With --sync xdotool returns only after the activation took effect, so callers may compare state
// at once. A failed ASSERT leaves just this helper: the test is marked as failed but goes on.
void activate_with_xdotool(const XSession& x, xcb_window_t w) {
    auto r = x.run({"xdotool", "windowactivate", "--sync", std::to_string(w)});
    ASSERT_TRUE(r.ok()) << r.err;
}

struct Windows {
    std::unique_ptr<TestWindow> a, b;
};
// The windows sit side by side, a over x 50 to 349 and b over x 500 to 799, so neither covers the
// other. If either cannot be made both pointers come back empty, which is why callers assert a &&
// b before using them.
Windows two_windows(const XSession& x) {
    auto a = TestWindow::create(x.display(), {.rect = {50, 50, 300, 200}, .title = "vornic-a"});
    auto b = TestWindow::create(x.display(), {.rect = {500, 50, 300, 200}, .title = "vornic-b"});
    EXPECT_TRUE(a) << a.error();
    EXPECT_TRUE(b) << b.error();
    if (!a || !b) return {};
    return {std::move(*a), std::move(*b)};
}

TEST(Input, ActivatesThroughTheWindowManager) {
    auto session = XSession::start({.width = 1280, .height = 800});
    ASSERT_TRUE(session) << session.error();
    auto& x = **session;
    auto [a, b] = two_windows(x);
    ASSERT_TRUE(a && b);
    // Starting with b active means the later set_foreground(a) has a real change to make.
    activate_with_xdotool(x, b->id());

    x11::X11Input input(x.display());
    EXPECT_EQ(input.foreground_window(), WindowHandle(b->id()));

    EXPECT_TRUE(input.set_foreground(a->id()));
    // getactivewindow reads what the window manager publishes, getwindowfocus the server's input
    // focus. One can change without the other, so both are asked.
    EXPECT_EQ(xdotool_window(x, "getactivewindow"), WindowHandle(a->id()));
    EXPECT_EQ(xdotool_window(x, "getwindowfocus"), WindowHandle(a->id()));
    EXPECT_EQ(input.foreground_window(), WindowHandle(a->id()));

    // Again, back and forth: each call waits for its own activation.
    EXPECT_TRUE(input.set_foreground(b->id()));
    EXPECT_EQ(xdotool_window(x, "getactivewindow"), WindowHandle(b->id()));
    EXPECT_TRUE(input.set_foreground(a->id()));
    EXPECT_EQ(xdotool_window(x, "getactivewindow"), WindowHandle(a->id()));
}

TEST(Input, DoesNotClaimToActivateWhatCannotBeActive) {
    auto session = XSession::start({.width = 1280, .height = 800});
    ASSERT_TRUE(session) << session.error();
    auto& x = **session;
    auto [a, b] = two_windows(x);
    ASSERT_TRUE(a && b);
    auto hidden = TestWindow::create(x.display(), {.title = "vornic-hidden", .map = false});
    ASSERT_TRUE(hidden);
    // Gives every case the same known starting point: a is active and has to stay so after each
    // refused request.
    activate_with_xdotool(x, a->id());

    x11::X11Input input(x.display());
    struct Case {
        const char* name;
        WindowHandle window;
    };
    // xcb_generate_id only picks an id on the client side, so the server knows no such window. The
    // last id keeps b's id in its low 32 bits: if it were cut down to 32 bits it would name b, a
    // window that can be activated, and the call would wrongly succeed.
    const Case cases[] = {
        {"no window", 0},
        {"an id nobody created", xcb_generate_id(a->connection())},
        {"a window that is not mapped", (*hidden)->id()},
        {"beyond 32 bits", (uint64_t(1) << 32) | b->id()},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(input.set_foreground(c.window)) << c.name;
        EXPECT_EQ(xdotool_window(x, "getactivewindow"), WindowHandle(a->id())) << c.name;
    }
}

// With no window manager nobody publishes an active window, so the test sets and reads the focus
// with windowfocus and getwindowfocus instead of windowactivate and getactivewindow.
TEST(Input, WithoutAWindowManagerUsesTheInputFocus) {
    auto session = XSession::start({.width = 1280, .height = 800, .window_manager = false});
    ASSERT_TRUE(session) << session.error();
    auto& x = **session;
    auto [a, b] = two_windows(x);
    ASSERT_TRUE(a && b);

    x11::X11Input input(x.display());
    ASSERT_TRUE(x.run({"xdotool", "windowfocus", "--sync", std::to_string(a->id())}).ok());
    EXPECT_EQ(input.foreground_window(), WindowHandle(a->id()));

    EXPECT_TRUE(input.set_foreground(b->id()));
    EXPECT_EQ(xdotool_window(x, "getwindowfocus"), WindowHandle(b->id()));
    EXPECT_EQ(input.foreground_window(), WindowHandle(b->id()));
}

// The key that carries the keysym in the first column of the server's mapping, as xmodmap prints it.
std::optional<int> xmodmap_keycode(const XSession& x, const std::string& keysym_name) {
    auto r = x.run({"xmodmap", "-pke"});
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        // "keycode  55 = v V v V"
        std::istringstream words(line);
        std::string keycode_word, equals, first;
        int keycode = 0;
        // For the line above this reads 55 and then v. A key without symbols, "keycode 8 =", fails
        // at the last extraction and is skipped. Only the first column is compared, so a key that
        // gives the keysym only with Shift does not match.
        if (words >> keycode_word >> keycode >> equals >> first && first == keysym_name) return keycode;
    }
    return std::nullopt;
}

// The name becomes the suffix of the test's name, where GoogleTest accepts only letters, digits
// and underscores.
struct LayoutCase {
    const char* name;
    std::vector<std::string> xmodmap;  // changes to the keyboard mapping before the chord
};

// Inside this namespace the fixture hides the enum of the same name, so the tests spell the enum
// vornic::PasteChord.
class PasteChord : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PasteChord, ReachesTheFocusedWindowAsControlV) {
    auto session = XSession::start({.width = 1280, .height = 800});
    ASSERT_TRUE(session) << session.error();
    auto& x = **session;
    for (const auto& e : GetParam().xmodmap)
        ASSERT_TRUE(x.run({"xmodmap", "-e", e}).ok()) << e;
    // The keycode is read back from the server after the changes: 56 in the VOnAnotherKey case. A
    // sender that assumed 55 would type b there.
    const auto v_keycode = xmodmap_keycode(x, "v");
    ASSERT_TRUE(v_keycode);

    auto target = TestWindow::create(x.display(), {.title = "vornic-paste-target"});
    ASSERT_TRUE(target);
    x11::X11Input input(x.display());
    ASSERT_TRUE(input.set_foreground((*target)->id()));
    ASSERT_TRUE(input.send_paste_chord(vornic::PasteChord::CtrlV));

    auto keys = (*target)->keys(4, deadline_in(5s));
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_TRUE(keys[0].press && keys[0].keysym == kControlL);
    EXPECT_TRUE(keys[1].press && keys[1].keysym == kV);
    EXPECT_EQ(keys[1].keycode, *v_keycode);
    // X reports the modifier state from just before an event, so Control shows up on the press of
    // v and not on its own press.
    EXPECT_TRUE(keys[1].state & XCB_MOD_MASK_CONTROL);
    EXPECT_FALSE(keys[1].state & XCB_MOD_MASK_SHIFT);
    EXPECT_TRUE(!keys[2].press && keys[2].keysym == kV);
    EXPECT_TRUE(!keys[3].press && keys[3].keysym == kControlL);
    // Nothing is left pressed.
    EXPECT_FALSE((*target)->next_key(deadline_in(100ms)));
}

INSTANTIATE_TEST_SUITE_P(Layouts, PasteChord,
                         ::testing::Values(LayoutCase{"Default", {}},
                                           // v and b trade places, as on a layout that puts v elsewhere.
                                           LayoutCase{"VOnAnotherKey", {"keycode 55 = b B", "keycode 56 = v V"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole paste as a user sees it: the window that was in front before gets the focus back and its text
// field pastes the clipboard on the chord.
TEST(Input, PastesIntoATkEntryThatIsBroughtBack) {
    auto session = XSession::start({.width = 1280, .height = 800});
    ASSERT_TRUE(session) << session.error();
    auto& x = **session;
    TempDir dir;
    const auto script = dir / "paste.tcl";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before wish reads it. In the script the binding on .e runs before the Entry class
    // pastes, so "after idle" delays the output until the text is in the field.
    std::ofstream(script) << R"(wm title . vornic-tk-editor
entry .e -width 40
pack .e
focus .e
clipboard clear
clipboard append "pasted by vornic"
bind .e <<Paste>> {after idle {puts "text [.e get]"; flush stdout}}
update
puts ready
flush stdout
)";
    auto wish = x.spawn({"wish", script.string()});
    ASSERT_TRUE(wish) << wish.error();
    ASSERT_TRUE((*wish)->wait_for_line([](auto& l) { return l == "ready"; }, deadline_in(15s)));
    auto found = x.run({"xdotool", "search", "--sync", "--name", "vornic-tk-editor"});
    ASSERT_TRUE(found.ok()) << found.err;
    const auto editor = WindowHandle(std::stoul(found.out));
    activate_with_xdotool(x, xcb_window_t(editor));

    x11::X11Input input(x.display());
    const auto remembered = input.foreground_window();
    // This also fails when no window was found, so remembered holds a value where it is
    // dereferenced below.
    ASSERT_EQ(remembered, editor);

    auto other = TestWindow::create(x.display(), {.rect = {600, 300, 300, 200}, .title = "vornic-other"});
    ASSERT_TRUE(other);
    activate_with_xdotool(x, (*other)->id());
    // Proves that the editor really lost the foreground; otherwise bringing it back would show
    // nothing.
    ASSERT_NE(input.foreground_window(), editor);

    ASSERT_TRUE(input.set_foreground(*remembered));
    ASSERT_TRUE(input.send_paste_chord(vornic::PasteChord::CtrlV));
    EXPECT_EQ((*wish)->wait_for_line([](auto& l) { return l.starts_with("text "); }, deadline_in(10s)),
              "text pasted by vornic");
}

// The chords terminals take, as the window receives them: modifiers down in order, the key, modifiers up
// in reverse; and the window's class as its program set it.
TEST(Input, SendsTheTerminalChordsAndReadsTheWindowClass) {
    auto session = XSession::start({.width = 1280, .height = 800});
    ASSERT_TRUE(session) << session.error();
    auto& x = **session;
    auto target = TestWindow::create(x.display(), {.title = "vornic-terminal"});
    ASSERT_TRUE(target);
    // WM_CLASS holds two strings, the instance name and then the class name. --classname sets the
    // first and --class the second, the order window_class is expected to return.
    ASSERT_TRUE(
        x.run({"xdotool", "set_window", "--classname", "myterm", "--class", "MyTerm", std::to_string((*target)->id())})
            .ok());
    x11::X11Input input(x.display());
    EXPECT_EQ(input.window_class((*target)->id()), (std::vector<std::string>{"myterm", "MyTerm"}));
    EXPECT_TRUE(input.window_class(xcb_generate_id((*target)->connection())).empty());
    ASSERT_TRUE(input.set_foreground((*target)->id()));

    constexpr xcb_keysym_t kShiftL = 0xffe1, kInsert = 0xff63;
    struct Case {
        vornic::PasteChord chord;
        std::vector<std::pair<bool, xcb_keysym_t>> keys;  // press or release, unshifted keysym
        uint16_t key_state;                               // modifiers held when the key goes down
    };
    for (const Case& c : {
             Case{vornic::PasteChord::CtrlShiftV,
                  {{true, kControlL}, {true, kShiftL}, {true, kV}, {false, kV}, {false, kShiftL}, {false, kControlL}},
                  XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT},
             Case{vornic::PasteChord::ShiftInsert,
                  {{true, kShiftL}, {true, kInsert}, {false, kInsert}, {false, kShiftL}},
                  XCB_MOD_MASK_SHIFT},
         }) {
        ASSERT_TRUE(input.send_paste_chord(c.chord));
        auto keys = (*target)->keys(c.keys.size(), deadline_in(5s));
        ASSERT_EQ(keys.size(), c.keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].press, c.keys[i].first) << i;
            EXPECT_EQ(keys[i].keysym, c.keys[i].second) << i;
        }
        // The first half of the events are presses and the key is the last of them: index 6 / 2 -
        // 1 = 2 for CtrlShiftV and 4 / 2 - 1 = 1 for ShiftInsert.
        const size_t key_at = c.keys.size() / 2 - 1;
        // Masking leaves out other state bits, such as a lock modifier, that the chord does not
        // decide.
        EXPECT_EQ(keys[key_at].state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT), c.key_state);
        EXPECT_FALSE((*target)->next_key(deadline_in(100ms)));
    }
}

// Creating the object for a display that cannot be reached must not fail by itself; each call
// reports it, and the paste error names the display.
TEST(Input, ReportsAnUnreachableServer) {
    x11::X11Input input(":999999");
    EXPECT_FALSE(input.foreground_window());
    EXPECT_FALSE(input.set_foreground(0x400001));
    auto paste = input.send_paste_chord(vornic::PasteChord::CtrlV);
    ASSERT_FALSE(paste);
    EXPECT_NE(paste.error().find(":999999"), std::string::npos) << paste.error();
}

}  // namespace
}  // namespace vornic::testing
