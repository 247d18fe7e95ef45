#include "single_instance.hpp"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include "log/log_targets.hpp"
#include "foreground_handoff.hpp"

namespace vornic {
namespace {

constexpr int kConnectMs = 1000;
constexpr int kAnswerMs = 3000;
constexpr char kShowMessage[] = "show\n";
constexpr char kAnswer[] = "ok\n";

}  // namespace

SingleInstance::SingleInstance(InstancePlace place, Logger& log, QObject* parent)
    : QObject(parent), place_(std::move(place)), log_(log) {}

SingleInstance::~SingleInstance() { close(); }

void SingleInstance::close() {
    // Closing the server removes its socket file.
    if (server_) server_->close();
}

bool SingleInstance::notify_running() {
    QLocalSocket socket;
    socket.connectToServer(place_.server_name);
    if (!socket.waitForConnected(kConnectMs)) return false;
    if (!peer_is_this_user(socket)) {
        log_.warn(log_target::app, "the single-instance socket {} is served by user {}, not by this user; ignored",
                  place_.server_name.toStdString(), peer_user(socket).toStdString());
        return false;
    }
    // The running copy brings its settings window to the front, which Windows allows it only when given.
    (void)let_peer_take_foreground(socket.socketDescriptor());
    socket.write(kShowMessage);
    if (!socket.waitForBytesWritten(kAnswerMs)) return false;
    // The answer says the running copy has taken the request; only then may this copy end.
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(kAnswerMs)) return false;
    return socket.readLine() == kAnswer;
}

OsResult<SingleInstance::Role> SingleInstance::claim() {
    // Two copies started together must not both find no one and both listen.
    QLockFile lock(place_.lock_path);
    if (!lock.tryLock(10000)) return os_error("could not take the single-instance lock");

    if (notify_running()) return Role::Second;

    // Nobody answered: a socket file left by a killed copy goes, and this copy takes the name.
    QLocalServer::removeServer(place_.server_name);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(place_.server_name)) return os_error(server_->errorString().toStdString());
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::on_connection);
    return Role::Running;
}

void SingleInstance::on_connection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peer_is_this_user(*socket)) {
            log_.warn(log_target::app, "single-instance connection from user {} refused",
                      peer_user(*socket).toStdString());
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // What is not taken from the system stays there: the buffer cannot grow past the limit.
        socket->setReadBufferSize(kMaxInstanceMessageBytes);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { on_ready_read(socket); });
    }
}

void SingleInstance::on_ready_read(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() < kMaxInstanceMessageBytes) return;
        log_.warn(log_target::app, "single-instance message over {} bytes without a line end, connection dropped",
                  kMaxInstanceMessageBytes);
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->readAll();
    socket->write(kAnswer);
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT another_started();
}

}  // namespace vornic
