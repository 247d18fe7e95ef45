#pragma once

#include <windows.h>

#include <optional>

#include "ports/input.hpp"

namespace vornic {

// The foreground window and the paste chord as synthesised keyboard input (SendInput).
class WinInput : public Input {
public:
    std::optional<WindowHandle> foreground_window() override;
    bool set_foreground(WindowHandle window) override;
    // No class names: every window, terminals included, pastes with Control+V here.
    std::vector<std::string> window_class(WindowHandle window) override;
    // Control down, the key that types a lower-case v in the foreground window's keyboard layout down and
    // up, Control up, whatever chord is asked for (the console and the terminals of this system take
    // Control+V). Control is released even when the v key fails; when Control cannot be pressed,
    // nothing more is sent.
    OsStatus send_paste_chord(PasteChord chord) override;
};

// The virtual-key code in a VkKeyScanExW answer; none when no key of the layout types the character.
std::optional<WORD> virtual_key_of_scan(SHORT scan);

}  // namespace vornic
