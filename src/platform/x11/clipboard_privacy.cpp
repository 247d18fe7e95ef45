/*
 * Decides whether the clipboard content is marked private, by asking its owner for the target list
 * and then checking the markers offered there. Questions go through read_marker, which limits size
 * and attempts, and an answer that cannot be read counts as not private.
 */
#include "clipboard_privacy.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>

namespace vornic::x11 {
namespace {

constexpr size_t kMarkerMaxBytes = 4096;

std::optional<SelectionData> read_marker(SelectionRequestor& requestor, const ClipboardAtoms& atoms, xcb_atom_t target,
                                         const PrivacyReadOptions& options) {
    for (int attempt = 0; attempt < options.attempts; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(options.retry_delay);
        auto data = requestor.convert(atoms.clipboard, target,
                                      {.answer_timeout = options.answer_timeout, .max_bytes = kMarkerMaxBytes});
        if (data) return std::move(*data);
        // Only a timeout is retried; another failure ends the reading at once. With the default
        // options a silent owner costs about 3 * 100 + 2 * 20 = 340 ms per marker.
        if (data.error() != ConvertFailure::Timeout) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

bool is_private_content(SelectionRequestor& requestor, const ClipboardAtoms& atoms, const PrivacyReadOptions& options) {
    const auto targets = read_marker(requestor, atoms, atoms.targets, options);
    if (!targets) return false;
    const auto offered = atoms_of(*targets);
    auto offers = [&](xcb_atom_t a) { return std::find(offered.begin(), offered.end(), a) != offered.end(); };

    // The offer alone decides here; the value is not requested.
    if (offers(atoms.exclude_from_monitor)) return true;
    if (offers(atoms.kde_password_hint)) {
        const auto hint = read_marker(requestor, atoms, atoms.kde_password_hint, options);
        if (hint && std::string_view(reinterpret_cast<const char*>(hint->bytes.data()), hint->bytes.size()) == "secret")
            return true;
    }
    if (offers(atoms.can_include_in_history)) {
        const auto allowed = read_marker(requestor, atoms, atoms.can_include_in_history, options);
        // Starts at 1 so that a failed read or an answer under 4 bytes leaves the content
        // recordable.
        uint32_t value = 1;
        if (allowed && allowed->bytes.size() >= 4) std::memcpy(&value, allowed->bytes.data(), 4);
        if (value == 0) return true;
    }
    return false;
}

}  // namespace vornic::x11
