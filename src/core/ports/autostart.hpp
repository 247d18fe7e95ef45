#pragma once

#include "base/os_result.hpp"

namespace vornic {

// The login item that starts the program when the user logs in.
class Autostart {
public:
    virtual ~Autostart() = default;
    // Adds or removes the login item; the system's error text when it cannot be changed.
    virtual OsStatus set_enabled(bool enabled) = 0;
    // True when the item is registered but the user turned it off in the system's own list of startup
    // programs, so the system will not start it. Systems without such a list never do.
    virtual bool disabled_by_user() const { return false; }
};

}  // namespace vornic
