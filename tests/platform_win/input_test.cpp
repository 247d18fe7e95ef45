#include <gtest/gtest.h>

#include "win_clipboard_writer.hpp"
#include "win_clock.hpp"
#include "win_input.hpp"
#include "fakes/temp_dir.hpp"
#include "win_test_support.hpp"

namespace vornic::testing {
namespace {

// VkKeyScanExW packs the virtual key into the low byte and the shift state into the high byte.
// 0x0641 is thus key 0x41 ('A') with 2 (Ctrl) + 4 (Alt); a low byte of 0xFF means no key.
TEST(VirtualKeyOfScan, TakesTheKeyAndIgnoresTheShiftState) {
    EXPECT_EQ(virtual_key_of_scan(0x0056), WORD('V'));
    EXPECT_EQ(virtual_key_of_scan(0x0156), WORD('V'));  // with Shift
    EXPECT_EQ(virtual_key_of_scan(0x0641), WORD('A'));  // with Ctrl+Alt (AltGr)
    EXPECT_EQ(virtual_key_of_scan(-1), std::nullopt);
    EXPECT_EQ(virtual_key_of_scan(SHORT(0x00FF)), std::nullopt);
}

TEST(WinInput, TheLayoutTypesVWithTheVKey) {
    const HKL layout = GetKeyboardLayout(0);
    EXPECT_EQ(virtual_key_of_scan(VkKeyScanExW(L'v', layout)), WORD('V'));
}

// Expects "hwnd N" and gives nullopt for a missing file or another first word.
std::optional<HWND> helper_window(const std::filesystem::path& info) {
    std::ifstream in(info);
    std::string word;
    uintptr_t handle = 0;
    if (!(in >> word >> handle) || word != "hwnd") return std::nullopt;
    return reinterpret_cast<HWND>(handle);
}

TEST(WinInput, ThePasteChordPastesTheClipboardIntoTheWindowBroughtToTheFront) {
    TempDir dir;
    Helper editor({L"window", L"--rect", L"100,100,400,200", L"--edit", (dir / "edit.txt").wstring(), L"--info",
                   (dir / "info.txt").wstring()});
    ASSERT_TRUE(editor.is_ready());
    const auto window = helper_window(dir / "info.txt");
    ASSERT_TRUE(window);

    WinSleeper sleeper;
    WinClipboardWriter writer(sleeper);
    const std::string text = "pasted \xc3\xa9\xc3\xa0 text";
    ASSERT_TRUE(writer.write_text(text));

    WinInput input;
    const auto target = WindowHandle(reinterpret_cast<uintptr_t>(*window));
    input.set_foreground(target);
    ASSERT_TRUE(eventually([&] { return input.foreground_window() == target; }))
        << "the helper's window did not come to the front";
    ASSERT_TRUE(input.send_paste_chord(PasteChord::CtrlV));
    // The helper writes its text field's content whenever it changes.
    const std::vector<uint8_t> expected(text.begin(), text.end());
    EXPECT_TRUE(eventually([&] { return read_bytes(dir / "edit.txt") == expected; }))
        << "the text field holds: "
        << std::string(read_bytes(dir / "edit.txt").begin(), read_bytes(dir / "edit.txt").end());
    // Control is up again.
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0);
}

}  // namespace
}  // namespace vornic::testing
