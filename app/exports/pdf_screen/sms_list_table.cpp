#include "exports/pdf_screen/sms_list_table.h"

#include "exports/pdf_screen/title_block.h"
#include "report_model/frame_classes.h"

#include "platform/qt_text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <numeric>

namespace zembrik {

namespace {

// The usable width of an A4 landscape page between 5 mm margins.
constexpr double kPageWidthMm = 287;
constexpr double kPaddingMm = 0.8;

QFontMetricsF TableMetrics(bool bold)
{
    QFont font(QString::fromUtf8(kFrameFontFamily.data(), static_cast<qsizetype>(kFrameFontFamily.size())));
    font.setPixelSize(100);
    font.setBold(bold);
    return QFontMetricsF(font);
}

// Texts' widths in millimetres at the table's type; the fonts are made once
// for a list of many thousand cells.
class TextWidths {
public:
    double mm(const QString& text, bool bold) const
    {
        return (bold ? bold_ : regular_).horizontalAdvance(text) * kReadablePoints / 100.0 * 25.4 / 72.0;
    }

private:
    QFontMetricsF regular_ = TableMetrics(false), bold_ = TableMetrics(true);
};

// Each column as wide as its widest text where the page allows; where it
// does not, the columns whose texts can wrap at blanks give room, down to
// their widest word, so that no word breaks inside.
std::vector<double> ColumnWidthsMm(const GridModel& grid)
{
    const auto cols = static_cast<std::size_t>(grid.colCount());
    std::vector<double> whole(cols, 0), word(cols, 0);
    const TextWidths widths;
    for (int c = 0; c < grid.colCount(); ++c) {
        for (int r = 0; r < grid.rowCount(); ++r) {
            const QString text = toQString(grid.text(c, r));
            const bool bold = r == 0;
            auto& w = whole[static_cast<std::size_t>(c)];
            auto& longest = word[static_cast<std::size_t>(c)];
            w = std::max(w, widths.mm(text, bold) + 2 * kPaddingMm + 0.5);
            for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                longest = std::max(longest, widths.mm(part, bold) + 2 * kPaddingMm + 0.5);
        }
    }
    const double wholeSum = std::accumulate(whole.begin(), whole.end(), 0.0);
    if (wholeSum <= kPageWidthMm) {
        // Room to spare goes to every column alike.
        for (double& w : whole) w += (kPageWidthMm - wholeSum) / static_cast<double>(cols);
        return whole;
    }
    const double wordSum = std::accumulate(word.begin(), word.end(), 0.0);
    if (wordSum >= kPageWidthMm) {
        for (double& w : word) w *= kPageWidthMm / wordSum;
        return word;
    }
    // Shrink each column towards its widest word by the same share.
    const double share = (kPageWidthMm - wordSum) / (wholeSum - wordSum);
    std::vector<double> out(cols);
    for (std::size_t c = 0; c < cols; ++c) out[c] = word[c] + (whole[c] - word[c]) * share;
    return out;
}

} // namespace

void AddSMSListTable(const FrameModel& frame, PdfExportState& state)
{
    const GridModel* grid = frame.grid("SMSListGrid");
    if (grid == nullptr || grid->colCount() == 0) return;
    auto table = HeadedTable(ColumnWidthsMm(*grid), MmPadding(kPaddingMm, 0.4, kPaddingMm, 0.4));
    table->border = 0;
    pdf::Font text = state.fonts.PdfTextFont;
    text.size = kReadablePoints;
    pdf::Font bold = state.fonts.PdfBoldFont;
    bold.size = kReadablePoints;
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->colCount(); ++c) {
            const pdf::Align align =
                r > 0 && grid->alignOf(c) == FrameAlign::Right ? pdf::Align::Right : pdf::Align::Left;
            CellAt(*table, c, r).AddText(Utf8(grid->text(c, r)), r == 0 ? bold : text, align);
        }
        RowAt(*table, r).bgColor = r == 0 ? kShadeCaption : r % 2 == 0 ? kShadeGrey : kShadeWhite;
    }
    pdf::RenderCell& section = state.Section();
    pdf::Font caption = state.fonts.PdfCaptionFont;
    section.AddParagraph().AddText(Caption(frame, "Header"), caption, pdf::Align::Left);
    PlaceSpacedTable(state, table);
}

const PdfExporter& SMSListPdfExporter()
{
    static const PdfExporter exporter = [] {
        PdfExporter e;
        e.kind = 25;
        e.titleEntry = 44;
        e.rules = {{frame_class::kSMSListFrame, AddSMSListTable}};
        e.landscape = [](const auto&, const PdfExportState&) { return true; };
        e.begin = [](const FrameModel&, PdfExportState& state) { state.section = 0; };
        return e;
    }();
    return exporter;
}

bool SMSListHasRows(const std::vector<const FrameModel*>& frames)
{
    for (const FrameModel* f : frames) {
        if (f == nullptr || f->className != frame_class::kSMSListFrame) continue;
        if (const GridModel* g = f->grid("SMSListGrid"); g != nullptr && g->rowCount() > 1) return true;
    }
    return false;
}

} // namespace zembrik
