#pragma once

#include <functional>
#include <mutex>
#include <shared_mutex>

#include "settings/settings.hpp"

namespace vornic {

// The settings in force. It keeps its own lock and holds it only inside its calls: readers take a copy
// and work with that; the settings update replaces them whole.
class SharedSettings {
public:
    explicit SharedSettings(Settings settings) : settings_(std::move(settings)) {}

    Settings snapshot() const {
        std::shared_lock lock(mutex_);
        return settings_;
    }
    void replace(Settings next) {
        std::unique_lock lock(mutex_);
        settings_ = std::move(next);
    }
    // Changes them in place; the change runs with the lock held, so it only edits the value.
    void update(const std::function<void(Settings&)>& change) {
        std::unique_lock lock(mutex_);
        change(settings_);
    }

private:
    mutable std::shared_mutex mutex_;
    Settings settings_;
};

}  // namespace vornic
