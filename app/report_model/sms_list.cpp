#include "report_model/sms_list.h"

#include "report_model/build_steps.h"
#include "report_model/frame_classes.h"
#include "report_model/frame_parts.h"
#include "report_model/frame_texts.h"
#include "report_model/record_index.h"
#include "report_model/score_lists.h"

#include "model/exam_records.h"
#include "model/list_registry.h"
#include "model/text_helpers.h"
#include "model/ui_text_tables.h"
#include "scoring/statistics_formulas.h"

#include <algorithm>
#include <iterator>

namespace zembrik {

namespace {

constexpr int kNationalFormat = 2;
constexpr int kPlainColumns = 18;
constexpr int kNationalColumns = 23;

// The first score's decimals follow the exam's scoring.
int FirstScoreDecimals(const Exam& exam)
{
    if (exam.Evaluation == 0) return 2;
    if (exam.Evaluation == 1 || exam.Evaluation == 8) return 4;
    return 3;
}

SMSListCell Text(std::u16string text)
{
    SMSListCell c;
    if (text.empty()) return c;
    c.kind = SMSListCell::Kind::Text;
    c.text = std::move(text);
    return c;
}

SMSListCell Integer(int value)
{
    SMSListCell c;
    c.kind = SMSListCell::Kind::Integer;
    c.value = value;
    return c;
}

SMSListCell Number(double value, int decimals = -1)
{
    SMSListCell c;
    c.kind = SMSListCell::Kind::Number;
    c.value = value;
    c.decimals = decimals;
    return c;
}

// The net reads as on every other list; the workbook keeps it a number of
// that look.
SMSListCell Net(double net)
{
    SMSListCell c = Number(net, kNetDecimals);
    c.text = SheetNetText(net);
    return c;
}

// A score that was not computed goes to the parents in words, never as -1.
SMSListCell Score(const Exam& exam, double score, int decimals)
{
    return ScoreComputed(exam, score) ? Number(score, decimals) : Text(GetText(kNoScoreText));
}

// The card's figures: every question that can earn credit counts, fill-in
// items with the multiple-choice ones.
void Figures(std::vector<SMSListCell>& row, const Exam& exam, const EvalSect& s)
{
    const int questions = EvalSectQuestionCount(s);
    row[11] = Integer(questions);
    row[12] = Integer(EvalSectRight(s));
    row[13] = Integer(EvalSectWrong(s));
    row[14] = Integer(EvalSectBlank(s));
    row[15] = Net(s.Net);
    if (questions >= 1) row[16] = Number(EvalSectSuccessPercent(s), 2);
    row[17] = Score(exam, s.Score[0], FirstScoreDecimals(exam));
    if (exam.Evaluation != kNationalFormat) return;
    for (int k = 1; k < kScoreTypes; ++k) row[17 + static_cast<std::size_t>(k)] = Score(exam, s.Score[k], 3);
}

// A width in pixels that holds the text at the grid's 11-pixel font (bold
// letters are wider).
int WidthFor(std::u16string_view text, bool bold = false)
{
    return std::clamp(static_cast<int>(text.size()) * (bold ? 8 : 7) + 10, 28, 320);
}

} // namespace

int SMSListColumns(const Exam& exam) { return exam.Evaluation == kNationalFormat ? kNationalColumns : kPlainColumns; }

std::vector<std::u16string> SMSListTitles(const Exam& exam)
{
    const auto title = [](int n) { return GetText("NoForm", "ExcelColumnsForSMSList", n); };
    std::vector<std::u16string> out;
    for (int n = 0; n <= 16; ++n) out.push_back(title(n));
    if (exam.Evaluation != kNationalFormat) {
        out.push_back(title(17));
        return out;
    }
    for (int n = 18; n <= 23; ++n) out.push_back(title(n));
    return out;
}

namespace {

// The lines of a pupil's record that his row reads: his ids, and the first
// sixteen letters of his and his parent's names and numbers, on one line or
// two. A large roll's records have left the cache, and the rest of the
// record (his user name, national id, the empty tails of the text fields)
// would only crowd the fetches.
template <class Field>
void FetchStart(const Field& field)
{
    const char* at = reinterpret_cast<const char*>(&field);
    __builtin_prefetch(at);
    __builtin_prefetch(at + 31);
}

void FetchListedStudent(const Student* st)
{
    if (st == nullptr) return;
    __builtin_prefetch(st);
    FetchStart(st->Name);
    FetchStart(st->Last);
    FetchStart(st->SMSID);
    FetchStart(st->PName);
    FetchStart(st->PLast);
    FetchStart(st->PSMSID);
}

// Calls take(row) for each row of SMSListRows, in order, on one buffer of
// cells that it may empty: a page puts a row's texts in its grid as the
// row is made, with no second copy of a large roll's rows held between.
template <class Take>
void ForEachSMSListRow(const ListRegistry& lists, const Exam& exam, const ExamInstance* instance,
                       const std::vector<int>& studentIds, const RecordIndex* given, Take&& take)
{
    // Many thousand pupils: their records are looked up once, not a list walk each.
    const RecordIndexPtr own = given != nullptr && given->lists() == &lists && given->of(instance)
                                   ? nullptr
                                   : std::make_shared<const RecordIndex>(lists, instance);
    const RecordIndex& index = own != nullptr ? *own : *given;
    const auto columns = static_cast<std::size_t>(SMSListColumns(exam));
    std::vector<SMSListCell> row(columns);
    // A large roll's look-ups miss the cache: made in one short pass before
    // the rows, they wait side by side instead of one after another, and
    // each is made once. A pupil without a sheet or a record has no row
    // (a null record here).
    struct Listed {
        const Student* student = nullptr;
        const Eval* eval = nullptr;
    };
    std::vector<Listed> listed(studentIds.size());
    for (std::size_t k = 0; k < listed.size(); ++k) {
        const Student* student = index.student(studentIds[k]);
        if (student != nullptr && index.scan(studentIds[k]) != nullptr) listed[k].student = student;
    }
    // The index holds a pupil by his id: his record need not be read for it.
    for (std::size_t k = 0; k < listed.size(); ++k)
        if (listed[k].student != nullptr) listed[k].eval = index.eval(studentIds[k]);
    // The texts every row repeats are made once; a roll comes school by
    // school and class by class, so theirs are made when the ids change.
    const std::u16string info = exam.Info.str();
    const std::u16string name = exam.ExamName.str();
    bool named = false;
    int schoolId = 0, classId = 0;
    const School* school = nullptr;
    const Class* cls = nullptr;
    std::u16string schoolName;
    BuildCount count(static_cast<int>(studentIds.size()));
    const std::size_t n = listed.size();
    // The first rows' records are asked for before the first row, as every
    // later row's are two strides before it.
    for (std::size_t k = 0; k < n && k < 2 * kFetchAhead; ++k) {
        FetchListedStudent(listed[k].student);
        FetchEval(listed[k].eval);
    }
    for (std::size_t k = 0; k < n && k < kFetchAhead; ++k) FetchFirstSection(listed[k].eval);
    for (std::size_t k = 0; k < n; ++k) {
        count.Step();
        // The pupil two strides on is asked for, the one a stride on has
        // his figures asked for: each row's reads are on their way by its turn.
        if (k + 2 * kFetchAhead < n) {
            FetchListedStudent(listed[k + 2 * kFetchAhead].student);
            FetchEval(listed[k + 2 * kFetchAhead].eval);
        }
        if (k + kFetchAhead < n) FetchFirstSection(listed[k + kFetchAhead].eval);
        const Student* student = listed[k].student;
        if (student == nullptr) continue;
        if (!named || student->ScID != schoolId) {
            schoolId = student->ScID;
            school = index.school(schoolId);
            schoolName = school != nullptr ? StripBracketPrefix(school->Name.view()) : std::u16string();
        }
        if (!named || student->CID != classId) {
            classId = student->CID;
            cls = index.cls(classId);
        }
        named = true;
        if (school != nullptr) row[0] = Text(schoolName);
        if (cls != nullptr) row[1] = Text(cls->ClassName.str());
        row[2] = Integer(student->ZembrikID);
        row[3] = Text(student->Name.str());
        row[4] = Text(student->Last.str());
        row[5] = Text(DigitsOnly(student->SMSID.view()));
        row[6] = Text(student->PName.str());
        row[7] = Text(student->PLast.str());
        row[8] = Text(DigitsOnly(student->PSMSID.view()));
        row[9] = Text(info);
        row[10] = Text(name);
        const Eval* eval = listed[k].eval;
        if (eval != nullptr && eval->sections.head != nullptr) Figures(row, exam, *eval->sections.head);
        take(row);
        for (SMSListCell& cell : row) cell = SMSListCell{};
    }
}

} // namespace

std::vector<std::vector<SMSListCell>> SMSListRows(const ListRegistry& lists, const Exam& exam,
                                                  const ExamInstance* instance, const std::vector<int>& studentIds,
                                                  const RecordIndex* given)
{
    std::vector<std::vector<SMSListCell>> rows;
    ForEachSMSListRow(lists, exam, instance, studentIds, given, [&](std::vector<SMSListCell>& row) {
        rows.emplace_back(std::make_move_iterator(row.begin()), std::make_move_iterator(row.end()));
    });
    return rows;
}

std::u16string SMSListCellText(const SMSListCell& cell)
{
    switch (cell.kind) {
    case SMSListCell::Kind::Text:
        return cell.text;
    case SMSListCell::Kind::Integer:
        return IntText(static_cast<long long>(cell.value));
    case SMSListCell::Kind::Number: {
        if (!cell.text.empty()) return cell.text;
        if (cell.decimals >= 0) return FixedNumber(cell.value, 1, cell.decimals);
        // As it comes: the shortest text that reads back as the value.
        std::u16string text = FixedNumber(cell.value, 1, 6);
        while (!text.empty() && text.back() == u'0') text.pop_back();
        if (!text.empty() && text.back() == u'.') text.pop_back();
        return text;
    }
    case SMSListCell::Kind::Empty:
        break;
    }
    return {};
}

FrameModel FillSMSListFrame(const ListRegistry& lists, const Exam& exam, const ExamInstance* instance,
                            const School* school, const std::vector<int>& studentIds, int left, int top,
                            const RecordIndex* index)
{
    constexpr int kRow = 17;
    constexpr int kGridTop = 26;
    FrameModel f;
    f.className = frame_class::kSMSListFrame;
    f.objectName = NameOf("SMS_%d", school != nullptr ? school->ScID : 0);
    f.x = left;
    f.y = top;
    f.background = colours::kWhite;
    const std::u16string name = school != nullptr ? StripBracketPrefix(school->Name.view()) : std::u16string(u"-");
    FrameItem header = PartItem("Header", ControlType::StaticText, 10, 4, 600, 18, name, FrameFont(13, true));
    header.color = colours::kNavy;
    f.add(std::move(header));

    const std::vector<std::u16string> titles = SMSListTitles(exam);
    GridModel g;
    g.name = "SMSListGrid";
    g.x = 10;
    g.y = kGridTop;
    g.font = FrameFont(11);
    const int columns = static_cast<int>(titles.size());
    g.resize(columns, 1, 40, kRow);
    g.colAlign.assign(static_cast<std::size_t>(columns), FrameAlign::Left);
    std::vector<int> widths(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        widths[static_cast<std::size_t>(c)] = WidthFor(titles[static_cast<std::size_t>(c)], true);
        FrameCell& cell = g.cell(c, 0);
        cell.text = titles[static_cast<std::size_t>(c)];
        cell.hasFont = true;
        cell.font = FrameFont(11, true);
        cell.hasBackground = true;
        cell.background = colours::kInfoBk;
    }
    // Row by row: a large roll's grid is written once through, and each
    // row's cells while they are at hand.
    g.cells.reserve(studentIds.size() + 1);
    g.rowHeights.reserve(studentIds.size() + 1);
    ForEachSMSListRow(lists, exam, instance, studentIds, index, [&](std::vector<SMSListCell>& row) {
        const int r = g.rowCount();
        g.setRowCount(r + 1);
        g.startRow(r, columns);
        std::vector<FrameCell>& cells = g.cells[static_cast<std::size_t>(r)];
        for (std::size_t c = 0; c < static_cast<std::size_t>(columns); ++c) {
            SMSListCell& value = row[c];
            // A text cell's words move to the grid; other cells are written out.
            cells[c].text = value.kind == SMSListCell::Kind::Text ? std::move(value.text) : SMSListCellText(value);
            widths[c] = std::max(widths[c], WidthFor(cells[c].text));
            if (value.kind == SMSListCell::Kind::Integer || value.kind == SMSListCell::Kind::Number)
                g.colAlign[c] = FrameAlign::Centre;
        }
    });
    for (std::size_t c = 0; c < static_cast<std::size_t>(columns); ++c) g.colWidths[c] = widths[c];
    g.w = 0;
    for (int w : g.colWidths) g.w += w + 1;
    g.h = g.rowCount() * (kRow + 1);
    f.w = std::max(g.x + g.w + 10, 620);
    f.h = g.y + g.h + 12;
    f.grids.push_back(std::move(g));
    return f;
}

} // namespace zembrik
