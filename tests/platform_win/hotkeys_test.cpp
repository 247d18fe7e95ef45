/*
 * Checks hotkeys on three levels: the translation of an accelerator into RegisterHotKey arguments,
 * the claim on a chord against a second process, and the events that reach a handler. The second
 * process is a Helper running its hotkey command, which either holds a chord before the test asks
 * for it or tries to take one the test already has. Handlers append to a mutex-guarded log, and
 * the test polls that log because injected keys are processed after SendInput has returned.
 */
#include <gtest/gtest.h>

#include "win_hotkeys.hpp"
#include "win_test_support.hpp"

namespace vornic::testing {
namespace {

struct ChordCase {
    const char* accelerator;
    WinHotkey expected;
};

class HotkeyMapping : public ::testing::TestWithParam<ChordCase> {};

// The expected modifiers include MOD_NOREPEAT, so Windows sends no further WM_HOTKEY while a chord
// stays down. A letter's virtual key is its upper-case ASCII code: V is 0x56.
TEST_P(HotkeyMapping, GivesRegisterHotKeyTheModifiersWithoutRepeatAndTheVirtualKey) {
    const auto parsed = parse_accelerator(GetParam().accelerator);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(win_hotkey(*parsed), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Chords, HotkeyMapping,
                         ::testing::Values(ChordCase{"Ctrl+Alt+V", {MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, 'V'}},
                                           ChordCase{"Ctrl+Alt+A", {MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, 'A'}},
                                           ChordCase{"Ctrl+Alt+F", {MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, 'F'}},
                                           ChordCase{"Shift+Super+F13", {MOD_SHIFT | MOD_WIN | MOD_NOREPEAT, VK_F13}},
                                           ChordCase{"Alt+Numpad0", {MOD_ALT | MOD_NOREPEAT, VK_NUMPAD0}}));

// Collects what the handlers report, by chord.
struct Presses {
    std::mutex mutex;
    std::vector<std::string> seen;
    // The callback holds a pointer to this log and its own copy of the name, so several chords can
    // report into one list.
    std::function<void(HotkeyState)> handler(std::string name) {
        return [this, name](HotkeyState s) {
            std::lock_guard lock(mutex);
            seen.push_back(name + (s == HotkeyState::Pressed ? " pressed" : " released"));
        };
    }
    // Returns a copy, so the caller compares it without holding the lock.
    std::vector<std::string> get() {
        std::lock_guard lock(mutex);
        return seen;
    }
};

TEST(WinHotkeys, AChordHeldByAnotherProgramIsUnavailable) {
    Helper holder({L"hotkey", std::to_wstring(MOD_CONTROL | MOD_ALT), std::to_wstring('V')});
    ASSERT_TRUE(holder.is_ready());
    WinHotkeys hotkeys;
    Presses presses;
    auto taken = hotkeys.register_hotkey("Ctrl+Alt+V", presses.handler("V"));
    ASSERT_FALSE(taken);
    // 1409 is ERROR_HOTKEY_ALREADY_REGISTERED, so the Windows error code must survive in the
    // message.
    EXPECT_NE(taken.error().find("1409"), std::string::npos) << taken.error();
    // Another chord is still free.
    EXPECT_TRUE(hotkeys.register_hotkey("Ctrl+Alt+A", presses.handler("A")));
}

TEST(WinHotkeys, RegisteredChordsAreHeldSystemWideUntilUnregistered) {
    WinHotkeys hotkeys;
    Presses presses;
    ASSERT_TRUE(hotkeys.register_hotkey("Ctrl+Alt+F", presses.handler("F")));
    const std::vector<std::wstring> same_chord{L"hotkey", std::to_wstring(MOD_CONTROL | MOD_ALT), std::to_wstring('F')};
    {
        Helper refused(same_chord, false);
        // The helper exits with 3 when RegisterHotKey refuses; its other failures exit with 2.
        EXPECT_EQ(refused.finish(), 3u);
    }
    ASSERT_TRUE(hotkeys.unregister_all());
    Helper accepted(same_chord);
    EXPECT_TRUE(accepted.is_ready());
}

TEST(WinHotkeys, AStringThatDoesNotParseGivesTheParseError) {
    WinHotkeys hotkeys;
    auto result = hotkeys.register_hotkey("Ctrl+Alt+", [](HotkeyState) {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), parse_accelerator("Ctrl+Alt+").error());
}

// Each pair is a virtual key and whether it goes up. One SendInput call keeps the events in order,
// with no other input in between.
void send_keys(std::initializer_list<std::pair<WORD, bool>> keys) {
    std::vector<INPUT> inputs;
    for (auto [vk, up] : keys) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(in);
    }
    SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

TEST(WinHotkeys, APressIsReportedOnceAndThenItsRelease) {
    WinHotkeys hotkeys;
    Presses presses;
    ASSERT_TRUE(hotkeys.register_hotkey("Ctrl+Shift+F12", presses.handler("F12")));
    send_keys({{VK_CONTROL, false}, {VK_SHIFT, false}, {VK_F12, false}});
    ASSERT_TRUE(eventually([&] { return presses.get().size() == 1; })) << "no press reported";
    // Held keys repeat; the chord still counts once.
    send_keys({{VK_F12, false}, {VK_F12, false}});
    send_keys({{VK_F12, true}, {VK_SHIFT, true}, {VK_CONTROL, true}});
    ASSERT_TRUE(eventually([&] { return presses.get().size() == 2; }));
    // Comparing the texts matters: two reported presses would also make a list of two.
    EXPECT_EQ(presses.get(), (std::vector<std::string>{"F12 pressed", "F12 released"}));
}

}  // namespace
}  // namespace vornic::testing
