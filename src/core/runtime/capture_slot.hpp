#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/app_error.hpp"

namespace vornic {

struct CaptureSession;

// The one screenshot in progress. It keeps its own lock and holds it only inside its calls, none of
// which waits for the UI thread; callers get the session as a shared pointer (the frame outlives a
// cancel while a request still reads it) and work with it after the lock is gone. A session taken out
// is handed back, so its frame is freed outside the lock.
class CaptureSlot {
public:
    using Session = std::shared_ptr<CaptureSession>;

    Session current() const {
        std::lock_guard lock(mutex_);
        return session_;
    }

    // Puts the session in the slot (null empties it); the one it replaces is handed back.
    Session replace(Session session) {
        std::lock_guard lock(mutex_);
        std::swap(session, session_);
        return session;
    }

    // Empties the slot when it still holds this very session; false when another one (or none) is there.
    bool clear_if_same(const Session& session) {
        Session dropped;
        std::lock_guard lock(mutex_);
        if (!session_ || session_ != session) return false;
        dropped = std::move(session_);
        return true;
    }

    // Takes the session out when the predicate accepts it (it is asked with the lock held, so it only
    // looks at the session); null when the slot is empty or the predicate refuses.
    Session take_if(const std::function<bool(const CaptureSession&)>& accept) {
        std::lock_guard lock(mutex_);
        if (!session_ || !accept(*session_)) return nullptr;
        return std::move(session_);
    }

    // With the slot empty, runs make with the lock held, so two starts cannot both make a session, and
    // keeps the session it makes (and hands it back). None (make not run) when a session is already there.
    std::optional<Result<Session>> fill_if_empty(const std::function<Result<Session>()>& make) {
        std::lock_guard lock(mutex_);
        if (session_) return std::nullopt;
        auto made = make();
        if (made) session_ = *made;
        return made;
    }

private:
    mutable std::mutex mutex_;
    Session session_;
};

}  // namespace vornic
