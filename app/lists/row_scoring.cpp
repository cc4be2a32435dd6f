#include "lists/row_scoring.h"

#include "model/exam_links.h"
#include "model/exam_lookups.h"
#include "model/record_copies.h"
#include "model/ui_text_format.h"
#include "scoring/coefficient_tables.h"
#include "scoring/national_scores.h"
#include "scoring/sheet_scoring.h"
#include "scoring/statistics_formulas.h"

#include <span>

namespace zembrik {
namespace {

bool InSlots(int sectionId) { return sectionId >= 1 && sectionId < kSectionSlots; }

double KindScore(Exam* exam, Scan* sheet, const SheetTally& t, const RowScoringInputs& inputs)
{
    static const CoefficientTables kNone{};
    const CoefficientTables& tables = inputs.tables != nullptr ? *inputs.tables : kNone;
    const std::span<const double> nets(t.sectionNets.data() + 1, kSectionSlots - 1);
    const std::span<const int> counts(t.sectionCounts.data() + 1, kSectionSlots - 1);
    switch (exam->Evaluation) {
    case 1:
        return ComputeSbsScore(tables, exam, nets, counts, exam->GradeID);
    case 8:
        return ComputeSbs700WeightedScore(tables, exam, nets, counts, exam->GradeID);
    case 2:
        return ComputeYgsScore(tables, nets, counts, 1);
    case 9:
        return ComputeTytScore(tables, nets, counts, 1);
    case 10:
        return ComputeAytScore(tables, nets, counts, 1);
    case 11:
        return ComputeAytLanguageScore(tables, nets, counts, 1);
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        return ComputeLysScore(tables, nets, counts, exam->Evaluation - 2);
    case 0:
        return ComputeStudentScore(exam, sheet, inputs.defaultSectionText);
    default:
        return NetPercentScore(t.net, t.N);
    }
}

} // namespace

bool HasOpenEndedQuestions(const Exam& exam) { return exam.essays.head != nullptr; }

SheetTally ScoreSheet(Exam* exam, Scan* sheet, const RowScoringInputs& inputs, bool withMarks)
{
    SheetTally t;
    const AnswerKey* key = KeyOfSheet(exam, sheet);
    if (key == nullptr) return t;
    t.scored = true;
    t.key = key;
    EnsureDefaultSection(exam, inputs.defaultSectionText);
    // The weighted score shares each section's value over its questions
    // that are not cancelled.
    if (exam->Evaluation == 0) CountValidQuestionsPerSection(exam);
    const bool national = IsNationalEvaluation(exam->Evaluation);

    int q = 0;
    for (const Section* section = exam->sections.head; section != nullptr; section = section->next) {
        int right = 0, wrong = 0, blank = 0, fibRight = 0, fibWrong = 0, fibBlank = 0, open = 0;
        double points = 0.0;
        for (int k = 0; k < section->NumQS; ++k, ++q) {
            QuestionMark m;
            m.key = CharAt(key->Answers, q);
            m.answer = CharAt(sheet->Answers, q);
            const Fib* fib = FindFibAtKeyPosition(exam, *key, q);
            const Essay* essay = fib == nullptr ? FindEssayAtKeyPosition(exam, *key, q) : nullptr;
            m.fillIn = fib != nullptr;
            m.open = essay != nullptr;
            if (m.key == u'*') {
                if (!national) {
                    m.kind = MarkKind::Cancelled;
                } else if (essay != nullptr) {
                    m.kind = MarkKind::CancelledOpen;
                    m.credit = 100;
                    ++open;
                    points += 1.0;
                } else {
                    m.kind = MarkKind::Right;
                    ++right;
                }
            } else if (fib != nullptr) {
                const Fib* answer = FindScanFib(sheet, fib->Section, fib->Index);
                const int verdict = answer != nullptr ? CheckFibAnswer(*answer, *fib) : 0;
                if (verdict == 1) {
                    m.kind = MarkKind::FibRight;
                    ++fibRight;
                } else if (verdict == 2) {
                    m.kind = MarkKind::FibWrong;
                    ++fibWrong;
                } else {
                    m.kind = MarkKind::FibBlank;
                    ++fibBlank;
                }
            } else if (essay != nullptr) {
                m.kind = MarkKind::Open;
                m.credit = EssayChoiceCredit(*essay, m.answer);
                ++open;
                points += m.credit / 100.0;
            } else if (m.answer == u'_') {
                m.kind = MarkKind::Blank;
                ++blank;
            } else if (m.answer != u'?' && m.answer == m.key) {
                m.kind = MarkKind::Right;
                ++right;
            } else {
                m.kind = MarkKind::Wrong;
                ++wrong;
            }
            if (withMarks) t.marks.push_back(m);
        }
        t.R += right;
        t.W += wrong;
        t.B += blank;
        t.FR += fibRight;
        t.FW += fibWrong;
        t.FB += fibBlank;
        t.E += open;
        t.P += points;
        if (InSlots(section->SectionID)) {
            const auto s = static_cast<std::size_t>(section->SectionID);
            t.sectionCounts[s] += right + wrong + blank + fibRight + fibWrong + fibBlank + open;
            const double base =
                exam->NumWPT <= 0 ? right + fibRight : right - static_cast<double>(wrong) / exam->NumWPT + fibRight;
            t.sectionNets[s] += base + points;
        }
    }
    t.N = t.R + t.W + t.B + t.FR + t.FW + t.FB + t.E;
    // The composite kinds leave fill-in rights out of a penalised net.
    const bool composite = exam->Evaluation == 1 || exam->Evaluation == 2 || exam->Evaluation == 8 ||
                           (exam->Evaluation >= 9 && exam->Evaluation <= 11);
    double net = 0.0;
    if (exam->NumWPT > 0)
        net = t.R - static_cast<double>(t.W) / exam->NumWPT + (composite ? 0 : t.FR);
    else
        net = t.R + t.FR;
    t.net = net + t.P;
    t.score = KindScore(exam, sheet, t, inputs);
    return t;
}

ResultCells ResultColumnTexts(const Exam& exam, const SheetTally& t)
{
    ResultCells out;
    out.cells[0] = FormatUiText(u"%d", {std::int64_t{t.R + t.FR}});
    out.cells[1] = FormatUiText(u"%d", {std::int64_t{t.W + t.FW}});
    out.cells[2] = FormatUiText(u"%d", {std::int64_t{t.B + t.FB}});
    if (HasOpenEndedQuestions(exam)) out.cells[3] = FormatUiText(u"%d", {std::int64_t{t.E}});
    out.cells[4] = FormatUiText(u"%4.2f", {t.net});
    const char16_t* format = exam.Evaluation == 1 || exam.Evaluation == 8 ? u"%7.4f"
                             : exam.Evaluation == 0                       ? u"%7.3f"
                                                                          : u"%4.2f";
    out.cells[5] = FormatUiText(format, {t.score});
    return out;
}

} // namespace zembrik
