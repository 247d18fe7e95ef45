#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QLocalSocket>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "instance_place.hpp"
#include "runtime/app_paths.hpp"

namespace vornic {
namespace {

// Why a folder is not this user's alone, or nothing when it is: a real folder (not a link), owned by
// the user, that only the user may enter or write.
std::optional<std::string> not_own_folder(const QByteArray& path) {
    struct stat st {};
    if (lstat(path.constData(), &st) != 0) return fmt::format("cannot be read: {}", std::strerror(errno));
    if (S_ISLNK(st.st_mode)) return std::string("is a symbolic link");
    if (!S_ISDIR(st.st_mode)) return std::string("is not a folder");
    if (st.st_uid != getuid()) return fmt::format("belongs to user {}, not to user {}", st.st_uid, getuid());
    if ((st.st_mode & 07777) != 0700) return fmt::format("has mode {:04o}, not 0700", st.st_mode & 07777);
    return std::nullopt;
}

QString identifier() { return QString::fromUtf8(kAppIdentifier.data(), qsizetype(kAppIdentifier.size())); }

InstancePlace place_in(const QString& folder) {
    return {QDir(folder).filePath(identifier() + QStringLiteral(".sock")),
            QDir(folder).filePath(identifier() + QStringLiteral(".lock"))};
}

std::optional<ucred> peer_credentials(const QLocalSocket& socket) {
    ucred cred{};
    socklen_t size = sizeof cred;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
        return std::nullopt;
    return cred;
}

}  // namespace

OsResult<InstancePlace> instance_place() {
    // The runtime folder is made by the system for this user alone; one that is not is passed over.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime.startsWith('/') && !not_own_folder(runtime))
        return place_in(QString::fromLocal8Bit(runtime));

    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("%1-%2").arg(identifier()).arg(getuid()));
    const QByteArray path = QFile::encodeName(folder);
    if (mkdir(path.constData(), 0700) == 0) {
        // The umask may have taken bits away, never added them; make sure of the mode.
        if (chmod(path.constData(), 0700) != 0)
            return os_error(fmt::format("could not set the mode of {}: {}", path.constData(), std::strerror(errno)));
    } else if (errno != EEXIST) {
        return os_error(fmt::format("could not create {}: {}", path.constData(), std::strerror(errno)));
    }
    // Someone else may have made the folder first, to catch this user's copies in it.
    if (auto why = not_own_folder(path))
        return os_error(
            fmt::format("the folder {} {}; it must be a folder of this user's with mode 0700 "
                        "(remove it, or set XDG_RUNTIME_DIR to the user's own runtime folder)",
                        path.constData(), *why));
    return place_in(folder);
}

bool peer_is_this_user(const QLocalSocket& socket) {
    auto cred = peer_credentials(socket);
    return cred && cred->uid == getuid();
}

QString peer_user(const QLocalSocket& socket) {
    auto cred = peer_credentials(socket);
    return cred ? QString::number(cred->uid) : QString();
}

}  // namespace vornic
