#include "foreground_handoff.hpp"

namespace vornic {

// X11 has no rule that keeps a running program from raising its own window.
uint32_t let_peer_take_foreground(std::intptr_t) { return 0; }

}  // namespace vornic
