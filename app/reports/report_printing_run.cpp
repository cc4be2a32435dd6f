#include "reports/report_printing_run.h"

#include "exports/common/export_env.h"

#include "common/atomic_file.h"
#include "common/readable_type.h"
#include "platform/export_worker.h"
#include "report_render/frame_painter.h"

#include "report_model/frame_classes.h"
#include "report_model/report_frames.h"
#include "report_model/result_trees.h"

#include "model/message_texts.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/print_dialog.h"
#include "platform/qt_text.h"

#include <QFontMetrics>
#include <QKeySequence>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zembrik {

namespace {

constexpr UiTextRef kLongPrintQuestion{"NoForm", "PrintMessages", 1, "s"};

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
        PrintFramePart(painter_, page_.frames()[frame]->model(), sourceTop, sourceRows, dest);
    }

    void drawFrameColumns(std::size_t frame, int sourceTop, int sourceRows, const PrintColumns& columns,
                          const PrintRect& dest) override
    {
        PrintFramePart(painter_, page_.frames()[frame]->model(), sourceTop, sourceRows, dest, columns);
    }

    int pages() const { return pages_; }

private:
    QPrinter& printer_;
    QPainter& painter_;
    const ReportPage& page_;
    std::function<void(int)> pageBegun_;
    int pages_ = 1;
};

// Counts the pages a print begins and draws nothing.
class PageCounter : public PrintTarget {
public:
    void newPage() override { ++pages; }
    void drawFrame(std::size_t, int, int, const PrintRect&) override {}
    int pages = 1;
};

// The printer's resolution factor and printable area, as a print places
// its frames.
struct PrintPaper {
    int f = 0;
    QRect paper;
};

PrintPaper PaperOf(const QPrinter& printer)
{
    return {PrintResolutionFactor(true, printer.resolution()),
            printer.pageLayout().paintRectPixels(printer.resolution())};
}

// A stretch of a frame: columns (left, right) or rows (top, bottom).
struct Span {
    int left, right;
};

// The edges of `spans` (above 0) that lie inside none of `blocks`, ascending.
std::vector<int> EdgesBetween(const std::vector<Span>& spans, const std::vector<Span>& blocks)
{
    std::vector<int> cuts;
    for (const Span& s : spans)
        for (const int edge : {s.left, s.right})
            if (edge > 0 && std::none_of(blocks.begin(), blocks.end(),
                                         [edge](const Span& b) { return b.left < edge && edge < b.right; }))
                cuts.push_back(edge);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    return cuts;
}

// Where the frame's columns may be cut into bands, and how wide its key
// columns are: see PrintFrame.
void MeasureColumns(const FrameModel& m, PrintFrame& out)
{
    std::vector<Span> blocks, all;
    std::vector<int> gridEdges;
    int smallest = 0;
    // The reading type: every figure and name, whatever its size on screen;
    // only the card's fill-in marks may stay small on paper.
    const auto text = [&smallest](const FontSpec& font) {
        if (!font.mark) smallest = smallest == 0 ? font.pixelSize : std::min(smallest, font.pixelSize);
    };
    // The right edge of what shows something: a written or shaded cell, a
    // caption, a control, a chart. Empty columns and bare lines past it start
    // no band.
    int content = 0;
    const GridModel* first = nullptr;
    for (const GridModel& g : m.grids) {
        if (!g.visible) continue;
        if (first == nullptr || g.x < first->x) first = &g;
        std::vector<int> right;
        int x = g.x;
        for (const int w : g.colWidths) {
            blocks.push_back({x, x + w});
            gridEdges.push_back(x);
            x += w;
            right.push_back(x);
        }
        gridEdges.push_back(x);
        bool any = false;
        for (const auto& row : g.cells)
            for (std::size_t c = 0; c < row.size() && c < right.size(); ++c) {
                const FrameCell& cell = row[c];
                if (cell.text.empty() && !cell.hasBackground) continue;
                content = std::max(content, right[c]);
                if (cell.text.empty()) continue;
                any = true;
                if (cell.hasFont) text(cell.font);
            }
        if (any) text(g.font);
    }
    std::sort(gridEdges.begin(), gridEdges.end());
    all = blocks;
    for (const ChartModel& c : m.charts)
        if (c.visible) {
            blocks.push_back({c.x, c.x + c.w});
            content = std::max(content, c.x + c.w);
        }
    for (const GaugeModel& g : m.gauges)
        if (g.visible) {
            blocks.push_back({g.x, g.x + g.w});
            content = std::max(content, g.x + g.w);
        }
    std::vector<Span> leftOfGrids;
    for (const FrameItem& item : m.items) {
        if (!item.visible || item.alignTop || item.w <= 0) continue;
        if (!item.caption.empty()) text(item.font);
        const Span span{item.x, item.x + item.w};
        const bool shows =
            !item.caption.empty() || (item.type != ControlType::Label && item.type != ControlType::StaticText);
        if (shows) content = std::max(content, span.right);
        all.push_back(span);
        // A heading over several columns may be cut with them.
        const auto inside = std::upper_bound(gridEdges.begin(), gridEdges.end(), span.left);
        if (std::lower_bound(inside, gridEdges.end(), span.right) - inside < 2) blocks.push_back(span);
        if (first == nullptr || span.right <= first->x) leftOfGrids.push_back(span);
    }
    // The key columns end with the name: the last of the wide items left of
    // the grids (a school's column may be wider than the name's). A frame
    // without a grid is led by its leftmost item.
    int keyRight = 0;
    if (first != nullptr) {
        int widest = 0;
        for (const Span& span : leftOfGrids) widest = std::max(widest, span.right - span.left);
        for (const Span& span : leftOfGrids)
            if (2 * (span.right - span.left) >= widest) keyRight = std::max(keyRight, span.right);
    } else if (!leftOfGrids.empty()) {
        const auto leftmost =
            std::min_element(leftOfGrids.begin(), leftOfGrids.end(), [](const Span& a, const Span& b) {
                return a.left != b.left ? a.left < b.left : a.right > b.right;
            });
        keyRight = leftmost->right;
    }
    for (const ChartModel& c : m.charts)
        if (c.visible) all.push_back({c.x, c.x + c.w});
    for (const GaugeModel& g : m.gauges)
        if (g.visible) all.push_back({g.x, g.x + g.w});
    std::vector<int> cuts = EdgesBetween(all, blocks);
    // The content ends at the first cut at or after its right edge.
    if (content > 0)
        while (cuts.size() > 1 && cuts[cuts.size() - 2] >= content) cuts.pop_back();
    out.textPixels = smallest;
    out.cuts = std::move(cuts);
    const auto key = std::lower_bound(out.cuts.begin(), out.cuts.end(), keyRight);
    out.keyWidth = keyRight > 0 && key != out.cuts.end() && key + 1 != out.cuts.end() ? *key : 0;
    // The key repeated on later bands is the pupil's number and name: a
    // school's and a class's columns before them would leave a band little
    // room for figures.
    const FrameItem* number = m.item("StNoText");
    if (out.keyWidth > 0 && number != nullptr && number->visible && number->x > 0 && number->x < out.keyWidth &&
        std::binary_search(out.cuts.begin(), out.cuts.end(), number->x))
        out.keyLeft = number->x;
}

// Where the frame's rows may be split between pages, and which of those
// keep its tables whole: see PrintFrame. The tree's names stand beside its
// grid rows, so the grid's rows split it.
void MeasureRows(const FrameModel& m, PrintFrame& out)
{
    std::vector<Span> blocks, grids;
    for (const GridModel& g : m.grids) {
        if (!g.visible) continue;
        int y = g.y;
        for (const int h : g.rowHeights) {
            blocks.push_back({y, y + h});
            y += h;
        }
        grids.push_back({g.y, y});
    }
    for (const FrameItem& item : m.items)
        if (item.visible && item.type != ControlType::Tree && item.h > 0) blocks.push_back({item.y, item.y + item.h});
    for (const ChartModel& c : m.charts)
        if (c.visible) blocks.push_back({c.y, c.y + c.h});
    for (const GaugeModel& g : m.gauges)
        if (g.visible) blocks.push_back({g.y, g.y + g.h});
    std::vector<int> cuts = EdgesBetween(blocks, blocks);
    cuts.erase(std::lower_bound(cuts.begin(), cuts.end(), out.height), cuts.end());
    // A caption right above a table heads it and goes with it.
    for (Span& g : grids)
        for (const FrameItem& item : m.items)
            if (item.visible && !item.caption.empty() && item.y < g.left && item.y + item.h <= g.left &&
                item.y + item.h >= g.left - 8)
                g.left = std::min(g.left, item.y);
    for (const int cut : cuts)
        if (std::none_of(grids.begin(), grids.end(), [cut](const Span& g) { return g.left < cut && cut < g.right; }))
            out.partCuts.push_back(cut);
    out.rowCuts = std::move(cuts);
    // A result tree's headings, and the SMS list's school and column
    // captions: all above its grid's first row of figures.
    if (IsResultTreeClass(m.className) || m.className == frame_class::kSMSListFrame)
        for (const GridModel& g : m.grids)
            if (g.visible && g.rowCount() > 1) {
                out.headRows = g.y + g.rowHeights.front();
                break;
            }
}

// Whether a caption, cell or control [x, x + w) that the printed span
// [from, to) of its frame cuts prints in it: in the span that holds most of
// it, and a text (a heading over several columns) in every span it fits
// whole. So a band shows no sliver of its neighbour's column.
bool PrintsInSpan(int x, int w, int from, int to, std::u16string_view text, const FontSpec* font)
{
    const int inside = std::min(x + w, to) - std::max(x, from);
    if (inside <= 0 || inside >= w || 2 * inside >= w) return true;
    return font != nullptr && QFontMetrics(ToQFont(*font)).horizontalAdvance(toQString(std::u16string(text))) <= inside;
}

// The frame as its span [from, to) prints, without the captions and cell
// texts that print in another span; null when it keeps them all.
std::unique_ptr<FrameModel> SpanOfFrame(const FrameModel& frame, int from, int to)
{
    std::unique_ptr<FrameModel> copy;
    const auto edit = [&]() -> FrameModel& {
        if (copy == nullptr) copy = std::make_unique<FrameModel>(frame);
        return *copy;
    };
    for (std::size_t i = 0; i < frame.items.size(); ++i) {
        const FrameItem& item = frame.items[i];
        if (!item.visible || item.alignTop) continue;
        // Only a caption is set anew within the span; a control stays whole.
        const bool text = item.type == ControlType::Label || item.type == ControlType::StaticText;
        if (!PrintsInSpan(item.x, item.w, from, to, item.caption, text ? &item.font : nullptr))
            edit().items[i].visible = false;
    }
    for (std::size_t k = 0; k < frame.grids.size(); ++k) {
        const GridModel& g = frame.grids[k];
        if (!g.visible) continue;
        int x = g.x;
        for (int col = 0; col < g.colCount(); x += g.colWidths[static_cast<std::size_t>(col)], ++col) {
            const int w = g.colWidths[static_cast<std::size_t>(col)];
            if (x >= from && x + w <= to) continue;
            for (int row = 0; row < g.rowCount(); ++row)
                if (const FontSpec font = g.fontOf(col, row);
                    !g.text(col, row).empty() && !PrintsInSpan(x, w, from, to, g.text(col, row), &font))
                    edit().grids[k].cell(col, row).text.clear();
        }
    }
    return copy;
}

// A temporary file beside `chosen` for the printer to write; empty with
// the system's reason in `why` when none can be made.
std::filesystem::path NewPrintTemporary(const std::filesystem::path& chosen, std::string& why)
{
    std::string name = TemporaryPattern(chosen).string();
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return {};
    }
    // As readable as any other report file.
    ::fchmod(fd, 0644);
    ::close(fd);
    return name;
}

// Whether `file` is a whole PDF file: a plain file that begins as one and
// ends with the trailer's end mark. A disk that fills mid-print leaves a
// file cut short, or none.
bool WholePdfFile(const std::filesystem::path& file)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    char head[5] = {};
    if (!in.read(head, sizeof head) || std::string_view(head, sizeof head) != "%PDF-") return false;
    constexpr std::streamoff kTail = 1024;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(std::max<std::streamoff>(size - kTail, 0));
    std::string tail(static_cast<std::size_t>(std::min(size, kTail)), '\0');
    if (!in.read(tail.data(), static_cast<std::streamsize>(tail.size()))) return false;
    return tail.find("%%EOF") != std::string::npos;
}

// Why `file` cannot be written, as the system says it (a full disk, no
// permission): the printer keeps its device's errors to itself, so a block
// is written again to hear it. Empty when the write goes through.
std::string WhyNotWritable(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    static const char kBlock[64 * 1024] = {};
    std::string why;
    if (::write(fd, kBlock, sizeof kBlock) < 0 || ::fsync(fd) != 0) why = std::strerror(errno);
    ::close(fd);
    return why;
}

// Removes a temporary the printer wrote; never a device or a link's target.
void RemovePrintTemporary(const std::filesystem::path& file)
{
    std::error_code ec;
    if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::regular)
        std::filesystem::remove(file, ec);
}

} // namespace

std::u16string PrintFileTitle(const ReportKindEntry* kind)
{
    if (kind != nullptr && kind->title >= 0)
        if (std::u16string name = GetText("NoForm", "ReportItems", kind->title); !name.empty()) return name;
    return GetText("NoForm", "PrintFileTexts", 0);
}

void PrintFramePart(QPainter& painter, const FrameModel& frame, int sourceTop, int sourceRows, const PrintRect& dest,
                    const PrintColumns& columns)
{
    if (frame.w <= 0 || sourceRows <= 0) return;
    const bool whole = columns.to <= columns.from;
    const int width = whole ? frame.w : columns.keyRoom + columns.to - columns.from;
    if (width <= 0) return;
    // Drawn through the painter's transform, so text stays text on paper
    // and in a PDF file: the key columns at the left, then the band's.
    // Chart type as large as the readable size on paper.
    const double scale = static_cast<double>(dest.w) / width;
    const int dpi = painter.device() != nullptr ? painter.device()->logicalDpiY() : 0;
    const int chartText = dpi > 0 && scale > 0 ? static_cast<int>(std::ceil(kReadablePoints * dpi / 72.0 / scale)) : 0;
    const auto part = [&](int at, int from, int w) {
        painter.save();
        painter.translate(dest.x, dest.y);
        painter.scale(scale, static_cast<double>(dest.h) / sourceRows);
        painter.setClipRect(QRect(at, 0, w, sourceRows));
        painter.translate(at - from, -sourceTop);
        PaintOptions options;
        options.minTextPixels = chartText;
        // What lies outside the rows or columns printed here is left out:
        // clipped, it would stay in a PDF file's text on this page too.
        options.band = QRect(from, sourceTop, w, sourceRows);
        const std::unique_ptr<FrameModel> span = whole ? nullptr : SpanOfFrame(frame, from, from + w);
        PaintFrame(painter, span != nullptr ? *span : frame, options);
        painter.restore();
    };
    if (whole) {
        part(0, 0, frame.w);
        return;
    }
    if (columns.keyWidth > columns.keyLeft) part(0, columns.keyLeft, columns.keyWidth - columns.keyLeft);
    part(columns.keyRoom, columns.from, columns.to - columns.from);
}

std::vector<PrintFrame> PrintFramesOf(const ReportPage& page)
{
    std::vector<PrintFrame> out;
    for (const ReportFrame* w : page.frames()) {
        const FrameModel& m = w->model();
        // A result tree without rows would print its heading alone.
        const std::vector<bool> rows = VisibleTreeNodes(m);
        const bool bare = IsResultTreeClass(m.className) && std::none_of(rows.begin(), rows.end(), std::identity{});
        out.push_back({m.className, m.x, m.y, m.w, bare ? 0 : ShownFrameHeight(m)});
        MeasureColumns(m, out.back());
        MeasureRows(m, out.back());
    }
    return out;
}

ReportPrinting::ReportPrinting(ReportsController& controller, const ReportsHost& host)
    : QObject(&controller), controller_(controller), host_(host)
{
    ReportPrintDialog = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Without a printer the dialog's own PDF file output is the choice.
    if (!PrinterInstalled()) ReportPrintDialog->setOutputFormat(QPrinter::PdfFormat);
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
    const PrintRoutine* routine = routineFor(*request);
    // A blank page would print as an empty sheet said to be the report.
    if (routine == nullptr || controller_.ItemAnalysisReport->frames().empty()) return;
    // An unfinished one as the whole report: the reason is said again.
    if (const ReportPage& page = *controller_.ItemAnalysisReport; page.incomplete()) {
        if (host_.showStatus) host_.showStatus(page.whyIncomplete());
        return;
    }
    PrintReportPage(*routine, request->Kind);
    // A print that failed half-way leaves its printer writing nothing more:
    // the next print gets a fresh one with the same choices.
    if (std::exchange(printerSpoiled_, false)) {
        const QPrinter& old = *ReportPrintDialog;
        auto fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
        fresh->setOutputFormat(old.outputFormat());
        if (old.outputFormat() != QPrinter::PdfFormat) fresh->setPrinterName(old.printerName());
        fresh->setPageLayout(old.pageLayout());
        fresh->setResolution(old.resolution());
        fresh->setOutputFileName(old.outputFileName());
        ReportPrintDialog = std::move(fresh);
    }
}

const PrintRoutine* ReportPrinting::routineFor(const ReportRequest& request) const
{
    const CurrentSelections& s = *host_.current;
    const Exam* exam = s.CurrentMyExam != nullptr ? s.CurrentMyExam : s.CurrentExam;
    return PrintRoutineOf(request.Kind, exam != nullptr ? exam->Evaluation : 0);
}

bool WantsLandscape(const QPrinter& printer, const std::vector<PrintFrame>& frames, const PrintRoutine& routine)
{
    const int f = std::max(PrintResolutionFactor(true, printer.resolution()), 1);
    QPageLayout portrait = printer.pageLayout();
    portrait.setOrientation(QPageLayout::Portrait);
    const int width = portrait.paintRectPixels(printer.resolution()).width();
    return FitPrintScale(routine, frames, f, width) < 3.0 * f;
}

int CountPrintPages(const QPrinter& printer, const ReportPage& page, const PrintRoutine& routine, int copies)
{
    const auto [f, paper] = PaperOf(printer);
    if (paper.height() <= 0 || f == 0) return 0;
    PageCounter counter;
    PlaceReportPrint(routine, PrintFramesOf(page), f, paper.height(), paper.width(), copies, counter);
    return counter.pages;
}

int PrintPageOnPrinter(QPrinter& printer, const ReportPage& page, const PrintRoutine& routine, int copies,
                       const std::function<void(int)>& pageBegun)
{
    const auto [f, paper] = PaperOf(printer);
    const int pageHeight = paper.height();
    // Messages 34 and 35 of the language files are the database's: a printer
    // that cannot be opened or measured reports the failed print instead.
    if (pageHeight <= 0) return 37;
    if (f == 0) return 36;
    QPainter painter;
    if (!painter.begin(&printer)) return 37;
    try {
        PrinterTarget target(printer, painter, page, pageBegun);
        PlaceReportPrint(routine, PrintFramesOf(page), f, pageHeight, paper.width(), copies, target);
        if (!painter.end()) return 37;
    } catch (...) {
        printer.abort();
        painter.end();
        return 37;
    }
    return 0;
}

void ReportPrinting::PrintReportPage(const PrintRoutine& routine, int kind)
{
    const ReportsController::PageInUse inUse(controller_);
    pagesPrinted = 0;
    pagesCounted = 0;
    QPrinter& printer = *ReportPrintDialog;
    printer.setCopyCount(1);
    // A page wider than a portrait sheet holds at the usual scale is offered
    // across; the dialog may still change it.
    printer.setPageOrientation(WantsLandscape(printer, PrintFramesOf(*controller_.ItemAnalysisReport), routine)
                                   ? QPageLayout::Landscape
                                   : QPageLayout::Portrait);
    // A file printer gets a name of the report's own each time, so no print
    // overwrites the last one.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const std::filesystem::path first =
            ReportFilePath(host_.logFolder, PrintFileTitle(KindEntry(controller_.kinds, kind)), local, ".pdf");
        std::filesystem::path file = first;
        for (int n = 2; std::filesystem::exists(file); ++n) {
            std::string suffix(1, '_');
            suffix += std::to_string(n);
            suffix += ".pdf";
            file = std::filesystem::path(first).replace_extension().concat(suffix);
        }
        printer.setOutputFileName(QString::fromStdString(file.string()));
    }
    if (!runDialog(printer)) return;
    // A file printer writes a temporary beside the chosen file, which takes
    // its place only when the whole report is in it.
    std::filesystem::path chosen, temporary;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        chosen = std::filesystem::u8path(printer.outputFileName().toStdString());
        std::string why;
        temporary = temporaryFor ? temporaryFor(chosen) : NewPrintTemporary(chosen, why);
        if (temporary.empty()) {
            printFailed(chosen, why);
            return;
        }
        printer.setOutputFileName(QString::fromStdString(temporary.string()));
    }
    struct ChosenName {
        QPrinter& printer;
        const std::filesystem::path& chosen;
        ~ChosenName()
        {
            if (!chosen.empty()) printer.setOutputFileName(QString::fromStdString(chosen.string()));
        }
    } const keepName{printer, chosen};
    const int copies = std::max(printer.copyCount(), 1);
    // The copies are made here; the driver prints each page once.
    printer.setCopyCount(1);
    // A long print is told in pages, on the paper just chosen, before it
    // ties up the printer; No prints nothing.
    pagesCounted = CountPrintPages(printer, *controller_.ItemAnalysisReport, routine, copies);
    if (pagesCounted > controller_.longFilePages &&
        !AppDialogs().askYesNo(host_.tabPage,
                               toQString(FormatUiText(GetText(kLongPrintQuestion), {GroupedCount(pagesCounted)})),
                               toQString(GetText(kQuestionCaptionText)))) {
        RemovePrintTemporary(temporary);
        return;
    }
    // Painting goes through the widget style, so the pages are drawn on the
    // window's thread; the progress dialog paints and takes Cancel as each
    // page begins.
    ExportProgress progress;
    int message = 0;
    RunExportOnWindow(host_.tabPage, toQString(GetText("NoForm", "Message", 51)), progress, [&] {
        // The dialog counts the pages: "3,200 of 30,012".
        ExportTotal(pagesCounted);
        message = PrintPageOnPrinter(printer, *controller_.ItemAnalysisReport, routine, copies, [this](int page) {
            ExportStep();
            if (host_.showStatus)
                host_.showStatus(toQString(FormatUiText(GetText("NoForm", "PrintMessages", 0), {std::int64_t{page}})));
            pagesPrinted = page;
        });
    });
    if (progress.Cancelled()) {
        // The run was aborted; a file printer's half-written file goes too.
        RemovePrintTemporary(temporary);
        pagesPrinted = 0;
        if (host_.showStatus) host_.showStatus({});
        return;
    }
    if (!chosen.empty()) {
        // A file is printed only when all of it is on the disk.
        std::string why;
        bool placed = false;
        if (message == 0 && WholePdfFile(temporary)) {
            std::error_code ec;
            std::filesystem::rename(temporary, chosen, ec);
            placed = !ec;
            if (ec) why = ec.message();
        } else if (message != 36) {
            why = WhyNotWritable(temporary);
        }
        RemovePrintTemporary(temporary);
        if (message != 36 && !placed) {
            pagesPrinted = 0;
            printerSpoiled_ = true;
            printFailed(chosen, why);
            return;
        }
    }
    printerSpoiled_ = message == 37;
    if (!host_.showStatus) return;
    if (message != 0) {
        host_.showStatus(toQString(GetText("NoForm", "Message", message)));
    } else if (!chosen.empty()) {
        host_.showStatus(toQString(GetText("NoForm", "PrintFileTexts", 1)) + QString::fromStdString(chosen.string()));
    }
}

void ReportPrinting::printFailed(const std::filesystem::path& file, const std::string& why)
{
    ExportEnv env;
    env.showStatus = host_.showStatus;
    env.dialogParent = host_.tabPage;
    ExportOutcome outcome;
    outcome.path = file;
    outcome.error = why.empty() ? std::string("the printed file is incomplete") : why;
    FinishExport(env, outcome, kNoProgramOpensText);
}

ReportPrinting* RegisterReportPrinting(ReportsController& controller, const ReportsHost& host)
{
    return new ReportPrinting(controller, host);
}

} // namespace zembrik
