// The real print dialog, as a user without a printer meets it: its file
// entry must be there and Print must leave a PDF behind.

#include "platform/print_dialog.h"

#include "qt_app.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace zembrik {
namespace {

// Presses the dialog's own Print button once it is shown.
void PressPrintWhenShown(bool& pressed)
{
    QTimer::singleShot(50, [&pressed] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            PressPrintWhenShown(pressed);
            return;
        }
        for (auto* box : dialog->findChildren<QDialogButtonBox*>()) {
            if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) {
                pressed = true;
                ok->click();
                return;
            }
        }
        dialog->reject();
    });
}

TEST(PrintDialog, WithoutPrinterPrintWritesTheChosenPdf)
{
    test::QtApp app;
    if (PrinterInstalled()) GTEST_SKIP() << "a printer is installed here";
    QTemporaryDir dir;
    const QString file = dir.filePath("Report.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);

    bool pressed = false;
    PressPrintWhenShown(pressed);
    ASSERT_TRUE(RunPrintDialog(nullptr, printer));
    EXPECT_TRUE(pressed);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName().toStdString(), file.toStdString());

    QPainter painter;
    ASSERT_TRUE(painter.begin(&printer));
    painter.drawText(100, 100, "Zembrik");
    painter.end();
    EXPECT_GT(QFileInfo(file).size(), 0);
}

} // namespace
} // namespace zembrik
