/*
 * Fills the frames of a score list, namely its column heading, statistics heading, student rows
 * and averages rows, and turns a click on a row into the next report request. The four fill
 * functions take column width and count from ReportColumnWidths and walk the exam's sections and
 * subsections in the same order, which is what lines the values up with their headings. Each frame
 * keeps the request it was made with, and the rows also store ids in their fields. The drill-down
 * functions work from that stored data and the frame's class name alone, so a change to the stored
 * ids must be made on both sides.
 */
#include "report_model/score_lists.h"

#include "report_model/frame_classes.h"
#include "report_model/frame_parts.h"
#include "report_model/frame_rules.h"
#include "report_model/frame_texts.h"
#include "report_model/report_frames.h"

#include "model/answer_codes.h"
#include "model/exam_lookups.h"
#include "model/number_text.h"
#include "model/percent_text.h"
#include "model/record_copies.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "scoring/sheet_scoring.h"
#include "scoring/statistics_formulas.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace zembrik {

namespace {

// The whole exam's column: the "all" word of the class choices would read
// as every class over a total.
constexpr UiTextRef kWholeExamColumnText{"NoForm", "MiscItems", 44};

// Bounds of the section loops: a student's row writes at most nine sections, an averages row at
// most eight.
constexpr int kMaxSectionsInRow = 9;
constexpr int kMaxSectionsInAverages = 8;

std::u16string Int(int v) { return Utf8ToUtf16(std::to_string(v)); }

// The counts' texts ("9-1-0-1"): their formats hold only %d and ASCII.
std::u16string Printf(const char* format, int a, int b, int c = 0, int d = 0)
{
    return Utf8ToUtf16(NameOf(format, a, b, c, d));
}

FrameItem Text(std::string name, int x, int y, int w, int h, std::u16string caption, FrameAlign align)
{
    FrameItem i;
    i.name = std::move(name);
    i.type = ControlType::StaticText;
    i.x = x;
    i.y = y;
    i.w = w;
    i.h = h;
    i.caption = std::move(caption);
    i.font = FrameFont(11, true);
    i.align = align;
    i.wordWrap = true;
    return i;
}

// The courses' captions stand over the grid, which moves with the column
// width; left at their first places they covered the score captions. The
// score column reaches a few pixels under the grid's start, so the courses'
// captions leave their background to the frame.
void SeparateScoreAndCourseCaptions(FrameModel& f, const GridModel& g)
{
    for (const char* name : {"BasicLessonsText", "BasicLessonsExp"}) {
        // The frame must already hold both captions, and the grid its final place and width, since
        // these are copied and do not follow later changes.
        FrameItem& i = *f.item(name);
        i.x = g.x;
        i.w = g.w;
        i.transparent = true;
    }
}

FrameItem Link(std::string name, ControlType type, int x, int w, int h, std::u16string caption, FrameAlign align)
{
    // Starts from a plain text item and changes only what marks it as clickable.
    FrameItem i = Text(std::move(name), x, 0, w, h, std::move(caption), align);
    i.type = type;
    i.font = FrameFont(11, true, true);
    i.color = colours::kNavy;
    i.link = true;
    return i;
}

GridModel Grid(int x, int y, int cols, int rows, int colWidth)
{
    // The columns share one width and each row is 17 pixels high, and the outer size is worked out
    // to match: 12 columns of 60 with 2 rows give 720 by 34.
    GridModel g;
    g.name = "ScoresGrid";
    g.x = x;
    g.y = y;
    g.font = FrameFont(11, true);
    g.resize(cols, rows, colWidth, 17);
    g.w = cols * colWidth;
    g.h = rows * 17;
    g.colAlign.assign(static_cast<std::size_t>(cols), FrameAlign::Centre);
    return g;
}

// Rows 1 and 2 of the score grids are smaller.
void StyleRows(GridModel& g)
{
    // Writes a font into each cell that exists now, so it has to run after the last change to the
    // number of rows.
    for (int r = 0; r < g.rowCount(); ++r) {
        FontSpec font = g.font;
        if (r == 1) font.pixelSize = PointsToPixels(7);
        if (r == 2) font.pixelSize = PointsToPixels(6);
        for (int c = 0; c < g.colCount(); ++c) {
            FrameCell& cell = g.cell(c, r);
            cell.hasFont = true;
            cell.font = font;
        }
    }
}

// Row 0 of the heading grids: each section, its subsections "Name(NumQS)",
// then the whole exam.
void FillColumnPlan(GridModel& g, const Exam* exam)
{
    // Sections A, with subsections A1 and A2 of 20 questions each, and B without any give "A",
    // "A1(20)", "A2(20)", "B" in columns 0 to 3, and the whole exam in column 4.
    int k = 0;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
        g.cell(k++, 0).text = s->Name.str();
        for (const SubSect* sub = s->subsections.head; sub != nullptr; sub = sub->next)
            g.cell(k++, 0).text = sub->Name.str() + u"(" + Int(sub->NumQS) + u")";
    }
    // After the loop k is the first free column, so the grid needs one column per section and
    // subsection and one more for this.
    g.cell(k, 0).text = GetText(kWholeExamColumnText);
    StyleRows(g);
}

// A class outranks a school when both are given; 1 stands for a list of neither.
int NameIdOf(const Class* cls, const School* school)
{
    if (cls != nullptr) return cls->CID;
    if (school != nullptr) return school->ScID;
    return 1;
}

// The total includes the open answers, so they also count in the divisor of the net percentage.
struct Counts {
    int right = 0, wrong = 0, blank = 0, open = 0;
    double net = 0, points = 0;
    int total() const { return right + wrong + blank + open; }
};

// The net, counts and percentage texts of one column.
void WriteCounts(GridModel& g, int col, const Counts& c, bool essays, bool percentages)
{
    // With 9 right, 1 wrong, 0 blank and a net of 8.75 the column reads " 8.75", "9-1-0" and a
    // percentage of 87.50. One open answer worth 0.5 points makes the counts "9-1-0-1", lowers the
    // net percentage to 79.55, as the total is now 11, and adds the points and their own 50.00 in
    // brackets.
    const int total = c.total();
    // Needs both an exam with essays and an open answer in this very column. It also ensures that
    // the division by c.open below has a divisor of at least 1.
    const bool withOpen = essays && c.open >= 1;
    g.cell(col, 0).text =
        withOpen ? FixedNumber(c.net, 5, 2) + u" [" + FixedNumber(c.points, 1, 2) + u"]" : FixedNumber(c.net, 5, 2);
    g.cell(col, 1).text = withOpen ? Printf("%d-%d-%d-%d", c.right, c.wrong, c.blank, c.open)
                                   : Printf("%d-%d-%d", c.right, c.wrong, c.blank);
    // Without percentages the grid has only rows 0 and 1, so row 2 must not be touched.
    if (!percentages) return;
    // Nothing counted: no percentage to show.
    if (total == 0) {
        g.cell(col, 2).text = u"-";
        return;
    }
    std::u16string pct = PercentText(FixedNumber(c.net * 100 / total, 1, 2));
    if (withOpen) pct += u" [" + PercentText(FixedNumber(c.points * 100 / c.open, 1, 2)) + u"]";
    g.cell(col, 2).text = pct;
}

Counts CountsOf(const EvalSect& r)
{
    // A section record brings its net ready made; the subsection version below has to work it out.
    return {EvalSectRight(r), EvalSectWrong(r), EvalSectBlank(r), r.OpenCount, r.Net, r.OpenPoints};
}

Counts CountsOf(const EvalSubSect& c, int numWpt)
{
    // The plain and the Fib tallies are added up, so the text shows one figure each for right,
    // wrong and blank. The net depends on the exam's numWpt.
    return {c.NCorr + c.NFibCorr,      c.NWrong + c.NFibWrong,
            c.NEmpty + c.NFibEmpty,    c.NOpen,
            EvalSubSectNet(c, numWpt), c.Points};
}

std::u16string Percentages(double right, double wrong, double blank)
{
    // Takes values already on the 0 to 100 scale: 70, 20 and 10 give "70.0-20.0- 10.0".
    return FixedNumber(right, 3, 1) + u"-" + FixedNumber(wrong, 3, 1) + u"- " + FixedNumber(blank, 3, 1);
}

// A group record's figures, whatever its level.
struct GroupRow {
    // A row left at its defaults stands for a missing record, recognised by its null subsects.
    // That pointer leads into the record itself, so the record must outlive the row.
    double avrScore = 0, avrNet = 0, right = 0, wrong = 0, blank = 0;
    int parts = 0;
    const ChildList<EvalSubSectSum>* subsects = nullptr;
    int unscored = 0;
};

// Works for class, school and general records alike because they use the same field names. The
// braces fill GroupRow by position, so its member order and this list must change together. The
// record must not be null.
template <class R>
GroupRow GroupOf(const R* r)
{
    GroupRow g{r->AvrScore, r->AvrNet, r->AvrCorrectPct, r->AvrWrongPct, r->AvrEmptyPct, r->TotalParts, &r->subsects};
    g.unscored = r->UnscoredParts;
    return g;
}

EvalSubSectSum* FindSubsectCell(const ChildList<EvalSubSectSum>& cells, int id)
{
    // Gives null when the group has no figures for the subsection; the caller then leaves that
    // cell empty.
    for (EvalSubSectSum* c = cells.head; c != nullptr; c = c->next)
        if (c->ID == id) return c;
    return nullptr;
}

} // namespace

std::u16string FixedNumber(double value, int width, int decimals, bool zeros)
{
    std::u16string text = FormatFixedU(value, decimals);
    // The width is a minimum: a longer number is returned whole, not cut.
    if (static_cast<int>(text.size()) >= width) return text;
    const std::size_t pad = static_cast<std::size_t>(width) - text.size();
    if (!zeros) return text.insert(0, pad, u' ');
    // Zeros go in after a minus sign, not before it: -3.25 with width 7 and 3 decimals becomes
    // "-03.250". Padding with spaces goes in front of the sign.
    const std::size_t at = !text.empty() && text[0] == u'-' ? 1 : 0;
    return text.insert(at, pad, u'0');
}

std::u16string ListScoreNumber(const Exam& exam, double score)
{
    // Evaluations 1 and 8 get four decimals and the others three, each padded to two digits before
    // the point: 9.5 becomes "09.5000" or "09.500".
    const bool fourDecimals = exam.Evaluation == 1 || exam.Evaluation == 8;
    return fourDecimals ? FixedNumber(score, 7, 4, true) : FixedNumber(score, 6, 3, true);
}

std::u16string ListScoreText(const Exam& exam, double score)
{
    return WholeScoreText(exam, score, ListScoreNumber(exam, score));
}

FrameModel FillScoresHeaderFrame(int kept, int top, int left, const ReportRequest& request, FrameColor colour,
                                 const Class* cls, const School* school, const Exam* exam)
{
    FrameModel f;
    f.className = frame_class::kScoresHeaderFrame;
    f.w = 1190;
    f.h = 62;
    f.add(Text("SchoolNameText", 3, 3, 200, 55, u"Okul", FrameAlign::Left));
    f.add(Text("ClassNameText", 204, 3, 40, 55, u"Şube", FrameAlign::Centre));
    f.add(Text("StNoText", 245, 2, 33, 56, u"1234", FrameAlign::Centre));
    f.add(Text("StudentNameText", 276, 3, 260, 56, u"Adı ve Soyadı", FrameAlign::Left));
    f.add(Text("ScoreTypeHeaderText", 538, 2, 88, 18, u"ScoreTypeHeaderText", FrameAlign::Centre));
    f.add(Text("ScoreTypeExp", 538, 21, 88, 18, u"ScoreTypeHeaderText", FrameAlign::Centre));
    f.add(Text("Score_Text", 538, 41, 88, 18, u"MF-1", FrameAlign::Centre));
    f.add(Text("BasicLessonsText", 630, 0, 627, 18, u"ScoreTypeHeaderText", FrameAlign::Centre));
    f.add(Text("BasicLessonsExp", 630, 20, 630, 18, u"ScoreTypeHeaderText", FrameAlign::Centre));
    ApplyFrameTexts(f, "ScoresHeaderFrame", 0);
    f.keepRequest(request);
    f.fields.Kind = kept;
    const ReportColumns plan = ReportColumnWidths(exam);
    const int w = plan.columnWidth, c = plan.columnCount;
    for (const char* name : {"ScoreTypeHeaderText", "ScoreTypeExp", "Score_Text"}) f.item(name)->w = w;
    // The left edge of a student row's grid is 533, the sum of these four widths, and its first
    // column holds the score. Here the score captions are text items of width w instead, so the
    // grid starts one column later and has one column fewer. With w = 60 it starts at 593, exactly
    // where column 1 of the rows begins.
    const int gridLeft = 200 + 40 + 33 + 260 + w;
    f.grids.push_back(Grid(gridLeft, 41, c - 1, 1, w));
    f.objectName = "ScoresReportS" + std::to_string(NameIdOf(cls, school));
    ApplyListScope(f, ListScopeFor(cls != nullptr, cls == nullptr && school != nullptr), "SchoolNameText",
                   "ClassNameText");
    f.x = left;
    f.y = top;
    // Must come before the two course captions are made transparent below, and it covers only the
    // items, not the grid.
    for (FrameItem& i : f.items) i.background = colour;
    GridModel& g = f.grids.front();
    // The fixed width set at the start gives way to one that follows the number of columns.
    f.w = gridLeft + g.w;
    FillColumnPlan(g, exam);
    SeparateScoreAndCourseCaptions(f, g);
    // An exam with essays gets other course captions, as its cells may also hold open answers and
    // their points.
    if (exam->essays.count > 0) {
        f.item("BasicLessonsText")->caption = GetText("NoForm", "MiscItems", 38);
        f.item("BasicLessonsExp")->caption = GetText("NoForm", "MiscItems", 39);
    }
    return f;
}

FrameModel FillScoresFooterFrame(int kind, int top, int left, const ReportRequest& request, FrameColor colour,
                                 const Class* cls, const School* school, const Exam* exam)
{
    FrameModel f;
    f.className = frame_class::kScoresFooterFrame;
    f.w = 1392;
    f.h = 66;
    f.add(Text("StudentNameText", 6, 5, 210, 57, u"Okul/Şube İstatistikleri", FrameAlign::Left));
    f.add(Text("Participants", 217, 5, 80, 57, u"Katılan Sayısı", FrameAlign::Centre));
    f.add(Text("ScoreTypeHeaderText", 298, 5, 88, 19, u"PUAN TÜRLERİ (ORTALAMALAR)", FrameAlign::Centre));
    f.add(Text("ScoreTypeExp", 298, 25, 88, 19, u"Okul Sıra / Toplam - Genel Sıra / Toplam", FrameAlign::Centre));
    f.add(Text("Score_Text", 298, 44, 88, 18, u"MF-1", FrameAlign::Centre));
    f.add(Text("BasicLessonsText", 387, 5, 621, 19, u"ANA DERS LİSTESİ (NET)", FrameAlign::Centre));
    f.add(Text("BasicLessonsExp", 387, 25, 621, 19, u"Doğru-Yanlış-Boş)", FrameAlign::Centre));
    f.fields.Kind = kind;
    f.keepRequest(request);
    ApplyFrameTexts(f, "ScoresFooterFrame", 0);
    // The name holds the class or school id, or 1 for the institution, so a heading can be told
    // apart by the group it belongs to.
    f.objectName = "ScoresFooterS" + std::to_string(NameIdOf(cls, school));
    f.x = left;
    f.y = top;
    const ReportColumns plan = ReportColumnWidths(exam);
    const int w = plan.columnWidth, c = plan.columnCount;
    for (const char* name : {"ScoreTypeHeaderText", "ScoreTypeExp", "Score_Text"}) f.item(name)->w = w;
    // As in the column heading, the score stands in text items beside the grid, so the grid has
    // one column fewer than the plan.
    const int gridLeft = 210 + 80 + w;
    f.grids.push_back(Grid(gridLeft, 44, c - 1, 1, w));
    GridModel& g = f.grids.front();
    f.w = gridLeft + g.w;
    for (const char* name : {"StudentNameText", "Participants", "ScoreTypeHeaderText", "Score_Text"})
        f.item(name)->background = colour;
    f.background = colour;
    FillColumnPlan(g, exam);
    SeparateScoreAndCourseCaptions(f, g);
    return f;
}

// Fills the row in two stages: first the names and ids, then the figures. A student without a
// sheet, answer key or whole-exam record gets the first stage only, which the early returns below
// rely on. The student itself must not be null.
FrameModel FillScoresFrame(const ListRegistry& lists, int scope, int top, int left, const ReportRequest& request,
                           FrameColor colour, const Eval* eval, const Scan* sheet, const Student* student,
                           const Exam* exam, const ScoreListOptions& options, const RecordIndex* index)
{
    FrameModel f;
    f.className = frame_class::kScoresFrame;
    f.w = 1177;
    f.h = 35;
    f.add(Link("SchoolNameText", ControlType::StaticText, -4, 200, 35, u"Okul", FrameAlign::Left));
    f.add(Link("ClassNameText", ControlType::StaticText, 196, 40, 35, u"Şube", FrameAlign::Centre));
    f.add(Link("StNoText", ControlType::StaticText, 237, 40, 35, u"1234", FrameAlign::Right));
    f.add(Link("StudentNameText", ControlType::Label, 281, 250, 35, u"Adı Soyadı", FrameAlign::Left));
    f.keepRequest(request);
    f.fields.ItemType = scope;
    // The id also goes into the object name, so rows of different students have different names.
    f.fields.StudentId = student->SID;
    f.objectName = "CSF" + std::to_string(student->SID);
    f.x = left;
    f.y = top;
    const ReportColumns plan = ReportColumnWidths(exam);
    const int w = plan.columnWidth, c = plan.columnCount;
    // Column 0 is the score, followed by the sections with their subsections and the whole exam
    // last.
    f.grids.push_back(Grid(533, 0, c, 2, w));
    ApplyListScope(f, scope, "SchoolNameText", "ClassNameText");
    GridModel& g = f.grids.front();
    f.w = 200 + 40 + 40 + 250 + g.w;
    if (const School* school = SchoolIn(index, lists, student->ScID)) {
        f.item("SchoolNameText")->caption = SchoolDisplayName(school->Name.view());
        // ItemExtra holds the school and ItemId the class; ScoreRowDrillDown reads them back under
        // the same meaning when a name is clicked.
        f.fields.ItemExtra = school->ScID;
    }
    if (const Class* cls = ClassIn(index, lists, student->CID)) {
        f.item("ClassNameText")->caption = cls->ClassName.str();
        f.fields.ItemId = cls->CID;
    }
    f.item("StNoText")->caption = Int(student->ZembrikID);
    f.item("StudentNameText")->caption = StudentDisplayName(*student);
    if (sheet == nullptr) return f;
    const SheetBookletKey booklet = BookletOfSheet(exam, sheet);
    f.fields.BookletSet = booklet.set;
    if (booklet.key == nullptr || eval == nullptr) return f;
    const EvalSect* whole = nullptr;
    // Section 0 is the whole exam's record; without it there is neither a score nor an order to
    // show.
    for (const EvalSect* r = eval->sections.head; r != nullptr && whole == nullptr; r = r->next)
        if (r->SectionID == 0) whole = r;
    if (whole == nullptr) return f;

    const bool percentages = options.AllowPercentageNets != 0;
    if (percentages) {
        // The third row makes everything half as high again. The grid goes from 34 to 51, exactly
        // three rows of 17, and the frame from 35 to 52 by whole-number division. The name items
        // grow along so that they still cover the row.
        f.h = f.h * 3 / 2;
        for (const char* name : {"SchoolNameText", "ClassNameText", "StNoText", "StudentNameText"})
            f.item(name)->h = f.h;
        g.setRowCount(3);
        g.h = g.h * 3 / 2;
    }
    f.background = colour;
    for (FrameItem& i : f.items) i.background = colour;
    const bool admin = ShowsGeneralResults(options.userType);
    g.cell(0, 0).text = ListScoreText(*exam, whole->Score[0]);
    // A score that was not computed has no meaningful order, so a dash replaces the places.
    // Otherwise the general order is added only for user types that may see general results:
    // "3-12-140" against "3-12".
    if (!ScoreComputed(*exam, whole->Score[0]))
        g.cell(0, 1).text = u"-";
    else
        g.cell(0, 1).text = admin ? Printf("%d-%d-%d", whole->ClassOrder, whole->SchoolOrder, whole->GeneralOrder)
                                  : Printf("%d-%d", whole->ClassOrder, whole->SchoolOrder);
    const bool essays = exam->essays.count > 0;
    // Columns follow the exam's sections so every value stands under its
    // heading: a section or subsection without figures keeps its column.
    int k = 1;
    int shown = 0;
    for (const Section* s = exam->sections.head; s != nullptr && shown < kMaxSectionsInRow; s = s->next, ++shown) {
        const EvalSect* record = nullptr;
        // The search starts behind the whole-exam record, so the section records must follow it in
        // the list; among themselves they may stand in any order.
        for (const EvalSect* r = whole->next; r != nullptr && record == nullptr; r = r->next)
            if (r->SectionID == s->SectionID) record = r;
        if (record != nullptr) WriteCounts(g, k, CountsOf(*record), essays, percentages);
        ++k;
        // The column advances for each subsection even when the section has no record, which keeps
        // later values in place.
        for (const SubSect* sub = s->subsections.head; sub != nullptr; sub = sub->next, ++k)
            if (record != nullptr)
                if (const EvalSubSect* cell = FindEvalSectSubSect(record, sub->ID))
                    WriteCounts(g, k, CountsOf(*cell, exam->NumWPT), essays, percentages);
    }
    // k has now passed the last section. With one section of two subsections the score is in
    // column 0, the section in 1, the subsections in 2 and 3, and this total in 4.
    WriteCounts(g, k, CountsOf(*whole), essays, percentages);
    // Comes last because the percentages may have added a row after the grid was made.
    StyleRows(g);
    return f;
}

FrameModel FillScoresAvrgFrame(PageSerials& serials, int top, int left, const ReportRequest& request, FrameColor colour,
                               const Class* cls, const School* school, const ExamInstance* instance, const Exam* exam,
                               const ScoreListOptions& options, const RecordIndex* index)
{
    auto classRecord = [&](int id, int section) { return EvalClassOf(index, instance, id, section); };
    auto schoolRecord = [&](int id, int section) { return EvalSchoolOf(index, instance, id, section); };
    // General records are all looked up under the id 1, so only the section varies.
    auto generalRecord = [&](int section) { return EvalGeneralOf(index, instance, 1, section); };
    FrameModel f;
    f.className = frame_class::kScoresAvrgFrame;
    f.w = 1264;
    f.h = 35;
    FrameItem name = Link("ItemNameTxt", ControlType::Label, 6, 210, 35, u"", FrameAlign::Left);
    name.background = colour;
    f.add(std::move(name));
    FrameItem parts = Text("Participants", 217, 0, 80, 35, u"", FrameAlign::Centre);
    parts.background = colour;
    f.add(std::move(parts));
    f.keepRequest(request);
    f.objectName = serials.averagesRow();
    f.x = left;
    f.y = top;
    f.background = colour;
    const ReportColumns plan = ReportColumnWidths(exam);
    const int w = plan.columnWidth, c = plan.columnCount;
    f.grids.push_back(Grid(299, 0, c, 2, w));
    GridModel& g = f.grids.front();
    f.w = 210 + 80 + g.w;
    // Styled already here because the returns for a missing group record leave before the final
    // call at the end.
    StyleRows(g);
    f.fields.ItemId = cls != nullptr ? cls->CID : 0;
    f.fields.ItemExtra = school != nullptr ? school->ScID : 0;
    // 0 is a class, 1 a school and 2 the whole exam, with the class winning if both pointers are
    // given. ScoreRowDrillDown uses the number as an index into its report kinds, so the order
    // must stay the same there.
    const int level = cls != nullptr ? 0 : school != nullptr ? 1 : 2;
    f.fields.ItemType = level;
    const bool admin = ShowsGeneralResults(options.userType);
    const bool fourDecimals = exam->Evaluation == 1 || exam->Evaluation == 8;
    // The decimals match ListScoreNumber, but short values are padded with spaces, not zeros.
    auto score = [&](double v) { return fourDecimals ? FixedNumber(v, 7, 4) : FixedNumber(v, 6, 3); };
    const EvalGeneral* general = generalRecord(0);
    // Hides the level from the code below. A missing record becomes an empty row with null
    // subsects, not a null pointer.
    auto record = [&](int section) -> GroupRow {
        if (level == 0) {
            const EvalClass* r = classRecord(cls->CID, section);
            return r != nullptr ? GroupOf(r) : GroupRow{};
        }
        if (level == 1) {
            const EvalSchool* r = schoolRecord(school->ScID, section);
            return r != nullptr ? GroupOf(r) : GroupRow{};
        }
        const EvalGeneral* r = generalRecord(section);
        return r != nullptr ? GroupOf(r) : GroupRow{};
    };
    FrameItem& caption = *f.item("ItemNameTxt");
    if (level == 0) {
        caption.caption = cls->ClassName.str();
        const EvalClass* whole = classRecord(cls->CID, 0);
        // Without a whole-exam record the row keeps just its name, and the participants stay
        // blank.
        if (whole == nullptr) return f;
        g.cell(0, 0).text = WholeScoreText(*exam, whole->AvrScore, score(whole->AvrScore));
        const EvalSchool* own = schoolRecord(cls->ScID, 0);
        if (own != nullptr && general != nullptr) {
            // A class is measured against its own school, a school further down against the
            // general average; red marks the one that falls below.
            if (BelowParent(whole->AvrScore, own->AvrScore)) {
                g.cell(0, 0).hasColor = true;
                g.cell(0, 0).color = colours::kRed;
            }
            // Each order is followed by the number it is out of: SchoolOrder 2 of 5 and
            // GeneralOrder 14 of 60 read "2/5-14/60". Users without general results see only "2 /
            // 5".
            g.cell(0, 1).text = admin ? Printf("%d/%d-%d/%d", whole->SchoolOrder, own->TotalClassParts,
                                               whole->GeneralOrder, general->TotalClassParts)
                                      : Printf("%d / %d", whole->SchoolOrder, own->TotalClassParts);
        }
    } else if (level == 1) {
        caption.caption = SchoolDisplayName(school->Name.view());
        const EvalSchool* whole = schoolRecord(school->ScID, 0);
        if (whole == nullptr) return f;
        g.cell(0, 0).text = WholeScoreText(*exam, whole->AvrScore, score(whole->AvrScore));
        if (general != nullptr) {
            if (BelowParent(whole->AvrScore, general->AvrScore)) {
                g.cell(0, 0).hasColor = true;
                g.cell(0, 0).color = colours::kRed;
            }
            // A school has a place only among all schools, so users who may not see general
            // results get a dash.
            g.cell(0, 1).text =
                admin ? Printf("%d / %d", whole->GeneralOrder, general->TotalSchoolParts) : std::u16string(u"-");
        }
    } else {
        caption.caption = GetText("NoForm", "MiscItems", 26);
        if (general == nullptr) return f;
        g.cell(0, 0).text = WholeScoreText(*exam, general->AvrScore, score(general->AvrScore));
    }
    // Group records keep their section's position as its id. A position
    // without a record keeps its columns empty so later values stay under
    // their headings.
    int k = 1;
    // Runs beside k but counts sections only: after a first section with two subsections, k is 4
    // and position is 2. A student's row matches on SectionID instead, so the two look-ups are not
    // interchangeable.
    int position = 1;
    for (const Section* s = exam->sections.head; s != nullptr && position <= kMaxSectionsInAverages;
         s = s->next, ++position) {
        const GroupRow r = record(position);
        const bool found = r.subsects != nullptr;
        if (found) {
            g.cell(k, 0).text = FixedNumber(r.avrNet, 5, 2);
            g.cell(k, 1).text = Percentages(r.right, r.wrong, r.blank);
        }
        ++k;
        for (const SubSect* sub = s->subsections.head; sub != nullptr; sub = sub->next, ++k) {
            const EvalSubSectSum* cell = found ? FindSubsectCell(*r.subsects, sub->ID) : nullptr;
            if (cell == nullptr) continue;
            g.cell(k, 0).text = FixedNumber(EvalSubSectSumScaledSuccess(*cell, exam->NumWPT, sub->NumQS), 5, 2);
            // The subsection ratios are fractions and need the factor 100, while the section
            // figures above are already percentages.
            g.cell(k, 1).text =
                Percentages(EvalSubSectSumRightRatio(*cell) * 100, EvalSubSectSumWrongRatio(*cell) * 100,
                            EvalSubSectSumBlankRatio(*cell) * 100);
        }
    }
    const GroupRow whole = record(0);
    // The total goes to the plan's last column, not to k, so it keeps its place even if the loop
    // stopped at its limit. The returns above have made sure that the record for section 0 exists.
    g.cell(c - 1, 0).text = FixedNumber(whole.avrNet, 5, 2);
    g.cell(c - 1, 1).text = Percentages(whole.right, whole.wrong, whole.blank);
    f.item("Participants")->caption = ParticipantsText(whole.parts, whole.unscored);
    StyleRows(g);
    return f;
}

// Copies what a click must not lose: session, node, student, teacher and the exam ids. The kind,
// the class and school selection and the score type are left for the caller to set.
void KeepClickSelection(const ReportRequest& from, ReportRequest& to)
{
    to.Session = from.Session;
    to.NodeID = from.NodeID;
    to.StudentSel = from.StudentSel;
    to.TeacherID = from.TeacherID;
    to.ExamID = from.ExamID;
    to.InstanceID = from.InstanceID;
    to.MyExamID = from.MyExamID;
    to.MyInstanceID = from.MyInstanceID;
}

// Decides by the frame's class and the clicked item which report comes next. The class names are
// parameters, so another list with the same item names and fields can use it. When it returns
// false, out has not been changed.
bool ScoreRowDrillDown(const FrameModel& frame, const std::string& item, std::string_view rowClass,
                       std::string_view averagesClass, ReportRequest& out)
{
    const ReportRequest& r = frame.request;
    if (frame.className == rowClass) {
        if (item == "StudentNameText" || item == "StNoText") {
            // A student click stays within the list it came from, so the class, school and score
            // type are taken from the row's request.
            KeepClickSelection(r, out);
            out.Kind = 3;
            out.ClassSel = r.ClassSel;
            out.SchoolSel = r.SchoolSel;
            out.ScoreType = r.ScoreType;
            out.CombinedScoreType = r.CombinedScoreType;
            return true;
        }
        if (item == "ClassNameText" || item == "SchoolNameText") {
            KeepClickSelection(r, out);
            // Both ids are filled in for either click; the kind says whether the class (4) or the
            // school (11) is meant.
            out.Kind = item == "ClassNameText" ? 4 : 11;
            out.ClassSel = frame.fields.ItemId;
            out.SchoolSel = frame.fields.ItemExtra;
            return true;
        }
        return false;
    }
    if (frame.className == averagesClass && item == "ItemNameTxt") {
        KeepClickSelection(r, out);
        static constexpr int kKinds[] = {4, 11, 14};
        // The level stored by FillScoresAvrgFrame picks the kind: 0 gives 4, 1 gives 11 and 2
        // gives 14. The clamp keeps another value from reading outside the table.
        out.Kind = static_cast<std::int8_t>(kKinds[std::clamp(frame.fields.ItemType, 0, 2)]);
        // An averages row stores only the id of its own level, so a class row passes its class
        // with school 0, and the overall row passes two zeros.
        out.ClassSel = frame.fields.ItemId;
        out.SchoolSel = frame.fields.ItemExtra;
        return true;
    }
    return false;
}

bool ScoreListDrillDown(const FrameModel& frame, const std::string& item, ReportRequest& out)
{
    return ScoreRowDrillDown(frame, item, frame_class::kScoresFrame, frame_class::kScoresAvrgFrame, out);
}

} // namespace zembrik
