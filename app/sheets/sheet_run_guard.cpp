/*
 * Holds what surrounds a PDF run on the UI thread: the clock, the form check, the host's inputs
 * and the cursor. Busy puts the wait cursor up, and RunGuard's destructor takes it down and shows
 * the text Leave stored. ApplyRunHost copies the host's values into the run inputs and wraps its
 * status callback.
 */
#include "sheets/sheet_run_guard.h"

#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/qt_text.h"

#include "model/message_texts.h"
#include "model/ui_text_tables.h"

#include <QApplication>
#include <QDateTime>

namespace zembrik {

RunMoment Now()
{
    const QDateTime now = QDateTime::currentDateTime();
    return {now.date().year(), now.date().month(),  now.date().day(),
            now.time().hour(), now.time().minute(), now.time().second()};
}

RunGuard::RunGuard(std::function<void(const QString&)> status) : status_(std::move(status)) {}

RunGuard::~RunGuard()
{
    // Qt stacks override cursors, so only a guard that pushed one pops it; otherwise the pop would
    // take off another caller's cursor.
    if (busy_) QApplication::restoreOverrideCursor();
    if (status_) status_(left_);
}

void RunGuard::Busy()
{
    if (busy_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    busy_ = true;
}

bool FormChosenOrSaid(bool chosen, QWidget* parent)
{
    if (chosen) return true;
    AppDialogs().showError(parent, toQString(GetText(kChooseAFormText)), toQString(GetText(kWarningCaptionText)));
    return false;
}

void ApplyRunHost(SheetRunInputs& in, const std::filesystem::path& logFolder, const ListRegistry* lists,
                  std::vector<int> studentIds, const int* econoX, const int* econoY, RunMoment moment, QWidget* page,
                  std::function<void(const QString&)> showStatus)
{
    in.logFolder = logFolder;
    in.lists = lists;
    in.studentIds = std::move(studentIds);
    in.econoX = econoX ? *econoX : 0;
    in.econoY = econoY ? *econoY : 0;
    in.moment = moment;
    in.opener = &AppFileOpener();
    in.dialogs = &AppDialogs();
    in.parent = page;
    in.status = [showStatus = std::move(showStatus)](const std::u16string& text) {
        // User input stays queued, so a click cannot start a second run in the middle of this one.
        if (showStatus) showStatus(toQString(text));
        // Repainted now: the run holds the UI thread until it ends.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

} // namespace zembrik
