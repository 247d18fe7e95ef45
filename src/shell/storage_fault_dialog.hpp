#pragma once

#include "app/storage_fault.hpp"

namespace vornic {

// Tells the user why the program could not start, in a small native dialog (no page is needed for it,
// and none could be opened without the history). True when the user chose to move the damaged database
// aside and start afresh; false for quitting.
bool ask_about_start_failure(const StorageFaultMessage& message);

}  // namespace vornic
