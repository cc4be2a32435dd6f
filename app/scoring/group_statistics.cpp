#include "scoring/group_statistics.h"

#include "model/number_lists.h"

#include <cmath>

namespace zembrik {

int RankRule::next(double score, int method)
{
    ++members;
    if (members == 1 || std::fabs(score - opener) > 0.001) {
        ++distinct;
        rank = method == 1 ? distinct : members;
        opener = score;
    }
    return rank;
}

namespace {

int SlotOf(std::unordered_map<int, int>& index, std::vector<int>& ids, int id)
{
    auto [it, added] = index.try_emplace(id, static_cast<int>(ids.size()));
    if (added) ids.push_back(id);
    return it->second;
}

// Indexes of `keys` from the highest key down (the quicksort of the model
// orders ascending; ties in no particular order).
std::vector<int> DescendingOrder(std::vector<double> keys)
{
    std::vector<int> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    if (!keys.empty()) SortDoublesWithInts(keys.data(), static_cast<int>(keys.size()) - 1, order.data());
    return std::vector<int>(order.rbegin(), order.rend());
}

double Percent(double average, int questions) { return questions > 0 ? average * 100.0 / questions : 0.0; }

template <class Cell>
void AddCounts(Cell& to, const Cell& from, bool openToo)
{
    to.NCorr += from.NCorr;
    to.NWrong += from.NWrong;
    to.NEmpty += from.NEmpty;
    to.NFibCorr += from.NFibCorr;
    to.NFibWrong += from.NFibWrong;
    to.NFibEmpty += from.NFibEmpty;
    if (openToo) {
        to.NOpen += from.NOpen;
        to.Points += from.Points;
    }
}

template <class Record>
EvalTopic* TopicCellOf(Record* record, int id)
{
    for (EvalTopic* c = record->topics.head; c != nullptr; c = c->next)
        if (c->TopicID == id) return c;
    EvalTopic* cell = NewEvalTopic();
    cell->TopicID = id;
    LinkAtTail(record->topics, cell);
    return cell;
}

template <class Record>
EvalSubSectSum* SubsectCellOf(Record* record, int id)
{
    for (EvalSubSectSum* c = record->subsects.head; c != nullptr; c = c->next)
        if (c->ID == id) return c;
    EvalSubSectSum* cell = NewEvalSubSectSum();
    cell->ID = id;
    LinkAtTail(record->subsects, cell);
    return cell;
}

void AddSubsect(EvalSubSectSum& to, const EvalSubSect& from, bool openToo)
{
    to.NCorr += from.NCorr;
    to.NWrong += from.NWrong;
    to.NEmpty += from.NEmpty;
    to.NFibCorr += from.NFibCorr;
    to.NFibWrong += from.NFibWrong;
    to.NFibEmpty += from.NFibEmpty;
    if (openToo) {
        to.NOpen += from.NOpen;
        to.Points += from.Points;
    }
}

} // namespace

GroupStatistics::GroupStatistics(ExamInstance* instance, const RosterIndex& roster,
                                 std::vector<EvaluatedStudent> students, int positions, GroupRules rules)
    : instance_(instance), roster_(roster), students_(std::move(students)), positions_(positions), rules_(rules)
{
    std::unordered_map<int, int> schoolIndex;
    std::unordered_map<int, int> classIndex;
    for (const EvaluatedStudent& s : students_) {
        schoolOfStudent_.push_back(SlotOf(schoolIndex, schoolIds_, s.ScID));
        classOfStudent_.push_back(SlotOf(classIndex, classIds_, s.CID));
    }
    std::unordered_map<int, int> classSchoolIndex;
    std::vector<int> classSchoolIds;
    for (int cid : classIds_) {
        const Class* cls = roster_.cls(cid);
        classSchoolSlot_.push_back(SlotOf(classSchoolIndex, classSchoolIds, cls != nullptr ? cls->ScID : 0));
    }
    classSchools_ = static_cast<int>(classSchoolIds.size());
    classSchoolOfStudentSchool_.assign(classSchoolIds.size(), -1);
    for (std::size_t i = 0; i < classSchoolIds.size(); ++i) {
        auto it = schoolIndex.find(classSchoolIds[i]);
        if (it != schoolIndex.end()) classSchoolOfStudentSchool_[i] = it->second;
    }

    classRecords_.assign(static_cast<std::size_t>(positions_) * classIds_.size(), nullptr);
    schoolRecords_.assign(static_cast<std::size_t>(positions_) * schoolIds_.size(), nullptr);
    generalRecords_.assign(static_cast<std::size_t>(positions_), nullptr);

    sectsByPosition_.assign(static_cast<std::size_t>(positions_), std::vector<EvalSect*>(students_.size(), nullptr));
    for (std::size_t i = 0; i < students_.size(); ++i) {
        EvalSect* r = students_[i].eval->sections.head;
        for (int k = 0; k < positions_ && r != nullptr; ++k, r = r->next) sectsByPosition_[k][i] = r;
    }
}

void GroupStatistics::buildPass(int slot)
{
    if (students_.empty()) return;
    for (int k = 0; k < positions_; ++k) buildPosition(slot, k);
}

void GroupStatistics::buildPosition(int slot, int k)
{
    const std::vector<EvalSect*>& records = sectsByPosition_[k];
    const int n = static_cast<int>(students_.size());
    const bool plain = !rules_.typeSlots || slot == 0;
    const int method = rules_.orderCalcMethod;

    auto right = [&](const EvalSect& r) { return r.Correct + (rules_.national ? r.FibCorrect : 0); };
    auto wrong = [&](const EvalSect& r) { return r.Wrong + (rules_.national ? r.FibWrong : 0); };
    auto empty = [&](const EvalSect& r) { return r.Empty + (rules_.national ? r.FibEmpty : 0); };

    std::vector<double> keys(n);
    for (int i = 0; i < n; ++i) keys[i] = records[i] != nullptr ? records[i]->Score[slot] : 0.0;

    Sums general;
    std::vector<Sums> schools(schoolIds_.size());
    std::vector<Sums> classes(classIds_.size());
    for (int i : DescendingOrder(keys)) {
        EvalSect* r = records[i];
        if (r == nullptr) continue;
        const double score = r->Score[slot];
        int ranks[3];
        Sums* groups[3] = {&general, &schools[schoolOfStudent_[i]], &classes[classOfStudent_[i]]};
        for (int g = 0; g < 3; ++g) {
            Sums& s = *groups[g];
            ++s.members;
            s.score += score;
            s.net += r->Net;
            s.right += right(*r);
            s.wrong += wrong(*r);
            s.empty += empty(*r);
            ranks[g] = s.rank.next(score, method);
        }
        if (plain) {
            r->GeneralOrder = ranks[0];
            r->SchoolOrder = ranks[1];
            r->ClassOrder = ranks[2];
        }
        if (rules_.typeSlots) {
            r->GeneralTypeOrders[slot] = ranks[0];
            r->SchoolTypeOrders[slot] = ranks[1];
            r->ClassTypeOrders[slot] = ranks[2];
        }
    }

    // The question count of the position, from the last student's record.
    int questions = 0;
    if (const EvalSect* last = records[n - 1]) questions = right(*last) + wrong(*last) + empty(*last);

    auto average = [](Sums& s) {
        if (s.members == 0) return;
        s.score /= s.members;
        s.net /= s.members;
        s.right /= s.members;
        s.wrong /= s.members;
        s.empty /= s.members;
    };
    auto fill = [&](auto* record, const Sums& s) {
        record->EvaluatedAt = rules_.evaluatedAt;
        record->TotalParts = s.members;
        if (plain) record->AvrScore = s.score;
        if (rules_.typeSlots) record->AvrTypeScores[slot] = s.score;
        record->AvrNet = s.net;
        record->AvrCorrectPct = Percent(s.right, questions);
        record->AvrWrongPct = Percent(s.wrong, questions);
        record->AvrEmptyPct = Percent(s.empty, questions);
    };

    // Classes, from the highest average down.
    const int nc = static_cast<int>(classIds_.size());
    std::vector<double> classKeys(nc);
    for (int c = 0; c < nc; ++c) {
        average(classes[c]);
        classKeys[c] = classes[c].score;
    }
    RankRule allClasses;
    std::vector<RankRule> classesOfSchool(classSchools_);
    std::vector<int> classCount(schoolIds_.size(), 0);
    int rankedClasses = 0;
    for (int c : DescendingOrder(classKeys)) {
        if (classes[c].members == 0) continue;
        EvalClass*& record = classRecords_[static_cast<std::size_t>(k) * nc + c];
        if (record == nullptr) {
            record = NewEvalClass();
            record->CID = classIds_[c];
            record->SectionID = k;
            AppendEvalClass(instance_, record);
        }
        fill(record, classes[c]);
        const int schoolSlot = classSchoolSlot_[c];
        if (classSchoolOfStudentSchool_[schoolSlot] >= 0) ++classCount[classSchoolOfStudentSchool_[schoolSlot]];
        const int inSchool = classesOfSchool[schoolSlot].next(classes[c].score, method);
        const int inAll = allClasses.next(classes[c].score, method);
        ++rankedClasses;
        if (plain) {
            record->SchoolOrder = inSchool;
            record->GeneralOrder = inAll;
        }
        if (rules_.typeSlots) {
            record->SchoolTypeOrders[slot] = inSchool;
            record->GeneralTypeOrders[slot] = inAll;
        }
    }

    // Schools; students without a school (id 0) have no school record.
    const int ns = static_cast<int>(schoolIds_.size());
    std::vector<double> schoolKeys(ns);
    for (int s = 0; s < ns; ++s) {
        average(schools[s]);
        schoolKeys[s] = schools[s].score;
    }
    RankRule allSchools;
    int rankedSchools = 0;
    for (int s : DescendingOrder(schoolKeys)) {
        if (schools[s].members == 0 || schoolIds_[s] == 0) continue;
        EvalSchool*& record = schoolRecords_[static_cast<std::size_t>(k) * ns + s];
        if (record == nullptr) {
            record = NewEvalSchool();
            record->ScID = schoolIds_[s];
            record->SectionID = k;
            AppendEvalSchool(instance_, record);
        }
        fill(record, schools[s]);
        record->TotalClassParts = classCount[s];
        const int inAll = allSchools.next(schools[s].score, method);
        ++rankedSchools;
        if (plain) record->GeneralOrder = inAll;
        if (rules_.typeSlots) record->GeneralTypeOrders[slot] = inAll;
    }

    EvalGeneral*& record = generalRecords_[k];
    if (record == nullptr) {
        record = NewEvalGeneral();
        record->GroupKey = 1;
        record->SectionID = k;
        AppendEvalGeneral(instance_, record);
    }
    average(general);
    fill(record, general);
    record->TotalSchoolParts = rankedSchools;
    record->TotalClassParts = rankedClasses;
}

void GroupStatistics::sumCells(bool topics, bool subsections)
{
    if (!topics && !subsections) return;
    const bool openToo = !rules_.national;
    const std::size_t nc = classIds_.size();
    const std::size_t ns = schoolIds_.size();
    for (int k = 1; k < positions_; ++k) {
        EvalGeneral* general = generalRecords_[k];
        for (std::size_t i = 0; i < students_.size(); ++i) {
            const EvalSect* r = sectsByPosition_[k][i];
            if (r == nullptr) continue;
            EvalSchool* school = schoolRecords_[k * ns + schoolOfStudent_[i]];
            EvalClass* cls = classRecords_[k * nc + classOfStudent_[i]];
            if (topics) {
                for (const EvalTopic* c = r->topics.head; c != nullptr; c = c->next) {
                    if (general != nullptr) AddCounts(*TopicCellOf(general, c->TopicID), *c, openToo);
                    if (school != nullptr) AddCounts(*TopicCellOf(school, c->TopicID), *c, openToo);
                    if (cls != nullptr) AddCounts(*TopicCellOf(cls, c->TopicID), *c, openToo);
                }
            }
            if (subsections) {
                for (const EvalSubSect* c = r->subsects.head; c != nullptr; c = c->next) {
                    if (general != nullptr) AddSubsect(*SubsectCellOf(general, c->ID), *c, openToo);
                    if (school != nullptr) AddSubsect(*SubsectCellOf(school, c->ID), *c, openToo);
                    if (cls != nullptr) AddSubsect(*SubsectCellOf(cls, c->ID), *c, openToo);
                }
            }
        }
    }
}

} // namespace zembrik
