#include "scoring/generic_engine.h"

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

class SheetScorer {
public:
    SheetScorer(Exam* exam, const ScoringContext& context, int ownExamFlag, StatisticsRecycler& records)
        : exam_(exam), context_(context), ownExamFlag_(ownExamFlag), records_(records)
    {}

    Eval* score(const Scan* sheet, const AnswerKey* key, int evaluatedAt);

private:
    void scoreSection(const Section& section, EvalSect& r, EvalSect& whole, const Scan& sheet, const AnswerKey& key,
                      int& p, int& sheetValid);
    void sbsScores(const Section& section, EvalSect& r, EvalSect& whole, int valid);

    Exam* exam_;
    const ScoringContext& context_;
    int ownExamFlag_;
    StatisticsRecycler& records_;
    // Which cell of its section each question of a key counts in: a slot
    // per distinct id in the order the section's questions meet it, -1 for
    // none. The same for every sheet of the key, so found once per key
    // rather than searched question by question.
    struct CellSlots {
        const AnswerKey* key = nullptr;
        std::vector<int> topic;
        std::vector<int> subsect;
        int topics = 0;
        int subsects = 0;
    };
    const CellSlots& slotsOf(const AnswerKey& key);
    std::vector<CellSlots> slots_;
    std::vector<EvalTopic*> topicCells_;
    std::vector<EvalSubSect*> subsectCells_;
    std::vector<const Essay*> essays_;
    KeyOrders orders_;
    bool essaysBuilt_ = false;
    bool weighted_ = false;
    double openPoints_ = 0.0;
    double allOpenPoints_ = 0.0;
    double max_ = 0.0;
    double min_ = 0.0;
};

Eval* SheetScorer::score(const Scan* sheet, const AnswerKey* key, int evaluatedAt)
{
    EnsureDefaultSection(exam_, context_.defaultSectionText);
    if (!essaysBuilt_) {
        essays_ = EssaysByPosition(exam_);
        weighted_ = HasScoreWeights(*exam_);
        essaysBuilt_ = true;
    }
    Eval* eval = records_.newEval();
    eval->SID = sheet->SID;
    eval->EvaluatedAt = evaluatedAt;
    EvalSect* whole = AppendEvalSect(eval, records_.newEvalSect());

    allOpenPoints_ = 0.0;
    max_ = 0.0;
    min_ = 0.0;
    int p = 0;
    int sheetValid = 0;
    const bool sbs = exam_->Evaluation == 1 || exam_->Evaluation == 8;
    for (const Section* section = exam_->sections.head; section != nullptr; section = section->next) {
        EvalSect* r = records_.newEvalSect();
        r->SectionID = section->SectionID;
        const int before = sheetValid;
        scoreSection(*section, *r, *whole, *sheet, *key, p, sheetValid);
        if (sbs) sbsScores(*section, *r, *whole, sheetValid - before);
        AppendEvalSect(eval, r);
    }

    const int d = exam_->NumWPT;
    whole->Net = whole->Correct + allOpenPoints_ - (d >= 1 ? static_cast<double>(whole->Wrong) / d : 0.0);
    if (sbs && max_ - min_ > 0.0)
        whole->SBS =
            exam_->Evaluation == 1 ? (whole->TASP - min_) * 400.0 / (max_ - min_) + 100.0 : double(whole->TASP);

    for (EvalSect* r = eval->sections.head; r != nullptr; r = r->next) {
        if (sbs)
            r->Score = r == whole ? whole->SBS : double(r->TASP);
        else if (!weighted_)
            r->Score = sheetValid > 0 ? r->Net * 100.0 / sheetValid : 0.0;
    }
    return eval;
}

void SheetScorer::scoreSection(const Section& section, EvalSect& r, EvalSect& whole, const Scan& sheet,
                               const AnswerKey& key, int& p, int& sheetValid)
{
    const bool weighted = weighted_;
    const int d = exam_->NumWPT;
    double openScore = 0.0;
    openPoints_ = 0.0;
    const CellSlots& slots = slotsOf(key);
    topicCells_.assign(static_cast<std::size_t>(slots.topics), nullptr);
    subsectCells_.assign(static_cast<std::size_t>(slots.subsects), nullptr);
    // The section's weight for a question with and without its own weight,
    // and the value of a question without one.
    const double weightWithValue = SectionWeightFraction(*exam_, section, 1.0);
    const double weightWithoutValue = SectionWeightFraction(*exam_, section, 0.0);
    const double perValidQuestion = section.ValidQS > 0 ? 1.0 / section.ValidQS : 0.0;
    for (int k = 1; k <= section.NumQS; ++k, ++p) {
        const char16_t keyChar = CharAt(key.Answers, p);
        if (keyChar == u'*') continue;
        ++sheetValid;
        const bool inKey = p >= 0 && p < kMaxKeyQuestions;
        EvalTopic* topic = nullptr;
        if (const int slot = inKey ? slots.topic[static_cast<std::size_t>(p)] : -1; slot >= 0) {
            EvalTopic*& cell = topicCells_[static_cast<std::size_t>(slot)];
            if (cell == nullptr) {
                cell = records_.newEvalTopic();
                cell->TopicID = key.Topics[p];
                AppendEvalSectTopic(&r, cell);
            }
            topic = cell;
        }
        EvalSubSect* subsect = nullptr;
        if (const int slot = inKey ? slots.subsect[static_cast<std::size_t>(p)] : -1; slot >= 0) {
            EvalSubSect*& cell = subsectCells_[static_cast<std::size_t>(slot)];
            if (cell == nullptr) {
                cell = records_.newEvalSubSect();
                cell->ID = key.Subsects[p];
                AppendEvalSectSubSect(&r, cell);
            }
            subsect = cell;
        }

        const char16_t a = CharAt(sheet.Answers, p);
        const int q = essays_.empty() ? p : orders_.at(key, p);
        const Essay* essay = q < static_cast<int>(essays_.size()) ? essays_[q] : nullptr;
        if (essay != nullptr) {
            const double fraction = EssayChoiceCredit(*essay, a) * 0.01;
            if (weighted) openScore += WeightedEssayScore(*exam_, key, section, p, fraction);
            openPoints_ += fraction;
            for (EvalSect* rec : {&r, &whole}) {
                ++rec->OpenCount;
                rec->OpenPoints += fraction;
            }
            if (topic != nullptr) {
                topic->Points += fraction;
                ++topic->NOpen;
            }
            if (subsect != nullptr) {
                subsect->Points += fraction;
                ++subsect->NOpen;
            }
            continue;
        }

        int sign = 0;
        if (a == u'_') {
            ++r.Empty;
            ++whole.Empty;
            if (topic != nullptr) ++topic->NEmpty;
            if (subsect != nullptr) ++subsect->NEmpty;
        } else if (a != u'?' && a == keyChar) {
            ++r.Correct;
            ++whole.Correct;
            if (topic != nullptr) ++topic->NCorr;
            if (subsect != nullptr) ++subsect->NCorr;
            sign = 1;
        } else {
            ++r.Wrong;
            ++whole.Wrong;
            if (topic != nullptr) ++topic->NWrong;
            if (subsect != nullptr) ++subsect->NWrong;
            sign = -1;
        }
        if (!weighted || sign == 0 || (sign < 0 && d < 1)) continue;
        double v = key.QWs != 0 && inKey ? key.Qweights[p] : 0.0;
        const double w = v > 0.0 ? weightWithValue : weightWithoutValue;
        if (w > 0.0 && v == 0.0) v = perValidQuestion;
        if (w <= 0.0 || v <= 0.0) continue;
        const double change = sign > 0 ? 100.0 * w * v : -100.0 * w * v / d;
        r.Score = r.Score + change;
        whole.Score = whole.Score + change;
    }
    r.Net = r.Correct + openPoints_ - (d >= 1 ? static_cast<double>(r.Wrong) / d : 0.0);
    r.Score = r.Score + openScore;
    whole.Score = whole.Score + openScore;
    allOpenPoints_ += openPoints_;
}

const SheetScorer::CellSlots& SheetScorer::slotsOf(const AnswerKey& key)
{
    for (const CellSlots& s : slots_)
        if (s.key == &key) return s;
    CellSlots s;
    s.key = &key;
    s.topic.assign(kMaxKeyQuestions, -1);
    s.subsect.assign(kMaxKeyQuestions, -1);
    // A slot per id within a section, numbered as the section's questions
    // meet the ids; cancelled questions have no cell.
    auto slotOf = [](std::vector<int>& ids, int id) {
        const auto it = std::find(ids.begin(), ids.end(), id);
        if (it != ids.end()) return static_cast<int>(it - ids.begin());
        ids.push_back(id);
        return static_cast<int>(ids.size()) - 1;
    };
    int p = 0;
    for (const Section* section = exam_->sections.head; section != nullptr; section = section->next) {
        std::vector<int> topicIds, subsectIds;
        for (int k = 1; k <= section->NumQS; ++k, ++p) {
            if (p < 0 || p >= kMaxKeyQuestions || CharAt(key.Answers, p) == u'*') continue;
            const auto at = static_cast<std::size_t>(p);
            if (key.TEs != 0) s.topic[at] = slotOf(topicIds, key.Topics[p]);
            if (key.SEs != 0 && key.Subsects[p] > 0) s.subsect[at] = slotOf(subsectIds, key.Subsects[p]);
        }
        s.topics = std::max(s.topics, static_cast<int>(topicIds.size()));
        s.subsects = std::max(s.subsects, static_cast<int>(subsectIds.size()));
    }
    slots_.push_back(std::move(s));
    return slots_.back();
}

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
    const double e = static_cast<double>(valid) / national;
    const double mean = e * row->ACCEPTED_MEAN;
    const double W = row->CRS_WEIGHT;
    r.HP = r.Net;
    r.SP = SS(r.HP, mean, row->ACCEPTED_STD);
    if (exam_->Evaluation == 1) {
        const int sections = exam_->sections.count;
        r.ASP = valid == 0 ? W : (sections == 5 || sections == 6 ? W * r.SP : 0.0);
    } else {
        r.ASP = valid > 0 ? W * 100.0 * r.HP / valid : 0.0;
    }
    r.TASP = double(r.ASP);
    whole.HP += r.HP;
    whole.TASP = whole.TASP + r.TASP;
    max_ += W * SS(valid, mean, row->ACCEPTED_STD);
    min_ += W * SS(e * floorNet, mean, row->ACCEPTED_STD);
}

} // namespace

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
    ShareCancelledQuestionWeights(exam);
    const int evaluatedAt = static_cast<int>(context.now());
    SheetScorer scorer(exam, context, ownExamFlag, records);
    const AnswerKey* a = exam->answerKeys.head;
    // An exam without sections gains one for the first sheet.
    GroupCellSums cells(std::max(exam->sections.count, 1) + 1, a != nullptr && a->TEs != 0, a != nullptr && a->SEs != 0,
                        false);
    for (Scan* sheet = instance->scans.head; sheet != nullptr; sheet = sheet->next) {
        AcceptedSheet accepted;
        if (!acceptance.accept(sheet, accepted)) continue;
        Eval* eval = scorer.score(sheet, accepted.key, evaluatedAt);
        AppendEval(instance, eval);
        students.push_back({eval, accepted.student->ScID, accepted.student->CID});
        cells.add(*eval, accepted.student->ScID, accepted.student->CID);
    }

    GroupRules rules;
    rules.orderCalcMethod = context.orderCalcMethod;
    rules.evaluatedAt = evaluatedAt;
    GroupStatistics groups(instance, roster, std::move(students), exam->sections.count + 1, rules, records);
    groups.buildPass(0);
    groups.sumCells(cells);
    return 1;
}

} // namespace zembrik
