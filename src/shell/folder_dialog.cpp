/*
 * Lets the user choose a folder by running a modal dialog on the UI thread and carrying the
 * outcome back to the caller. One job builds the dialog, waits in it and reads it, so open_ is
 * touched on that thread alone. Cancelling is not an error: it yields an empty optional.
 */
#include "folder_dialog.hpp"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

#include "text/utf8_path.hpp"
#include "ui_thread.hpp"

namespace vornic {

OsResult<std::optional<std::filesystem::path>> FolderDialog::pick_folder(const std::filesystem::path& start) {
    using Answer = OsResult<std::optional<std::filesystem::path>>;
    const std::string start_text = path_to_utf8(start);
    auto answer = ui_.call([&]() -> Answer {
        // exec() below runs a nested event loop, so another call's job can start on this same
        // thread while the dialog is still up.
        if (open_) return os_error("the folder chooser is already open");
        open_ = true;
        // Made on the heap and watched: the window it belongs to may be destroyed while it is open
        // (the program quits), and that takes the dialog with it.
        QPointer<QFileDialog> dialog =
            new QFileDialog(parent_(), QStringLiteral("Pilih folder simpan"),
                            QString::fromUtf8(start_text.data(), qsizetype(start_text.size())));
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        dialog->setWindowModality(Qt::WindowModal);
        const int result = dialog->exec();
        open_ = false;
        if (!dialog) return std::optional<std::filesystem::path>();
        const QStringList files = dialog->selectedFiles();
        delete dialog;
        if (result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty())
            return std::optional<std::filesystem::path>();
        const QByteArray chosen = QDir::toNativeSeparators(files.first()).toUtf8();
        return std::optional(path_from_utf8(std::string_view(chosen.constData(), size_t(chosen.size()))));
    });
    // An empty outer result carries no word from the dialog; a refusal or a cancelled choice
    // arrives inside an answer.
    if (!answer) return os_error("the application is shutting down");
    return *answer;
}

}  // namespace vornic
