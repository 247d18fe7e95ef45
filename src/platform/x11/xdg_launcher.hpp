#pragma once

#include <string>

#include "platform/folders.hpp"

namespace vornic {

// Opens a folder with the desktop's opener (xdg-open): the folder travels as one argument, no shell parses
// it, and the child is reaped on a thread of its own so that it never lingers as a zombie.
class XdgLauncher : public Launcher {
public:
    explicit XdgLauncher(std::string program = "xdg-open");
    OsStatus open_folder(const std::filesystem::path& folder) override;

private:
    std::string program_;
};

}  // namespace vornic
