#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "pixel_format.hpp"
#include "ports/screens.hpp"
#include "shared_segment.hpp"
#include "xcb_support.hpp"

namespace vornic::x11 {

// How the pixels of a grab travelled from the server.
enum class GrabPath { SharedMemory, Core };

// Reads the root window over a rectangle: through a MIT-SHM segment when the server offers one to this
// client, else with GetImage in bands that stay under the maximum request length. Its own connection.
class X11ScreenGrabber : public ScreenGrabber {
public:
    // An empty display name means the DISPLAY variable; allow_shared_memory false always takes GetImage.
    explicit X11ScreenGrabber(std::string display = {}, bool allow_shared_memory = true);

    using ScreenGrabber::grab;
    OsResult<RgbaImage> grab(const Rect& rect, std::vector<uint8_t> buffer) override;
    void give_back_memory() override;
    // The path of the last grab that succeeded.
    std::optional<GrabPath> last_path();

private:
    struct Source {
        x11::Connection& conn;
        const x11::PixelFormat& format;
        const Rect& rect;
    };
    // An empty result means the segment could not be set up and the core path should be taken.
    std::optional<OsStatus> grab_shared(const Source& s, RgbaImage& out);
    OsStatus grab_core(const Source& s, RgbaImage& out);

    std::mutex mutex_;
    x11::LazyConnection conn_;
    bool allow_shared_memory_;
    bool shared_memory_works_ = true;  // for the current connection
    std::optional<x11::PixelFormat> format_;
    std::unique_ptr<x11::SharedSegment> segment_;  // the largest grab's, reused; declared after conn_
    std::optional<GrabPath> last_path_;
};

}  // namespace vornic::x11
