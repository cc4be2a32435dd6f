#pragma once
// The Print button of the Reports tab: the print dialog, the resolution
// factor, and every copy of the page placed by the kind's routine onto the
// printer, each frame drawn as vectors, scaled to fit the page's width.
// Copies are looped here with the printer's own count at 1.

#include "reports/report_kinds.h"
#include "reports/reports_tab.h"

#include "report_model/report_printing.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QPainter;
class QPrinter;

namespace zembrik {

// The frames of a page as printing reads them.
std::vector<PrintFrame> PrintFramesOf(const ReportPage& page);

// The name a file print is given: the printed report's own (a full report
// is not named after the first list in it), or a general one.
std::u16string PrintFileTitle(const ReportKindEntry* kind);

// Draws the frame's rows [sourceTop, sourceTop + sourceRows) into `dest`
// as vectors (text stays text): the whole width, or a column band with the
// key columns at its left.
void PrintFramePart(QPainter& painter, const FrameModel& frame, int sourceTop, int sourceRows, const PrintRect& dest,
                    const PrintColumns& columns = {});

// Whether the frames need less than the usual scale on a portrait page of
// the printer's paper: then landscape is offered.
bool WantsLandscape(const QPrinter& printer, const std::vector<PrintFrame>& frames, const PrintRoutine& routine);

// The pages PrintPageOnPrinter prints on this printer, copies included,
// counted by the same placement without drawing; 0 when the printer cannot
// be measured.
int CountPrintPages(const QPrinter& printer, const ReportPage& page, const PrintRoutine& routine, int copies);

// Prints the page's frames by the routine onto a printer whose dialog is
// done: each copy from a page of its own, `pageBegun` told every page. The
// message to show: 0 when printed, 36 below 300 dpi, 37 when it failed.
int PrintPageOnPrinter(QPrinter& printer, const ReportPage& page, const PrintRoutine& routine, int copies,
                       const std::function<void(int)>& pageBegun);

class ReportPrinting : public QObject {
    Q_OBJECT
public:
    ReportPrinting(ReportsController& controller, const ReportsHost& host);
    ~ReportPrinting() override;

    // The report print dialog's printer; without an installed printer it
    // writes a PDF file (the dialog offers the file's name).
    std::unique_ptr<QPrinter> ReportPrintDialog;
    // The dialog; false when cancelled (tests answer it).
    std::function<bool(QPrinter&)> runDialog;
    // Pages begun in the last run (0 when nothing was printed).
    int pagesPrinted = 0;
    // The pages the last run counted before it began (0 when none).
    int pagesCounted = 0;

    // Where a file printer's output goes until it is whole: a new
    // temporary beside the chosen file when empty (tests name another).
    std::function<std::filesystem::path(const std::filesystem::path& chosen)> temporaryFor;

    bool available() const { return ReportPrintDialog != nullptr; }
    // The routine the page of `request` prints by; null when it has none.
    const PrintRoutine* routineFor(const ReportRequest& request) const;
    // Whether the Print button prints the page of `request`: it is on exactly then.
    bool prints(const ReportRequest& request) const { return available() && routineFor(request) != nullptr; }

public slots:
    void PrintBtnClick();

private:
    void PrintReportPage(const PrintRoutine& routine, int kind);
    // Says that `file` was not printed, and why (the system's text).
    void printFailed(const std::filesystem::path& file, const std::string& why);

    ReportsController& controller_;
    ReportsHost host_;
    bool printerSpoiled_ = false;
};

ReportPrinting* RegisterReportPrinting(ReportsController& controller, const ReportsHost& host);

} // namespace zembrik
