#include "platform/print_dialog.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace zembrik {

bool PrinterInstalled() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

bool RunPrintDialog(QWidget* parent, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions({});
    return dialog.exec() == QDialog::Accepted;
}

} // namespace zembrik
