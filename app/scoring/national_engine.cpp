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

double SS(double x, double mean, double std) { return StandardScore(x, mean, std, 50.0, 10.0); }

// What one section is scored against for one score type.
struct SectionRow {
    double weight = 0.0;
    double mean = 0.0;
    double std = 0.0;
    double floorNet = 0.0;
    double top = 0.0;
};

class NationalFormat {
public:
    NationalFormat(int kind, const CoefficientTables& tables) : kind_(kind), tables_(tables)
    {
        if (kind_ != 2 && kind_ != 9 && kind_ != 10 && kind_ != 11 && (kind_ < 3 || kind_ > 7)) kind_ = 3;
    }

    int scoreTypes() const { return kind_ == 2 ? kScoreTypes : 1; }
    int threshold() const
    {
        switch (kind_) {
        case 2:
        case 9:
        case 10:
            return 2;
        case 11:
            return 1;
        default:
            return 0;
        }
    }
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
            if (const AytCoefficientRow* r = FindAytCoefficient(tables_, 1, 5, 0); r != nullptr && sectionId == 1)
                return percentRow(*r, questions, 80, 5.0, out);
            return false;
        default:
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
        auto net = [d](const EvalSect& r) {
            return d > 0 ? r.Correct - static_cast<double>(r.Wrong) / d + r.FibCorrect
                         : static_cast<double>(r.Correct + r.FibCorrect);
        };

        int n = 0;
        for (const Section* section = exam_->sections.head; section != nullptr; section = section->next) {
            EvalSect* r = records_.newEvalSect();
            r->SectionID = section->SectionID;
            topicIndex_.reset();
            subsectIndex_.reset();
            for (int q = 1; q <= section->NumQS; ++q, ++n) countQuestion(*sheet, *key, *section, q, n, *r, *whole);
            r->Net = net(*r);
            for (int t = 0; t < format_.scoreTypes(); ++t) {
                if (r->Net >= 0.5) ++qualifying[t];
                SectionRow row;
                if (!format_.row(t + 1, section->SectionID, section->NumQS, row)) continue;
                r->HP = r->Net;
                r->SP = SS(r->Net, row.mean, row.std);
                r->ASP[t] = row.weight * r->SP;
                r->TASP[t] = r->ASP[t];
                whole->TASP[t] += r->TASP[t];
                if (t == 0) whole->HP += r->HP;
                hi[t] += row.weight * SS(row.top, row.mean, row.std);
                lo[t] += row.weight * SS(row.floorNet, row.mean, row.std);
            }
            for (int t = 0; t < format_.scoreTypes(); ++t) r->Score[t] = r->TASP[t];
            AppendEvalSect(eval, r);
        }

        whole->Net = net(*whole);
        for (int t = 0; t < format_.scoreTypes(); ++t) {
            const double spread = hi[t] - lo[t];
            if (spread <= 0.0) continue;
            double composite = -1.0;
            if (qualifying[t] >= format_.threshold())
                composite = (whole->TASP[t] - lo[t]) * format_.range() / spread + format_.base();
            if (format_.isYgs())
                whole->YgsScores[t] = composite;
            else if (format_.kind() == 9)
                whole->TytScore = composite;
            else if (format_.kind() >= 10)
                whole->AytScore = composite;
            else
                whole->LysScore = composite;
        }
        if (format_.isYgs())
            for (int t = 0; t < kScoreTypes; ++t) whole->Score[t] = whole->YgsScores[t];
        else
            whole->Score = format_.kind() == 9    ? whole->TytScore
                           : format_.kind() >= 10 ? whole->AytScore
                                                  : whole->LysScore;
        return eval;
    }

private:
    void countQuestion(const Scan& sheet, const AnswerKey& key, const Section& section, int q, int n, EvalSect& r,
                       EvalSect& whole)
    {
        const bool inKey = n >= 0 && n < kMaxKeyQuestions;
        EvalTopic* topic = key.TEs != 0 && inKey ? TopicCell(&r, key.Topics[n], records_, topicIndex_) : nullptr;
        EvalSubSect* subsect = key.SEs != 0 && inKey && key.Subsects[n] > 0
                                   ? SubsectCell(&r, key.Subsects[n], records_, subsectIndex_)
                                   : nullptr;
        if (const Fib* question = FibAt(key, section, q, n)) {
            const Fib* answer = FindScanFib(&sheet, question->Section, question->Index);
            const int verdict = answer != nullptr ? CheckFibAnswer(*answer, *question) : 0;
            int EvalSect::*count = verdict == 1   ? &EvalSect::FibCorrect
                                   : verdict == 2 ? &EvalSect::FibWrong
                                                  : &EvalSect::FibEmpty;
            ++(r.*count);
            ++(whole.*count);
            int EvalTopic::*t = verdict == 1   ? &EvalTopic::NFibCorr
                                : verdict == 2 ? &EvalTopic::NFibWrong
                                               : &EvalTopic::NFibEmpty;
            int EvalSubSect::*s = verdict == 1   ? &EvalSubSect::NFibCorr
                                  : verdict == 2 ? &EvalSubSect::NFibWrong
                                                 : &EvalSubSect::NFibEmpty;
            if (topic != nullptr) ++(topic->*t);
            if (subsect != nullptr) ++(subsect->*s);
            return;
        }
        const char16_t keyChar = CharAt(key.Answers, n);
        const char16_t a = CharAt(sheet.Answers, n);
        int which = 2; // 0 right, 1 blank, 2 wrong
        if (a == keyChar || keyChar == u'*')
            which = 0;
        else if (a == u'_')
            which = 1;
        static constexpr int EvalSect::*kSect[] = {&EvalSect::Correct, &EvalSect::Empty, &EvalSect::Wrong};
        static constexpr int EvalTopic::*kTopic[] = {&EvalTopic::NCorr, &EvalTopic::NEmpty, &EvalTopic::NWrong};
        static constexpr int EvalSubSect::*kSub[] = {&EvalSubSect::NCorr, &EvalSubSect::NEmpty, &EvalSubSect::NWrong};
        ++(r.*kSect[which]);
        ++(whole.*kSect[which]);
        if (topic != nullptr) ++(topic->*kTopic[which]);
        if (subsect != nullptr) ++(subsect->*kSub[which]);
    }

    // The fill-in item of booklet A's question at key position n (number q of
    // the section in the sheet's own order).
    const Fib* FibAt(const AnswerKey& key, const Section& section, int q, int n) const
    {
        if (exam_->fibs.head == nullptr) return nullptr;
        const int j = KeyOrderAt(key, n);
        if (j == n) return FindFibQuestion(exam_, section.SectionID, q);
        int start = 0;
        for (const Section* s = exam_->sections.head; s != nullptr; start += s->NumQS, s = s->next)
            if (j < start + s->NumQS) return FindFibQuestion(exam_, s->SectionID, j - start + 1);
        return nullptr;
    }

    Exam* exam_;
    const NationalFormat& format_;
    StatisticsRecycler& records_;
    CellIndex<EvalTopic> topicIndex_;
    CellIndex<EvalSubSect> subsectIndex_;
};

} // namespace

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
    const AnswerKey* a = exam->answerKeys.head;
    // An exam without sections gains one for the first sheet.
    GroupCellSums cells(std::max(exam->sections.count, 1) + 1, a != nullptr && a->TEs != 0, a != nullptr && a->SEs != 0,
                        true);
    for (Scan* sheet = instance->scans.head; sheet != nullptr; sheet = sheet->next) {
        AcceptedSheet accepted;
        if (!acceptance.accept(sheet, accepted)) continue;
        EnsureDefaultSection(exam, context.defaultSectionText);
        Eval* eval = scorer.score(sheet, accepted.key, evaluatedAt);
        AppendEval(instance, eval);
        students.push_back({eval, accepted.student->ScID, accepted.student->CID});
        cells.add(*eval, accepted.student->ScID, accepted.student->CID);
    }
    if (students.empty()) return 0;

    GroupRules rules;
    rules.national = true;
    rules.typeSlots = format.isYgs();
    rules.orderCalcMethod = context.orderCalcMethod;
    rules.evaluatedAt = evaluatedAt;
    GroupStatistics groups(instance, roster, std::move(students), exam->sections.count + 1, rules, records);
    for (int m = 0; m < format.scoreTypes(); ++m) groups.buildPass(m);
    groups.sumCells(cells);
    return 1;
}

} // namespace zembrik
