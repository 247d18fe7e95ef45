#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "clipboard_atoms.hpp"
#include "owner_application.hpp"
#include "x_session.hpp"

namespace vornic::testing {
namespace {

using x11::ClipboardAtoms;
using x11::Connection;
using x11::OwnerApplication;

// Must equal the file name of the test binary, since the lookups report the running executable.
const std::string kSelf = "vornic_x11_test";

// A process id that no process has any more.
uint32_t gone_pid() {
    // The child ends at once and is reaped here. Without the wait it would stay a zombie whose id
    // still exists.
    const pid_t child = fork();
    // _exit skips the exit handlers and stream flushing that the child inherited from the test
    // process.
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return uint32_t(child);
}

std::string this_host() {
    // The zeroed extra byte keeps the name terminated even when gethostname fills all the space it
    // is given.
    char name[HOST_NAME_MAX + 1] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

struct WindowProps {
    std::optional<uint32_t> pid;
    std::optional<std::string> machine;
    bool leader = false;  // WM_CLIENT_LEADER names a second window that carries the pid instead
};

class OwnerLookup : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = XSession::start({.window_manager = false});
        ASSERT_TRUE(started) << started.error();
        session = std::move(*started);
        auto opened = Connection::open(session->display());
        ASSERT_TRUE(opened) << opened.error();
        conn = std::move(*opened);
        atoms = ClipboardAtoms::intern(*conn);
    }
    xcb_window_t window_with(const WindowProps& props) {
        xcb_connection_t* c = conn->get();
        const xcb_window_t w = conn->create_window(0);
        xcb_window_t carrier = w;
        if (props.leader) {
            carrier = conn->create_window(0);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atoms.wm_client_leader, XCB_ATOM_WINDOW, 32, 1, &carrier);
        }
        if (props.pid)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, carrier, atoms.net_wm_pid, XCB_ATOM_CARDINAL, 32, 1,
                                &*props.pid);
        if (props.machine)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, carrier, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                                uint32_t(props.machine->size()), props.machine->data());
        xcb_flush(c);
        return w;
    }

    std::unique_ptr<XSession> session;
    std::unique_ptr<Connection> conn;
    ClipboardAtoms atoms{};
};

TEST_F(OwnerLookup, WindowPropertiesWhenTheServerHasNoRecord) {
    const uint32_t self = uint32_t(getpid());
    struct Case {
        const char* name;
        WindowProps props;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"pid on the window", {self}, kSelf},
        {"pid on the client leader", {self, std::nullopt, true}, kSelf},
        {"pid of this machine", {self, this_host()}, kSelf},
        {"pid of another machine", {self, "elsewhere.example"}, std::nullopt},
        {"process that ended", {gone_pid()}, std::nullopt},
        {"no pid", {}, std::nullopt},
    };
    // Client ids would identify this process for each of these windows and hide what the
    // properties say.
    const OwnerApplication lookup(*conn, atoms, /*use_client_ids=*/false);
    for (const auto& c : cases)
        EXPECT_EQ(lookup.of(window_with(c.props)), c.expected) << c.name;
    EXPECT_EQ(lookup.of(XCB_WINDOW_NONE), std::nullopt);
}

TEST_F(OwnerLookup, TheServerKnowsTheOwningProcess) {
    const OwnerApplication lookup(*conn, atoms);
    // No properties at all: the server's record of the client is enough, and it wins over a wrong pid.
    EXPECT_EQ(lookup.of(window_with({})), kSelf);
    EXPECT_EQ(lookup.of(window_with({gone_pid()})), kSelf);
    // A window of a client that is not connected belongs to no one.
    EXPECT_EQ(lookup.of(0x1FE00001), std::nullopt);
}

TEST(ExecutableName, LastComponentOfTheProcessImage) {
    EXPECT_EQ(x11::executable_name(uint32_t(getpid())), kSelf);
    EXPECT_EQ(x11::executable_name(gone_pid()), std::nullopt);
}

}  // namespace
}  // namespace vornic::testing
