/*
 * Finds and changes the foreground window and pastes into it by synthesising Control+V. The v key
 * is looked up in the layout of the foreground window's thread, then Control down, v down and up,
 * and Control up go out as three separate sends.
 */
#include "win_input.hpp"

#include <vector>

#include "win_text.hpp"

namespace vornic {

namespace {

INPUT key_input(WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    // Programs that read scan codes instead of virtual keys also need this field.
    input.ki.wScan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

bool send(std::initializer_list<INPUT> inputs) {
    std::vector<INPUT> events(inputs);
    // SendInput returns how many events it inserted, so a partly accepted batch counts as a
    // failure.
    return SendInput(UINT(events.size()), events.data(), sizeof(INPUT)) == events.size();
}

}  // namespace

std::optional<WORD> virtual_key_of_scan(SHORT scan) {
    // The low byte is the key, the high byte the shift state; -1 (both bytes 0xFF) means no key.
    if (scan == -1 || (scan & 0xFF) == 0xFF) return std::nullopt;
    // An answer of 0x0156 (key 0x56 with Shift) gives 0x56; the shift state is dropped.
    return WORD(scan & 0xFF);
}

std::optional<WindowHandle> WinInput::foreground_window() {
    HWND window = GetForegroundWindow();
    if (!window) return std::nullopt;
    return WindowHandle(reinterpret_cast<uintptr_t>(window));
}

bool WinInput::set_foreground(WindowHandle window) {
    return SetForegroundWindow(reinterpret_cast<HWND>(uintptr_t(window))) != 0;
}

std::vector<std::string> WinInput::window_class(WindowHandle) { return {}; }

OsStatus WinInput::send_paste_chord(PasteChord) {
    // The v key of the layout that the window receiving the keystrokes uses.
    const DWORD thread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    const HKL layout = GetKeyboardLayout(thread);
    const std::optional<WORD> v_key = virtual_key_of_scan(VkKeyScanExW(L'v', layout));

    if (!send({key_input(VK_CONTROL, false)})) return os_error("could not press Control: " + last_error_text());
    OsStatus result;
    if (!v_key)
        result = os_error("no key of the keyboard layout types v");
    else if (!send({key_input(*v_key, false), key_input(*v_key, true)}))
        result = os_error("could not send the V key: " + last_error_text());
    // Control goes up even after a failed v key, or it would stay held for the user. A failure
    // here is reported only when no earlier one is.
    if (!send({key_input(VK_CONTROL, true)}) && result)
        result = os_error("could not release Control: " + last_error_text());
    return result;
}

}  // namespace vornic
