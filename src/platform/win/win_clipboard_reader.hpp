#pragma once

#include "ports/clipboard.hpp"
#include "ports/clock.hpp"

namespace vornic {

// Reads the Windows clipboard: CF_HDROP file lists, CF_UNICODETEXT, the fragment of "HTML Format", and images from the
// "PNG" format, else CF_DIBV5, else CF_DIB. Each read opens the clipboard (6 attempts 5 ms apart, then Busy), reads and
// closes it again.
class WinClipboardReader : public ClipboardReader {
public:
    explicit WinClipboardReader(Sleeper& sleeper) : sleeper_(sleeper) {}
    ClipboardRead<std::vector<std::string>> read_files() override;
    ClipboardRead<std::string> read_text() override;
    ClipboardRead<std::string> read_html() override;
    ClipboardImageRead read_image(uint64_t max_rgba_bytes) override;
    std::optional<uint64_t> current_change() override;

private:
    Sleeper& sleeper_;
};

}  // namespace vornic
