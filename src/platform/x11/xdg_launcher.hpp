#pragma once

#include <string>

#include "ports/folders.hpp"
#include "ports/threads.hpp"

namespace vornic::x11 {

// Opens a folder with the desktop's opener (xdg-open): the folder travels as one argument, no shell parses
// it, and the child is reaped on a thread of its own (started through the program's Threads) so that it
// never lingers as a zombie.
class XdgLauncher : public Launcher {
public:
    explicit XdgLauncher(Threads& threads, std::string program = "xdg-open");
    OsStatus open_folder(const std::filesystem::path& folder) override;

private:
    Threads& threads_;
    std::string program_;
};

}  // namespace vornic::x11
