/*
 * Fills one student's result card: an answer grid, a table of counts and scores per section, a
 * table of class and school orders, and a progress chart. FillStudentCard lays the parts out at
 * their design sizes, finds the booklet's key and stops there if none is found, then writes
 * titles, values and answers. Only after that does it measure how far the grids outgrew their
 * design and move what lies below. The chart comes last, from the student's history. The small
 * card helpers set cells and build blank parts, so the layout steps need only give places and
 * texts.
 */
#include "report_model/student_card.h"

#include "report_model/answer_marks.h"
#include "report_model/frame_classes.h"
#include "report_model/frame_rules.h"
#include "report_model/frame_texts.h"
#include "report_model/report_frames.h"

#include "model/record_copies.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "scoring/sheet_scoring.h"
#include "scoring/statistics_formulas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zembrik {

namespace {

// Row 0 holds the section titles. The fullest table needs ten more: four counts, net, percentage,
// score, and the class, school and overall averages, the last at index 10.
constexpr int kItemRows = 11;

std::u16string Int(int v) { return Utf8ToUtf16(std::to_string(v)); }

std::u16string Entry(int n) { return GetText("ShowResultsSectionedFrm", "ListColumn", n); }

// The cell's own font is set beside its colour because hasFont must be true for the cell to differ
// from the grid's font.
void SetStyled(GridModel& g, int col, int row, std::u16string text, FrameColor c, FontSpec font)
{
    SetCardColored(g, col, row, std::move(text), c);
    FrameCell& cell = g.cell(col, row);
    cell.hasFont = true;
    cell.font = font;
}

} // namespace

void SetCardText(GridModel& g, int col, int row, std::u16string text) { g.cell(col, row).text = std::move(text); }

void SetCardColored(GridModel& g, int col, int row, std::u16string text, FrameColor c)
{
    FrameCell& cell = g.cell(col, row);
    cell.text = std::move(text);
    cell.hasColor = true;
    cell.color = c;
}

// w and h are the design size, stored apart from the column and row sizes that resize sets.
// FillStudentCard later compares the two to see how far a grid has grown.
GridModel MakeCardGrid(std::string name, int x, int y, int w, int h, int cols, int rows, int colWidth, int rowHeight)
{
    GridModel g;
    g.name = std::move(name);
    g.x = x;
    g.y = y;
    g.w = w;
    g.h = h;
    g.font = FrameFont(13, true);
    g.resize(cols, rows, colWidth, rowHeight);
    return g;
}

FrameItem CardHeading(std::string name, int x, int y, std::u16string caption, bool transparent)
{
    FrameItem i;
    i.name = std::move(name);
    i.type = ControlType::Label;
    i.x = x;
    i.y = y;
    i.w = 300;
    i.h = 16;
    i.caption = std::move(caption);
    i.font = FrameFont(13, true);
    i.color = colours::kNavy;
    i.transparent = transparent;
    return i;
}

// Each block of up to 25 questions takes two rows, the key above and the student's answers below.
// The exam, key and sheet must not be null. `readings` lets a caller share one set of key readings
// between calls; without it a set is made for this call.
void FillCardAnswerGrid(GridModel& g, const Exam* exam, const AnswerKey* key, const Scan* sheet, bool extraItems,
                        KeyReadings* readings)
{
    KeyReadings own(exam);
    KeyReadings& keys = readings != nullptr ? *readings : own;
    SheetItems none;
    // Without extra items the questions are judged against an empty set, and no fill-in or essay
    // item is looked up below.
    SheetItems& judged = extraItems ? keys.items() : none;
    const std::u16string_view keyText = key->Answers.view();
    // A key shorter than the exam reads as "_" past its end instead of being indexed out of range.
    auto at = [](std::u16string_view t, int i) {
        return i >= 0 && i < static_cast<int>(t.size()) ? t[static_cast<std::size_t>(i)] : u'_';
    };
    int longest = 0;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) longest = std::max(longest, s->NumQS);
    // The heading row is as long as the longest section, but no longer than a block: 40 questions
    // give 26 cells, the title column and numbers 1 to 25.
    g.startRow(0, std::min(25, longest) + 1);
    for (int j = 1; j <= std::min(25, longest); ++j) SetCardText(g, j, 0, Int(j));
    const FontSpec plain = FrameFont(13, true);
    FontSpec small = FrameFont(PointsToPixels(6), true);
    small.mark = true;
    int r = 1;
    // Runs on through all sections, since the key and the sheet hold the answers as one sequence:
    // after a first section of 40 questions the second starts at 40.
    int i = 0;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
        // A section of 60 questions gives the blocks 1-25, 26-50 and 51-60, so six rows. One with
        // no questions takes no rows at all.
        for (int start = 0; start < s->NumQS; start += 25, r += 2) {
            const int end = std::min(start + 25, s->NumQS);
            g.startRow(r, end - start + 1);
            g.startRow(r + 1, end - start + 1); // the answer row exists even when empty
            // The range is added only when a section needs more than one block, as in "[26-50]",
            // to tell its blocks apart.
            if (s->NumQS <= 25) {
                SetCardText(g, 0, r, s->Name.str());
            } else {
                SetCardText(g, 0, r, s->Name.str() + u" [" + Int(start + 1) + u"-" + Int(end) + u"]");
            }
            for (int q = start; q < end; ++q, ++i) {
                const int col = q - start + 1;
                const KeyReadings::Items items = extraItems ? keys.at(*key, i) : KeyReadings::Items{};
                const bool fib = items.fib != nullptr;
                // Fill-in and essay items have no single key letter, so a dash stands in the key
                // row.
                SetCardText(g, col, r, fib || items.essay != nullptr ? u"-" : std::u16string(1, at(keyText, i)));
                const AnswerMark m = MarkOfVerdict(JudgeQuestion(exam, judged, *key, *sheet, i));
                const char16_t a = CharAt(sheet->Answers, i);
                // The verdict, not the letter on the sheet, decides what is shown. A right answer
                // becomes a tick because its letter already stands in the key row above; a None
                // mark leaves the cell empty.
                switch (m.kind) {
                case ShownMark::Right:
                    SetStyled(g, col, r + 1, std::u16string(1, kTick), colours::kGreen, plain);
                    break;
                case ShownMark::Wrong:
                    // A wrong fill-in answer has no one character to show.
                    SetStyled(g, col, r + 1, fib ? u"X" : std::u16string(1, a), colours::kMaroon, plain);
                    break;
                case ShownMark::Blank:
                    SetStyled(g, col, r + 1, u"_", colours::kBlack, plain);
                    break;
                case ShownMark::Credit:
                    SetStyled(g, col, r + 1, Int(m.credit), CreditTextColour(m.credit), small);
                    break;
                case ShownMark::None:
                    break;
                }
            }
        }
    }
}

// Counts UTF-16 units. A cut that would part a surrogate pair drops its first half too: with n = 3
// and a high surrogate at index 2, two units are returned.
std::u16string FirstChars(std::u16string_view text, std::size_t n)
{
    if (text.size() <= n) return std::u16string(text);
    if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    return std::u16string(text.substr(0, n));
}

// The student and exam must be given, while a null `eval` only leaves the value columns empty.
// `index` is passed on to the group look-ups and `keys` to the answer grid.
FrameModel FillStudentCard(int top, int left, const Eval* eval, const Scan* sheet, const Student* student,
                           const ExamInstance* instance, const Exam* exam, bool own, const CardOptions& options,
                           const CardHistory& history, const RecordIndex* index, KeyReadings* keys)
{
    FrameModel f;
    f.className = frame_class::kShowResultsSectionedFrm;
    f.w = 1009;
    f.h = 950;
    GridModel answers = MakeCardGrid("StResultGrid", 3, 19, 982, 323, 39, 17, 24, 19);
    // The sizes add up to the design: 130 + 23 x 24 + 15 x 20 = 982 wide and 17 x 19 = 323 high.
    // Changing one without the other would count as growth further down.
    answers.colWidths[0] = 130;
    for (int c = 24; c < 39; ++c) answers.colWidths[static_cast<std::size_t>(c)] = 20;
    f.grids.push_back(std::move(answers));
    f.grids.push_back(MakeCardGrid("ItemBreakDownGrid", 3, 383, 990, 220, 10, kItemRows, 99, 20));
    f.grids.push_back(MakeCardGrid("SuccessOrderGrid", 3, 629, 990, 81, 10, 4, 99, 20));
    f.add(CardHeading("Label1", 6, -3, u"Cevap Anahtarı", true));
    f.add(CardHeading("Label2", 3, 365, u"Soru Dökümü", true));
    f.add(CardHeading("Label3", 6, 612, u"Başarı Sıralamaları", true));
    f.charts.push_back(CardProgressChart(725, 990, u"Genel Ort."));
    ApplyFrameTexts(f, "ShowResultsSectionedFrm", options.userType);
    char name[48];
    std::snprintf(name, sizeof name, "S_%d_%d", exam->EID, student->SID);
    f.objectName = name;
    f.x = left;
    f.y = top;
    f.fields.ShownExam = exam->EID;
    f.fields.ShownExamOwn = own ? 1 : 0;
    f.fields.StudentId = student->SID;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next)
        f.fields.ShownSections.push_back(s->Name.str());

    // 1. Booklet and key.
    const auto [set, key] = BookletOfSheet(exam, sheet);
    // Recorded before the key is tested, so a card that ends here still names its booklet set.
    f.fields.BookletSet = set;
    if (key == nullptr) return f;

    // References into the frame, so the three grids must have been added by now, and every later
    // change of size or place shows in `f`.
    GridModel& items = *f.grid("ItemBreakDownGrid");
    GridModel& orders = *f.grid("SuccessOrderGrid");
    GridModel& grid = *f.grid("StResultGrid");
    const bool admin = ShowsGeneralResults(options.userType);
    const int n = exam->sections.count;

    // 3. Section columns.
    int p = 1;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next, ++p) {
        const std::u16string title = FirstChars(s->Name.view(), 3);
        SetCardText(items, p, 0, title);
        SetCardText(orders, p, 0, title);
    }
    // 4. Layout.
    for (int c = 1; c < grid.colCount(); ++c) grid.colAlign[static_cast<std::size_t>(c)] = FrameAlign::Centre;
    for (GridModel* g : {&items, &orders})
        for (int c = 1; c < g->colCount(); ++c) g->colAlign[static_cast<std::size_t>(c)] = FrameAlign::Centre;
    // Rows 2 and 3 hold the right and wrong counts and take the same green and maroon as the
    // answer marks.
    items.setRowColor(0, colours::kTeal);
    items.setRowColor(2, colours::kGreen);
    items.setRowColor(3, colours::kMaroon);
    orders.setRowColor(0, colours::kTeal);
    grid.setRowColor(0, colours::kTeal);

    // 5. Options.
    int shift = 0;
    if (options.showStudentOrders == 0) {
        orders.visible = false;
        f.item("Label3")->visible = false;
        shift = orders.h;
    }
    // Eight rows are left when the overall results are shown and nine otherwise. Either way row 7
    // remains, where the score stands when the percentage row is present.
    if (options.showClassSchoolSuccess == 0) items.setRowCount(kItemRows - (admin ? 3 : 2));

    // 6. Row titles.
    const bool pct = options.AllowPercentageNets != 0;
    const bool groups = options.showClassSchoolSuccess > 0;
    // The percentage row pushes the score and the averages down by one: 7, 8, 9 and 10 with it, 6,
    // 7, 8 and 9 without.
    const int rowScore = pct ? 7 : 6;
    const int rowClass = rowScore + 1, rowSchool = rowScore + 2, rowAll = rowScore + 3;
    SetCardText(items, 0, 1, Entry(0));
    SetCardText(items, 0, 2, Entry(1));
    SetCardText(items, 0, 3, Entry(2));
    SetCardText(items, 0, 4, Entry(3));
    // Chosen by the same test as the value below, which adds the open points in brackets when the
    // exam has essays.
    SetCardText(items, 0, 5, Entry(exam->essays.count > 0 ? 42 : 4));
    if (pct) SetCardText(items, 0, 6, Entry(15));
    SetCardText(items, 0, rowScore, Entry(5));
    if (groups) {
        SetCardText(items, 0, rowClass, Entry(6));
        SetCardText(items, 0, rowSchool, Entry(7));
        if (admin) SetCardText(items, 0, rowAll, Entry(41));
    }
    SetCardText(items, n + 1, 0, Entry(8));
    SetCardText(orders, n + 1, 0, Entry(8));

    // 7. Values.
    const bool fine = exam->Evaluation == 1 || exam->Evaluation == 8;
    auto scoreText = [fine](double v) { return fine ? FrameNumber(v, 7, 4) : FrameNumber(v, 6, 3); };
    // Section results go to their section's column, and the whole-exam result, whose id is not
    // positive, to the last one, n + 1.
    for (const EvalSect* r = eval != nullptr ? eval->sections.head : nullptr; r != nullptr; r = r->next) {
        const int position = r->SectionID > 0 ? CardSectionPosition(exam, r->SectionID) : 0;
        // With section ids 12, 15 and 19, a result for 15 lands in column 2. An id the exam does
        // not list is used as the column itself.
        const int col = r->SectionID > 0 ? (position > 0 ? position : r->SectionID) : n + 1;
        // The group look-ups take the section's position, not its id, with 0 for the whole exam.
        // Each may return null, which is tested before use.
        const int groupSection = r->SectionID > 0 ? position : 0;
        const EvalClass* cls = EvalClassOf(index, instance, student->CID, groupSection);
        const EvalSchool* school = EvalSchoolOf(index, instance, student->ScID, groupSection);
        const EvalGeneral* all = EvalGeneralOf(index, instance, 1, groupSection);
        if (r->SectionID <= 0) {
            // The order rows' titles carry the group's number of participants, so 28 gives " [ 28
            // ]" after the title. A group that was not found leaves the title bare.
            auto title = [&](int row, int entry, const int* parts) {
                if (parts == nullptr) {
                    SetCardText(orders, 0, row, Entry(entry));
                    return;
                }
                char buf[32];
                std::snprintf(buf, sizeof buf, " [ %d ]", *parts);
                SetCardText(orders, 0, row, Entry(entry) + Utf8ToUtf16(buf));
            };
            title(1, 10, cls ? &cls->TotalParts : nullptr);
            title(2, 9, school ? &school->TotalParts : nullptr);
            if (admin) title(3, 40, all ? &all->TotalParts : nullptr);
        }
        const int questions = EvalSectQuestionCount(*r);
        SetCardText(items, col, 1, Int(questions));
        SetCardText(items, col, 2, Int(EvalSectRight(*r)));
        SetCardText(items, col, 3, Int(EvalSectWrong(*r)));
        SetCardText(items, col, 4, Int(EvalSectBlank(*r)));
        if (exam->essays.count > 0)
            SetCardText(items, col, 5, FrameNumber(r->Net, 4, 2) + u" [" + FrameNumber(r->OpenPoints, 1, 2) + u"]");
        else
            SetCardText(items, col, 5, FrameNumber(r->Net, 4, 2));
        if (pct) SetCardText(items, col, 6, questions > 0 ? FrameNumber(EvalSectSuccessPercent(*r), 4, 2) : u"-");
        const double score = r->Score;
        // Only the whole-exam score can count as not computed here; a section's score is shown as
        // it is.
        const bool computed = r->SectionID != 0 || ScoreComputed(*exam, score);
        // A group's whole-exam average is no score when none of its students has one.
        auto average = [&](double v) {
            return r->SectionID != 0 ? scoreText(v) : WholeScoreText(*exam, v, scoreText(v));
        };
        // The score is coloured against the school's average; with no school record or no computed
        // score there is nothing to compare, so it stays black.
        SetCardColored(items, col, rowScore, computed ? scoreText(score) : GetText(kNoScoreText),
                       school != nullptr && computed ? ComparisonTextColour(score, school->AvrScore) : colours::kBlack);
        if (groups) {
            if (cls != nullptr)
                SetCardColored(items, col, rowClass, average(cls->AvrScore),
                               school != nullptr ? ComparisonTextColour(cls->AvrScore, school->AvrScore)
                                                 : colours::kBlack);
            if (school != nullptr) {
                // The school's average is coloured only for users who also see the overall row it
                // is compared with.
                if (admin)
                    SetCardColored(items, col, rowSchool, average(school->AvrScore),
                                   all != nullptr ? ComparisonTextColour(school->AvrScore, all->AvrScore)
                                                  : colours::kBlack);
                else
                    SetCardText(items, col, rowSchool, average(school->AvrScore));
            }
            if (admin && all != nullptr) SetCardText(items, col, rowAll, average(all->AvrScore));
        }
        // A student without a whole-exam score has no place among the others, so the order cells
        // stay empty.
        if (!computed) continue;
        SetCardText(orders, col, 1, Int(r->ClassOrder));
        SetCardText(orders, col, 2, Int(r->SchoolOrder));
        if (admin) SetCardText(orders, col, 3, Int(r->GeneralOrder));
    }

    // 8. Answers.
    FillCardAnswerGrid(grid, exam, key, sheet, true, keys);

    // Grids grew past their design size: what follows moves down or right.
    const int grownRows = std::max(0, CardSum(grid.rowHeights) - grid.h);
    grid.h += grownRows;
    for (GridModel* g : {&grid, &items, &orders}) {
        const int extra = CardSum(g->colWidths) - g->w;
        if (extra > 0) {
            g->w += extra;
            // The 16 pixels are the design's right margin: 3 + 990 + 16 = 1009.
            f.w = std::max(f.w, g->x + g->w + 16);
        }
    }
    if (grownRows > 0) {
        // Label1 stands above the answer grid and so keeps its place.
        for (const char* name : {"Label2", "Label3"}) f.item(name)->y += grownRows;
        items.y += grownRows;
        orders.y += grownRows;
        f.h += grownRows;
    }
    ChartModel& c = f.charts.front();
    // Both moves meet here: 76 pixels of growth and a hidden order grid of 81 put the chart at 720
    // instead of 725.
    c.y += grownRows - shift;
    f.h -= shift;

    // 9. Chart.
    FillCardChart(c, exam, instance, student, options, history);
    // Trimmed last, since the sums above count the rows as they stood before.
    for (GridModel& g : f.grids) g.trimRows();
    return f;
}

// Plots up to six results, ending with the shown sitting. The chart must hold the four series of
// CardProgressChart, which are found by name and used without a test.
void FillCardChart(ChartModel& c, const Exam* exam, const ExamInstance* instance, const Student* student,
                   const CardOptions& options, const CardHistory& history)
{
    if (options.showGraphics <= 0) {
        // Only the chart is hidden; the card keeps the room for it.
        c.visible = false;
        return;
    }
    if (history.results == nullptr || history.count <= 0) return;
    const StudentExamResults& res = *history.results;
    // The window ends with the sitting the card shows, or with the exam's
    // first result when that sitting is not among them.
    const auto sittingOf = [&res](int e) -> const ExamInstance* {
        // `instances` may be shorter than the other lists; a result without an entry has no
        // sitting, so only the student's own point can be drawn.
        return e >= 0 && e < static_cast<int>(res.instances.size()) ? res.instances[e] : nullptr;
    };
    int k = -1;
    for (int i = 0; i < history.count && k < 0 && instance != nullptr; ++i)
        if (sittingOf(res.order[i]) == instance) k = i;
    for (int i = 0; i < history.count && k < 0; ++i)
        if (res.exams[res.order[i]] == exam) k = i;
    // k = 7 gives results 2 to 7, and k = 3 gives 0 to 3. When neither the sitting nor the exam
    // was found, the whole history is drawn.
    const int from = k >= 0 ? std::max(k - 5, 0) : 0;
    const int to = k >= 0 ? k : history.count - 1;
    ChartSeries* student3 = c.find("Series3");
    ChartSeries* class1 = c.find("Series1");
    ChartSeries* school2 = c.find("Series2");
    ChartSeries* all4 = c.find("Series4");
    const bool admin = ShowsGeneralResults(options.userType);
    // 1 draws the groups' averages beside the student; any other positive value draws the student
    // alone.
    const bool groupsToo = options.showGraphics == 1;
    class1->active = groupsToo;
    school2->active = groupsToo;
    all4->active = groupsToo && admin;
    for (int i = from; i <= to; ++i) {
        // `order` gives the result's index in the parallel lists, while `i` is its place in the
        // sequence.
        const int e = res.order[i];
        const Eval* ev = res.evals[e];
        const Exam* ex = res.exams[e];
        if (ev == nullptr || ex == nullptr || ev->sections.head == nullptr) continue;
        // Counted from the start of the history, not of the window, so a skipped result leaves a
        // gap instead of drawing its neighbours together.
        const double x = i + 1;
        const std::u16string label = FirstChars(ex->ExamName.view(), 25);
        // Rounds positive scores to the nearest whole number, halves up: 412.5 becomes 413.
        auto whole = [](double v) { return static_cast<double>(static_cast<long long>(std::trunc(v + 0.5))); };
        const double score = ev->sections.head->Score;
        // No `continue` here: the groups may have averages for a sitting in which the student has
        // no score.
        if (ScoreComputed(*ex, score)) student3->points.push_back({x, whole(score), label});
        // The groups of the same sitting as the student's point.
        const ExamInstance* sitting = sittingOf(e);
        if (!groupsToo || sitting == nullptr) continue;
        // A group without a score has no point, as a student without one.
        if (const EvalClass* g = FindEvalClass(sitting, student->CID, 0); g && ScoreComputed(*ex, g->AvrScore))
            class1->points.push_back({x, whole(g->AvrScore), label});
        if (const EvalSchool* g = FindEvalSchool(sitting, student->ScID, 0); g && ScoreComputed(*ex, g->AvrScore))
            school2->points.push_back({x, whole(g->AvrScore), label});
        if (admin)
            if (const EvalGeneral* g = FindEvalGeneral(sitting, 1, 0); g && ScoreComputed(*ex, g->AvrScore))
                all4->points.push_back({x, whole(g->AvrScore), label});
    }
}

// Counts from 1 in the exam's section order, as column 0 holds the row titles. 0 means the id is
// not in the exam.
int CardSectionPosition(const Exam* exam, int sectionId)
{
    int p = 1;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next, ++p)
        if (s->SectionID == sectionId) return p;
    return 0;
}

int CardSum(const std::vector<int>& v)
{
    int s = 0;
    for (int x : v) s += x;
    return s;
}

// FillCardChart finds the series by these names, so a name changed here must change there too. The
// caller words the overall series' title.
ChartModel CardProgressChart(int y, int w, std::u16string overallTitle)
{
    ChartModel chart;
    chart.name = "Chart1";
    chart.x = 0;
    chart.y = y;
    chart.w = w;
    chart.h = 222;
    chart.title = u"Başarım Gelişimi";
    chart.leftTitle = u"Puan";
    chart.bottomTitle = u"Sınavlar";
    chart.series = {{"Series3", u"Öğrenci", {255, 255, 128}, true, {}},
                    {"Series1", u"Şube Ort.", {128, 128, 255}, true, {}},
                    {"Series2", u"Okul Ort.", {128, 255, 128}, true, {}},
                    {"Series4", std::move(overallTitle), {0, 128, 64}, true, {}}};
    return chart;
}

} // namespace zembrik
