/*
 * Keeps one constant style per window kind and hands out references to them, which stay valid for
 * the life of the program. Fields that a style leaves out take the defaults of WindowStyle, so the
 * popup and the overlay have no decorations, shadow or taskbar entry.
 */
#include "windows/window_kinds.hpp"

#include "windows/window_labels.hpp"

namespace vornic {
namespace {

const WindowStyle kPopup{
    .label = kPopupLabel, .page = "popup.html", .title = "Vornic", .size = kPopupLogicalSize, .always_on_top = true};

const WindowStyle kOverlay{
    .label = kOverlayLabel, .page = "overlay.html", .title = "Vornic capture", .always_on_top = true};

const WindowStyle kSettings{.label = kSettingsLabel,
                            .page = "settings.html",
                            .title = "Vornic: Settings",
                            .size = std::pair{700, 540},
                            .min_size = std::pair{600, 460},
                            .centred = true,
                            .decorations = true,
                            .resizable = true,
                            .in_taskbar = true,
                            .shadow = true};

}  // namespace

const WindowStyle& window_style(WindowKind kind) {
    switch (kind) {
        case WindowKind::Popup: return kPopup;
        case WindowKind::Overlay: return kOverlay;
        case WindowKind::Settings: return kSettings;
    }
    // Reached only by a value outside the cases above; without a default label, compilers can warn
    // about a new kind that has no case.
    return kPopup;
}

}  // namespace vornic
