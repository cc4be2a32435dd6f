/*
 * Scores an answer sheet against the key of its booklet and writes the result as the six texts of
 * a list row. A SheetListScorer serves many sheets of one exam and builds its lookups, question
 * walks and engines on first need, then reuses them. Generic evaluation kinds without marks take
 * their tally straight from the engine's records. Otherwise the questions are judged one by one,
 * and the score then comes from the national composites, the generic engine or the grade-level
 * norms. ResultColumnTexts turns the finished tally into text.
 */
#include "lists/row_scoring.h"

#include "model/exam_links.h"
#include "model/exam_lookups.h"
#include "model/number_text.h"
#include "model/record_copies.h"
#include "model/ui_text_format.h"
#include "scoring/coefficient_tables.h"
#include "scoring/generic_engine.h"
#include "scoring/grade_level_engine.h"
#include "scoring/national_scores.h"
#include "scoring/sheet_scoring.h"
#include "scoring/statistics_formulas.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

namespace zembrik {
namespace {

// Slot 0 belongs to no section, so a section id is usable as an index from 1 to kSectionSlots - 1.
bool InSlots(int sectionId) { return sectionId >= 1 && sectionId < kSectionSlots; }

// The counts and nets of a sheet's records: the whole exam's first, then
// each section's.
void TallyRecords(const Eval& eval, SheetTally& t)
{
    // The first record covers the whole exam and must exist. Only the records after it are
    // sections, so adding it to the section slots would count everything twice.
    const EvalSect* whole = eval.sections.head;
    t.R = whole->Correct;
    t.W = whole->Wrong;
    t.B = whole->Empty;
    t.FR = whole->FibCorrect;
    t.FW = whole->FibWrong;
    t.FB = whole->FibEmpty;
    t.E = whole->OpenCount;
    t.P = whole->OpenPoints;
    t.N = t.R + t.W + t.B + t.FR + t.FW + t.FB + t.E;
    for (const EvalSect* r = whole->next; r != nullptr; r = r->next) {
        if (!InSlots(r->SectionID)) continue;
        const auto s = static_cast<std::size_t>(r->SectionID);
        t.sectionCounts[s] +=
            r->Correct + r->Wrong + r->Empty + r->FibCorrect + r->FibWrong + r->FibEmpty + r->OpenCount;
        t.sectionNets[s] += r->Net;
    }
}

// Kind 12 is neither national nor generic: it is the one scored against grade-level norms.
bool IsGenericKind(int kind) { return !IsNationalEvaluation(kind) && kind != 12; }

// The national composites from the section nets; the generic kinds score as
// their engine does.
double NationalScore(const Exam* exam, const SheetTally& t, const RowScoringInputs& inputs)
{
    static const CoefficientTables kNone{};
    const CoefficientTables& tables = inputs.tables != nullptr ? *inputs.tables : kNone;
    // The spans start at slot 1, so element 0 is section 1 and element i is section i + 1.
    const std::span<const double> nets(t.sectionNets.data() + 1, kSectionSlots - 1);
    const std::span<const int> counts(t.sectionCounts.data() + 1, kSectionSlots - 1);
    switch (exam->Evaluation) {
    case 2:
        return ComputeYgsScore(tables, nets, counts, 1);
    case 9:
        return ComputeTytScore(tables, nets, counts, 1);
    case 10:
        return ComputeAytScore(tables, nets, counts, 1);
    case 11:
        return ComputeAytLanguageScore(tables, nets, counts, 1);
    default:
        // The remaining national kinds share one formula, selected by the last argument: kind 5
        // passes 3.
        return ComputeLysScore(tables, nets, counts, exam->Evaluation - 2);
    }
}

} // namespace

// The norms are made again when the sheets, the exam's definition or the
// roster is newer than what they were made from.
struct GradeLevelNormsMemo {
    const Exam* exam = nullptr;
    const ExamInstance* instance = nullptr;
    StatisticsInputs inputs;
    GradeLevelNorms norms;

    const GradeLevelNorms& of(Exam* e, ExamInstance* i)
    {
        const StatisticsInputs now = StatisticsInputsOf(e, *i);
        // One exam and sitting are remembered at a time, so alternating between two sittings
        // rebuilds the norms on each change. The returned reference is to the memo's own storage,
        // which the next rebuild overwrites.
        if (e != exam || i != instance || !(now == inputs)) {
            BuildGradeLevelNorms(e, i, norms);
            exam = e;
            instance = i;
            inputs = now;
        }
        return norms;
    }
};

std::shared_ptr<GradeLevelNormsMemo> NewGradeLevelNormsMemo() { return std::make_shared<GradeLevelNormsMemo>(); }

bool HasOpenEndedQuestions(const Exam& exam) { return exam.essays.head != nullptr; }

// The scorer and all it has cached end with this call. For a list of sheets, one SheetListScorer
// kept across them avoids rebuilding the lookups per sheet.
SheetTally ScoreSheet(Exam* exam, Scan* sheet, const RowScoringInputs& inputs, bool withMarks)
{
    return SheetListScorer(exam, inputs).score(sheet, withMarks);
}

SheetListScorer::SheetListScorer(Exam* exam, const RowScoringInputs& inputs) : exam_(exam), inputs_(inputs)
{
    context_.tables = inputs.tables;
    context_.defaultSectionText = inputs.defaultSectionText;
}

// Defaulted here, where the engine headers are included, because unique_ptr needs the complete
// type to delete what it holds.
SheetListScorer::~SheetListScorer() = default;

// The map is filled on first use and not refreshed once it has entries, so sheets added to the
// exam later are not found. A sheet outside every known sitting gives null.
ExamInstance* SheetListScorer::sittingOf(const Scan* sheet)
{
    // Every sheet of the exam's sittings at once: a list asks for many.
    if (sittings_.empty())
        for (ExamInstance* instance = exam_->instances.head; instance != nullptr; instance = instance->next)
            for (const Scan* s = instance->scans.head; s != nullptr; s = s->next) sittings_.try_emplace(s, instance);
    const auto it = sittings_.find(sheet);
    return it != sittings_.end() ? it->second : nullptr;
}

GenericSheetScores& SheetListScorer::genericScores()
{
    if (generic_ == nullptr) generic_ = std::make_unique<GenericSheetScores>(exam_, 0, context_);
    return *generic_;
}

GradeLevelSheetScores& SheetListScorer::levelScores(ExamInstance* sitting)
{
    // The engine is kept for one sitting, so sheets that arrive grouped by sitting share it, while
    // a change of sitting builds it anew.
    if (level_ == nullptr || sitting != levelSitting_) {
        // The norms of the sheet's whole sitting.
        const GradeLevelNorms* norms = nullptr;
        if (inputs_.gradeLevelNorms) {
            norms = &inputs_.gradeLevelNorms->of(exam_, sitting);
        } else {
            // Without a shared memo the norms go into a member, so they stay valid after this call
            // for the engine built on them.
            BuildGradeLevelNorms(exam_, sitting, ownNorms_);
            norms = &ownNorms_;
        }
        level_ = std::make_unique<GradeLevelSheetScores>(exam_, *norms);
        levelSitting_ = sitting;
    }
    return *level_;
}

SheetTally SheetListScorer::score(Scan* sheet, bool withMarks)
{
    Exam* exam = exam_;
    const RowScoringInputs& inputs = inputs_;
    SheetTally t;
    // The callback runs before the key is looked up, so it also hears of sheets that turn out to
    // have no key.
    if (inputs.onSheetScored) inputs.onSheetScored(*sheet);
    const AnswerKey* key = BookletOfSheet(exam, sheet).key;
    if (key == nullptr) return t;
    t.scored = true;
    t.key = key;
    // This runs once, at the first sheet that has a key. The default section and the weights must
    // be in place before the items and the engines are built from the exam.
    if (!items_) {
        EnsureDefaultSection(exam, inputs.defaultSectionText);
        // The weights as every scoring reads them.
        PrepareScoreWeights(exam);
        items_.emplace(exam);
    }
    // The generic kinds' counts and nets are those of the engine's records
    // of the sheet: the questions are judged once.
    if (!withMarks && IsGenericKind(exam->Evaluation)) {
        const OneSheetScore r = genericScores().score(sheet, [&t](const Eval& eval) { TallyRecords(eval, t); });
        t.net = r.net;
        t.score = r.score;
        return t;
    }
    const bool national = IsNationalEvaluation(exam->Evaluation);
    SheetItems& items = *items_;

    // Counted as the engines count (SectionWalk); the marks stay in the
    // sheet's own order.
    auto [at, added] = walks_.try_emplace(key);
    if (added) at->second = SectionWalk(exam, *key);
    const std::vector<int>& walk = at->second;
    if (withMarks) t.marks.resize(walk.size());
    std::size_t n = 0;
    for (const Section* section = exam->sections.head; section != nullptr; section = section->next) {
        int counts[7] = {}; // by Verdict
        double points = 0.0;
        for (int k = 0; k < section->NumQS; ++k, ++n) {
            // n runs on across the sections, while q is the position on the sheet. If walk[n] is
            // 7, key and answer are read at 7 and the mark is stored in marks[7].
            const int q = walk[n];
            QuestionMark m;
            m.key = CharAt(key->Answers, q);
            m.answer = CharAt(sheet->Answers, q);
            const Fib* fib = items.fibAt(*key, q);
            // Fill-in takes precedence: a question is looked up as open-ended only when it is not
            // a fill-in.
            const Essay* essay = fib == nullptr ? items.essayAt(*key, q) : nullptr;
            m.fillIn = fib != nullptr;
            m.open = essay != nullptr;
            const QuestionVerdict v = JudgeQuestion(exam, items, *key, *sheet, q);
            m.verdict = v;
            // A cancelled question enters no counter, so it is missing from N and from the
            // section's count as well.
            if (v.kind != Verdict::Cancelled) ++counts[static_cast<int>(v.kind)];
            if (v.kind == Verdict::Open) {
                // An open question that is cancelled still counts as open and shows full credit.
                // The points come from the verdict's fraction, not from this displayed credit.
                m.credit = v.cancelled ? 100 : EssayChoiceCredit(*essay, m.answer);
                points += v.fraction;
            }
            if (withMarks) t.marks[static_cast<std::size_t>(q)] = m;
        }
        const int right = counts[static_cast<int>(Verdict::Right)];
        const int wrong = counts[static_cast<int>(Verdict::Wrong)];
        const int fibRight = counts[static_cast<int>(Verdict::FibRight)];
        t.R += right;
        t.W += wrong;
        t.B += counts[static_cast<int>(Verdict::Blank)];
        t.FR += fibRight;
        t.FW += counts[static_cast<int>(Verdict::FibWrong)];
        t.FB += counts[static_cast<int>(Verdict::FibBlank)];
        t.E += counts[static_cast<int>(Verdict::Open)];
        t.P += points;
        // A section whose id has no slot still counts in the exam totals above; only its own count
        // and net are left out.
        if (InSlots(section->SectionID)) {
            const auto s = static_cast<std::size_t>(section->SectionID);
            for (int c : counts) t.sectionCounts[s] += c;
            t.sectionNets[s] += SheetNet(right, fibRight, points, wrong, exam->NumWPT);
        }
    }
    t.N = t.R + t.W + t.B + t.FR + t.FW + t.FB + t.E;
    // The net is worked out from the exam totals, not by adding up the section nets. National
    // kinds keep this value, while the engine branches below replace it.
    t.net = SheetNet(t.R, t.FR, t.P, t.W, exam->NumWPT);
    if (national) {
        t.score = NationalScore(exam, t, inputs);
    } else if (IsGenericKind(exam->Evaluation)) {
        // The reports' own scoring of the sheet, so the list never shows
        // another figure.
        const OneSheetScore r = genericScores().score(sheet);
        t.net = r.net;
        t.score = r.score;
    } else if (ExamInstance* instance = sittingOf(sheet)) {
        // Grade-level: the run's score against the norms of the sheet's
        // whole instance.
        const OneSheetScore r = levelScores(instance).score(sheet);
        t.net = r.net;
        t.score = r.score;
    }
    return t;
}

ResultCells ResultColumnTexts(const Exam& exam, const SheetTally& t)
{
    // A list of a hundred thousand pupils writes these six times each: the
    // counts and the score go straight to their text, as "%d" and "%7.3f"
    // write them.
    ResultCells out;
    out.cells[0] = FormatIntU(t.R + t.FR);
    out.cells[1] = FormatIntU(t.W + t.FW);
    out.cells[2] = FormatIntU(t.B + t.FB);
    // The cell stays empty for exams without open-ended questions, which keeps them apart from a
    // sheet with a count of 0.
    if (HasOpenEndedQuestions(exam)) out.cells[3] = FormatIntU(t.E);
    out.cells[4] = SheetNetText(t.net);
    struct ScoreFormat {
        const char16_t* format;
        std::size_t width;
        int decimals;
    };
    // Width and decimals must agree with the format string beside them, since finite scores use
    // the numbers and the others use the string.
    const ScoreFormat f = exam.Evaluation == 1 || exam.Evaluation == 8 ? ScoreFormat{u"%7.4f", 7, 4}
                          : exam.Evaluation == 0                       ? ScoreFormat{u"%7.3f", 7, 3}
                                                                       : ScoreFormat{u"%4.2f", 4, 2};
    if (!std::isfinite(t.score)) {
        out.cells[5] = FormatUiText(f.format, {t.score});
        return out;
    }
    std::u16string& score = out.cells[5];
    score = FormatFixedU(t.score, f.decimals);
    // Padding applies only to short texts. With width 7 and three decimals, 95.5 becomes "95.500"
    // and gets one space; with width 4, "95.50" is already longer and stays whole. Without the
    // test the unsigned subtraction would wrap to a huge count.
    if (score.size() < f.width) score.insert(0, f.width - score.size(), u' ');
    return out;
}

} // namespace zembrik
