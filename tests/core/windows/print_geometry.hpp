#pragma once

#include <ostream>

#include "ports/screens.hpp"

namespace vornic {

// Readable points in failure messages.
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

}  // namespace vornic
