#pragma once

#include <QByteArray>
#include <QList>
#include <utility>

namespace vornic {

// How the web engine and the toolkit draw the program's pages. With a graphics device, the engine
// draws them on it as it would on its own. Without one, the engine's GPU path runs on a software
// emulation of OpenGL that the toolkit loads into this process as well (its code and the buffers of
// its GPU process cost some 100 MB and make every frame slower than drawing in software directly):
// then the engine draws in software, the toolkit composites in software and loads no OpenGL at all.
//
// VORNIC_GRAPHICS overrides the choice: "gpu" keeps the GPU path, "software" draws in software;
// anything else (or nothing) decides by whether the system has a graphics device.
enum class GraphicsChoice { Automatic, Gpu, Software };

GraphicsChoice graphics_choice(const QByteArray& variable);
bool draws_in_software(GraphicsChoice choice, bool graphics_device_present);

// The engine's switches and the toolkit's variables for drawing in software; a variable the user has
// set already is kept as it is.
struct SoftwareDrawing {
    QList<QByteArray> engine_flags;
    QList<std::pair<QByteArray, QByteArray>> variables;
};
SoftwareDrawing software_drawing();

// True when the system offers a graphics device the engine can draw on.
bool graphics_device_present();

// Reads the choice and the system and sets the environment the engine and the toolkit read at their
// start (before QApplication, after set_engine_flags); true when the pages are drawn in software.
bool set_engine_graphics();

}  // namespace vornic
