/*
 * Scores the sheets of a sitting against fixed national means and deviations instead of the
 * group's own, then hands the results to the group statistics for ranking.
 * EvaluateNationalInstance takes each accepted sheet through NationalSheetScorer, which counts the
 * answers, turns section nets into weighted standard scores and maps their sum onto the scale of
 * the exam kind. NationalFormat supplies what differs between kinds: the coefficient rows, the
 * scale and the qualifying threshold. The student records must be complete before GroupStatistics
 * is built, because it ranks by the scores they hold.
 */
#include "scoring/national_engine.h"

#include "model/exam_links.h"
#include "scoring/group_statistics.h"
#include "scoring/national_scores.h"
#include "scoring/sheet_acceptance.h"
#include "scoring/sheet_scoring.h"
#include "scoring/statistics_formulas.h"

#include <algorithm>
#include <vector>

namespace zembrik {

namespace {

// Serves both a sheet's net and the two ends of the scale; they are subtracted from each other
// later, so all must use the same 50 and 10.
double SS(double x, double mean, double std) { return StandardScore(x, mean, std, 50.0, 10.0); }

// What one section is scored against for one score type.
struct SectionRow {
    double weight = 0.0;
    double mean = 0.0;
    double std = 0.0;
    // The net that lands on the bottom of the scale, as top is the net that lands on its upper
    // end.
    double floorNet = 0.0;
    double top = 0.0;
};

// Rules of one exam kind, chosen by its number. It keeps a reference to the coefficient tables, so
// they must outlive it.
class NationalFormat {
public:
    NationalFormat(int kind, const CoefficientTables& tables) : kind_(kind), tables_(tables)
    {
        // Kinds accepted are 2 to 7 and 9 to 11; any other number, such as 8, is treated as kind
        // 3, so the switches below can rely on a known kind.
        if (kind_ != 2 && kind_ != 9 && kind_ != 10 && kind_ != 11 && (kind_ < 3 || kind_ > 7)) kind_ = 3;
    }

    int scoreTypes() const { return kind_ == 2 ? kScoreTypes : 1; }
    // How many sections need a net of at least 0.5 before a composite is given. With 0 every sheet
    // qualifies; kind 9 also gets 0 here, but score() decides it by two section nets instead.
    int threshold() const
    {
        switch (kind_) {
        case 2:
        case 10:
            return 2;
        case 11:
            return 1;
        default:
            return 0;
        }
    }
    // Range and base add up to 500 for every kind (360 + 140, 350 + 150, 320 + 180), so a change
    // to one needs a matching change to the other to keep that top.
    double range() const { return kind_ == 2 ? 360.0 : kind_ >= 9 ? 350.0 : 320.0; }
    double base() const { return kind_ == 2 ? 140.0 : kind_ >= 9 ? 150.0 : 180.0; }
    bool isYgs() const { return kind_ == 2; }
    bool isLys() const { return kind_ >= 3 && kind_ <= 7; }
    int kind() const { return kind_; }

    // The row of a section for score type t (1-based). A section id outside
    // the format's national figures is a section without a row.
    bool row(int type, int sectionId, int questions, SectionRow& out) const
    {
        static constexpr double kYgsFloor[] = {4.5, 3.5, 0.5, 0.5};
        static constexpr int kTytQuestions[] = {40, 20, 40, 20};
        static constexpr double kTytFloor[] = {5.0, 2.5, 5.0, 2.5};
        const bool inFour = sectionId >= 1 && sectionId <= 4;
        switch (kind_) {
        case 2:
            // inFour guards the floor table, which has entries for section ids 1 to 4 only.
            if (const YgsCoefficientRow* r = FindYgsCoefficient(tables_, type, sectionId); r != nullptr && inFour)
                return percentRow(*r, questions, 40, kYgsFloor[sectionId - 1], out);
            return false;
        case 9:
            if (const TytCoefficientRow* r = FindTytCoefficient(tables_, 1, sectionId); r != nullptr && inFour)
                return percentRow(*r, questions, kTytQuestions[sectionId - 1], kTytFloor[sectionId - 1], out);
            return false;
        case 10:
            if (const AytCoefficientRow* r = FindAytCoefficient(tables_, 1, sectionId, 0); r != nullptr && inFour)
                return percentRow(*r, questions, 40, 5.0, out);
            return false;
        case 11:
            // The coefficients are stored under section 5, while the exam's own section has id 1.
            if (const AytCoefficientRow* r = FindAytCoefficient(tables_, 1, 5, 0); r != nullptr && sectionId == 1)
                return percentRow(*r, questions, 80, 5.0, out);
            return false;
        default:
            // Kinds 3 to 7 map to table types 1 to 5. Mean and floor follow the actual question
            // count: 40 questions against an NR_QS of 80 give e = 0.5, half the mean and a floor
            // of 0.2 * 80 * 0.5 = 8. A zero NR_QS gives e = 0 rather than a division by zero.
            if (const LysCoefficientRow* r = FindLysCoefficient(tables_, kind_ - 2, sectionId)) {
                const double e = r->NR_QS != 0 ? static_cast<double>(questions) / r->NR_QS : 0.0;
                out = {static_cast<double>(r->CRS_WEIGHT), e * r->ACCEPTED_MEAN, r->ACCEPTED_STD, 0.2 * r->NR_QS * e,
                       static_cast<double>(r->NR_QS)};
                return true;
            }
            return false;
        }
    }

private:
    // Scales a row whose weight is a percentage to the section's real length. For 20 questions
    // against a national 40 with floor 5.0, e is 0.5, so the mean is halved and floorNet is 2.5; a
    // weight of 30 becomes 0.3. The deviation is taken unscaled.
    template <class Row>
    static bool percentRow(const Row& r, int questions, int national, double floor, SectionRow& out)
    {
        const double e = static_cast<double>(questions) / national;
        out = {r.CRS_WEIGHT * 0.01, e * r.ACCEPTED_MEAN, r.ACCEPTED_STD, e * floor, static_cast<double>(questions)};
        return true;
    }

    int kind_;
    const CoefficientTables& tables_;
};

// Builds one student's record per call: the whole-exam part first, then one part per section in
// exam order. Rows and lookup tables are kept between calls, so one scorer serves one exam whose
// sections must not change after the first sheet.
class NationalSheetScorer {
public:
    NationalSheetScorer(Exam* exam, const NationalFormat& format, StatisticsRecycler& records)
        : exam_(exam), format_(format), records_(records)
    {}

    Eval* score(const Scan* sheet, const AnswerKey* key, int evaluatedAt)
    {
        Eval* eval = records_.newEval();
        eval->SID = sheet->SID;
        eval->EvaluatedAt = evaluatedAt;
        EvalSect* whole = AppendEvalSect(eval, records_.newEvalSect());
        double hi[kScoreTypes] = {};
        double lo[kScoreTypes] = {};
        int qualifying[kScoreTypes] = {};
        const int d = exam_->NumWPT;
        auto net = [d](const EvalSect& r) { return SheetNet(r.Correct, r.FibCorrect, r.OpenPoints, r.Wrong, d); };

        // Done on the first sheet, when the default section already exists. The table has room for
        // at least one section, so it is never empty afterwards and the search is not repeated.
        if (rows_.empty()) findRows();
        const std::vector<int>& walk = walks_.of(*key);
        // Runs on across the sections without a reset, so the walk is consumed in exam order,
        // NumQS entries per section.
        std::size_t n = 0;
        double tytNets[2] = {};
        int position = 0;
        for (const Section* section = exam_->sections.head; section != nullptr; section = section->next, ++position) {
            EvalSect* r = records_.newEvalSect();
            r->SectionID = section->SectionID;
            cells_.reset(r, cellSlots_.of(*key));
            for (int q = 1; q <= section->NumQS; ++q, ++n) countQuestion(*sheet, *key, walk[n], *r, *whole);
            r->Net = net(*r);
            // Sections 1 and 3 go to slots 0 and 1 by integer division; TytQualifies reads them
            // below.
            if (section->SectionID == 1 || section->SectionID == 3) tytNets[section->SectionID / 2] = r->Net;
            for (int t = 0; t < format_.scoreTypes(); ++t) {
                // Counted before the row check, so a section without a coefficient row still helps
                // a sheet to qualify although it adds nothing to the score.
                if (r->Net >= 0.5) ++qualifying[t];
                const SectionTerms& terms = rows_[static_cast<std::size_t>(position) * kScoreTypes + t];
                if (!terms.found) continue;
                const SectionRow& row = terms.row;
                r->HP = r->Net;
                r->SP = SS(r->Net, row.mean, row.std);
                r->ASP[t] = row.weight * r->SP;
                r->TASP[t] = r->ASP[t];
                whole->TASP[t] += r->TASP[t];
                // The net does not depend on the score type, so it is added once, not once per
                // type.
                if (t == 0) whole->HP += r->HP;
                hi[t] += terms.hi;
                lo[t] += terms.lo;
            }
            for (int t = 0; t < format_.scoreTypes(); ++t) r->Score[t] = r->TASP[t];
            AppendEvalSect(eval, r);
        }

        // Worked out from the whole-exam counts, which countQuestion filled along with the
        // sections'.
        whole->Net = net(*whole);
        for (int t = 0; t < format_.scoreTypes(); ++t) {
            const double spread = hi[t] - lo[t];
            // Without any row both ends are 0, and the division below would have no meaning; the
            // composite is then not set.
            if (spread <= 0.0) continue;
            double composite = -1.0;
            const bool qualifies =
                format_.kind() == 9 ? TytQualifies(tytNets[0], tytNets[1]) : qualifying[t] >= format_.threshold();
            // Maps lo to the base and hi to base plus range. In kind 2, with lo 40, hi 80 and a
            // sum of 60, it gives 20 * 360 / 40 + 140 = 320. A sheet that does not qualify keeps
            // -1.
            if (qualifies) composite = (whole->TASP[t] - lo[t]) * format_.range() / spread + format_.base();
            if (format_.isYgs())
                whole->YgsScores[t] = composite;
            else if (format_.kind() == 9)
                whole->TytScore = composite;
            else if (format_.kind() >= 10)
                whole->AytScore = composite;
            else
                whole->LysScore = composite;
        }
        // The group statistics rank by Score, so the composite is copied there from the field of
        // its kind.
        if (format_.isYgs())
            for (int t = 0; t < kScoreTypes; ++t) whole->Score[t] = whole->YgsScores[t];
        else
            whole->Score = format_.kind() == 9    ? whole->TytScore
                           : format_.kind() >= 10 ? whole->AytScore
                                                  : whole->LysScore;
        return eval;
    }

private:
    // A section's row for a score type and its share of the scale's top and
    // bottom: the same for every sheet.
    struct SectionTerms {
        bool found = false;
        SectionRow row;
        double hi = 0.0;
        double lo = 0.0;
    };
    void findRows()
    {
        rows_.assign(static_cast<std::size_t>(std::max(exam_->sections.count, 1)) * kScoreTypes, SectionTerms{});
        int position = 0;
        for (const Section* section = exam_->sections.head; section != nullptr; section = section->next, ++position) {
            for (int t = 0; t < format_.scoreTypes(); ++t) {
                SectionTerms& terms = rows_[static_cast<std::size_t>(position) * kScoreTypes + t];
                terms.found = format_.row(t + 1, section->SectionID, section->NumQS, terms.row);
                if (!terms.found) continue;
                const SectionRow& row = terms.row;
                terms.hi = row.weight * SS(row.top, row.mean, row.std);
                terms.lo = row.weight * SS(row.floorNet, row.mean, row.std);
            }
        }
    }

    // One verdict updates the section, the whole exam and the question's topic and subsection
    // cells together. The cells belong to the section record last given to cells_.reset.
    void countQuestion(const Scan& sheet, const AnswerKey& key, int n, EvalSect& r, EvalSect& whole)
    {
        EvalTopic* topic = cells_.topic(n, records_);
        EvalSubSect* subsect = cells_.subsect(n, records_);
        const QuestionVerdict verdict = JudgeQuestion(exam_, items_, key, sheet, n);
        if (verdict.kind == Verdict::Open)
            CountOpen(verdict.fraction, r, whole, topic, subsect);
        else
            CountVerdict(verdict.kind, r, whole, topic, subsect);
    }

    // The members below that are initialised from exam_ depend on it being declared first.
    Exam* exam_;
    const NationalFormat& format_;
    StatisticsRecycler& records_;
    std::vector<SectionTerms> rows_;
    KeyCellSlots cellSlots_{exam_, true};
    SectionWalks walks_{exam_};
    RecordCells cells_;
    SheetItems items_{exam_};
};

} // namespace

// Builds the roster for a single run; without lists in the context an empty registry takes their
// place.
int EvaluateNationalInstance(Exam* exam, ExamInstance* instance, const ScoringContext& context)
{
    static const ListRegistry kNoLists;
    const RosterIndex roster(context.lists != nullptr ? *context.lists : kNoLists);
    return EvaluateNationalInstance(exam, instance, context, roster);
}

int EvaluateNationalInstance(Exam* exam, ExamInstance* instance, const ScoringContext& context,
                             const RosterIndex& roster)
{
    // Working tables before the old statistics are freed (see the generic
    // engine).
    SheetAcceptance acceptance(exam, roster);
    acceptance.sitting(instance);
    std::vector<EvaluatedStudent> students;
    students.reserve(static_cast<std::size_t>(instance->scans.count));

    StatisticsRecycler records(instance);
    const int evaluatedAt = static_cast<int>(context.now());
    const NationalFormat format(exam->Evaluation, context.coefficients());
    NationalSheetScorer scorer(exam, format, records);
    // The first answer key alone decides whether topic and subsection cells are summed, whichever
    // key a sheet is scored with.
    const AnswerKey* a = exam->answerKeys.head;
    // An exam without sections gains one for the first sheet.
    GroupCellSums cells(std::max(exam->sections.count, 1) + 1, a != nullptr && a->TEs != 0, a != nullptr && a->SEs != 0,
                        true);
    for (Scan* sheet = instance->scans.head; sheet != nullptr; sheet = sheet->next) {
        AcceptedSheet accepted;
        if (!acceptance.accept(sheet, accepted)) continue;
        // Must precede the scoring, which fixes its section table on the first sheet. If no sheet
        // is accepted, the exam is left without a default section.
        EnsureDefaultSection(exam, context.defaultSectionText);
        Eval* eval = scorer.score(sheet, accepted.key, evaluatedAt);
        AppendEval(instance, eval);
        students.push_back({eval, accepted.student->ScID, accepted.student->CID});
        cells.add(*eval, accepted.student->ScID, accepted.student->CID);
    }
    // No accepted sheet means no ranks or group records, and the caller gets 0.
    if (students.empty()) return 0;

    GroupRules rules;
    rules.national = true;
    rules.typeSlots = format.isYgs();
    rules.orderCalcMethod = context.orderCalcMethod;
    rules.evaluatedAt = evaluatedAt;
    rules.exam = exam;
    // Position 0 is the whole exam, hence one more than the sections, counted now that a default
    // section may have been added. The student list is moved away and must not be used after this.
    GroupStatistics groups(instance, roster, std::move(students), exam->sections.count + 1, rules, records);
    // Kind 2 needs one pass per score type; the others have a single score and one pass.
    for (int m = 0; m < format.scoreTypes(); ++m) groups.buildPass(m);
    groups.sumCells(cells);
    return 1;
}

} // namespace zembrik
