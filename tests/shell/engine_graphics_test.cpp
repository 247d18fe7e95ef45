/*
 * Checks the choice between hardware and software drawing, made from the text of VORNIC_GRAPHICS
 * and whether there is a device, and then the engine flags and environment variables that go with
 * software drawing.
 */
#include "engine_graphics.hpp"

#include <gtest/gtest.h>

#include "engine_flags.hpp"

namespace vornic {
namespace {

TEST(EngineGraphics, TheOverrideWinsAndOtherwiseTheDeviceDecides) {
    struct Case {
        const char* variable;
        bool device;
        bool software;
    };
    // Only the empty text leaves the choice to the device. " GPU\n" means hardware even without
    // one, so case and surrounding blanks do not count, and "cpu" means the same as "software".
    const Case cases[] = {
        {"", true, false},        {"", false, true},        {"gpu", false, false}, {" GPU\n", false, false},
        {"software", true, true}, {"Software", true, true}, {"cpu", false, true},  {"cpu", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(draws_in_software(graphics_choice(c.variable), c.device), c.software)
            << "VORNIC_GRAPHICS=\"" << c.variable << "\", device " << c.device;
}

TEST(EngineGraphics, SoftwareDrawingLoadsNoOpenGl) {
    const SoftwareDrawing drawing = software_drawing();
    EXPECT_TRUE(drawing.engine_flags.contains("--disable-gpu"));
    EXPECT_TRUE(drawing.variables.contains(std::pair<QByteArray, QByteArray>("QT_XCB_GL_INTEGRATION", "none")));
    EXPECT_TRUE(drawing.variables.contains(std::pair<QByteArray, QByteArray>("QT_QUICK_BACKEND", "software")));
    // Added to the user's own switches once, after them.
    const QByteArray once = with_flags("--v=1", drawing.engine_flags);
    // Adding the flags to a text that already has them changes nothing.
    EXPECT_EQ(with_flags(once, drawing.engine_flags), once);
    EXPECT_TRUE(once.startsWith("--v=1 --disable-gpu"));
}

}  // namespace
}  // namespace vornic
