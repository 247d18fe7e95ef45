#pragma once

#include <chrono>

#include "clipboard_atoms.hpp"
#include "selection_requestor.hpp"

namespace vornic::x11 {

struct PrivacyReadOptions {
    std::chrono::milliseconds answer_timeout{100};  // per attempt
    int attempts = 3;
    std::chrono::milliseconds retry_delay{20};
};

// Whether the CLIPBOARD content asks not to be recorded: the password-manager hint
// (x-kde-passwordManagerHint = "secret"), an offered ExcludeClipboardContentFromMonitorProcessing,
// or CanIncludeInClipboardHistory holding a 32-bit 0. An owner that does not answer within the
// attempts counts as not asking.
bool is_private_content(SelectionRequestor& requestor, const ClipboardAtoms& atoms, const PrivacyReadOptions& options);

}  // namespace vornic::x11
