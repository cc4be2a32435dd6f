/*
 * Builds the card as one frame model: grids, headings and the chart go in at fixed design places,
 * the chosen layout then moves and sizes them, and the values follow. The breakdown and the orders
 * share one column scheme, with row titles in column 0, the sections in list order after it and
 * the whole exam last. Where the layout shows values, a record of the student's statistics fills
 * one such column, beside the class, school and overall records looked up for it. Positions are
 * settled at the end, because only filled grids tell how far they have grown.
 */
#include "report_model/ygs_card.h"

#include "report_model/frame_classes.h"
#include "report_model/frame_rules.h"
#include "report_model/frame_texts.h"
#include "report_model/report_frames.h"

#include "model/exam_lookups.h"
#include "model/record_copies.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "scoring/sheet_scoring.h"
#include "scoring/statistics_formulas.h"

#include <algorithm>
#include <cstdio>

namespace zembrik {

namespace {

std::u16string Int(int v) { return Utf8ToUtf16(std::to_string(v)); }
std::u16string Entry(int n) { return GetText("ShowResultsSectionedFrm", "ListColumn", n); }
std::u16string Number(double v) { return FrameNumber(v, 4, 2); }

// Score type k (1-6) of a group record: its own average for the first, the
// type's slot for the others.
template <class R>
double TypeAverage(const R* r, int k)
{
    return k == 1 ? r->AvrScore : r->AvrTypeScores[k - 1];
}

} // namespace

// The row counts must agree with the rows FillYgsStudentCard writes. The breakdown has 7 fixed
// rows plus six score types of 4, 3 or 1 rows, so 7 + 6 × 4 = 31, 25 or 13. The orders have a
// heading row and blocks of 7 rows, 1 + 3 × 7 = 22 for the overall user and 15 for others. The
// height stays 228 below the chart's top, as in 1720 - 1492.
YgsCardLayout YgsCardLayoutFor(int showClassSchoolSuccess, bool admin)
{
    if (showClassSchoolSuccess > 0)
        return admin ? YgsCardLayout{1720, 364, 386, 623, 31, 1016, 1038, 447, 22, 1492}
                     : YgsCardLayout{1460, 364, 386, 503, 25, 896, 918, 307, 15, 1232};
    if (showClassSchoolSuccess == 0)
        return admin ? YgsCardLayout{1350, 364, 386, 260, 13, 653, 675, 447, 22, 1122}
                     : YgsCardLayout{1350, 364, 386, 260, 13, 653, 675, 307, 15, 1122};
    // A negative option gets the design places. FillYgsStudentCard doesn't ask for them in that
    // case but keeps the numbers it built the frame with, so the two sets must be changed
    // together.
    return {1460, 364, 386, 480, 24, 896, 918, 300, 15, 1232};
}

FrameModel FillYgsStudentCard(int top, int left, const Eval* eval, const Scan* sheet, const Student* student,
                              const ExamInstance* instance, const Exam* exam, bool own, const CardOptions& options,
                              const CardHistory& history, const RecordIndex* index)
{
    FrameModel f;
    f.className = frame_class::kShowResultsSectionedYGSFrm;
    f.w = 764;
    f.h = 1460;
    GridModel answers = MakeCardGrid("StResultGrid", 6, 14, 767, 344, 28, 18, 24, 19);
    // The title column and the four narrow last ones keep the table inside its width: 125 + 23 ×
    // 24 + 4 × 20 = 757 of 767.
    answers.colWidths[0] = 125;
    for (int c = 24; c < 28; ++c) answers.colWidths[static_cast<std::size_t>(c)] = 20;
    f.grids.push_back(std::move(answers));
    f.add(CardHeading("Label1", 6, -3, u"Cevap Anahtarı", false));
    f.add(CardHeading("Label2", 3, 364, u"Soru Dökümü", false));
    f.add(CardHeading("Label3", 6, 896, u"Başarı Sıralamaları", false));
    f.grids.push_back(MakeCardGrid("SuccessOrderGrid", 3, 918, 694, 300, 7, 15, 99, 20));
    f.charts.push_back(CardProgressChart(1232, 753, u"G. Ort."));
    f.grids.push_back(MakeCardGrid("ItemBreakDownGrid", 3, 386, 694, 480, 7, 24, 99, 20));
    ApplyFrameTexts(f, "ShowResultsSectionedFrm", options.userType);

    // Layout.
    const bool admin = ShowsGeneralResults(options.userType);
    // Layout 2 shows the student beside the groups, 1 the student's own rows alone, and 0 keeps
    // the design places and leaves the breakdown without titles or values.
    const int layout = options.showClassSchoolSuccess > 0 ? 2 : options.showClassSchoolSuccess == 0 ? 1 : 0;
    // These pointers reach into the frame's own lists, so they are taken after the last grid and
    // chart is added; another push could move what they point to.
    GridModel* items = f.grid("ItemBreakDownGrid");
    GridModel* orders = f.grid("SuccessOrderGrid");
    ChartModel* c = f.chart("Chart1");
    if (layout > 0) {
        const YgsCardLayout l = YgsCardLayoutFor(options.showClassSchoolSuccess, admin);
        f.h = l.height;
        f.item("Label2")->y = l.label2;
        items->y = l.itemsTop;
        items->h = l.itemsHeight;
        items->setRowCount(l.itemsRows);
        f.item("Label3")->y = l.label3;
        orders->y = l.ordersTop;
        orders->h = l.ordersHeight;
        orders->setRowCount(l.ordersRows);
        c->y = l.chartTop;
    }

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

    // Booklet and key.
    const auto [set, key] = BookletOfSheet(exam, sheet);
    f.fields.BookletSet = set;
    // The exam, student and section fields are already set here, so a card without a key can still
    // be identified; its grids stay unfilled and its design or layout places stay as they are.
    if (key == nullptr) return f;

    GridModel& grid = *f.grid("StResultGrid");
    const int n = exam->sections.count;
    int p = 1;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next, ++p) {
        const std::u16string title = FirstChars(s->Name.view(), 3);
        SetCardText(*items, p, 0, title);
        SetCardText(*orders, p, 0, title);
    }
    for (GridModel* g : {&grid, items, orders})
        for (int col = 1; col < g->colCount(); ++col) g->colAlign[static_cast<std::size_t>(col)] = FrameAlign::Centre;
    grid.setRowColor(0, colours::kTeal);
    items->setRowColor(0, colours::kTeal);
    items->setRowColor(2, colours::kGreen);
    items->setRowColor(3, colours::kMaroon);
    orders->setRowColor(0, colours::kTeal);

    // Orders shown or hidden.
    int shift = 0;
    // The hidden grid's height is taken before any growth, and the chart and the card's bottom
    // move up by just that much. With 15 order rows in the full layout that is 307.
    if (options.showStudentOrders == 0) {
        orders->visible = false;
        f.item("Label3")->visible = false;
        shift = orders->h;
    }

    // Row titles: per score type the student's row, then (full layout) the
    // class, the school and, for the overall user, everyone.
    const int perType = layout == 2 ? (admin ? 4 : 3) : 1;
    // First row of score type k, after the heading and six summary rows. For the overall user in
    // the full layout, type 2 starts at 7 + 4 = 11: student 11, class 12, school 13, everyone 14.
    auto typeRow = [perType](int k) { return 7 + (k - 1) * perType; };
    if (layout > 0) {
        for (int r = 1; r <= 5; ++r) SetCardText(*items, 0, r, Entry(r - 1));
        SetCardText(*items, 0, 6, Entry(15));
        for (int k = 1; k <= 6; ++k) {
            // The row titles lie in threes in the text list, student, class, school: type 1 has
            // entries 16 to 18, type 6 has 31 to 33. Everyone's row has no place in the threes and
            // takes entry 41 for all types.
            const int first = 16 + (k - 1) * 3;
            SetCardText(*items, 0, typeRow(k), Entry(first));
            if (layout == 2) {
                SetCardText(*items, 0, typeRow(k) + 1, Entry(first + 1));
                SetCardText(*items, 0, typeRow(k) + 2, Entry(first + 2));
                if (admin) SetCardText(*items, 0, typeRow(k) + 3, Entry(41));
            }
        }
        SetCardText(*items, n + 1, 0, Entry(8));
        SetCardText(*orders, n + 1, 0, Entry(8));
    }

    // Values.
    for (const EvalSect* r = eval != nullptr ? eval->sections.head : nullptr; r != nullptr; r = r->next) {
        const int position = r->SectionID > 0 ? CardSectionPosition(exam, r->SectionID) : 0;
        // A section's column is its place in the exam's list, not its id, so it falls under the
        // title written above. The whole-exam record goes one past the last section: column 5 when
        // there are four.
        const int col = r->SectionID > 0 ? (position > 0 ? position : r->SectionID) : n + 1;
        const int groupSection = r->SectionID > 0 ? position : 0;
        const EvalClass* cls = EvalClassOf(index, instance, student->CID, groupSection);
        const EvalSchool* school = EvalSchoolOf(index, instance, student->ScID, groupSection);
        const EvalGeneral* all = EvalGeneralOf(index, instance, 1, groupSection);
        // The participant counts come from the whole-exam group records, so the order blocks get
        // their titles when that record's turn comes. A group without a record is titled without a
        // count.
        if (r->SectionID <= 0) {
            auto title = [&](int row, int entry, const int* parts) {
                std::u16string text = Entry(entry);
                if (parts != nullptr) text += Utf8ToUtf16(" [ " + std::to_string(*parts) + " ]");
                SetCardText(*orders, 0, row, std::move(text));
            };
            const int groups = admin ? 3 : 2;
            const int entries[] = {10, 9, 40};
            const int* parts[] = {cls ? &cls->TotalParts : nullptr, school ? &school->TotalParts : nullptr,
                                  all ? &all->TotalParts : nullptr};
            // Each block is a title row and six type rows, so the titles stand in rows 1, 8 and
            // 15. The order values below rely on the same spacing through 1 + k, 8 + k and 15 + k.
            for (int g = 0; g < groups; ++g) {
                title(1 + g * 7, entries[g], parts[g]);
                for (int k = 1; k <= 6; ++k) SetCardText(*orders, 0, 1 + g * 7 + k, Entry(33 + k));
            }
        }
        if (layout == 0) continue;
        const int questions = EvalSectQuestionCount(*r);
        SetCardText(*items, col, 1, Int(questions));
        SetCardText(*items, col, 2, Int(EvalSectRight(*r)));
        SetCardText(*items, col, 3, Int(EvalSectWrong(*r)));
        SetCardText(*items, col, 4, Int(EvalSectBlank(*r)));
        SetCardText(*items, col, 5, Number(r->Net));
        // A section without questions has no percentage, so it shows a dash.
        SetCardText(*items, col, 6, questions > 0 ? Number(EvalSectSuccessPercent(*r)) : u"-");
        // A whole-exam score the sheet did not earn, the student's or a
        // group's average of none, reads as on the lists; a section's always
        // is a score.
        auto scoreText = [&](double v) { return r->SectionID != 0 ? Number(v) : WholeScoreText(*exam, v, Number(v)); };
        for (int k = 1; k <= 6; ++k) {
            const double score = r->Score[k - 1];
            const bool computed = r->SectionID != 0 || ScoreComputed(*exam, score);
            const int row = typeRow(k);
            // Colours compare one level up: the student and the class with the school, the school
            // with everyone. A score that was not computed stays black, since comparing it would
            // mean nothing.
            SetCardColored(*items, col, row, scoreText(score),
                           school != nullptr && computed ? ComparisonTextColour(score, TypeAverage(school, k))
                                                         : colours::kBlack);
            if (layout != 2) continue;
            if (cls != nullptr)
                SetCardColored(*items, col, row + 1, scoreText(TypeAverage(cls, k)),
                               school != nullptr ? ComparisonTextColour(TypeAverage(cls, k), TypeAverage(school, k))
                                                 : colours::kBlack);
            if (school != nullptr) {
                if (admin)
                    SetCardColored(*items, col, row + 2, scoreText(TypeAverage(school, k)),
                                   all != nullptr ? ComparisonTextColour(TypeAverage(school, k), TypeAverage(all, k))
                                                  : colours::kBlack);
                else
                    SetCardText(*items, col, row + 2, scoreText(TypeAverage(school, k)));
            }
            if (admin && all != nullptr) SetCardText(*items, col, row + 3, scoreText(TypeAverage(all, k)));
        }
        for (int k = 1; k <= 6; ++k) {
            SetCardText(*orders, col, 1 + k, Int(k == 1 ? r->ClassOrder : r->ClassTypeOrders[k - 1]));
            SetCardText(*orders, col, 8 + k, Int(k == 1 ? r->SchoolOrder : r->SchoolTypeOrders[k - 1]));
            if (admin) SetCardText(*orders, col, 15 + k, Int(k == 1 ? r->GeneralOrder : r->GeneralTypeOrders[k - 1]));
        }
    }

    // Answers, every question as a multiple-choice one.
    FillCardAnswerGrid(grid, exam, key, sheet, false);

    // Grids that grew push what follows down or widen the card.
    const int grown = std::max(0, CardSum(grid.rowHeights) - grid.h);
    // Only growth past the design height counts. If the answer rows add up to 380, the grid grows
    // by 36 from 344 and all that follows moves down by 36.
    grid.h += grown;
    for (GridModel* g : {&grid, items, orders}) {
        // Columns added while filling widen the grid, and the card if needed. Breakdown columns
        // adding up to 792 exceed 694 by 98, so the card becomes 3 + 792 + 16 = 811 wide.
        const int extra = CardSum(g->colWidths) - g->w;
        if (extra > 0) {
            g->w += extra;
            f.w = std::max(f.w, g->x + g->w + 16);
        }
    }
    const int itemsGrown = std::max(0, CardSum(items->rowHeights) - items->h);
    items->h += itemsGrown;
    const int ordersGrown = std::max(0, CardSum(orders->rowHeights) - orders->h);
    orders->h += ordersGrown;
    items->y += grown;
    f.item("Label2")->y += grown;
    f.item("Label3")->y += grown + itemsGrown;
    orders->y += grown + itemsGrown;
    // The chart lies under all three grids and so takes the growth of each, but a hidden order
    // grid adds none and gives back its height. The card's height changes by the same sum, which
    // keeps the space under the chart.
    c->y += grown + itemsGrown + (orders->visible ? ordersGrown : 0) - shift;
    f.h += grown + itemsGrown + (orders->visible ? ordersGrown : 0) - shift;

    FillCardChart(*c, exam, instance, student, options, history);
    // Trimming waits until here because the places above were worked out from the untrimmed rows.
    for (GridModel& g : f.grids) g.trimRows();
    return f;
}

} // namespace zembrik
