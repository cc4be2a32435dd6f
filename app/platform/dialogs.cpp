/*
 * Asks and tells the user things through an exchangeable Dialogs object. Callers go through
 * AppDialogs(), which gives the installed object or else the real Qt boxes. The scripted kind
 * opens no window: it records each call, then takes its reply from the front of a queue, with
 * yes/no answers and file paths in separate queues.
 */
#include "platform/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace zembrik {
namespace {

Dialogs* g_installed = nullptr;

} // namespace

// Qt takes the caption before the text, the other way round from this interface. No is the default
// button, so Enter alone does not confirm.
bool MessageBoxDialogs::askYesNo(QWidget* parent, const QString& text, const QString& caption)
{
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

DialogAnswer MessageBoxDialogs::askYesNoCancel(QWidget* parent, const QString& text, const QString& caption)
{
    switch (QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return DialogAnswer::Yes;
    case QMessageBox::No:
        return DialogAnswer::No;
    default:
        return DialogAnswer::Cancel;
    }
}

void MessageBoxDialogs::showError(QWidget* parent, const QString& text, const QString& caption)
{
    QMessageBox::critical(parent, caption, text, QMessageBox::Ok);
}

void MessageBoxDialogs::showInformation(QWidget* parent, const QString& text, const QString& caption)
{
    QMessageBox::information(parent, caption, text, QMessageBox::Ok);
}

QString MessageBoxDialogs::chooseOpenFile(QWidget* parent, const QString& caption, const QString& folder,
                                          const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

bool ScriptedDialogs::askYesNo(QWidget*, const QString& text, const QString& caption)
{
    // Recorded before the script is looked at, so a question without an answer still shows up in
    // shown().
    shown_.push_back({true, text, caption});
    if (answers_.empty()) return false;
    // A scripted Cancel is used up here as well and counts as not Yes.
    const bool yes = answers_.front() == DialogAnswer::Yes;
    answers_.pop_front();
    return yes;
}

DialogAnswer ScriptedDialogs::askYesNoCancel(QWidget*, const QString& text, const QString& caption)
{
    shown_.push_back({true, text, caption});
    if (answers_.empty()) return DialogAnswer::Cancel;
    const DialogAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void ScriptedDialogs::showError(QWidget*, const QString& text, const QString& caption)
{
    shown_.push_back({false, text, caption});
}

void ScriptedDialogs::showInformation(QWidget*, const QString& text, const QString& caption)
{
    shown_.push_back({false, text, caption, true});
}

QString ScriptedDialogs::chooseOpenFile(QWidget*, const QString& caption, const QString& folder, const QString& filter)
{
    // The fields go in as FileChoice declares them, folder first, not in the order of the
    // parameters.
    fileChoices_.push_back({folder, filter, caption});
    if (files_.empty()) return {};
    QString path = files_.front();
    files_.pop_front();
    return path;
}

// Fetch this anew for each use: a kept reference goes on pointing to the former object after
// SetAppDialogs. An installed object must be taken out before it is destroyed.
Dialogs& AppDialogs()
{
    static MessageBoxDialogs real;
    return g_installed ? *g_installed : real;
}

void SetAppDialogs(Dialogs* dialogs) { g_installed = dialogs; }

} // namespace zembrik
