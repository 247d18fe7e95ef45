#pragma once

#include <QWidget>

#include <functional>

#include "ports/folder_picker.hpp"

namespace vornic {

class UiThread;

// The folder chooser on Qt: the platform's own dialog where it has one, else Qt's. It is modal over
// the window that `parent` gives at the moment of the call (the settings window, or none). One at a
// time: a second call while one is open is refused.
class FolderDialog final : public FolderPicker {
public:
    FolderDialog(UiThread& ui, std::function<QWidget*()> parent) : ui_(ui), parent_(std::move(parent)) {}

    OsResult<std::optional<std::filesystem::path>> pick_folder(const std::filesystem::path& start) override;

private:
    UiThread& ui_;
    std::function<QWidget*()> parent_;
    bool open_ = false;  // UI thread only
};

}  // namespace vornic
