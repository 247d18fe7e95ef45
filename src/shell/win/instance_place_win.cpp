#include <windows.h>

#include <sddl.h>

#include <QDir>
#include <QLocalSocket>

#include <memory>
#include <optional>

#include "instance_place.hpp"
#include "runtime/app_paths.hpp"

namespace vornic {
namespace {

// The user a process runs as, as a SID string; none when the process cannot be asked.
std::optional<QString> user_of_process(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return std::nullopt;
    HANDLE token = nullptr;
    const BOOL opened = OpenProcessToken(process, TOKEN_QUERY, &token);
    CloseHandle(process);
    if (!opened) return std::nullopt;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    auto buffer = std::make_unique<unsigned char[]>(size ? size : 1);
    std::optional<QString> sid;
    if (size && GetTokenInformation(token, TokenUser, buffer.get(), size, &size)) {
        LPWSTR text = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &text)) {
            sid = QString::fromWCharArray(text);
            LocalFree(text);
        }
    }
    CloseHandle(token);
    return sid;
}

// Both ends of the pipe: one of them is this process, the other the peer.
std::optional<QString> other_end_user(const QLocalSocket& socket) {
    auto pipe = reinterpret_cast<HANDLE>(socket.socketDescriptor());
    ULONG client = 0, server = 0;
    if (!GetNamedPipeClientProcessId(pipe, &client) || !GetNamedPipeServerProcessId(pipe, &server)) return std::nullopt;
    const ULONG peer = client == GetCurrentProcessId() ? server : client;
    return user_of_process(peer);
}

}  // namespace

OsResult<InstancePlace> instance_place() {
    auto me = user_of_process(GetCurrentProcessId());
    if (!me) return os_error("could not tell which user this process runs as");
    // Pipe names are shared by every user of the machine: the user's SID keeps them apart, and the
    // peer check refuses a pipe that another user made under it. The lock lies in the user's own
    // temporary folder.
    const QString name = QString::fromUtf8(kAppIdentifier.data(), qsizetype(kAppIdentifier.size())) + u'-' + *me;
    return InstancePlace{name, QDir(QDir::tempPath()).filePath(name + QStringLiteral(".lock"))};
}

bool peer_is_this_user(const QLocalSocket& socket) {
    auto me = user_of_process(GetCurrentProcessId());
    auto peer = other_end_user(socket);
    return me && peer && *me == *peer;
}

QString peer_user(const QLocalSocket& socket) { return other_end_user(socket).value_or(QString()); }

}  // namespace vornic
