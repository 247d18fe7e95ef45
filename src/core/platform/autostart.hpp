#pragma once

#include <optional>
#include <string>

namespace vornic {

// The login item that starts the program when the user logs in.
class Autostart {
public:
    virtual ~Autostart() = default;
    // An error text when the login item cannot be changed.
    virtual std::optional<std::string> set_enabled(bool enabled) = 0;
};

}  // namespace vornic
