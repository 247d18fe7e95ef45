#pragma once

#include <string>

#include <xcb/xcb.h>

namespace vornic::x11 {

// xcb_connect, one call at a time in the process. Connecting reads the X authority file through libXau,
// whose XauFileName keeps the file's name in one static buffer that it frees and allocates again: two
// threads connecting at once race on it. The services open their connections on threads of their own,
// so each connection is opened through here.
xcb_connection_t* connect_one_at_a_time(const std::string& display, int* screen_number);

}  // namespace vornic::x11
