#pragma once

#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vornic::testing {

// One ordered record of what the program asked of the outside world, shared by every fake of a test
// world: a test asserts the order of effects across seams ("write_text:hello", "destroy:popup",
// "set_foreground:119", "sleep:80", "paste") as one sequence. Queries that change nothing (does a
// window exist, what time is it) are left out.
class Journal {
public:
    void add(std::string entry) {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(entry));
    }
    std::vector<std::string> entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    // The entries that start with one of the prefixes, in order.
    std::vector<std::string> only(std::initializer_list<std::string_view> prefixes) const {
        std::vector<std::string> out;
        for (auto& e : entries())
            for (auto p : prefixes)
                if (std::string_view(e).starts_with(p)) {
                    out.push_back(e);
                    break;
                }
        return out;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

// Adds the entry when the fake has a journal.
inline void note(Journal* journal, std::string entry) {
    if (journal) journal->add(std::move(entry));
}

}  // namespace vornic::testing
