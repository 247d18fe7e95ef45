#include "engine_graphics.hpp"

namespace vornic {

// Windows always offers a device the engine can draw on (its own software one where there is no GPU).
bool graphics_device_present() { return true; }

}  // namespace vornic
