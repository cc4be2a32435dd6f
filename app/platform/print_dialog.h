#pragma once
// The printer side of printing a report: whether a printer is installed
// and the print dialog, where the user picks the printer, its settings and
// the number of copies (no page range).

class QPrinter;
class QWidget;

namespace zembrik {

bool PrinterInstalled();
// Shows the dialog modally; false when it was cancelled.
bool RunPrintDialog(QWidget* parent, QPrinter& printer);

} // namespace zembrik
