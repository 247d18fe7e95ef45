#include "foreground_handoff.hpp"

#include <windows.h>

namespace vornic {

// On Windows the local socket is a named pipe; the running copy is its server.
uint32_t let_peer_take_foreground(std::intptr_t socket_descriptor) {
    ULONG server = 0;
    if (!GetNamedPipeServerProcessId(reinterpret_cast<HANDLE>(socket_descriptor), &server) || server == 0) return 0;
    if (!AllowSetForegroundWindow(DWORD(server))) return 0;
    return uint32_t(server);
}

}  // namespace vornic
