#pragma once

#include <QObject>
#include <QString>

#include "base/os_result.hpp"
#include "instance_place.hpp"
#include "log/logger.hpp"

class QLocalServer;
class QLocalSocket;

namespace vornic {

// The most a starting copy may send over one connection: its one short line. A connection that sends
// more without ending the line is dropped, so nobody can make the running copy hold their data.
inline constexpr qint64 kMaxInstanceMessageBytes = 64;

// One running copy per user. A copy started while another runs tells that one and ends; the running
// copy hears it as another_started(). Only connections from processes of the same user count, both
// ways: a server or a client of another user is never believed.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    SingleInstance(InstancePlace place, Logger& log, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Role { Running, Second };
    // Either hands over to the copy that runs (Second: this copy should end now) or becomes the
    // running copy and listens for later ones (Running). A socket left behind by a copy that was killed
    // is taken over.
    OsResult<Role> claim();

    // Stops listening and removes the socket; the process is about to end.
    void close();

Q_SIGNALS:
    void another_started();

private:
    bool notify_running();
    void on_connection();
    void on_ready_read(QLocalSocket* socket);

    InstancePlace place_;
    Logger& log_;
    QLocalServer* server_ = nullptr;
};

}  // namespace vornic
