#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "foreground_handoff.hpp"

namespace vornic::testing {
namespace {

// The second copy's end of the local socket is a named pipe client; the right goes to the server's
// process (here this one, which plays the running copy).
TEST(ForegroundHandoff, TheRightGoesToTheProcessAtTheServerEndOfThePipe) {
    const std::wstring name = L"\\\\.\\pipe\\vornic-handoff-test-" + std::to_wstring(GetCurrentProcessId());
    HANDLE server =
        CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 512, 512, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    HANDLE client = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    EXPECT_EQ(let_peer_take_foreground(reinterpret_cast<std::intptr_t>(client)), GetCurrentProcessId());
    CloseHandle(client);
    CloseHandle(server);

    // Something that is not a pipe hands nothing over.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(let_peer_take_foreground(reinterpret_cast<std::intptr_t>(event)), 0u);
    CloseHandle(event);
}

}  // namespace
}  // namespace vornic::testing
