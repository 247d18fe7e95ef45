#pragma once

#include <QPoint>
#include <QPointF>

#include <memory>
#include <optional>

namespace vornic {

// The pointer's positions as the window system reports them, in its own pixels. The toolkit rounds a
// mouse event's position to its scaled pixels, which at a scale such as 150 % cannot name every
// physical pixel; the events are heard here first, by their time, and found again for a mouse event.
class NativePointer {
public:
    // Listens to the window system's events of this process; where it cannot, nothing is ever found.
    static std::unique_ptr<NativePointer> start();
    virtual ~NativePointer() = default;

    // The position, relative to the window that got it, of the pointer event at time_ms whose
    // position lies within one scaled pixel of approx (the toolkit's position times the ratio).
    virtual std::optional<QPoint> find(unsigned long time_ms, QPointF approx, double ratio) const = 0;
};

}  // namespace vornic
