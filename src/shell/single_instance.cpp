#include "single_instance.hpp"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include "app/app_paths.hpp"
#include "foreground_handoff.hpp"

namespace vornic {
namespace {

constexpr int kConnectMs = 1000;
constexpr int kAnswerMs = 3000;
constexpr char kShowMessage[] = "show\n";
constexpr char kAnswer[] = "ok\n";

}  // namespace

QString SingleInstance::server_name() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty()) user = QStringLiteral("user");
    return QStringLiteral("%1-%2").arg(QString::fromUtf8(kAppIdentifier.data(), qsizetype(kAppIdentifier.size())),
                                       user);
}

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
}

bool SingleInstance::notify_running() {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kConnectMs)) return false;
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
    QLockFile lock(QDir(QDir::tempPath()).filePath(name_ + QStringLiteral(".lock")));
    if (!lock.tryLock(10000)) return os_error("could not take the single-instance lock");

    if (notify_running()) return Role::Second;

    // Nobody answered: a socket file left by a killed copy goes, and this copy takes the name.
    QLocalServer::removeServer(name_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) return os_error(server_->errorString().toStdString());
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::on_connection);
    return Role::Running;
}

void SingleInstance::on_connection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) return;
            socket->readAll();
            socket->write(kAnswer);
            socket->flush();
            socket->disconnectFromServer();
            Q_EMIT another_started();
        });
    }
}

}  // namespace vornic
