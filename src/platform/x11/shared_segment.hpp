#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>

namespace vornic::x11 {

// A System V shared-memory segment mapped here and, once attach() succeeds, attached on the X server for
// MIT-SHM requests of one connection.
class SharedSegment {
public:
    SharedSegment(xcb_connection_t* c, size_t size);
    // Detaches on both sides; the memory goes when the server has let go of it too.
    ~SharedSegment();
    SharedSegment(const SharedSegment&) = delete;
    SharedSegment& operator=(const SharedSegment&) = delete;

    bool attach();
    // The connection is gone (and its attachment with it): nothing is sent to it any more.
    void abandon() { seg_ = 0; }

    uint32_t seg() const { return seg_; }
    size_t size() const { return size_; }
    const uint8_t* data() const { return addr_; }

private:
    xcb_connection_t* c_;
    size_t size_;
    int id_ = -1;
    uint8_t* addr_ = nullptr;
    uint32_t seg_ = 0;
};

}  // namespace vornic::x11
