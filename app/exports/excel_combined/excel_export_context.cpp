#include "exports/excel_combined/excel_export_context.h"

#include "exports/common/export_worker.h"

#include "model/file_names.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/qt_text.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <system_error>

namespace zembrik::combined_excel {

std::uint32_t SheetColour(FrameColor c)
{
    return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
}

namespace {

// The ASCII part of a text from `from` on, up to the first other unit.
std::string AsciiPrefix(std::u16string_view text, std::size_t from)
{
    std::string out;
    for (std::size_t i = from; i < text.size() && text[i] < 0x80; ++i) out.push_back(static_cast<char>(text[i]));
    return out;
}

std::size_t SkipBlanks(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
    return i;
}

} // namespace

int LeadingInteger(std::u16string_view text)
{
    std::size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > 2147483648LL) value = 2147483648LL; // saturates rather than wraps
    }
    if (negative) value = -value;
    if (value > 2147483647LL) value = 2147483647LL;
    return static_cast<int>(value);
}

double LeadingNumber(std::u16string_view text)
{
    std::size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    const std::string rest = AsciiPrefix(text, i);
    // Only a digit or a point may start the number: "inf" and "nan" are names.
    if (rest.empty() || !(rest[0] == '.' || (rest[0] >= '0' && rest[0] <= '9'))) return 0.0;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    if (ec != std::errc() || end == rest.data()) return 0.0;
    return negative ? -value : value;
}

std::u16string Caption(const FrameModel& frame, std::string_view item)
{
    const FrameItem* i = frame.item(item);
    return i != nullptr ? i->caption : std::u16string();
}

FrameColor ItemColour(const FrameModel& frame, std::string_view item)
{
    const FrameItem* i = frame.item(item);
    return i != nullptr ? i->color : colours::kBlack;
}

std::u16string ComboText(const FrameModel& frame, std::string_view item)
{
    const FrameItem* i = frame.item(item);
    if (i == nullptr || i->itemIndex < 0 || i->itemIndex >= static_cast<int>(i->items.size())) return {};
    return i->items[static_cast<std::size_t>(i->itemIndex)];
}

ExcelExportContext::ExcelExportContext(const CombinedExcelHost& h, std::filesystem::path p, int lastColumn)
    : host(h), book(std::make_shared<Workbook>()), path(std::move(p)), lastCol(lastColumn)
{}

Worksheet& ExcelExportContext::AddWorksheet(std::optional<std::u16string_view> name)
{
    row = 1;
    Worksheet& added = book->addWorksheet();
    sheet = &added;
    if (name) added.setPlainName(*name);
    return added;
}

void ExcelExportContext::SheetDefaults(double size, double rowHeight)
{
    sheet->allCells().setFontName(u"Verdana").setFontSize(size).setFontColor(0).setRowHeight(rowHeight);
}

void ExcelExportContext::mergedText(int r1, int c1, int r2, int c2, std::u16string_view value)
{
    block(r1, c1, r2, c2).merge();
    text(r1, c1, value);
}

void ExcelExportContext::PlaceBitmapOnSheet(int r, int c, const QImage& image, bool centreCell,
                                            std::optional<double> widthPoints)
{
    if (centreCell) cell(r, c).setHorizontalAlignment(kAlignCentre).setVerticalAlignment(kAlignCentre);
    cell(r, c).select();
    if (image.isNull()) return;
    const std::size_t index = sheet->addPicture(image, true);
    if (widthPoints) sheet->setPictureWidth(index, *widthPoints);
}

void ExcelExportContext::FinishSheetLayout(Worksheet& target, int verticalAlignment, bool autofit)
{
    if (target.usedArea().lastRow < 1) return;
    target.usedRange().setVerticalAlignment(verticalAlignment);
    if (autofit) target.usedRange().autofitColumns();
}

namespace {

ExportEnv EnvOf(const CombinedExcelHost& host)
{
    ExportEnv env;
    env.reportFolder = host.outputFolder;
    if (host.showStatus) env.showStatus = [show = host.showStatus](const QString& t) { show(t.toStdU16String()); };
    env.localTime = [t = host.localTime] { return t; };
    env.opener = host.opener;
    env.dialogs = host.dialogs;
    env.dialogParent = host.parent;
    return env;
}

} // namespace

CombinedExcelResult RunCombinedExport(const std::vector<const FrameModel*>& frames, const ExporterSetup& setup,
                                      const CombinedExcelHost& host)
{
    const ExportEnv env = EnvOf(host);
    CombinedExcelResult result;
    result.path = ReportFilePath(host.outputFolder, setup.title, host.localTime, ".xlsx");
    StartExport(env);
    try {
        ExcelExportContext ctx(host, result.path, setup.lastColumn);
        result.book = ctx.book;
        std::error_code ec;
        std::filesystem::create_directories(host.outputFolder, ec);
        for (const FrameModel* frame : frames) {
            ExportStep();
            for (const FrameClassWriter& w : setup.writers) {
                if (frame->className != w.className) continue;
                // A row before any title frame has no worksheet to go to.
                if (w.needsSheet && ctx.sheet == nullptr) break;
                w.write(ctx, *frame);
                break;
            }
        }
        const FileWriteResult saved = ctx.book->save(result.path);
        if (!saved.ok) throw WorkbookError(saved.error);
        result.written = true;
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    FinishExport(env, result, kWorkbookNoProgram);
    return result;
}

} // namespace zembrik::combined_excel
