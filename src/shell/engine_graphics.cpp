#include "engine_graphics.hpp"

#include <QtGlobal>

#include "engine_flags.hpp"

namespace vornic {

GraphicsChoice graphics_choice(const QByteArray& variable) {
    const QByteArray value = variable.trimmed().toLower();
    if (value == "gpu") return GraphicsChoice::Gpu;
    if (value == "software") return GraphicsChoice::Software;
    return GraphicsChoice::Automatic;
}

bool draws_in_software(GraphicsChoice choice, bool graphics_device_present) {
    switch (choice) {
        case GraphicsChoice::Gpu: return false;
        case GraphicsChoice::Software: return true;
        case GraphicsChoice::Automatic: break;
    }
    return !graphics_device_present;
}

SoftwareDrawing software_drawing() {
    return {
        // No GPU process: the renderer rasterises and the engine composites into shared memory.
        {"--disable-gpu", "--disable-gpu-compositing"},
        // The toolkit's scene graph in software, and no OpenGL integration loaded for the windows.
        {{"QT_QUICK_BACKEND", "software"}, {"QT_XCB_GL_INTEGRATION", "none"}},
    };
}

bool set_engine_graphics() {
    if (!draws_in_software(graphics_choice(qgetenv("VORNIC_GRAPHICS")), graphics_device_present())) return false;
    const SoftwareDrawing drawing = software_drawing();
    add_engine_flags(drawing.engine_flags);
    for (const auto& [name, value] : drawing.variables)
        if (!qEnvironmentVariableIsSet(name.constData())) qputenv(name.constData(), value);
    return true;
}

}  // namespace vornic
