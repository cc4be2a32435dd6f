/*
 * Scores and ranks students over several exams taken together: YGS with five LYS exams at indexes
 * 0 to 11, or TYT with AYT and the language exam at 12 to 15. Run evaluates each exam on its own,
 * computes the highest and lowest weighted sum per index, and gives each counted student one Eval
 * whose head section carries the CombinedFigures. Weighted section scores are summed there and
 * scaled between the bounds. RankIndex then ranks students, classes and schools, and must come
 * after all Evals are appended. Bounds and Accumulate have to split sections into sub-tests the
 * same way, or sums and bounds would not match.
 */
#include "scoring/combined_evaluation.h"

#include "model/number_sorts.h"
#include "scoring/national_engine.h"
#include "scoring/national_scores.h"
#include "scoring/sheet_acceptance.h"
#include "scoring/statistics_formulas.h"
#include "scoring/statistics_recycler.h"

#include <cmath>
#include <unordered_map>
#include <vector>

namespace zembrik {

namespace {

// Fixes the last two arguments at 50 and 10, so that upper and lower bounds are on one scale.
double SS(double x, double mean, double std) { return StandardScore(x, mean, std, 50.0, 10.0); }

// The indexes an exam feeds and their weights (percent), by index.
struct Feed {
    // Both ends are inclusive; the default 0 to -1 is an empty range, so loops over an unset feed
    // do nothing.
    int first = 0;
    int last = -1;
    double weights[kCombinedScores] = {};
};

// Copies all twelve weights, but users of the feed touch only first to last. The order sets the
// meaning of the indexes: MF 0 to 3, TM 4 to 6, TS 7 and 8, DIL 9 to 11.
template <class Row>
Feed TwelveWeights(const Row& r, int first, int last)
{
    Feed f;
    f.first = first;
    f.last = last;
    const int w[12] = {r.MF_1_WGT, r.MF_2_WGT, r.MF_3_WGT, r.MF_4_WGT,  r.TM_1_WGT,  r.TM_2_WGT,
                       r.TM_3_WGT, r.TS_1_WGT, r.TS_2_WGT, r.DIL_1_WGT, r.DIL_2_WGT, r.DIL_3_WGT};
    for (int i = 0; i < 12; ++i) f.weights[i] = w[i];
    return f;
}

// SAY, SOZ, EA and DIL take indexes 12 to 15, behind the twelve of YGS and LYS. The weights may be
// int or double, depending on the row type.
template <class Row>
Feed FourWeights(const Row& r)
{
    Feed f;
    f.first = 12;
    f.last = 15;
    f.weights[12] = r.SAY_WGT;
    f.weights[13] = r.SOZ_WGT;
    f.weights[14] = r.EA_WGT;
    f.weights[15] = r.DIL_WGT;
    return f;
}

// The exams of a run in argument order; role says how each is looked up.
enum class Role { Ygs, Lys1, Lys2, Lys3, Lys4, Lys5, Tyt, Ayt, AytLanguage };

// Index range fed by each LYS exam, by exam number less one: the first feeds 0 to 6, the third 4
// to 8, the fifth 9 to 11. The ranges cover the score groups that Run opens for pairs of these
// exams.
constexpr int kLysFirst[] = {0, 0, 4, 7, 9};
constexpr int kLysLast[] = {6, 3, 8, 8, 11};

// Row, mean, deviation, national length (0: none) and feed of a section or
// sub-test; false without a row.
struct Coefficient {
    double mean = 0.0;
    double std = 0.0;
    int length = 0;
    Feed feed;
};

// Hides the differences between the four coefficient tables from the rest of the run. Only the AYT
// role uses the sub-test. When no row is found, out is left as it was.
bool Lookup(const CoefficientTables& t, Role role, int sectionId, int subTest, Coefficient& out)
{
    switch (role) {
    case Role::Ygs: {
        const YgsCoefficientRow* r = FindYgsCoefficient(t, 1, sectionId);
        if (r == nullptr) return false;
        // The YGS and TYT rows carry no question count, so the national lengths of sections 1 to 4
        // are given here; other sections get 0, meaning none.
        out = {r->ACCEPTED_MEAN, r->ACCEPTED_STD, sectionId >= 1 && sectionId <= 4 ? 40 : 0, TwelveWeights(*r, 0, 11)};
        return true;
    }
    case Role::Tyt: {
        const TytCoefficientRow* r = FindTytCoefficient(t, 1, sectionId);
        if (r == nullptr) return false;
        static constexpr int kLength[] = {40, 20, 40, 20};
        out = {r->ACCEPTED_MEAN, r->ACCEPTED_STD, sectionId >= 1 && sectionId <= 4 ? kLength[sectionId - 1] : 0,
               FourWeights(*r)};
        return true;
    }
    case Role::Ayt: {
        const AytCoefficientRow* r = FindAytCoefficient(t, 1, sectionId, subTest);
        if (r == nullptr) return false;
        out = {r->ACCEPTED_MEAN, r->ACCEPTED_STD, r->NR_QS, FourWeights(*r)};
        return true;
    }
    case Role::AytLanguage: {
        // The language exam has no table of its own: each of its sections reads test 5 of the AYT
        // table, and only section 1 has a national length.
        const AytCoefficientRow* r = FindAytCoefficient(t, 1, 5, 0);
        if (r == nullptr) return false;
        out = {r->ACCEPTED_MEAN, r->ACCEPTED_STD, sectionId == 1 ? 80 : 0, FourWeights(*r)};
        return true;
    }
    default: {
        // The LYS number comes from the distance to Lys1, so Lys1 to Lys5 must stay consecutive in
        // the enum and in step with the two range arrays.
        const int lys = static_cast<int>(role) - static_cast<int>(Role::Lys1);
        const LysCoefficientRow* r = FindLysCoefficient(t, lys + 1, sectionId);
        if (r == nullptr) return false;
        out = {r->ACCEPTED_MEAN, r->ACCEPTED_STD, r->NR_QS, TwelveWeights(*r, kLysFirst[lys], kLysLast[lys])};
        return true;
    }
    }
}

struct RunExam {
    Role role;
    const Exam* exam;
};

// Adds one section's or sub-test's share to the highest and lowest sums of the indexes it feeds.
// False means that there is no row or no finite score, and nothing is added then.
bool AddBounds(const CoefficientTables& t, const RunExam& e, int sectionId, int subTest, int n, CombinedBounds& upper,
               CombinedBounds& lower)
{
    Coefficient c;
    if (!Lookup(t, e.role, sectionId, subTest, c)) return false;
    // Scales the national mean to the paper's length: 20 questions against a national 40 halve it.
    // Without a national length the factor, and with it the mean, is 0.
    const double f = c.length > 0 ? static_cast<double>(n) / c.length : 0.0;
    // The upper bound takes all questions as net. For a full-length paper of 40 the lower one
    // takes 0.2 * 40 = 8.
    const double top = SS(n, f * c.mean, c.std);
    const double bottom = SS(0.2 * n * f, f * c.mean, c.std);
    // One infinite or undefined score would spoil the sums of every index it feeds, so it is
    // stopped before being added.
    if (!std::isfinite(top) || !std::isfinite(bottom)) return false;
    for (int i = c.feed.first; i <= c.feed.last; ++i) {
        // Weights are percentages: a score of 80 at weight 25 adds 20.
        upper[i] += top * c.feed.weights[i] / 100.0;
        lower[i] += bottom * c.feed.weights[i] / 100.0;
    }
    return true;
}

// Sums the bounds over the definitions of the exams, not over any student. Null exams are skipped.
// A single section without usable coefficients gives 0, and the two arrays then hold only part of
// the sums.
int Bounds(const CoefficientTables& t, const std::vector<RunExam>& exams, CombinedBounds& upper, CombinedBounds& lower)
{
    upper.fill(0.0);
    lower.fill(0.0);
    for (const RunExam& e : exams) {
        if (e.exam == nullptr) continue;
        for (const Section* s = e.exam->sections.head; s != nullptr; s = s->next) {
            // An AYT section with sub-tests is bounded by them alone; adding the section too would
            // count it twice.
            if (e.role == Role::Ayt && s->subsections.head != nullptr) {
                for (const SubSect* sub = s->subsections.head; sub != nullptr; sub = sub->next)
                    if (!AddBounds(t, e, s->SectionID, sub->ID, sub->NumQS, upper, lower)) return 0;
            } else if (!AddBounds(t, e, s->SectionID, 0, s->NumQS, upper, lower)) {
                return 0;
            }
        }
    }
    return 1;
}

// The coefficients of one exam's sections and sub-tests, looked up once a
// run rather than once a student.
class ExamCoefficients {
public:
    // Needs a non-null exam. The entries follow the order of the exam's sections, which lets
    // find() go straight to a position. The tables are kept by reference for later sub-test
    // lookups and must outlive this object.
    ExamCoefficients(const CoefficientTables& t, const RunExam& e) : t_(t), role_(e.role)
    {
        for (const Section* s = e.exam->sections.head; s != nullptr; s = s->next) {
            Entry entry;
            entry.sectionId = s->SectionID;
            entry.found = Lookup(t_, role_, s->SectionID, 0, entry.c);
            sections_.push_back(std::move(entry));
        }
    }

    // The row of the section record at `position` (0: the first section)
    // or of one of its sub-test cells; null without a row.
    const Coefficient* find(std::size_t position, int sectionId, int subTest)
    {
        // The position is only a shortcut; the section id must agree as well, otherwise the lookup
        // is made afresh.
        Entry* entry =
            position < sections_.size() && sections_[position].sectionId == sectionId ? &sections_[position] : nullptr;
        if (entry == nullptr) {
            // A record of a section the definition no longer holds.
            scratch_.found = Lookup(t_, role_, sectionId, subTest, scratch_.c);
            // Points to the shared scratch entry, which the next such lookup overwrites, so the
            // caller must use it at once.
            return scratch_.found ? &scratch_.c : nullptr;
        }
        if (subTest == 0) return entry->found ? &entry->c : nullptr;
        for (SubEntry& sub : entry->subTests)
            if (sub.id == subTest) return sub.found ? &sub.c : nullptr;
        // Sub-tests are looked up at first need and remembered, misses included. Growing the
        // vector may move its elements, so a returned sub-test pointer holds only until another
        // sub-test of this section is added.
        SubEntry& sub = entry->subTests.emplace_back();
        sub.id = subTest;
        sub.found = Lookup(t_, role_, sectionId, subTest, sub.c);
        return sub.found ? &sub.c : nullptr;
    }

private:
    struct SubEntry {
        int id = 0;
        bool found = false;
        Coefficient c;
    };
    struct Entry {
        int sectionId = 0;
        bool found = false;
        Coefficient c;
        std::vector<SubEntry> subTests;
    };

    const CoefficientTables& t_;
    Role role_;
    std::vector<Entry> sections_;
    Entry scratch_;
};

// One present exam: its rows and each counted student's statistics (the
// first Eval of the student's SID, as FindEval gives it).
struct Present {
    RunExam exam;
    ExamCoefficients rows;
    // Indexed by the student's slot in the run's counted list; null where the student has no
    // statistics in this exam.
    std::vector<const Eval*> evals;
};

// Position 0 is the whole-exam record at the head and 1 the first section. A list that is too
// short gives null, which Qualifies takes as not qualifying.
const EvalSect* SectionAt(const Eval* eval, int position)
{
    if (eval == nullptr) return nullptr;
    const EvalSect* r = eval->sections.head;
    for (int k = 0; k < position && r != nullptr; ++k) r = r->next;
    return r;
}

bool Qualifies(const EvalSect* r) { return r != nullptr && r->HP >= 0.5; }

int QualifyingSections(const Eval* eval)
{
    int n = 0;
    if (eval == nullptr || eval->sections.head == nullptr) return 0;
    // Starts behind the head, since the whole-exam record must not count as a section.
    for (const EvalSect* r = eval->sections.head->next; r != nullptr; r = r->next) n += Qualifies(r) ? 1 : 0;
    return n;
}

// CombWeightedSum grows over all calls for a student, while CombWeighted keeps only the latest
// share. A value of 60 at weight 20 gives 12.
void Contribute(CombinedFigures& c, const Feed& feed, double v)
{
    for (int i = feed.first; i <= feed.last; ++i) {
        const double x = feed.weights[i] * v / 100.0;
        c.CombWeighted[i] = x;
        c.CombWeightedSum[i] += x;
    }
}

// Adds one exam's weighted section scores to the student's sums. Sections or sub-tests without a
// coefficient row add nothing.
void Accumulate(Present& p, const Eval* eval, CombinedFigures& c)
{
    if (eval == nullptr || eval->sections.head == nullptr) return;
    // Counts from 0 at the record behind the head, matching the section order held by
    // ExamCoefficients.
    std::size_t position = 0;
    for (const EvalSect* r = eval->sections.head->next; r != nullptr; r = r->next, ++position) {
        // The section's own score is passed over here; its sub-test cells are scored with their
        // own mean and deviation instead, as Bounds does.
        if (p.exam.role == Role::Ayt && r->subsects.head != nullptr) {
            for (const EvalSubSect* cell = r->subsects.head; cell != nullptr; cell = cell->next)
                if (const Coefficient* k = p.rows.find(position, r->SectionID, cell->ID))
                    Contribute(c, k->feed, EvalSubSectStandardScore(*cell, p.exam.exam->NumWPT, k->mean, k->std));
            continue;
        }
        if (const Coefficient* k = p.rows.find(position, r->SectionID, 0)) Contribute(c, k->feed, r->SP);
    }
}

struct Counted {
    // Not owned: it points to the head section of an Eval in the combined instance. School and cls
    // are slots in the RankTables vectors, not ids.
    EvalSect* record;
    int school;
    int cls;
};

// Ranks and averages of one score type: members walked from the highest
// value; values within 0.001 of the last distinct one share its rank, the
// next distinct value takes its position, and a leading run at 0 ranks 0.
struct Group {
    int count = 0;
    int positives = 0;
    double sum = 0.0;
    int rank = 0;
    double last = 0.0;

    // Values must come in descending order, because the rank is taken from the number of members
    // seen so far.
    int add(double v)
    {
        ++count;
        if (v > 0.0) ++positives;
        sum += v;
        return place(v);
    }
    // The caller raises count first. The comparison is with the value that opened the rank, not
    // with the neighbour: 300, 299.9995 and 299.9985 rank 1, 1 and 3, the last being 0.0015 below
    // 300.
    int place(double v)
    {
        if (std::fabs(v - last) > 0.001) {
            rank = count;
            last = v;
        }
        return rank;
    }
    // Members at 0 do not pull the average down: 300, 200 and 0 give 250. Without a positive
    // member the plain sum is returned, which avoids dividing by zero.
    double average() const { return positives >= 1 ? sum / positives : sum; }
};

// Returns the positions of the keys from highest to lowest. The keys are taken by value because
// the sort reorders them; it is given the last index rather than the length, so an empty list is
// kept away from it.
std::vector<int> Descending(std::vector<double> keys)
{
    std::vector<int> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    if (!keys.empty()) SortDoublesWithInts(keys.data(), static_cast<int>(keys.size()) - 1, order.data());
    return std::vector<int>(order.rbegin(), order.rend());
}

// Creates the averages at first use and reuses them, so each index fills its own place in the same
// record.
template <class Record>
CombinedAverages& Averages(Record* r)
{
    if (!r->combined) r->combined = std::make_unique<CombinedAverages>();
    return *r->combined;
}

// The students, schools and classes of the combined instance, and their
// group records once found or made, shared by the ranking of every index.
struct RankTables {
    std::vector<Counted> students;
    std::vector<int> schoolIds;
    std::vector<int> classIds;
    std::vector<int> schoolOfClass; // ScID of each class's Class record
    // Parallel to classIds, as schoolRecords is to schoolIds. Entries stay null until RankIndex
    // first needs them, and later indexes then skip the search.
    std::vector<EvalClass*> classRecords;
    std::vector<EvalSchool*> schoolRecords;
    EvalGeneral* general = nullptr;

    // Gives every school and class a slot in order of first appearance: school ids 7, 9, 7 get
    // slots 0, 1, 0. Evals without a section record are left out, and students unknown to the
    // roster go to school 0 and class 0.
    RankTables(ExamInstance* combined, const RosterIndex& roster)
    {
        std::unordered_map<int, int> schoolSlot;
        std::unordered_map<int, int> classSlot;
        students.reserve(static_cast<std::size_t>(combined->evals.count));
        for (Eval* e = combined->evals.head; e != nullptr; e = e->next) {
            EvalSect* record = e->sections.head;
            if (record == nullptr) continue;
            if (!record->combined) record->combined = std::make_unique<CombinedFigures>();
            const Student* student = roster.student(e->SID);
            const int scid = student != nullptr ? student->ScID : 0;
            const int cid = student != nullptr ? student->CID : 0;
            auto [si, newSchool] = schoolSlot.try_emplace(scid, static_cast<int>(schoolIds.size()));
            if (newSchool) schoolIds.push_back(scid);
            auto [ci, newClass] = classSlot.try_emplace(cid, static_cast<int>(classIds.size()));
            if (newClass) classIds.push_back(cid);
            students.push_back({record, si->second, ci->second});
        }
        for (int cid : classIds) {
            const Class* cls = roster.cls(cid);
            schoolOfClass.push_back(cls != nullptr ? cls->ScID : 0);
        }
        classRecords.assign(classIds.size(), nullptr);
        schoolRecords.assign(schoolIds.size(), nullptr);
    }
};

// Ranks one index in three passes: students, then classes by their averages, then schools by
// theirs. The later passes need the groups filled by the first. Missing class, school and overall
// records are created and appended to the combined instance.
void RankIndex(ExamInstance* combined, RankTables& t, int i, int evaluatedAt, int generalKey)
{
    const int n = static_cast<int>(t.students.size());
    std::vector<double> values(n);
    for (int s = 0; s < n; ++s) values[s] = t.students[s].record->combined->CombScore[i];
    Group all;
    std::vector<Group> schools(t.schoolIds.size());
    std::vector<Group> classes(t.classIds.size());
    // One descending walk serves all three ranks, because the members of any school or class also
    // come up in descending order.
    for (int s : Descending(values)) {
        CombinedFigures& c = *t.students[s].record->combined;
        c.CombGeneralOrder[i] = all.add(values[s]);
        c.CombSchoolOrder[i] = schools[t.students[s].school].add(values[s]);
        c.CombClassOrder[i] = classes[t.students[s].cls].add(values[s]);
    }

    std::vector<double> classAverages(t.classIds.size());
    for (std::size_t k = 0; k < t.classIds.size(); ++k) classAverages[k] = classes[k].average();
    std::unordered_map<int, Group> classesOfSchool;
    std::unordered_map<int, int> classCount;
    Group allClasses;
    for (int k : Descending(classAverages)) {
        // A reference into the cache, so a record found or made here is kept for the next index.
        EvalClass*& r = t.classRecords[k];
        if (r == nullptr) r = FindEvalClass(combined, t.classIds[k], 0);
        if (r == nullptr) {
            r = NewEvalClass();
            r->CID = t.classIds[k];
            AppendEvalClass(combined, r);
        }
        r->EvaluatedAt = evaluatedAt;
        r->TotalParts = classes[k].count;
        CombinedAverages& a = Averages(r);
        const double avr = classAverages[k];
        a.CombAvr[i] = avr;
        // Class ranks need only the position, so count is raised by hand and place() is called
        // without add(). The same is done within the school and for the schools.
        ++allClasses.count;
        a.CombGeneralOrder[i] = allClasses.place(avr);
        // The school comes from the Class record, not from the students; a class unknown to the
        // roster falls under school 0.
        const int school = t.schoolOfClass[k];
        Group& inSchool = classesOfSchool[school];
        ++inSchool.count;
        a.CombSchoolOrder[i] = inSchool.place(avr);
        ++classCount[school];
    }

    std::vector<double> schoolAverages(t.schoolIds.size());
    for (std::size_t k = 0; k < t.schoolIds.size(); ++k) schoolAverages[k] = schools[k].average();
    Group allSchools;
    for (int k : Descending(schoolAverages)) {
        // Students without a school (id 0) have no school record.
        if (t.schoolIds[k] == 0) continue;
        EvalSchool*& r = t.schoolRecords[k];
        if (r == nullptr) r = FindEvalSchool(combined, t.schoolIds[k], 0);
        if (r == nullptr) {
            r = NewEvalSchool();
            r->ScID = t.schoolIds[k];
            AppendEvalSchool(combined, r);
        }
        r->EvaluatedAt = evaluatedAt;
        r->TotalParts = schools[k].count;
        // Gives 0 when no ranked class belongs to the school.
        r->TotalClassParts = classCount[t.schoolIds[k]];
        CombinedAverages& a = Averages(r);
        a.CombAvr[i] = schoolAverages[k];
        ++allSchools.count;
        a.CombGeneralOrder[i] = allSchools.place(schoolAverages[k]);
    }

    EvalGeneral*& g = t.general;
    if (g == nullptr) g = FindEvalGeneral(combined, generalKey, 0);
    if (g == nullptr) {
        g = NewEvalGeneral();
        g->GroupKey = generalKey;
        AppendEvalGeneral(combined, g);
    }
    g->EvaluatedAt = evaluatedAt;
    g->TotalParts = all.count;
    // The school with id 0 was skipped above and is not in this number, whereas class 0, if
    // present, is counted among the classes.
    g->TotalSchoolParts = allSchools.count;
    g->TotalClassParts = allClasses.count;
    Averages(g).CombAvr[i] = all.average();
}

// The indexes of one score group.
struct ScoreGroup {
    int first = 0;
    int last = -1;
};

// Carries out a whole combined run and returns 1, or 0 when the first-stage exam is missing or has
// no instance, or when the bounds cannot be computed. The first-stage exam must be the first entry
// of the list.
int Run(ExamInstance* combined, const std::vector<RunExam>& exams, const ScoringContext& context, bool ygsLys)
{
    // Takes the place of freeing the old statistics: the run's new records
    // reuse them.
    StatisticsRecycler records(combined);
    const int evaluatedAt = static_cast<int>(context.now());
    const Exam* firstStage = exams.front().exam;
    if (firstStage == nullptr || firstStage->instances.head == nullptr) return 0;
    // Stands in when the context has no lists. It is static because the roster is built from a
    // reference to it.
    static const ListRegistry kNoLists;
    const RosterIndex roster(context.lists != nullptr ? *context.lists : kNoLists);
    const CoefficientTables& tables = context.coefficients();
    std::vector<Present> present;
    present.reserve(exams.size());
    for (const RunExam& e : exams) {
        if (e.exam == nullptr || e.exam->instances.head == nullptr) continue;
        // The evaluation writes its statistics into the exam. The cast is allowed because both
        // public entry points receive these exams as non-const.
        Exam* exam = const_cast<Exam*>(e.exam);
        // Refreshes each exam's own statistics first; the Evals read further down come from this
        // call.
        EvaluateNationalInstance(exam, exam->instances.head, context, roster);
        present.push_back({e, ExamCoefficients(tables, e), {}});
    }
    CombinedBounds upper{};
    CombinedBounds lower{};
    if (Bounds(tables, exams, upper, lower) == 0) return 0;

    // The counted students, in sheet order: known, of the first-stage
    // exam's grade, and once each (a second sheet would count twice).
    const ExamInstance* first = firstStage->instances.head;
    std::vector<int> counted;
    std::unordered_map<int, int> slotOf;
    counted.reserve(static_cast<std::size_t>(first->scans.count));
    slotOf.reserve(static_cast<std::size_t>(first->scans.count));
    for (const Scan* sheet = first->scans.head; sheet != nullptr; sheet = sheet->next) {
        const Student* student = roster.student(sheet->SID);
        if (student == nullptr) continue;
        const Class* cls = roster.cls(student->CID);
        if (cls == nullptr || cls->GradeID != firstStage->GradeID) continue;
        // Only the first sheet of a student makes a slot: sheets of 5, 8 and 5 give the list 5, 8.
        if (slotOf.try_emplace(sheet->SID, static_cast<int>(counted.size())).second) counted.push_back(sheet->SID);
    }
    for (Present& p : present) {
        p.evals.assign(counted.size(), nullptr);
        for (const Eval* v = p.exam.exam->instances.head->evals.head; v != nullptr; v = v->next) {
            auto it = slotOf.find(v->SID);
            // Keeps the first Eval of a student and ignores later ones. Evals of students who are
            // not counted have no slot and are passed over.
            if (it != slotOf.end() && p.evals[it->second] == nullptr) p.evals[it->second] = v;
        }
    }
    // Null both for an exam that is not present and for a student without statistics in it, so the
    // tests below treat the two alike.
    auto evalOf = [&](Role role, std::size_t slot) -> const Eval* {
        for (const Present& p : present)
            if (p.exam.role == role) return p.evals[slot];
        return nullptr;
    };

    for (std::size_t slot = 0; slot < counted.size(); ++slot) {
        const int sid = counted[slot];
        const Eval* stage1 = evalOf(ygsLys ? Role::Ygs : Role::Tyt, slot);
        Eval* eval = records.newEval();
        eval->SID = stage1 != nullptr ? stage1->SID : sid;
        eval->EvaluatedAt = evaluatedAt;
        EvalSect* record = AppendEvalSect(eval, records.newEvalSect());
        record->combined = std::make_unique<CombinedFigures>();
        CombinedFigures& c = *record->combined;

        bool pass = false;
        // Each branch below opens at most four groups, which is the size of this array.
        ScoreGroup eligible[4];
        int groups = 0;
        if (stage1 != nullptr && stage1->sections.head != nullptr) {
            const EvalSect& whole = *stage1->sections.head;
            if (ygsLys) {
                // One first-stage score of at least 180 in any score type is enough.
                for (int t = 0; t < kScoreTypes; ++t) pass = pass || whole.Score[t] >= 180.0;
                const Eval* l[5];
                for (int k = 0; k < 5; ++k) l[k] = evalOf(static_cast<Role>(static_cast<int>(Role::Lys1) + k), slot);
                // Both exams must have statistics, but the two qualifying sections may come from
                // either one: 2 and 0 is enough, as is 1 and 1.
                auto pair = [&](int a, int b) {
                    return l[a] != nullptr && l[b] != nullptr &&
                           QualifyingSections(l[a]) + QualifyingSections(l[b]) >= 2;
                };
                // The groups are index ranges: the first and second LYS open MF, the first and
                // third TM, the third and fourth TS, and the fifth alone opens DIL with one
                // qualifying section.
                if (pair(0, 1)) eligible[groups++] = {0, 3};
                if (pair(0, 2)) eligible[groups++] = {4, 6};
                if (pair(2, 3)) eligible[groups++] = {7, 8};
                if (l[4] != nullptr && QualifyingSections(l[4]) >= 1) eligible[groups++] = {9, 11};
            } else {
                pass = whole.Score >= 150.0;
                const EvalSect* test1 = SectionAt(stage1, 1);
                const EvalSect* test3 = SectionAt(stage1, 3);
                const bool base =
                    test1 != nullptr && test3 != nullptr && TytQualifies(double(test1->HP), double(test3->HP));
                const Eval* a = evalOf(Role::Ayt, slot);
                const Eval* lang = evalOf(Role::AytLanguage, slot);
                // Both AYT tests, counted from 1, must qualify; a missing AYT fails here through
                // the null from SectionAt.
                auto both = [&](int x, int y) { return Qualifies(SectionAt(a, x)) && Qualifies(SectionAt(a, y)); };
                // Tests 3 and 4 open SAY, 1 and 2 SOZ, 1 and 3 EA, and section 1 of the language
                // exam opens DIL. Each also needs the first-stage condition in base.
                if (base && both(3, 4)) eligible[groups++] = {12, 12};
                if (base && both(1, 2)) eligible[groups++] = {13, 13};
                if (base && both(1, 3)) eligible[groups++] = {14, 14};
                if (base && Qualifies(SectionAt(lang, 1))) eligible[groups++] = {15, 15};
            }
        }
        if (pass) {
            // The sums are built for every index an exam feeds, also for those the student is not
            // eligible for; only the score below is limited to the eligible groups.
            for (Present& p : present) Accumulate(p, p.evals[slot], c);
            // Maps the sum linearly so that the lower bound gives 180 and the upper 500: with
            // bounds 40 and 80, a sum of 60 gives 20 * 320 / 40 + 180 = 340. An index without a
            // positive span is skipped, as it would divide by zero or turn the scale round.
            for (int g = 0; g < groups; ++g)
                for (int i = eligible[g].first; i <= eligible[g].last; ++i)
                    if (upper[i] - lower[i] > 0.0)
                        c.CombScore[i] = (c.CombWeightedSum[i] - lower[i]) * 320.0 / (upper[i] - lower[i]) + 180.0;
        }
        // Students who did not pass are appended too, so they are part of the ranked groups and
        // their totals.
        AppendEval(combined, eval);
    }

    const int from = ygsLys ? 0 : 12;
    const int to = ygsLys ? 11 : 15;
    // The overall group is keyed 1 once the first-stage instance has a sheet.
    const int generalKey = first->scans.head != nullptr ? 1 : 0;
    // Built only now, because it collects the students from the Evals appended above.
    RankTables rankTables(combined, roster);
    for (int i = from; i <= to; ++i) RankIndex(combined, rankTables, i, evaluatedAt, generalKey);
    return 1;
}

// YGS goes first, where Run looks for the first stage. The array position gives the LYS role;
// absent exams stay in the list as null.
std::vector<RunExam> YgsLysExams(const Exam* ygs, const std::array<Exam*, 5>& lys)
{
    std::vector<RunExam> exams{{Role::Ygs, ygs}};
    for (int k = 0; k < 5; ++k) exams.push_back({static_cast<Role>(static_cast<int>(Role::Lys1) + k), lys[k]});
    return exams;
}

std::vector<RunExam> TytAytExams(const Exam* tyt, const Exam* ayt, const Exam* language)
{
    return {{Role::Tyt, tyt}, {Role::Ayt, ayt}, {Role::AytLanguage, language}};
}

} // namespace

int EvaluateCombinedYgsLys(ExamInstance* combined, Exam* ygs, const std::array<Exam*, 5>& lys,
                           const ScoringContext& context)
{
    return Run(combined, YgsLysExams(ygs, lys), context, true);
}

int EvaluateCombinedTytAyt(ExamInstance* combined, Exam* tyt, Exam* ayt, Exam* aytLanguage,
                           const ScoringContext& context)
{
    return Run(combined, TytAytExams(tyt, ayt, aytLanguage), context, false);
}

// Ranks a single index from the CombScore values already in the combined instance, without scoring
// anything again.
void RankCombinedScores(ExamInstance* combined, const ListRegistry& lists, int index, int evaluatedAt, int generalKey)
{
    const RosterIndex roster(lists);
    RankTables tables(combined, roster);
    RankIndex(combined, tables, index, evaluatedAt, generalKey);
}

// Gives the bounds without evaluating anyone. On a return of 0 the arrays are not usable as
// bounds.
int ComputeCombinedYgsLysBounds(const CoefficientTables& tables, const Exam* ygs, const std::array<Exam*, 5>& lys,
                                CombinedBounds& upper, CombinedBounds& lower)
{
    return Bounds(tables, YgsLysExams(ygs, lys), upper, lower);
}

int ComputeCombinedTytAytBounds(const CoefficientTables& tables, const Exam* tyt, const Exam* ayt,
                                const Exam* aytLanguage, CombinedBounds& upper, CombinedBounds& lower)
{
    return Bounds(tables, TytAytExams(tyt, ayt, aytLanguage), upper, lower);
}

} // namespace zembrik
