#include "x11_grabber.hpp"
#include <xcb/shm.h>

#include <algorithm>

namespace vornic::x11 {
namespace {

// The reply header of GetImage, which counts against the request length too.
constexpr size_t kReplyHeader = 32;

std::string rect_text(const Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

}  // namespace

X11ScreenGrabber::X11ScreenGrabber(std::string display, bool allow_shared_memory)
    : conn_(std::move(display)), allow_shared_memory_(allow_shared_memory) {}

std::optional<GrabPath> X11ScreenGrabber::last_path() {
    std::lock_guard lock(mutex_);
    return last_path_;
}

OsResult<RgbaImage> X11ScreenGrabber::grab(const Rect& rect, std::vector<uint8_t> buffer) {
    if (rect.width <= 0 || rect.height <= 0) return os_error("the rectangle " + rect_text(rect) + " is empty");
    std::lock_guard lock(mutex_);
    auto c = conn_.get();
    if (!c) return os_error(c.error());
    x11::Connection& conn = **c;
    // Must follow conn_.get() and come before the cached format and segment are used. Shared
    // memory gets a new chance too, as the new connection may allow what the old one did not.
    if (conn_.reopened()) {
        // The old connection took its attachment with it.
        if (segment_) segment_->abandon();
        segment_.reset();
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
    // The sums are made in 64 bits so that a large x or width cannot overflow int and pass the
    // check.
    if (rect.x < 0 || rect.y < 0 || int64_t(rect.x) + rect.width > geometry->width ||
        int64_t(rect.y) + rect.height > geometry->height)
        return os_error("the rectangle " + rect_text(rect) + " is not on the screen (" +
                        std::to_string(geometry->width) + "x" + std::to_string(geometry->height) + ")");

    RgbaImage image;
    image.width = uint32_t(rect.width);
    image.height = uint32_t(rect.height);
    // A handed-back buffer of this size is written over as it is; anything else is resized.
    image.pixels = std::move(buffer);
    image.pixels.resize(size_t(image.width) * image.height * 4);
    const Source source{conn, *format_, rect};

    if (allow_shared_memory_ && shared_memory_works_) {
        // Three outcomes: no value means shared memory could not be set up, so the core path is
        // used now and until the connection is reopened; an error is returned as it is, without
        // trying the core path; success ends the grab.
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

void X11ScreenGrabber::give_back_memory() {
    std::lock_guard lock(mutex_);
    segment_.reset();
}

std::optional<OsStatus> X11ScreenGrabber::grab_shared(const Source& s, RgbaImage& out) {
    xcb_connection_t* c = s.conn.get();
    // The connection owns this record, so it is not freed here, unlike the replies.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
    if (!ext || !ext->present) return std::nullopt;

    const size_t stride = s.format.stride(out.width);
    const size_t size = stride * out.height;
    // The segment is kept for the next grab: a fresh one costs a page fault on both sides for every page,
    // which takes longer than sending the pixels over the socket.
    if (!segment_ || segment_->size() < size) {
        // Let go of the old segment first, so that the two do not take up memory together. If
        // attaching fails, segment_ stays empty.
        segment_.reset();
        auto fresh = std::make_unique<x11::SharedSegment>(c, size);
        // A server on another machine cannot attach our memory.
        if (!fresh->attach()) return std::nullopt;
        segment_ = std::move(fresh);
    }
    const x11::SharedSegment& segment = *segment_;

    xcb_generic_error_t* raw = nullptr;
    x11::Owned<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, s.conn.root(), int16_t(s.rect.x), int16_t(s.rect.y), uint16_t(s.rect.width),
                          uint16_t(s.rect.height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment.seg(), 0),
        &raw));
    x11::Error err(raw);
    // A missing reply without an error means that the connection broke.
    if (!reply)
        return os_error("the screen could not be read: " + (err ? x11::error_text(*err) : s.conn.broken_text()));
    if (reply->size < stride * out.height) return os_error("the X server returned a short image");
    x11::to_rgba(s.format, segment.data(), stride, out.width, out.height, out.pixels.data());
    return OsStatus{};
}

OsStatus X11ScreenGrabber::grab_core(const Source& s, RgbaImage& out) {
    xcb_connection_t* c = s.conn.get();
    const size_t stride = s.format.stride(out.width);
    // The limit is given in units of four bytes.
    const size_t max_bytes = size_t(xcb_get_maximum_request_length(c)) * 4;
    // As many whole rows as fit beside the reply header. With a limit of 262140 bytes and a stride
    // of 7680, (262140 - 32) / 7680 gives 34 rows, so 1080 rows take 32 bands, the last of 26
    // rows. The inner min keeps the subtraction from wrapping below zero, and the lower bound of 1
    // keeps the loop moving even when a single row exceeds the limit. The upper bound is at least
    // 1 because grab rejects empty rectangles.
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
        // Each band lands behind the rows already converted: with a width of 1920, a band at top
        // 34 starts at byte 34 * 1920 * 4 = 261120.
        x11::to_rgba(s.format, xcb_get_image_data(reply.get()), stride, out.width, rows,
                     out.pixels.data() + size_t(top) * out.width * 4);
    }
    return {};
}

}  // namespace vornic::x11
