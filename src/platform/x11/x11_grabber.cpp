#include "x11_grabber.hpp"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vornic {
namespace {

// The reply header of GetImage, which counts against the request length too.
constexpr size_t kReplyHeader = 32;

std::string rect_text(const Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// A System V shared-memory segment attached here and, once attach() succeeds, on the server.
class SharedSegment {
public:
    SharedSegment(xcb_connection_t* c, size_t size) : c_(c) {
        id_ = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (id_ < 0) return;
        void* addr = shmat(id_, nullptr, 0);
        if (addr != reinterpret_cast<void*>(-1)) addr_ = static_cast<uint8_t*>(addr);
    }
    ~SharedSegment() {
        if (seg_) {
            xcb_shm_detach(c_, seg_);
            // Sent now, so the server lets go of the memory without waiting for the next request.
            xcb_flush(c_);
        }
        if (addr_) shmdt(addr_);
        if (id_ >= 0) shmctl(id_, IPC_RMID, nullptr);
    }
    SharedSegment(const SharedSegment&) = delete;
    SharedSegment& operator=(const SharedSegment&) = delete;

    bool attach() {
        if (!addr_) return false;
        const uint32_t seg = xcb_generate_id(c_);
        if (!x11::check(c_, xcb_shm_attach_checked(c_, seg, uint32_t(id_), 0))) return false;
        seg_ = seg;
        // Marked for removal now: it goes away when both sides detach, even if this process dies.
        shmctl(id_, IPC_RMID, nullptr);
        id_ = -1;
        return true;
    }
    uint32_t seg() const { return seg_; }
    const uint8_t* data() const { return addr_; }

private:
    xcb_connection_t* c_;
    int id_ = -1;
    uint8_t* addr_ = nullptr;
    uint32_t seg_ = 0;
};

}  // namespace

X11ScreenGrabber::X11ScreenGrabber(std::string display, bool allow_shared_memory)
    : conn_(std::move(display)), allow_shared_memory_(allow_shared_memory) {}

std::optional<GrabPath> X11ScreenGrabber::last_path() {
    std::lock_guard lock(mutex_);
    return last_path_;
}

OsResult<RgbaImage> X11ScreenGrabber::grab(const Rect& rect) {
    if (rect.width <= 0 || rect.height <= 0) return os_error("the rectangle " + rect_text(rect) + " is empty");
    std::lock_guard lock(mutex_);
    auto c = conn_.get();
    if (!c) return os_error(c.error());
    x11::Connection& conn = **c;
    if (conn_.reopened()) {
        shared_memory_works_ = true;
        format_.reset();
    }
    if (!format_) {
        auto f = x11::root_pixel_format(conn.get(), conn.screen());
        if (!f) return os_error(f.error());
        format_ = *f;
    }

    // The screen may have been resized since the connection was made; ask for its size now.
    x11::Owned<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(conn.get(), xcb_get_geometry(conn.get(), conn.root()), nullptr));
    if (!geometry) return os_error(conn.broken() ? conn.broken_text() : "the screen size could not be read");
    if (rect.x < 0 || rect.y < 0 || int64_t(rect.x) + rect.width > geometry->width ||
        int64_t(rect.y) + rect.height > geometry->height)
        return os_error("the rectangle " + rect_text(rect) + " is not on the screen (" +
                        std::to_string(geometry->width) + "x" + std::to_string(geometry->height) + ")");

    RgbaImage image;
    image.width = uint32_t(rect.width);
    image.height = uint32_t(rect.height);
    image.pixels.resize(size_t(image.width) * image.height * 4);
    const Source source{conn, *format_, rect};

    if (allow_shared_memory_ && shared_memory_works_) {
        if (auto r = grab_shared(source, image)) {
            if (!*r) return os_error(r->error());
            last_path_ = GrabPath::SharedMemory;
            return image;
        }
        shared_memory_works_ = false;
    }
    if (auto r = grab_core(source, image); !r) return os_error(r.error());
    last_path_ = GrabPath::Core;
    return image;
}

std::optional<OsStatus> X11ScreenGrabber::grab_shared(const Source& s, RgbaImage& out) {
    xcb_connection_t* c = s.conn.get();
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
    if (!ext || !ext->present) return std::nullopt;

    const size_t stride = s.format.stride(out.width);
    SharedSegment segment(c, stride * out.height);
    // A server on another machine cannot attach our memory.
    if (!segment.attach()) return std::nullopt;

    xcb_generic_error_t* raw = nullptr;
    x11::Owned<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, s.conn.root(), int16_t(s.rect.x), int16_t(s.rect.y), uint16_t(s.rect.width),
                          uint16_t(s.rect.height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment.seg(), 0),
        &raw));
    x11::Error err(raw);
    if (!reply)
        return os_error("the screen could not be read: " + (err ? x11::error_text(*err) : s.conn.broken_text()));
    if (reply->size < stride * out.height) return os_error("the X server returned a short image");
    x11::to_rgba(s.format, segment.data(), stride, out.width, out.height, out.pixels.data());
    return OsStatus{};
}

OsStatus X11ScreenGrabber::grab_core(const Source& s, RgbaImage& out) {
    xcb_connection_t* c = s.conn.get();
    const size_t stride = s.format.stride(out.width);
    const size_t max_bytes = size_t(xcb_get_maximum_request_length(c)) * 4;
    const uint32_t band_rows =
        uint32_t(std::clamp<size_t>((max_bytes - std::min(max_bytes, kReplyHeader)) / stride, 1, out.height));

    for (uint32_t top = 0; top < out.height; top += band_rows) {
        const uint32_t rows = std::min(band_rows, out.height - top);
        xcb_generic_error_t* raw = nullptr;
        x11::Owned<xcb_get_image_reply_t> reply(
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, s.conn.root(), int16_t(s.rect.x),
                                              int16_t(s.rect.y + top), uint16_t(s.rect.width), uint16_t(rows), ~0u),
                                &raw));
        x11::Error err(raw);
        if (!reply)
            return os_error("the screen could not be read: " + (err ? x11::error_text(*err) : s.conn.broken_text()));
        if (size_t(xcb_get_image_data_length(reply.get())) < stride * rows)
            return os_error("the X server returned a short image");
        x11::to_rgba(s.format, xcb_get_image_data(reply.get()), stride, out.width, rows,
                     out.pixels.data() + size_t(top) * out.width * 4);
    }
    return {};
}

}  // namespace vornic
