#include "native_pointer.hpp"

namespace vornic {
namespace {

// Windows reports the pointer to the toolkit in whole physical pixels, and the toolkit's mouse events
// are not matched back to those messages here: a page gets the toolkit's own positions.
class Unmatched final : public NativePointer {
public:
    std::optional<QPoint> find(unsigned long, QPointF, double) const override { return std::nullopt; }
};

}  // namespace

std::unique_ptr<NativePointer> NativePointer::start() { return std::make_unique<Unmatched>(); }

}  // namespace vornic
