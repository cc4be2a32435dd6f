/*
 * Scores the answer sheets of one exam and turns a whole sitting into statistics. A scorer bound
 * to the exam judges a sheet question by question along its key's walk, fills one record for the
 * whole sheet and one per section, and sets the final Score from the SBS figures, the question
 * weights or the net. EvaluateGenericInstance keeps these records in the instance and passes them
 * to the group statistics, while the one-sheet entry points run the same scorer on scratch records
 * and return a few numbers. Score weights must be prepared before the first sheet, because the
 * scorer remembers what it derives from them.
 */
#include "scoring/generic_engine.h"

#include "model/exam_links.h"
#include "scoring/group_statistics.h"
#include "scoring/national_scores.h"
#include "scoring/sheet_acceptance.h"
#include "scoring/sheet_scoring.h"
#include "scoring/statistics_formulas.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace zembrik {

namespace {

// Standard score on the scale with mean 50 and deviation 10: a net at the mean gives 50, one
// deviation above it 60.
double SS(double x, double mean, double std) { return StandardScore(x, mean, std, 50.0, 10.0); }

// Scores any number of sheets of one exam. Walks, step weights and the weighted flag are worked
// out once and reused, so the exam's sections, keys and weights must not change while a scorer is
// in use.
class SheetScorer {
public:
    // `withCells`: the sheet's topic and subsection cells are made and
    // counted (the statistics read them; a sheet's score does not).
    SheetScorer(Exam* exam, const ScoringContext& context, int ownExamFlag, StatisticsRecycler& records,
                bool withCells = true)
        : exam_(exam), context_(context), ownExamFlag_(ownExamFlag), records_(records), withCells_(withCells),
          cellSlots_(exam, false), walks_(exam)
    {}

    Eval* score(const Scan* sheet, const AnswerKey* key, int evaluatedAt);
    Exam* exam() const { return exam_; }

private:
    // What a right and a wrong answer change the weighted score by at each
    // step of a key's walk; `adds` is 0 where the question carries no weight.
    struct StepWeights {
        std::vector<char> adds;
        std::vector<double> gain, loss;
    };
    const StepWeights& stepWeights(const AnswerKey& key, const std::vector<int>& walk);
    // `n` and `sheetValid` run on from section to section: the first is the position in the key's
    // walk, the second the number of questions not cancelled so far on the sheet.
    void scoreSection(const Section& section, EvalSect& r, EvalSect& whole, const Scan& sheet, const AnswerKey& key,
                      const std::vector<int>& walk, const StepWeights& steps, int& n, int& sheetValid);
    void sbsScores(const Section& section, EvalSect& r, EvalSect& whole, int valid);

    Exam* exam_;
    // Held by reference, like the records below, so both must outlive the scorer.
    const ScoringContext& context_;
    int ownExamFlag_;
    StatisticsRecycler& records_;
    bool withCells_;
    KeyCellSlots cellSlots_;
    SectionWalks walks_;
    // Looked up by the key's address. Adding a key can move the entries, so a returned reference
    // holds only until the next new key; a sheet uses just one.
    std::vector<std::pair<const AnswerKey*, StepWeights>> stepWeights_;
    RecordCells cells_;
    // Made with the first sheet, once the exam surely has its sections.
    SheetItems& items()
    {
        if (!items_) items_.emplace(exam_);
        return *items_;
    }
    std::optional<SheetItems> items_;
    bool weightedKnown_ = false;
    bool weighted_ = false;
    // Sums of the sheet in hand: openPoints_ restarts with each section, the other three with each
    // sheet.
    double openPoints_ = 0.0;
    double allOpenPoints_ = 0.0;
    double max_ = 0.0;
    double min_ = 0.0;
};

Eval* SheetScorer::score(const Scan* sheet, const AnswerKey* key, int evaluatedAt)
{
    // Must come before the walks, the weights and the section loop, which all go by the exam's
    // section list.
    EnsureDefaultSection(exam_, context_.defaultSectionText);
    if (!weightedKnown_) {
        weighted_ = HasScoreWeights(*exam_);
        weightedKnown_ = true;
    }
    Eval* eval = records_.newEval();
    eval->SID = sheet->SID;
    eval->EvaluatedAt = evaluatedAt;
    // The whole-sheet record is appended before the section records, so it is the head of the
    // list; ScratchScores::keep relies on that.
    EvalSect* whole = AppendEvalSect(eval, records_.newEvalSect());

    allOpenPoints_ = 0.0;
    max_ = 0.0;
    min_ = 0.0;
    const std::vector<int>& walk = walks_.of(*key);
    const StepWeights& steps = stepWeights(*key, walk);
    int n = 0;
    int sheetValid = 0;
    const bool sbs = exam_->Evaluation == 1 || exam_->Evaluation == 8;
    for (const Section* section = exam_->sections.head; section != nullptr; section = section->next) {
        EvalSect* r = records_.newEvalSect();
        r->SectionID = section->SectionID;
        // The growth of sheetValid over the call is the section's own count of valid questions.
        const int before = sheetValid;
        scoreSection(*section, *r, *whole, *sheet, *key, walk, steps, n, sheetValid);
        if (sbs) sbsScores(*section, *r, *whole, sheetValid - before);
        AppendEvalSect(eval, r);
    }

    const int d = exam_->NumWPT;
    // The whole net is worked out from the sheet's total counts, not by adding the section nets.
    whole->Net = SheetNet(whole->Correct, whole->FibCorrect, allOpenPoints_, whole->Wrong, d);
    // For Evaluation 1 this stretches min_..max_ to 100..500: TASP 350 between 100 and 600 gives
    // 250 * 400 / 500 + 100 = 300. Without a positive range, which also covers a sheet where no
    // section had figures, SBS is not set.
    if (sbs && max_ - min_ > 0.0)
        whole->SBS =
            exam_->Evaluation == 1 ? (whole->TASP - min_) * 400.0 / (max_ - min_) + 100.0 : double(whole->TASP);

    // Weighted scores were already summed in scoreSection and stay as they are. Otherwise a
    // section's net is taken as a percentage of the whole sheet's valid questions: a net of 8 on a
    // sheet with 40 gives 20, whatever the section's size.
    for (EvalSect* r = eval->sections.head; r != nullptr; r = r->next) {
        if (sbs)
            r->Score = r == whole ? whole->SBS : double(r->TASP);
        else if (!weighted_)
            r->Score = sheetValid > 0 ? r->Net * 100.0 / sheetValid : 0.0;
    }
    return eval;
}

const SheetScorer::StepWeights& SheetScorer::stepWeights(const AnswerKey& key, const std::vector<int>& walk)
{
    const auto made = std::find_if(stepWeights_.begin(), stepWeights_.end(),
                                   [&key](const auto& entry) { return entry.first == &key; });
    if (made != stepWeights_.end()) return made->second;
    StepWeights steps;
    steps.adds.assign(walk.size(), 0);
    steps.gain.assign(walk.size(), 0.0);
    steps.loss.assign(walk.size(), 0.0);
    const int d = exam_->NumWPT;
    std::size_t n = 0;
    for (const Section* section = exam_->sections.head; section != nullptr; section = section->next) {
        // The section's weight for a question with and without its own
        // weight, and the value of a question without one.
        const double weightWithValue = SectionWeightFraction(*exam_, *section, 1.0);
        const double weightWithoutValue = SectionWeightFraction(*exam_, *section, 0.0);
        const double perValidQuestion = section->ValidQS > 0 ? 1.0 / section->ValidQS : 0.0;
        // `n` is not reset between sections, so the tables are indexed by walk step, the same way
        // scoreSection reads them. Sections longer than the walk stop at its end.
        for (int k = 1; k <= section->NumQS && n < walk.size(); ++k, ++n) {
            const int p = walk[n];
            const bool inKey = p >= 0 && p < kMaxKeyQuestions;
            double v = key.QWs != 0 && inKey ? key.Qweights[p] : 0.0;
            const double w = v > 0.0 ? weightWithValue : weightWithoutValue;
            // A question without its own weight gets an equal share of the section. With a section
            // weight of 0.4 and 20 valid questions, v is 0.05 and the gain 100 * 0.4 * 0.05 = 2;
            // with NumWPT 4 the loss is -0.5.
            if (w > 0.0 && v == 0.0) v = perValidQuestion;
            if (w <= 0.0 || v <= 0.0) continue;
            steps.adds[n] = 1;
            steps.gain[n] = 100.0 * w * v;
            // With NumWPT below 1 wrong answers cost nothing and the loss stays 0.
            if (d >= 1) steps.loss[n] = -100.0 * w * v / d;
        }
    }
    return stepWeights_.emplace_back(&key, std::move(steps)).second;
}

void SheetScorer::scoreSection(const Section& section, EvalSect& r, EvalSect& whole, const Scan& sheet,
                               const AnswerKey& key, const std::vector<int>& walk, const StepWeights& steps, int& n,
                               int& sheetValid)
{
    const bool weighted = weighted_;
    const int d = exam_->NumWPT;
    double openScore = 0.0;
    openPoints_ = 0.0;
    // Topic and subsection cells belong to one section record, so they are pointed at the new one
    // before any question is counted.
    if (withCells_) cells_.reset(&r, cellSlots_.of(key));
    SheetItems& sheetItems = items();
    // Summed in registers, in the same order: the stores to the records
    // between the questions would otherwise pin them to memory.
    double sectionScore = r.Score;
    double wholeScore = whole.Score;
    for (int k = 1; k <= section.NumQS; ++k, ++n) {
        const int p = walk[static_cast<std::size_t>(n)];
        const QuestionVerdict verdict = JudgeQuestion(exam_, sheetItems, key, sheet, p);
        // A cancelled question counts nowhere, yet the loop header still advances `n`, which keeps
        // later questions on their own step.
        if (verdict.kind == Verdict::Cancelled) continue;
        ++sheetValid;
        EvalTopic* topic = withCells_ ? cells_.topic(p, records_) : nullptr;
        EvalSubSect* subsect = withCells_ ? cells_.subsect(p, records_) : nullptr;

        if (verdict.kind == Verdict::Open) {
            const double fraction = verdict.fraction;
            // Open questions earn a fraction of their value, so they bypass the step tables; their
            // points are gathered apart and added after the loop.
            if (weighted) openScore += WeightedEssayScore(*exam_, key, section, p, fraction);
            openPoints_ += fraction;
            CountOpen(fraction, r, whole, topic, subsect);
            continue;
        }

        // A fill-in answer earns the question's value when right and, as in
        // the national formats, costs nothing when wrong.
        CountVerdict(verdict.kind, r, whole, topic, subsect);
        // Blank answers and wrong fill-ins get 0 and leave the weighted score alone; they have
        // still been counted above.
        const int sign = verdict.kind == Verdict::Right || verdict.kind == Verdict::FibRight ? 1
                         : verdict.kind == Verdict::Wrong                                    ? -1
                                                                                             : 0;
        if (!weighted || sign == 0 || (sign < 0 && d < 1)) continue;
        const auto step = static_cast<std::size_t>(n);
        if (steps.adds[step] == 0) continue;
        const double change = sign > 0 ? steps.gain[step] : steps.loss[step];
        sectionScore = sectionScore + change;
        wholeScore = wholeScore + change;
    }
    r.Score = sectionScore;
    whole.Score = wholeScore;
    r.Net = SheetNet(r.Correct, r.FibCorrect, openPoints_, r.Wrong, d);
    r.Score = r.Score + openScore;
    whole.Score = whole.Score + openScore;
    allOpenPoints_ += openPoints_;
}

// Works from r.Net, so scoreSection must have run for the section first. A section that returns
// early adds nothing to TASP, max_ or min_, which keeps the sheet's total and its range over the
// same sections.
void SheetScorer::sbsScores(const Section& section, EvalSect& r, EvalSect& whole, int valid)
{
    const CoefficientTables& tables = context_.coefficients();
    const int course = CourseOfSection(exam_, section.SectionID, ownExamFlag_);
    const SbsCoefficientRow* row = exam_->Evaluation == 1 ? FindSbsCoefficient(tables, exam_->GradeID, course)
                                                          : FindSbs700Coefficient(tables, exam_->GradeID, course);
    int national = 0;
    double floorNet = 0.0;
    // A course without national figures is scored like one without a row.
    if (row == nullptr || !SbsNationalFigures(exam_->GradeID, course, national, floorNet)) return;
    // Scales the national figures to the questions that counted here: with 10 valid questions
    // against 20 nationally, e is 0.5 and an accepted mean of 12 becomes 6.
    const double e = static_cast<double>(valid) / national;
    const double mean = e * row->ACCEPTED_MEAN;
    const double W = row->CRS_WEIGHT;
    r.HP = r.Net;
    r.SP = SS(r.HP, mean, row->ACCEPTED_STD);
    if (exam_->Evaluation == 1) {
        const int sections = exam_->sections.count;
        r.ASP = valid == 0 ? W : (sections == 5 || sections == 6 ? W * r.SP : 0.0);
    } else {
        // The share of the valid questions earned, times the course weight: weight 4 and a net of
        // 8 out of 10 give 4 * 100 * 8 / 10 = 320.
        r.ASP = valid > 0 ? W * 100.0 * r.HP / valid : 0.0;
    }
    r.TASP = double(r.ASP);
    whole.HP += r.HP;
    whole.TASP = whole.TASP + r.TASP;
    // The range that score() stretches SBS over: the top is a net equal to all valid questions,
    // the bottom the national floor net scaled by e, both weighted like the section itself.
    max_ += W * SS(valid, mean, row->ACCEPTED_STD);
    min_ += W * SS(e * floorNet, mean, row->ACCEPTED_STD);
}

} // namespace

// The numbers are copied out before the records go back, since they may be reused for the next
// sheet. The eval must not be touched afterwards.
OneSheetScore ScratchScores::keep(Eval* eval)
{
    const EvalSect* whole = eval->sections.head;
    const OneSheetScore out{true, whole->Score, whole->Net};
    records_.giveBack(eval);
    return out;
}

// `scratch` has to be declared before `scorer`: the scorer binds to its records while being
// constructed, and members are destroyed in reverse order.
struct GenericSheetScores::Run {
    Run(Exam* exam, int ownExamFlag, const ScoringContext& context)
        : scorer(exam, context, ownExamFlag, scratch.records(), false)
    {}
    ScratchScores scratch;
    SheetScorer scorer;
};

// Keeps a reference to the context and the exam pointer for its whole life, and expects the exam's
// weights to be prepared already.
GenericSheetScores::GenericSheetScores(Exam* exam, int ownExamFlag, const ScoringContext& context)
    : run_(std::make_unique<Run>(exam, ownExamFlag, context))
{}

// Defined here, where Run is complete, as the unique_ptr needs the full type to delete it.
GenericSheetScores::~GenericSheetScores() = default;

// `read` sees the full record before it is given back and must copy what it wants to keep. A sheet
// without a key returns the empty result and never reaches `read`.
OneSheetScore GenericSheetScores::score(Scan* sheet, const std::function<void(const Eval&)>& read)
{
    const AnswerKey* key = KeyOfSheet(run_->scorer.exam(), sheet);
    if (key == nullptr) return {};
    Eval* eval = run_->scorer.score(sheet, key, 0);
    if (read) read(*eval);
    return run_->scratch.keep(eval);
}

OneSheetScore ScoreGenericSheet(Exam* exam, Scan* sheet, int ownExamFlag, const ScoringContext& context,
                                bool weightsPrepared)
{
    // Checked before the weights are prepared, so a sheet without a key leaves the exam as it was.
    // Callers scoring many sheets pass weightsPrepared or hold one GenericSheetScores, which also
    // keeps the tables per key.
    if (KeyOfSheet(exam, sheet) == nullptr) return {};
    if (!weightsPrepared) PrepareScoreWeights(exam);
    return GenericSheetScores(exam, ownExamFlag, context).score(sheet);
}

double ComputeStudentScore(Exam* exam, Scan* sheet, std::u16string_view defaultSectionText)
{
    // A local context is enough because the scorer that refers to it ends within the call. Lists
    // stay unset and the exam is treated as not an own one.
    ScoringContext context;
    context.defaultSectionText = defaultSectionText;
    return ScoreGenericSheet(exam, sheet, 0, context).score;
}

// Evaluates a whole sitting in one pass over its scans, then builds the groups from the records
// made. Returns 1 even when no sheet is accepted.
int EvaluateGenericInstance(Exam* exam, ExamInstance* instance, int ownExamFlag, const ScoringContext& context)
{
    // The working tables come first: taken after the old statistics are
    // freed, their large blocks would make the allocator merge all those
    // small free blocks before it can reuse them.
    static const ListRegistry kNoLists;
    const ListRegistry& lists = context.lists != nullptr ? *context.lists : kNoLists;
    const RosterIndex roster(lists);
    SheetAcceptance acceptance(exam, roster);
    acceptance.sitting(instance);
    std::vector<EvaluatedStudent> students;
    students.reserve(static_cast<std::size_t>(instance->scans.count));

    StatisticsRecycler records(instance);
    PrepareScoreWeights(exam);
    // Read once, so the sheets and the group statistics carry the same time.
    const int evaluatedAt = static_cast<int>(context.now());
    SheetScorer scorer(exam, context, ownExamFlag, records);
    const AnswerKey* a = exam->answerKeys.head;
    // An exam without sections gains one for the first sheet.
    GroupCellSums cells(std::max(exam->sections.count, 1) + 1, a != nullptr && a->TEs != 0, a != nullptr && a->SEs != 0,
                        false);
    for (Scan* sheet = instance->scans.head; sheet != nullptr; sheet = sheet->next) {
        AcceptedSheet accepted;
        // A sheet that is not accepted gets no record and enters neither the student list nor the
        // cell sums.
        if (!acceptance.accept(sheet, accepted)) continue;
        Eval* eval = scorer.score(sheet, accepted.key, evaluatedAt);
        AppendEval(instance, eval);
        students.push_back({eval, accepted.student->ScID, accepted.student->CID});
        cells.add(*eval, accepted.student->ScID, accepted.student->CID);
    }

    GroupRules rules;
    rules.orderCalcMethod = context.orderCalcMethod;
    rules.evaluatedAt = evaluatedAt;
    rules.exam = exam;
    // The section count is read again here, after the loop, so that it includes a default section
    // added meanwhile. `students` is moved away and must not be used after this.
    GroupStatistics groups(instance, roster, std::move(students), exam->sections.count + 1, rules, records);
    groups.buildPass(0);
    groups.sumCells(cells);
    return 1;
}

} // namespace zembrik
