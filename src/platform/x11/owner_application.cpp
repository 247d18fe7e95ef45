#include "owner_application.hpp"

#include <unistd.h>
#include <xcb/res.h>

#include <climits>
#include <cstring>
#include <string_view>

#include "wm_class.hpp"

namespace vornic::x11 {
namespace {

std::optional<uint32_t> cardinal_of(const std::optional<Property>& value) {
    if (!value || value->format != 32 || value->bytes.size() < 4) return std::nullopt;
    uint32_t v = 0;
    std::memcpy(&v, value->bytes.data(), 4);
    return v;
}

std::string host_name() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace

OwnerApplication::OwnerApplication(const Connection& conn, const ClipboardAtoms& atoms, bool use_client_ids)
    : conn_(conn), atoms_(atoms) {
    if (!use_client_ids) return;
    xcb_connection_t* c = conn.get();
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_res_id);
    if (!ext || !ext->present) return;
    // Client ids arrived with version 1.2 of the extension.
    Owned<xcb_res_query_version_reply_t> version(
        xcb_res_query_version_reply(c, xcb_res_query_version(c, 1, 2), nullptr));
    has_client_ids_ =
        version && (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
}

std::optional<std::string> OwnerApplication::of(xcb_window_t owner) const {
    if (owner == XCB_WINDOW_NONE) return std::nullopt;
    auto pid = pid_from_server(owner);
    if (!pid) pid = pid_from_properties(owner);
    if (!pid) return std::nullopt;
    // The first id found is final: if its executable cannot be read the result is none, and the
    // remaining sources are not tried.
    return executable_name(*pid);
}

std::vector<std::string> OwnerApplication::window_class(xcb_window_t owner) const {
    if (owner == XCB_WINDOW_NONE) return {};
    auto class_of = [&](xcb_window_t w) -> std::vector<std::string> {
        auto value = get_property(conn_.get(), w, XCB_ATOM_WM_CLASS);
        if (!value || value->format != 8) return {};
        return wm_class_names({reinterpret_cast<const char*>(value->bytes.data()), value->bytes.size()});
    };
    if (auto names = class_of(owner); !names.empty()) return names;
    const auto leader = cardinal_of(get_property(conn_.get(), owner, atoms_.wm_client_leader));
    if (!leader || *leader == XCB_WINDOW_NONE || *leader == owner) return {};
    return class_of(*leader);
}

std::optional<uint32_t> OwnerApplication::pid_from_server(xcb_window_t window) const {
    if (!has_client_ids_) return std::nullopt;
    xcb_connection_t* c = conn_.get();
    // Only the process id is asked for, so every value the server answers is one.
    xcb_res_client_id_spec_t wanted{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    Owned<xcb_res_query_client_ids_reply_t> reply(
        xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &wanted), nullptr));
    if (!reply) return std::nullopt;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem > 0; xcb_res_client_id_value_next(&it)) {
        if (xcb_res_client_id_value_value_length(it.data) < 1) continue;
        return *xcb_res_client_id_value_value(it.data);
    }
    return std::nullopt;
}

std::optional<uint32_t> OwnerApplication::pid_from_properties(xcb_window_t window) const {
    if (auto pid = local_pid_property(window)) return pid;
    const auto leader = cardinal_of(get_property(conn_.get(), window, atoms_.wm_client_leader));
    if (!leader || *leader == XCB_WINDOW_NONE || *leader == window) return std::nullopt;
    return local_pid_property(*leader);
}

std::optional<uint32_t> OwnerApplication::local_pid_property(xcb_window_t window) const {
    const auto pid = cardinal_of(get_property(conn_.get(), window, atoms_.net_wm_pid));
    if (!pid || *pid == 0) return std::nullopt;
    // A process id is only meaningful on the machine the window says it runs on.
    if (auto machine = get_property(conn_.get(), window, XCB_ATOM_WM_CLIENT_MACHINE)) {
        const std::string_view name(reinterpret_cast<const char*>(machine->bytes.data()), machine->bytes.size());
        if (name.substr(0, name.find('\0')) != host_name()) return std::nullopt;
    }
    return pid;
}

std::optional<std::string> executable_name(uint32_t pid) {
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char target[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), target, sizeof target);
    // readlink adds no terminator and cuts a long target without an error. A result that fills the
    // buffer may be such a cut, so it is refused.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof target) return std::nullopt;
    const std::string_view path(target, static_cast<size_t>(n));
    // "/usr/bin/xterm" gives "xterm".
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty()) return std::nullopt;
    return std::string(name);
}

}  // namespace vornic::x11
