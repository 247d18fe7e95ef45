#pragma once

#include <QObject>
#include <QString>

#include "base/os_result.hpp"

class QLocalServer;

namespace vornic {

// One running copy per user. A copy started while another runs tells that one and ends; the running
// copy hears it as another_started().
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The name both copies agree on: the application identifier and the user.
    static QString server_name();

    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Role { Running, Second };
    // Either hands over to the copy that runs (Second: this copy should end now) or becomes the
    // running copy and listens for later ones (Running). A socket left behind by a copy that was killed
    // is taken over.
    OsResult<Role> claim();

Q_SIGNALS:
    void another_started();

private:
    bool notify_running();
    void on_connection();

    QString name_;
    QLocalServer* server_ = nullptr;
};

}  // namespace vornic
