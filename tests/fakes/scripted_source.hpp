#pragma once

#include <deque>
#include <optional>

#include "clipboard/clipboard_channel.hpp"
#include "fakes/fake_clock.hpp"

namespace vornic::testing {

// Plays a script of clipboard events and quiet periods to the ingest loop on the test's own thread.
// A quiet period answers a timed wait with a timeout and moves the fake clock on by the wait; the end
// of the script is a closed channel.
class ScriptedSource : public ClipboardEventSource {
public:
    explicit ScriptedSource(FakeClock& clock) : clock_(clock) {}

    ScriptedSource& event(ClipboardEvent e) {
        script_.push_back(std::move(e));
        return *this;
    }
    ScriptedSource& quiet() {
        script_.push_back(std::nullopt);
        return *this;
    }

    std::optional<ClipboardEvent> recv() override {
        while (!script_.empty()) {
            auto step = std::move(script_.front());
            script_.pop_front();
            if (step) return step;
        }
        return std::nullopt;
    }
    Received recv_for(int64_t ms) override {
        waits.push_back(ms);
        if (script_.empty()) return {Wait::Closed, std::nullopt};
        auto step = std::move(script_.front());
        script_.pop_front();
        if (!step) {
            clock_.advance(ms);
            return {Wait::Timeout, std::nullopt};
        }
        return {Wait::Event, std::move(step)};
    }

    std::vector<int64_t> waits;

private:
    FakeClock& clock_;
    std::deque<std::optional<ClipboardEvent>> script_;
};

}  // namespace vornic::testing
