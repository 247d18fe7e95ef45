#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "ports/shell.hpp"

class QMenu;
class QSystemTrayIcon;

namespace vornic {

class Logger;

// The tray icon with the core's menu. Without a tray host on the desktop the icon is kept ready and
// appears as soon as one starts.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    TrayIcon(const TrayMenu& menu, std::function<void(const std::string& id, bool checked)> on_click, Logger& log);
    ~TrayIcon() override;

    // The tray's notification beside the icon, news or a warning; false when this desktop shows none (no
    // tray host).
    bool show_message(const QString& title, const QString& text, bool news);

Q_SIGNALS:
    // The user clicked the notification last shown.
    void message_clicked();

private:
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace vornic
