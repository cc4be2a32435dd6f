/*
 * Builds one student's combined card as a frame model: headings, a grid of scores against the
 * averages, a grid of ranks and a grid with one row per component exam. FillCombinedCard lays out
 * the parts first, then fills the cells from the student's whole-exam section and from the class,
 * school and general records of the combined instance. The component rows come from the sheets of
 * IndexComponentSheets when the caller passes them, else from a search of each chosen exam.
 */
#include "report_model/combined_cards.h"

#include "report_model/frame_classes.h"
#include "report_model/frame_parts.h"
#include "report_model/frame_rules.h"
#include "report_model/frame_texts.h"
#include "report_model/score_lists.h"

#include "model/ui_text_tables.h"
#include "scoring/statistics_formulas.h"

namespace zembrik {

namespace {

GridModel CardGrid(std::string name, int x, int y, int w, int h, int firstWidth, int otherWidth, int columns, int rows)
{
    GridModel g;
    g.name = std::move(name);
    g.x = x;
    g.y = y;
    g.w = w;
    g.h = h;
    g.font = FrameFont(11, true);
    g.resize(columns, rows, otherWidth, 25);
    // Set after resize, which is given otherWidth for the columns.
    g.colWidths[0] = firstWidth;
    g.colAlign.assign(static_cast<std::size_t>(columns), FrameAlign::Centre);
    g.colAlign[0] = FrameAlign::Left;
    // The fixed row and column in the info colour.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            if (r != 0 && c != 0) continue;
            FrameCell& cell = g.cell(c, r);
            cell.hasBackground = true;
            cell.background = colours::kInfoBk;
        }
    return g;
}

std::u16string Entry(const char* form, int n) { return GetText(form, "ListColumn", n); }

// A record without averages gives a static row of zeros, so callers can index the result without a
// null check.
const double (&Averages(const std::unique_ptr<CombinedAverages>& c))[kCombinedScores]
{
    static const double none[kCombinedScores] = {};
    return c ? c->CombAvr : none;
}

// The section with SectionID 0 carries the figures of the exam as a whole. A null eval and one
// without such a section both give null.
const EvalSect* WholeExam(const Eval* eval)
{
    for (const EvalSect* r = eval != nullptr ? eval->sections.head : nullptr; r != nullptr; r = r->next)
        if (r->SectionID == 0) return r;
    return nullptr;
}

} // namespace

int CombinedCardHeight(bool tytAyt) { return tytAyt ? 520 : 620; }

// Place k of byRow stands for evaluation first + k: 9 to 11 for TYT+AYT, 2 to 7 otherwise. An exam
// that was not chosen still adds an empty index, so the places keep matching the card's rows.
ComponentSheets IndexComponentSheets(bool tytAyt, const ListRegistry& lists, const ExamChoiceTable& choices)
{
    ComponentSheets out;
    const int first = tytAyt ? 9 : 2, rows = tytAyt ? 3 : 6;
    for (int r = 0; r < rows; ++r) {
        const Exam* exam = choices.exam(lists, first + r);
        out.byRow.emplace_back(exam != nullptr ? exam->instances.head : nullptr);
    }
    return out;
}

FrameModel FillCombinedCard(bool tytAyt, const ListRegistry& lists, int top, int left, const Eval* eval,
                            const Student& student, const ExamInstance* combined, const ExamChoiceTable& choices,
                            const CombinedCardOptions& options, const ComponentSheets* sheets)
{
    const char* form = tytAyt ? "ShowResultsSectionedCombinedTYTAYTFrm" : "ShowResultsSectionedCombinedFrm";
    const int types = tytAyt ? 4 : 12;
    // The TYT+AYT scores take places 12 to 15 of the combined arrays, those of the other card
    // places 0 to 11.
    const int firstIndex = tytAyt ? 12 : 0;
    const bool admin = ShowsGeneralResults(options.userType);
    FrameModel f;
    f.className =
        tytAyt ? frame_class::kShowResultsSectionedCombinedTYTAYTFrm : frame_class::kShowResultsSectionedCombinedFrm;
    f.w = 840;
    f.h = CombinedCardHeight(tytAyt);
    auto label = [&](std::string name, int x, int y, std::u16string text) {
        FrameItem i =
            PartItem(std::move(name), ControlType::Label, x, y, 400, 18, std::move(text), FrameFont(13, true));
        i.color = colours::kNavy;
        i.transparent = true;
        f.add(std::move(i));
    };
    label("Label2", 6, 4, u"Soru Dökümü");
    label("Label3", 3, 200, u"Başarı Sıralamaları");
    label("Label1", 3, 376, u"Başarı Sıralamaları");
    // A header row, then student, class and school; the general row is added only for admin, so a
    // write to row 4 here, or to row 3 of the ranks, has to stay behind that test.
    const int rowsBreakDown = admin ? 5 : 4;
    const int rowsOrder = admin ? 4 : 3;
    if (tytAyt) {
        f.grids.push_back(CardGrid("ItemBreakDownGrid", 3, 26, 806, 130, 160, 160, 5, rowsBreakDown));
        f.grids.push_back(CardGrid("SuccessOrderGrid", 3, 222, 806, 105, 160, 160, 5, rowsOrder));
        f.grids.push_back(CardGrid("ExamHistoryGrid", 3, 398, 626, 105, 140, 120, 5, 4));
    } else {
        f.grids.push_back(CardGrid("ItemBreakDownGrid", 3, 26, 819, 131, 85, 60, 13, rowsBreakDown));
        f.grids.push_back(CardGrid("SuccessOrderGrid", 3, 222, 818, 104, 85, 60, 13, rowsOrder));
        f.grids.push_back(CardGrid("ExamHistoryGrid", 3, 398, 626, 183, 140, 120, 5, 7));
    }
    ApplyFrameTexts(f, form, options.userType);
    f.objectName = NameOf("SComb_%d_%d", 1, student.SID);
    f.x = left;
    f.y = top;
    f.fields.StudentId = student.SID;
    // Taken after the last grid was added: another push_back could move the grids and leave these
    // references dangling.
    GridModel& breakDown = *f.grid("ItemBreakDownGrid");
    GridModel& orders = *f.grid("SuccessOrderGrid");
    GridModel& history = *f.grid("ExamHistoryGrid");
    for (GridModel* g : {&breakDown, &orders, &history}) g->setRowColor(0, colours::kBlack);
    if (options.showStudentOrders == 0) {
        orders.visible = false;
        f.item("Label3")->visible = false;
    }
    for (int r = 1; r <= 3; ++r) breakDown.cell(0, r).text = Entry(form, r - 1);
    if (admin) breakDown.cell(0, 4).text = Entry(form, 3);
    // Entry 3 + c names score column c, so the titles are entries 4 to 7 for four types and 4 to
    // 15 for twelve.
    for (int c = 1; c <= types; ++c) {
        breakDown.cell(c, 0).text = Entry(form, 3 + c);
        orders.cell(c, 0).text = Entry(form, 3 + c);
    }
    const EvalSect* mine = WholeExam(eval);
    const EvalClass* cls = combined != nullptr ? FindEvalClass(combined, student.CID, 0) : nullptr;
    const EvalSchool* school = combined != nullptr ? FindEvalSchool(combined, student.ScID, 0) : nullptr;
    const EvalGeneral* general = combined != nullptr ? FindEvalGeneral(combined, 1, 0) : nullptr;
    // If one of the four is missing, the score cells and the whole body of the rank grid stay
    // empty, but the component exams below are still filled.
    if (mine != nullptr && cls != nullptr && school != nullptr && general != nullptr) {
        auto title = [&](int row, int entry, int parts) {
            orders.cell(0, row).text = Entry(form, entry) + u" [" + IntText(parts) + u"]";
        };
        title(1, 1, cls->TotalParts);
        title(2, 2, school->TotalParts);
        if (admin) title(3, 3, general->TotalParts);
        const double(&classAvr)[kCombinedScores] = Averages(cls->combined);
        const double(&schoolAvr)[kCombinedScores] = Averages(school->combined);
        const double(&generalAvr)[kCombinedScores] = Averages(general->combined);
        const CombinedFigures* figures = mine->combined.get();
        for (int c = 1; c <= types; ++c) {
            const int i = firstIndex + c - 1;
            // Missing figures count as a score of 0 and leave the loop here, so figures needs no
            // null check further down. Such a column shows a dash in the student's row and no
            // averages or ranks.
            const double s = figures != nullptr ? figures->CombScore[i] : 0.0;
            if (s <= 0) {
                breakDown.cell(c, 1).text.assign(1, u'-');
                continue;
            }
            auto put = [&](int row, double value, double parent, bool compare) {
                FrameCell& cell = breakDown.cell(c, row);
                cell.text = FixedNumber(value, 6, 3, true);
                if (compare && BelowParent(value, parent)) {
                    cell.hasColor = true;
                    cell.color = colours::kRed;
                }
            };
            // Each row is compared with the next wider group: student with class, class with
            // school, school with general. The general row has none above it, hence compare is
            // false there.
            put(1, s, classAvr[i], true);
            put(2, classAvr[i], schoolAvr[i], true);
            put(3, schoolAvr[i], generalAvr[i], true);
            if (admin) put(4, generalAvr[i], 0, false);
            orders.cell(c, 1).text = IntText(figures->CombClassOrder[i]);
            orders.cell(c, 2).text = IntText(figures->CombSchoolOrder[i]);
            if (admin) orders.cell(c, 3).text = IntText(figures->CombGeneralOrder[i]);
        }
    }
    const int exams = tytAyt ? 3 : 6;
    const int firstEvaluation = tytAyt ? 9 : 2;
    // These titles follow the score titles in the same text list: columns from 8 and rows from 12
    // for TYT+AYT, columns from 16 and rows from 20 for the other card.
    const int rowTitles = tytAyt ? 12 : 20;
    const int colTitles = tytAyt ? 8 : 16;
    for (int c = 1; c <= 4; ++c) history.cell(c, 0).text = Entry(form, colTitles + c - 1);
    for (int r = 1; r <= exams; ++r) {
        history.cell(0, r).text = Entry(form, rowTitles + r - 1);
        const EvalSect* sheet = nullptr;
        // Sheets must have been made with the same tytAyt, as they are read by row number alone. A
        // row beyond their size falls back to the choice table.
        if (sheets != nullptr && static_cast<std::size_t>(r - 1) < sheets->byRow.size()) {
            sheet = WholeExam(sheets->byRow[static_cast<std::size_t>(r - 1)].find(student.SID));
        } else {
            const Exam* exam = choices.exam(lists, firstEvaluation + r - 1);
            if (exam == nullptr || exam->instances.head == nullptr) continue;
            sheet = WholeExam(FindEval(exam->instances.head, student.SID));
        }
        // No sheet for this student leaves the row with its title only.
        if (sheet == nullptr) continue;
        history.cell(1, r).text = IntText(EvalSectRight(*sheet));
        history.cell(2, r).text = IntText(EvalSectWrong(*sheet));
        history.cell(3, r).text = IntText(EvalSectBlank(*sheet));
        history.cell(4, r).text = FixedNumber(sheet->Net, 5, 2, true);
    }
    return f;
}

} // namespace zembrik
