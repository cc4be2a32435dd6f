#include "platform/print_dialog.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace zembrik {

bool PrinterInstalled() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

bool RunPrintDialog(QWidget* parent, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    // Printing to a file must stay: on a desktop without a printer it is
    // the dialog's only entry. Page ranges are not printed.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace zembrik
