#include "tray_icon.hpp"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

#include "log/logger.hpp"
#include "tray_convention.hpp"

namespace vornic {

TrayIcon::TrayIcon(const TrayMenu& menu, std::function<void(const std::string&, bool)> on_click, Logger& log)
    : menu_(std::make_unique<QMenu>()), icon_(std::make_unique<QSystemTrayIcon>()) {
    for (const TrayMenuItem& item : menu.items) {
        if (item.kind == TrayMenuItem::Kind::Separator) {
            menu_->addSeparator();
            continue;
        }
        QAction* action = menu_->addAction(QString::fromStdString(item.label));
        if (item.kind == TrayMenuItem::Kind::Check) {
            action->setCheckable(true);
            action->setChecked(item.checked);
        }
        // The check item has already toggled when triggered fires: the handler gets its new state.
        connect(action, &QAction::triggered, this, [on_click, id = item.id](bool checked) { on_click(id, checked); });
    }

    icon_->setIcon(QApplication::windowIcon());
    icon_->setToolTip(QString::fromStdString(menu.tooltip));
    icon_->setContextMenu(menu_.get());
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        log.warn(log_target::tray, "no system tray on this desktop yet; the icon appears when one starts");
    connect(icon_.get(), &QSystemTrayIcon::messageClicked, this, &TrayIcon::message_clicked);
    // The system's convention for the other clicks (a left click opens the menu on Windows).
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        const auto click = tray_click_of(reason);
        if (click && tray_click_action(system_tray_convention(), *click) == TrayClickAction::OpenMenu)
            menu_->popup(QCursor::pos());
    });
    icon_->show();
}

// Defined here because the unique_ptr members need the complete Qt types, which the header only
// declares.
TrayIcon::~TrayIcon() = default;

bool TrayIcon::show_message(const QString& title, const QString& text, bool news) {
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !icon_->isVisible()) return false;
    // Long enough to be read; the desktop may keep it longer.
    constexpr int kShownMs = 15000;
    icon_->showMessage(title, text, news ? QSystemTrayIcon::Information : QSystemTrayIcon::Warning, kShownMs);
    return true;
}

}  // namespace vornic
