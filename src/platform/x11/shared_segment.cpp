#include "shared_segment.hpp"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include "xcb_support.hpp"

namespace vornic::x11 {

SharedSegment::SharedSegment(xcb_connection_t* c, size_t size) : c_(c), size_(size) {
    id_ = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id_ < 0) return;
    void* addr = shmat(id_, nullptr, 0);
    if (addr != reinterpret_cast<void*>(-1)) addr_ = static_cast<uint8_t*>(addr);
}

SharedSegment::~SharedSegment() {
    if (seg_) {
        xcb_shm_detach(c_, seg_);
        // Sent now, so the server lets go of the memory without waiting for the next request.
        xcb_flush(c_);
    }
    if (addr_) shmdt(addr_);
    if (id_ >= 0) shmctl(id_, IPC_RMID, nullptr);
}

bool SharedSegment::attach() {
    if (!addr_) return false;
    const uint32_t seg = xcb_generate_id(c_);
    if (!check(c_, xcb_shm_attach_checked(c_, seg, uint32_t(id_), 0))) return false;
    seg_ = seg;
    // Marked for removal now: it goes away when both sides detach, even if this process dies.
    shmctl(id_, IPC_RMID, nullptr);
    id_ = -1;
    return true;
}

}  // namespace vornic::x11
