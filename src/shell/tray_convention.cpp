#include "tray_convention.hpp"

namespace vornic {

std::optional<TrayClick> tray_click_of(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger: return TrayClick::Primary;
        case QSystemTrayIcon::Context: return TrayClick::Context;
        case QSystemTrayIcon::DoubleClick: return TrayClick::Double;
        case QSystemTrayIcon::MiddleClick: return TrayClick::Middle;
        case QSystemTrayIcon::Unknown: break;
    }
    return std::nullopt;
}

}  // namespace vornic
