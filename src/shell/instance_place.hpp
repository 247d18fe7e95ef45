#pragma once

#include <QString>

#include "base/os_result.hpp"

class QLocalSocket;

namespace vornic {

// Where the copies of one user meet: the local server's name and the lock file beside it, in a place
// where no other user can create or replace either.
struct InstancePlace {
    QString server_name;
    QString lock_path;
};

// This user's place. On Linux the user's runtime folder when it is theirs alone, else a folder of their
// own in the temporary folder, created for them; one that another user made or can write into is
// refused with the reason.
OsResult<InstancePlace> instance_place();

// True when the process at the other end of the connection runs as this user; false when it runs as
// another one or cannot be told.
bool peer_is_this_user(const QLocalSocket& socket);

// The user id of the other end, for the log (empty when it cannot be told).
QString peer_user(const QLocalSocket& socket);

}  // namespace vornic
