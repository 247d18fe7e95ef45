#pragma once

#include <string>

namespace vornic {

// Names the calling thread ("clipboard-ingest", "action", ...) where the system supports it.
void set_current_thread_name(const std::string& name);

}  // namespace vornic
