/*
 * Writes the question difficulty table and the exam statistics, the two parts that mix cells with
 * pictures. Text comes from the frame's named items, while bars and score bands are cut from an
 * image of the whole frame painted through x.paintFrame. The functions write on x.sheet, which has
 * to be set beforehand, and advance x.row.
 */
#include "exports/excel_institution/picture_frames.h"

#include "exports/excel_institution/cell_steps.h"

#include "report_render/frame_painter.h"

#include <string>

namespace zembrik {

namespace {

CellLook Look(int horizontal, bool bold = false)
{
    CellLook l;
    l.horizontal = horizontal;
    l.bold = bold;
    return l;
}

// The area is in frame pixels and is scaled like the painted frame: at scale 2, a 30 by 8 area at
// (10, 20) is copied as 60 by 16 from (20, 40). Without a painter, or for an empty area, the
// result is a null image.
QImage CutOut(const SheetExport& x, const FrameModel& frame, const QRect& area, int scale = 1)
{
    if (!x.paintFrame || area.isEmpty()) return {};
    const QImage whole = x.paintFrame(frame, scale);
    return whole.copy(QRect(area.topLeft() * scale, area.size() * scale));
}

bool BoldAlone(const FrameItem* item) { return item != nullptr && item->font.bold && !item->font.italic; }

} // namespace

void WriteDifficultyHeader(SheetExport& x, const FrameModel& frame)
{
    Worksheet& s = *x.sheet;
    const int t = x.row + 1;
    BlockStyle(s, t, t, x.firstCol, x.lastCol, true, false);
    MergedLabelBlock(s, t, 1, t, 2, ShownText(frame, "OuestionsText"), CellAs::Text);
    int col = 3;
    // The order of the names sets the columns 3 to 10, and WriteDifficultyRow fills its cells by
    // the same numbers.
    for (const char* name : {"NumEmpty", "NumA", "NumB", "NumC", "NumD", "NumE", "QDiff", "QDiffText"}) {
        ApplyLook(s, t, col, Look(kAlignCentre));
        LabelCell(s, t, col, ShownText(frame, name), CellAs::Text);
        ++col;
    }
    // Column 8 is where the loop put "NumE"; reordering the names would colour the wrong heading.
    s.cell(t, 8).setFontColor(ItemSheetColour(frame, "NumE"));
    x.row = t + 1;
}

void WriteDifficultyRow(SheetExport& x, const FrameModel& frame)
{
    Worksheet& s = *x.sheet;
    const int r = x.row;
    MergedLabelBlock(s, r, 1, r, 2, ShownText(frame, "QNumText"), CellAs::Text);
    ApplyLook(s, r, 3, Look(kAlignCentre));
    LabelCell(s, r, 3, ShownText(frame, "NEmpty"), CellAs::Integer);
    int col = 4;
    for (const char* name : {"NA", "NB", "NC", "ND", "NE"}) {
        // Only the correct option's count is bold alone on screen.
        ApplyLook(s, r, col, Look(kAlignCentre, BoldAlone(frame.item(name))));
        // An option without a text leaves its cell blank, so it can't be mistaken for a count of
        // 0.
        if (const std::u16string text = ShownText(frame, name); !text.empty())
            LabelCell(s, r, col, text, CellAs::Integer);
        ++col;
    }
    ApplyLook(s, r, 9, Look(kAlignCentre));
    ApplyLook(s, r, 10, Look(kAlignCentre));
    LabelCell(s, r, 10, ShownText(frame, "QDiffTxt"), CellAs::Text);
    // The first gauge named "QDiff" supplies the bar for column 9; without one the cell keeps only
    // its centring.
    for (const GaugeModel& g : frame.gauges) {
        if (g.name != "QDiff") continue;
        CellLook both = Look(kAlignCentre);
        both.vertical = kAlignCentre;
        ApplyLook(s, r, 9, both);
        PictureAt(s, r, 9, CutOut(x, frame, QRect(g.x, g.y, g.w, g.h)));
        break;
    }
    x.row = r + 1;
}

// Grows one rectangle around everything that matches by name. If nothing matches it stays empty,
// and CutOut then returns a null image.
QRect ScoreBandArea(const FrameModel& frame)
{
    QRect area;
    auto take = [&area](int x, int y, int w, int h) { area = area.united(QRect(x, y, w, h)); };
    for (const GaugeModel& g : frame.gauges)
        if (g.name.rfind("Dist", 0) == 0) take(g.x, g.y, g.w, g.h);
    for (const FrameItem& i : frame.items) {
        // The underscore is needed to tell the band counts from items like "NumScan", which share
        // the prefix but belong to the statistics lines.
        const bool count = i.name.rfind("Num", 0) == 0 && i.name.find('_') != std::string::npos;
        bool caption = false;
        for (int n = 9; n <= 14; ++n) caption = caption || i.name == "StaticText" + std::to_string(n);
        if (count || caption) take(i.x, i.y, i.w, i.h);
    }
    // Clipping to the frame keeps the cut-out within the painted image.
    return area.intersected(QRect(0, 0, frame.w, frame.h));
}

void WriteExamStats(SheetExport& x, const FrameModel& frame)
{
    Worksheet& s = *x.sheet;
    const int r = x.row;
    MergedLabelBlock(s, r + 1, 6, r + 1, 9, ShownText(frame, "StaticText1"), CellAs::Text, Look(kAlignCentre, true));
    MergedLabelBlock(s, r + 3, 1, r + 3, 2, ShownText(frame, "StatsLabel"), CellAs::Text, Look(kAlignLeft, true));
    ApplyLook(s, r + 3, 3, Look(kAlignCentre, true));
    LabelCell(s, r + 3, 3, ShownText(frame, "ValueLabel"), CellAs::Text);
    // The same scale goes to both calls, so that the enlarged picture is placed with the scale it
    // was cut at.
    PictureAt(s, r + 3, 6, CutOut(x, frame, ScoreBandArea(frame), kPaperPictureScale), kPaperPictureScale);
    struct Line {
        const char* caption;
        const char* value;
        CellAs as;
    };
    static constexpr Line kLines[] = {{"NumScanLbl", "NumScan", CellAs::Integer},
                                      {"AvrScoreLbl", "AverageScore", CellAs::Real},
                                      {"StdDevLbl", "StdDev", CellAs::Real},
                                      {"LeastLbl", "MinScore", CellAs::Real},
                                      {"HighestLbl", "MaxScore", CellAs::Real}};
    int row = r + 4;
    for (const Line& line : kLines) {
        MergedLabelBlock(s, row, 1, row, 2, ShownText(frame, line.caption), CellAs::Text, Look(kAlignLeft));
        ApplyLook(s, row, 3, Look(kAlignCentre, true));
        // Only the score figures can be the "-" that StatisticCell handles; the number of scans is
        // written as a plain integer.
        if (line.as == CellAs::Real)
            StatisticCell(s, row, 3, ShownText(frame, line.value));
        else
            LabelCell(s, row, 3, ShownText(frame, line.value), line.as);
        ++row;
    }
    x.row = r + 8;
}

} // namespace zembrik
