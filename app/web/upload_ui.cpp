/*
 * Gives the upload actions their numbered message texts, null-tolerant button switching, a send
 * stamp in the user's locale and a scoped wait cursor.
 */
#include "web/upload_ui.h"

#include "model/ui_text_tables.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QPushButton>

namespace zembrik {

std::u16string UploadMessage(int n) { return GetText("NoForm", "Message", n); }

void EnableButton(QPushButton* button, bool on)
{
    if (button != nullptr) button->setEnabled(on);
}

std::u16string UploadSendStamp()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    return (locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
            locale.toString(now.time(), QLocale::LongFormat))
        .toStdU16String();
}

// Qt stacks override cursors, so nested objects each undo just their own.
BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

} // namespace zembrik
