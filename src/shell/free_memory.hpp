#pragma once

namespace vornic {

// Gives the memory the heap holds free back to the system. Called once a window has closed, so that
// what a popup or a screenshot used does not stay counted against the program while it waits in the
// tray.
void give_back_free_memory();

}  // namespace vornic
