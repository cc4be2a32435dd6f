/*
 * Asks the installed function for the folder when there is one, and Qt's directory dialog
 * otherwise.
 */
#include "platform/folder_dialog.h"

#include <QFileDialog>

namespace zembrik {
namespace {

std::function<QString(const QString&)>& Chooser()
{
    static std::function<QString(const QString&)> chooser;
    return chooser;
}

} // namespace

QString ChooseFolder(QWidget* parent, const QString& caption, const QString& start)
{
    // The replacement gets only the start folder; parent and caption matter to the dialog alone.
    if (Chooser()) return Chooser()(start);
    return QFileDialog::getExistingDirectory(parent, caption, start);
}

void SetFolderChooser(std::function<QString(const QString& start)> chooser) { Chooser() = std::move(chooser); }

} // namespace zembrik
