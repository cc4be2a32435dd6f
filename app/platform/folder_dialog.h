#pragma once
// Choosing a folder: the desktop's directory dialog, or an answer a test
// puts in its place.

#include <QString>

#include <functional>

class QWidget;

namespace zembrik {

// The chosen folder; empty when the user cancels.
QString ChooseFolder(QWidget* parent, const QString& caption, const QString& start);

// Replaces the dialog (tests); an empty function puts it back.
void SetFolderChooser(std::function<QString(const QString& start)> chooser);

} // namespace zembrik
