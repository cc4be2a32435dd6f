#include "reports/report_printing_run.h"

#include "report_render/frame_painter.h"

#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/print_dialog.h"
#include "platform/qt_text.h"

#include <QKeySequence>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <stdexcept>

namespace zembrik {

namespace {

// Draws onto the printer; every page begun is told to the status bar.
class PrinterTarget : public PrintTarget {
public:
    PrinterTarget(QPrinter& printer, QPainter& painter, const ReportPage& page, std::function<void(int)> pageBegun)
        : printer_(printer), painter_(painter), page_(page), pageBegun_(std::move(pageBegun))
    {
        pageBegun_(pages_);
    }

    void newPage() override
    {
        if (!printer_.newPage()) throw std::runtime_error("the printer refused a new page");
        ++pages_;
        pageBegun_(pages_);
    }

    void drawFrame(std::size_t frame, int sourceTop, int sourceRows, const PrintRect& dest) override
    {
        // One frame's picture at a time.
        const QImage image = FrameImage(page_.frames()[frame]->model());
        painter_.drawImage(QRect(dest.x, dest.y, dest.w, dest.h), image,
                           QRect(0, sourceTop, image.width(), sourceRows));
    }

    int pages() const { return pages_; }

private:
    QPrinter& printer_;
    QPainter& painter_;
    const ReportPage& page_;
    std::function<void(int)> pageBegun_;
    int pages_ = 1;
};

} // namespace

std::vector<PrintFrame> PrintFramesOf(const ReportPage& page)
{
    std::vector<PrintFrame> out;
    for (const ReportFrameWidget* w : page.frames()) {
        const FrameModel& m = w->model();
        out.push_back({m.className, w->x(), w->y(), w->width(), w->height()});
    }
    return out;
}

ReportPrinting::ReportPrinting(ReportsController& controller, const ReportsHost& host)
    : QObject(&controller), controller_(controller), host_(host)
{
    if (PrinterInstalled()) ReportPrintDialog = std::make_unique<QPrinter>(QPrinter::HighResolution);
    runDialog = [this](QPrinter& printer) { return RunPrintDialog(host_.tabPage, printer); };
    connect(controller.PrintBtn, &QPushButton::clicked, this, &ReportPrinting::PrintBtnClick);
    if (host_.tabPage != nullptr) {
        auto* keys = new QShortcut(QKeySequence::Print, host_.tabPage);
        keys->setContext(Qt::WidgetWithChildrenShortcut);
        connect(keys, &QShortcut::activated, this, [this] {
            if (controller_.PrintBtn->isEnabled()) PrintBtnClick();
        });
    }
}

ReportPrinting::~ReportPrinting() = default;

void ReportPrinting::PrintBtnClick()
{
    if (ReportPrintDialog == nullptr) return;
    const ReportRequest* request = controller_.spine.current();
    if (request == nullptr) return;
    const PrintRoutine* routine = PrintRoutineOf(request->Kind);
    if (routine == nullptr) return;
    const int kind = request->Kind;
    if (kind == 4 || kind == 11 || kind == 14) {
        const CurrentSelections& s = *host_.current;
        const Exam* exam = s.CurrentMyExam != nullptr ? s.CurrentMyExam : s.CurrentExam;
        // Four-test lists are built of frames that have no print rule.
        if (exam == nullptr || exam->Evaluation == 2) return;
    }
    PrintReportPage(*routine);
}

int PrintPageOnPrinter(QPrinter& printer, const ReportPage& page, const PrintRoutine& routine, int copies,
                       const std::function<void(int)>& pageBegun)
{
    const int f = PrintResolutionFactor(true, printer.resolution());
    const int pageHeight = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    // Messages 34 and 35 of the language files are the database's: a printer
    // that cannot be opened or measured reports the failed print instead.
    if (pageHeight <= 0) return 37;
    if (f == 0) return 36;
    QPainter painter;
    if (!painter.begin(&printer)) return 37;
    try {
        PrinterTarget target(printer, painter, page, pageBegun);
        PlaceReportPrint(routine, PrintFramesOf(page), f, pageHeight, copies, target);
        painter.end();
    } catch (...) {
        printer.abort();
        painter.end();
        return 37;
    }
    return 0;
}

void ReportPrinting::PrintReportPage(const PrintRoutine& routine)
{
    pagesPrinted = 0;
    QPrinter& printer = *ReportPrintDialog;
    printer.setCopyCount(1);
    if (!runDialog(printer)) return;
    const int copies = std::max(printer.copyCount(), 1);
    // The copies are made here; the driver prints each page once.
    printer.setCopyCount(1);
    const int message = PrintPageOnPrinter(printer, *controller_.ItemAnalysisReport, routine, copies, [this](int page) {
        if (host_.showStatus)
            host_.showStatus(toQString(FormatUiText(GetText("NoForm", "PrintMessages", 0), {std::int64_t{page}})));
        pagesPrinted = page;
    });
    if (message != 0 && host_.showStatus) host_.showStatus(toQString(GetText("NoForm", "Message", message)));
}

ReportPrinting* RegisterReportPrinting(ReportsController& controller, const ReportsHost& host)
{
    return new ReportPrinting(controller, host);
}

} // namespace zembrik
