/*
 * Reports the outcome of a workbook write on the status line and, when it went well, passes the
 * file to the opener; a failed write returns 3 before the opener is reached.
 */
#include "imports/written_workbook.h"

#include "imports/exam_file_texts.h"
#include "model/message_texts.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/qt_text.h"

namespace zembrik {

int ShowWrittenWorkbook(bool written, const std::filesystem::path& path, QWidget* parent,
                        const std::function<void(const QString&)>& showStatus)
{
    const QString shown = QString::fromStdU16String(path.u16string());
    if (!written) {
        showStatus(QStringLiteral("'%1' %2.").arg(shown, toQString(GetText(kExamFileServiceFailedText))));
        return 3;
    }
    // The path is shown before the opener runs, so the user has it even when no program opens the
    // workbook.
    showStatus(shown + toQString(GetText(kWorkbookWrittenText)));
    OpenWrittenFile(&AppFileOpener(), &AppDialogs(), parent, path, toQString(GetText(kNoProgramOpensText)),
                    toQString(GetText(kWarningCaptionText)));
    return 1;
}

} // namespace zembrik
