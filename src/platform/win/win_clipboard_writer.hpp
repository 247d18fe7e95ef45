#pragma once

#include "ports/clipboard.hpp"
#include "ports/clock.hpp"

namespace vornic {

// Puts text (CF_UNICODETEXT, with "HTML Format" beside it when the text has an HTML form), file lists (CF_HDROP) and
// images ("PNG" and CF_DIBV5) on the Windows clipboard, replacing what it held. A clipboard that stays held by another
// program through 6 attempts 5 ms apart is ClipboardBusy; everything else that fails is ClipboardWrite.
class WinClipboardWriter : public ClipboardWriter {
public:
    explicit WinClipboardWriter(Sleeper& sleeper) : sleeper_(sleeper) {}
    Status write_text(const std::string& text) override;
    Status write_text_and_html(const std::string& text, const std::string& html) override;
    Status write_files(const std::vector<std::string>& paths) override;
    Status write_image(const RgbaImage& image) override;
    // There is no primary selection here.
    Status share_with_primary() override { return {}; }

private:
    Sleeper& sleeper_;
};

}  // namespace vornic
