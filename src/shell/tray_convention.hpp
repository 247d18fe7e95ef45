#pragma once

#include <QSystemTrayIcon>

#include <optional>

#include "tray/tray_click.hpp"

namespace vornic {

// This system's convention for clicks on a tray icon.
TrayClickConvention system_tray_convention();

// The click behind the toolkit's activation reason; none for a reason it does not know.
std::optional<TrayClick> tray_click_of(QSystemTrayIcon::ActivationReason reason);

}  // namespace vornic
