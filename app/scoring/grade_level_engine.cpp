#include "scoring/grade_level_engine.h"

#include "model/exam_links.h"
#include "model/exam_lookups.h"
#include "scoring/group_statistics.h"
#include "scoring/sheet_acceptance.h"
#include "scoring/sheet_scoring.h"
#include "scoring/statistics_formulas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zembrik {

namespace {

double SS(double x, double mean, double std) { return StandardScore(x, mean, std, 50.0, 10.0); }

double NetOf(int correct, double points, int wrong, int d)
{
    return correct + points - (d > 0 ? static_cast<double>(wrong) / d : 0.0);
}

} // namespace

void RebuildSbs700Norms(Exam* exam, ExamInstance* instance, CoefficientTables& norms,
                        std::unordered_map<int, double>& smallestNets)
{
    smallestNets.clear();
    FreeSbs700Coefficients(norms);
    const int sections = exam->sections.count;
    // A replaced sheet would weigh its student twice in the norms.
    const CountedSheets counted(instance);
    const int sheets = counted.count();
    // Nets by section (exam order) and sheet; a sheet without a key keeps 0.
    std::vector<double> nets(static_cast<std::size_t>(sections) * sheets, 0.0);
    int index = -1;
    for (Scan* sheet = instance->scans.head; sheet != nullptr; sheet = sheet->next) {
        if (!counted.counts(sheet)) continue;
        ++index;
        const AnswerKey* key = KeyOfSheet(exam, sheet);
        if (key == nullptr) continue;
        int p = 0;
        int s = 0;
        for (const Section* section = exam->sections.head; section != nullptr; section = section->next, ++s) {
            int correct = 0;
            int wrong = 0;
            for (int n = 0; n < section->NumQS; ++n, ++p) {
                const char16_t k = CharAt(key->Answers, p);
                if (k == u'*') continue;
                const char16_t a = CharAt(sheet->Answers, p);
                if (a == u'_') continue;
                if (a != u'?' && a == k)
                    ++correct;
                else
                    ++wrong;
            }
            nets[static_cast<std::size_t>(s) * sheets + index] = NetOf(correct, 0.0, wrong, exam->NumWPT);
        }
    }
    int s = 0;
    for (const Section* section = exam->sections.head; section != nullptr; section = section->next, ++s) {
        double mean = 0.0;
        double std = 0.0;
        double smallest = 0.0;
        if (sheets > 0) {
            const double* v = nets.data() + static_cast<std::size_t>(s) * sheets;
            double sum = 0.0;
            for (int i = 0; i < sheets; ++i) sum += v[i];
            mean = sum / sheets;
            double squares = 0.0;
            for (int i = 0; i < sheets; ++i) squares += (v[i] - mean) * (v[i] - mean);
            std = std::sqrt(squares / sheets);
            smallest = *std::min_element(v, v + sheets);
        }
        smallestNets[section->SectionID] = smallest;
        auto* row = new SbsCoefficientRow{};
        row->INSTANCE_ID = instance->InstanceID;
        row->GRADE_ID = exam->GradeID;
        row->CRS_ID = section->SectionID;
        row->CRS_WEIGHT = section->ScholarshipWeight;
        row->ACCEPTED_MEAN = mean;
        row->ACCEPTED_STD = std;
        AppendSbs700Coefficient(norms, row);
    }
}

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
    ShareCancelledQuestionWeights(exam);
    // The norms belong to this run: the shipped table stays as loaded.
    CoefficientTables norms;
    std::unordered_map<int, double> smallestNets;
    RebuildSbs700Norms(exam, instance, norms, smallestNets);
    const int evaluatedAt = static_cast<int>(context.now());
    const int d = exam->NumWPT;

    const AnswerKey* a = exam->answerKeys.head;
    GroupCellSums cells(std::max(exam->sections.count, 1) + 1, a != nullptr && a->TEs != 0, a != nullptr && a->SEs != 0,
                        false);
    CellIndex<EvalTopic> topicIndex;
    CellIndex<EvalSubSect> subsectIndex;
    std::vector<const Essay*> essays;
    KeyOrders orders;
    bool essaysBuilt = false;
    for (Scan* sheet = instance->scans.head; sheet != nullptr; sheet = sheet->next) {
        AcceptedSheet accepted;
        if (!acceptance.accept(sheet, accepted)) continue;
        EnsureDefaultSection(exam, context.defaultSectionText);
        if (!essaysBuilt) {
            essays = EssaysByPosition(exam);
            essaysBuilt = true;
        }
        const AnswerKey& key = *accepted.key;
        Eval* eval = records.newEval();
        eval->SID = sheet->SID;
        eval->EvaluatedAt = evaluatedAt;
        EvalSect* whole = AppendEvalSect(eval, records.newEvalSect());
        double upper = 0.0;
        double lower = 0.0;
        double allPoints = 0.0;
        int p = 0;
        for (const Section* section = exam->sections.head; section != nullptr; section = section->next) {
            EvalSect* r = records.newEvalSect();
            r->SectionID = section->SectionID;
            topicIndex.reset();
            subsectIndex.reset();
            double points = 0.0;
            int counted = 0;
            for (int n = 0; n < section->NumQS; ++n, ++p) {
                const char16_t k = CharAt(key.Answers, p);
                if (k == u'*') continue;
                ++counted;
                const bool inKey = p >= 0 && p < kMaxKeyQuestions;
                EvalTopic* topic = key.TEs != 0 && inKey ? TopicCell(r, key.Topics[p], records, topicIndex) : nullptr;
                EvalSubSect* subsect = key.SEs != 0 && inKey && key.Subsects[p] > 0
                                           ? SubsectCell(r, key.Subsects[p], records, subsectIndex)
                                           : nullptr;
                const char16_t c = CharAt(sheet->Answers, p);
                const int q = essays.empty() ? p : orders.at(key, p);
                if (const Essay* essay = q < static_cast<int>(essays.size()) ? essays[q] : nullptr) {
                    double fraction = 0.0;
                    EssayAnswerScore(*essay, *exam, key, *section, p, c, fraction);
                    points += fraction;
                    for (EvalSect* rec : {r, whole}) {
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
                if (c == u'_') {
                    ++r->Empty;
                    ++whole->Empty;
                    if (topic != nullptr) ++topic->NEmpty;
                    if (subsect != nullptr) ++subsect->NEmpty;
                } else if (c != u'?' && c == k) {
                    ++r->Correct;
                    ++whole->Correct;
                    if (topic != nullptr) ++topic->NCorr;
                    if (subsect != nullptr) ++subsect->NCorr;
                } else {
                    ++r->Wrong;
                    ++whole->Wrong;
                    if (topic != nullptr) ++topic->NWrong;
                    if (subsect != nullptr) ++subsect->NWrong;
                }
            }
            r->Net = NetOf(r->Correct, points, r->Wrong, d);
            allPoints += points;
            if (const SbsCoefficientRow* row = FindSbs700Coefficient(norms, exam->GradeID, section->SectionID)) {
                const double w = row->CRS_WEIGHT;
                r->HP = r->Net;
                r->SP = SS(r->HP, row->ACCEPTED_MEAN, row->ACCEPTED_STD);
                r->ASP = w * r->SP;
                r->TASP = double(r->ASP);
                whole->HP += r->HP;
                whole->TASP = whole->TASP + r->TASP;
                upper += w * SS(counted, row->ACCEPTED_MEAN, row->ACCEPTED_STD);
                const auto smallest = smallestNets.find(section->SectionID);
                lower += w * SS(smallest != smallestNets.end() ? smallest->second : 0.0, row->ACCEPTED_MEAN,
                                row->ACCEPTED_STD);
            }
            r->Score = double(r->TASP);
            AppendEvalSect(eval, r);
        }
        whole->Net = NetOf(whole->Correct, allPoints, whole->Wrong, d);
        if (upper - lower > 0.0) {
            whole->SBS = (whole->TASP - lower) * 400.0 / (upper - lower) + 100.0;
            whole->Score = whole->SBS;
        } else {
            // Without course weights there is no scale: the sheet's own score
            // counts, as the lists show it, rather than 0 for everyone.
            const int questions = whole->Correct + whole->Wrong + whole->Empty + whole->FibCorrect + whole->FibWrong +
                                  whole->FibEmpty + whole->OpenCount;
            whole->Score = NetPercentScore(whole->Net, questions);
        }
        AppendEval(instance, eval);
        students.push_back({eval, accepted.student->ScID, accepted.student->CID});
        cells.add(*eval, accepted.student->ScID, accepted.student->CID);
    }

    GroupRules rules;
    rules.orderCalcMethod = context.orderCalcMethod;
    rules.evaluatedAt = evaluatedAt;
    rules.tieBreakOnLaterRecords = true;
    GroupStatistics groups(instance, roster, std::move(students), exam->sections.count + 1, rules, records);
    groups.buildPass(0);
    groups.sumCells(cells);
    return 1;
}

} // namespace zembrik
