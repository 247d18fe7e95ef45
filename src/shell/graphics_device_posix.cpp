#include <filesystem>
#include <system_error>

#include "engine_graphics.hpp"

namespace vornic {

// A render node is what the engine's GPU process opens; without one, OpenGL would be emulated.
bool graphics_device_present() {
    std::error_code error;
    for (std::filesystem::directory_iterator it("/dev/dri", error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().starts_with("renderD")) return true;
    return false;
}

}  // namespace vornic
