#pragma once

#include <string>

namespace vornic {

struct Notice {
    std::string title;
    std::string text;
};

// What the user is told when a screenshot's file could not be written: where the picture still is (the
// clipboard, the history, or nowhere), then the system's own text, which names the path.
Notice save_failure_notice(bool on_clipboard, bool in_history, const std::string& technical);

// What the user is told when a screenshot was saved: the file's name; a click opens its folder.
Notice saved_notice(const std::string& file_name);

}  // namespace vornic
