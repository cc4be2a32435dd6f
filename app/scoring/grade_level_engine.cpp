/*
 * Scores a sheet against the results of its whole instance, which takes two passes over the
 * sheets. RebuildSbs700Norms first judges the counted sheets and keeps each section's mean,
 * deviation and smallest net; GradeLevelScorer then turns a sheet's nets into weighted standard
 * scores and places their sum on the SBS scale. The full run links the resulting records to the
 * instance and hands them on for ranks and group averages, while the single-sheet functions put
 * the same scorer on scratch records. Norms must therefore be complete before the first sheet is
 * scored.
 */
#include "scoring/grade_level_engine.h"

#include "model/exam_links.h"
#include "model/exam_lookups.h"
#include "scoring/group_statistics.h"
#include "scoring/sheet_acceptance.h"
#include "scoring/sheet_scoring.h"
#include "scoring/statistics_formulas.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace zembrik {

namespace {

// The sheet's own score and both ends of the scale go through this one call with the same 50 and
// 10, so their weighted sums can be subtracted from one another.
double SS(double x, double mean, double std) { return StandardScore(x, mean, std, 50.0, 10.0); }

} // namespace

void RebuildSbs700Norms(Exam* exam, ExamInstance* instance, CoefficientTables& norms,
                        std::unordered_map<int, double>& smallestNets)
{
    smallestNets.clear();
    FreeSbs700Coefficients(norms);
    const int sections = exam->sections.count;
    // A replaced sheet would weigh its student twice in the norms.
    const CountedSheets counted(exam, instance);
    // Sizes the columns of `nets`; the loop below has to apply the same counts() test, or `index`
    // would run past a section's column.
    const int sheets = counted.count();
    // Nets by section (exam order) and sheet; a sheet without a key keeps 0.
    std::vector<double> nets(static_cast<std::size_t>(sections) * sheets, 0.0);
    SheetItems items(exam);
    SectionWalks walks(exam);
    int index = -1;
    for (Scan* sheet = instance->scans.head; sheet != nullptr; sheet = sheet->next) {
        if (!counted.counts(sheet)) continue;
        // Advances before the key is looked up, so a sheet without a key still takes a place: its
        // 0 enters the mean and the deviation and can become the smallest net.
        ++index;
        const AnswerKey* key = KeyOfSheet(exam, sheet);
        if (key == nullptr) continue;
        const std::vector<int>& walk = walks.of(*key);
        // Runs on across the sections, since the walk lists the questions of all sections end to
        // end: after a section of 20 questions the next one starts at walk[20].
        std::size_t q = 0;
        int s = 0;
        for (const Section* section = exam->sections.head; section != nullptr; section = section->next, ++s) {
            // Judged as the nets of the run judge them.
            int correct = 0;
            int fibCorrect = 0;
            int wrong = 0;
            double points = 0.0;
            for (int n = 0; n < section->NumQS; ++n, ++q) {
                const int p = walk[q];
                const QuestionVerdict v = JudgeQuestion(exam, items, *key, *sheet, p);
                correct += v.kind == Verdict::Right ? 1 : 0;
                fibCorrect += v.kind == Verdict::FibRight ? 1 : 0;
                wrong += v.kind == Verdict::Wrong ? 1 : 0;
                points += v.fraction;
            }
            // One section's nets lie side by side: with 3 sheets, section 1 of the third sheet
            // goes to 1 * 3 + 2 = 5.
            nets[static_cast<std::size_t>(s) * sheets + index] =
                SheetNet(correct, fibCorrect, points, wrong, exam->NumWPT);
        }
    }
    int s = 0;
    for (const Section* section = exam->sections.head; section != nullptr; section = section->next, ++s) {
        double mean = 0.0;
        double std = 0.0;
        double smallest = 0.0;
        // Without sheets the division and the dereferenced minimum would be undefined; the section
        // then gets a row of zeros.
        if (sheets > 0) {
            const double* v = nets.data() + static_cast<std::size_t>(s) * sheets;
            double sum = 0.0;
            for (int i = 0; i < sheets; ++i) sum += v[i];
            mean = sum / sheets;
            double squares = 0.0;
            for (int i = 0; i < sheets; ++i) squares += (v[i] - mean) * (v[i] - mean);
            // The deviation of the whole population, divided by the count and not by one less:
            // nets 10, 20 and 30 give mean 20 and sqrt(200 / 3), about 8.16.
            std = std::sqrt(squares / sheets);
            smallest = *std::min_element(v, v + sheets);
        }
        smallestNets[section->SectionID] = smallest;
        auto* row = new SbsCoefficientRow{};
        row->INSTANCE_ID = instance->InstanceID;
        row->GRADE_ID = exam->GradeID;
        row->CRS_ID = section->SectionID;
        // A section of weight 0 adds nothing to the sheet's sum or to either end of the scale.
        row->CRS_WEIGHT = section->ScholarshipWeight;
        row->ACCEPTED_MEAN = mean;
        row->ACCEPTED_STD = std;
        AppendSbs700Coefficient(norms, row);
    }
}

namespace {

// One sheet scored against the norms of its whole instance.
class GradeLevelScorer {
public:
    // The norms belong to the run: the shared table stays as loaded.
    GradeLevelScorer(Exam* exam, const GradeLevelNorms& norms, StatisticsRecycler& records)
        : exam_(exam), records_(records), norms_(norms.rows), smallestNets_(norms.smallestNets)
    {}

    // `key` must be the key of this sheet's booklet. The returned record is linked nowhere yet:
    // the caller appends it to the instance or has it read and taken back.
    Eval* score(const Scan& sheet, const AnswerKey& key, int evaluatedAt)
    {
        Eval* eval = records_.newEval();
        eval->SID = sheet.SID;
        eval->EvaluatedAt = evaluatedAt;
        // The whole-exam record has to come first, because GroupStatistics takes the records by
        // place and reads place 0 as the whole exam.
        EvalSect* whole = AppendEvalSect(eval, records_.newEvalSect());
        double upper = 0.0;
        double lower = 0.0;
        double allPoints = 0.0;
        const std::vector<int>& walk = walks_.of(key);
        std::size_t q = 0;
        for (const Section* section = exam_->sections.head; section != nullptr; section = section->next) {
            EvalSect* r = records_.newEvalSect();
            r->SectionID = section->SectionID;
            cells_.reset(r, cellSlots_.of(key));
            double points = 0.0;
            int counted = 0;
            for (int n = 0; n < section->NumQS; ++n, ++q) {
                const int p = walk[q];
                const QuestionVerdict verdict = JudgeQuestion(exam_, items(), key, sheet, p);
                // Skipped before `counted` grows, so a cancelled question also lowers the best
                // possible net: 20 questions with one cancelled leave 19. The walk index still
                // moves on in the loop header.
                if (verdict.kind == Verdict::Cancelled) continue;
                ++counted;
                EvalTopic* topic = cells_.topic(p, records_);
                EvalSubSect* subsect = cells_.subsect(p, records_);
                // An open question enters the net through its points and CountOpen, and must not
                // reach CountVerdict as well.
                if (verdict.kind == Verdict::Open) {
                    points += verdict.fraction;
                    CountOpen(verdict.fraction, *r, *whole, topic, subsect);
                    continue;
                }
                CountVerdict(verdict.kind, *r, *whole, topic, subsect);
            }
            r->Net = SheetNet(r->Correct, r->FibCorrect, points, r->Wrong, exam_->NumWPT);
            allPoints += points;
            // A section without a row keeps its net and counts, but adds nothing to the weighted
            // sum or to the ends of the scale.
            if (const SbsCoefficientRow* row = FindSbs700Coefficient(norms_, exam_->GradeID, section->SectionID)) {
                const double w = row->CRS_WEIGHT;
                r->HP = r->Net;
                r->SP = SS(r->HP, row->ACCEPTED_MEAN, row->ACCEPTED_STD);
                r->ASP = w * r->SP;
                r->TASP = double(r->ASP);
                whole->HP += r->HP;
                whole->TASP = whole->TASP + r->TASP;
                // The best net is every counted question right, so this end depends on the sheet's
                // own key.
                upper += w * SS(counted, row->ACCEPTED_MEAN, row->ACCEPTED_STD);
                const auto smallest = smallestNets_.find(section->SectionID);
                lower += w * SS(smallest != smallestNets_.end() ? smallest->second : 0.0, row->ACCEPTED_MEAN,
                                row->ACCEPTED_STD);
            }
            r->Score = double(r->TASP);
            AppendEvalSect(eval, r);
        }
        whole->Net = SheetNet(whole->Correct, whole->FibCorrect, allPoints, whole->Wrong, exam_->NumWPT);
        // Also keeps the division from a zero range. With lower 30, upper 70 and a sum of 50 the
        // result is 20 * 400 / 40 + 100 = 300.
        if (upper - lower > 0.0) {
            whole->SBS = (whole->TASP - lower) * 400.0 / (upper - lower) + 100.0;
            whole->Score = whole->SBS;
        } else {
            // Without course weights there is no scale: the sheet's own score
            // counts, rather than 0 for everyone.
            whole->Score = EvalSectSuccessPercent(*whole);
        }
        return eval;
    }

private:
    // Made with the first sheet, once the exam surely has its sections.
    SheetItems& items()
    {
        if (!items_) items_.emplace(exam_);
        return *items_;
    }

    Exam* exam_;
    StatisticsRecycler& records_;
    // Held by reference, like the smallest nets: the caller's norms must outlive the scorer.
    const CoefficientTables& norms_;
    const std::unordered_map<int, double>& smallestNets_;
    // Members are initialised in the order they are declared, so `exam_` has to stay above the
    // members built from it.
    KeyCellSlots cellSlots_{exam_, false};
    SectionWalks walks_{exam_};
    RecordCells cells_;
    std::optional<SheetItems> items_;
};

} // namespace

int EvaluateGradeLevelExam(Exam* exam, ExamInstance* instance, const ScoringContext& context)
{
    static const ListRegistry kNoLists;
    const ListRegistry& lists = context.lists != nullptr ? *context.lists : kNoLists;
    const RosterIndex roster(lists);
    SheetAcceptance acceptance(exam, roster);
    acceptance.sitting(instance);
    std::vector<EvaluatedStudent> students;
    students.reserve(static_cast<std::size_t>(instance->scans.count));

    StatisticsRecycler records(instance);
    PrepareScoreWeights(exam);
    GradeLevelNorms norms;
    // Has to precede the scoring loop, since each score depends on the nets of the whole instance.
    BuildGradeLevelNorms(exam, instance, norms);
    GradeLevelScorer scorer(exam, norms, records);
    const int evaluatedAt = static_cast<int>(context.now());

    // The first answer key decides whether topic and subsection counts are summed. There is room
    // for at least one section besides the whole exam, because the default section is only ensured
    // inside the loop.
    const AnswerKey* a = exam->answerKeys.head;
    GroupCellSums cells(std::max(exam->sections.count, 1) + 1, a != nullptr && a->TEs != 0, a != nullptr && a->SEs != 0,
                        false);
    for (Scan* sheet = instance->scans.head; sheet != nullptr; sheet = sheet->next) {
        AcceptedSheet accepted;
        if (!acceptance.accept(sheet, accepted)) continue;
        EnsureDefaultSection(exam, context.defaultSectionText);
        Eval* eval = scorer.score(*sheet, *accepted.key, evaluatedAt);
        AppendEval(instance, eval);
        // Keeps the pointer that was just linked, so ranks written by GroupStatistics land
        // directly in the instance's records.
        students.push_back({eval, accepted.student->ScID, accepted.student->CID});
        cells.add(*eval, accepted.student->ScID, accepted.student->CID);
    }

    GroupRules rules;
    rules.orderCalcMethod = context.orderCalcMethod;
    rules.evaluatedAt = evaluatedAt;
    rules.exam = exam;
    rules.tieBreakOnLaterRecords = true;
    // The section count is read after the loop, when a default section may have been added;
    // `students` is moved from and no longer usable.
    GroupStatistics groups(instance, roster, std::move(students), exam->sections.count + 1, rules, records);
    groups.buildPass(0);
    // Only after buildPass, which creates the group records that receive the cells.
    groups.sumCells(cells);
    return 1;
}

void BuildGradeLevelNorms(Exam* exam, ExamInstance* instance, GradeLevelNorms& out)
{
    RebuildSbs700Norms(exam, instance, out.rows, out.smallestNets);
}

OneSheetScore ScoreGradeLevelSheet(Exam* exam, ExamInstance* instance, Scan* sheet, const ScoringContext& context,
                                   const GradeLevelNorms* norms)
{
    const AnswerKey* key = KeyOfSheet(exam, sheet);
    if (key == nullptr) return {};
    // Weights and the default section come before the norms, which get one row per section with
    // its weight. `built` lives until the return, so `norms` may point to it.
    PrepareScoreWeights(exam);
    EnsureDefaultSection(exam, context.defaultSectionText);
    GradeLevelNorms built;
    if (norms == nullptr) {
        BuildGradeLevelNorms(exam, instance, built);
        norms = &built;
    }
    return GradeLevelSheetScores(exam, *norms).score(sheet);
}

// `scratch` must be declared before `scorer`, which takes a reference to its records on
// construction.
struct GradeLevelSheetScores::Run {
    Run(Exam* e, const GradeLevelNorms& norms) : exam(e), scorer(e, norms, scratch.records()) {}
    Exam* exam;
    ScratchScores scratch;
    GradeLevelScorer scorer;
};

GradeLevelSheetScores::GradeLevelSheetScores(Exam* exam, const GradeLevelNorms& norms)
    : run_(std::make_unique<Run>(exam, norms))
{}

// Defined here, where Run is complete, because unique_ptr needs the full type to delete it.
GradeLevelSheetScores::~GradeLevelSheetScores() = default;

OneSheetScore GradeLevelSheetScores::score(Scan* sheet)
{
    const AnswerKey* key = KeyOfSheet(run_->exam, sheet);
    if (key == nullptr) return {};
    // The time is 0 because this record is only read for its figures and then taken back.
    return run_->scratch.keep(run_->scorer.score(*sheet, *key, 0));
}

} // namespace zembrik
