#pragma once

#include <cstdint>

namespace vornic {

// A second copy is the process the user just started, so the system lets it bring a window to the
// front; the running copy, which shows its settings window when asked, is not. Before asking, the
// second copy hands that right to the running copy at the other end of the local socket (its native
// descriptor). Returns the process that got it, 0 where nothing was handed over (systems without the
// rule, or an end that could not be told).
uint32_t let_peer_take_foreground(std::intptr_t socket_descriptor);

}  // namespace vornic
