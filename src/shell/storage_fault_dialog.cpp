#include "storage_fault_dialog.hpp"

#include <QMessageBox>
#include <QPushButton>

namespace vornic {

bool ask_about_start_failure(const StorageFaultMessage& message) {
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(message.title), QString::fromStdString(message.text));
    QPushButton* move = nullptr;
    if (!message.move_button.empty())
        move = box.addButton(QString::fromStdString(message.move_button), QMessageBox::AcceptRole);
    QPushButton* quit = box.addButton(QString::fromStdString(message.quit_button), QMessageBox::RejectRole);
    // Moving aside deletes nothing: it is the default, and Escape or closing the dialog quits.
    box.setDefaultButton(move ? move : quit);
    box.setEscapeButton(quit);
    box.exec();
    return move != nullptr && box.clickedButton() == move;
}

}  // namespace vornic
