#pragma once

#include <QPointer>

#include <utility>

#include "ui_thread.hpp"

namespace vornic {

// Runs fn with the target on the UI thread, but only if the target still exists by then. Callable
// from any thread: the pointer is only looked at on the UI thread, where the target is destroyed. A
// page that goes away while its request is being answered thus never has a freed job touched.
template <typename T, typename F>
bool post_to_living(UiThread& ui, QPointer<T> target, F fn) {
    return ui.post([target = std::move(target), fn = std::move(fn)]() mutable {
        if (T* living = target.data()) fn(*living);
    });
}

}  // namespace vornic
