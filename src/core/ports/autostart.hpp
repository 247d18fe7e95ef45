#pragma once

#include "base/os_result.hpp"

namespace vornic {

// The login item that starts the program when the user logs in.
class Autostart {
public:
    virtual ~Autostart() = default;
    // Adds or removes the login item; the system's error text when it cannot be changed.
    virtual OsStatus set_enabled(bool enabled) = 0;
};

}  // namespace vornic
