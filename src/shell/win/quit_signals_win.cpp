#include "quit_signals.hpp"

namespace vornic {

// Windows ends a session with window messages the toolkit handles, not with signals.
QuitSignals::QuitSignals(std::function<void(std::string_view)>) : impl_(nullptr) {}
QuitSignals::~QuitSignals() = default;

void ignore_file_size_signal() {}

}  // namespace vornic
