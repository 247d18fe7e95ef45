#include "xcb_connect.hpp"

#include <mutex>

namespace vornic::x11 {

xcb_connection_t* connect_one_at_a_time(const std::string& display, int* screen_number) {
    // Guards a library's own global state, so it is process-wide like that state.
    static std::mutex connecting;
    std::lock_guard lock(connecting);
    return xcb_connect(display.empty() ? nullptr : display.c_str(), screen_number);
}

}  // namespace vornic::x11
