/*
 * Ranks students and averages their figures for the general, school and class groups, separately
 * at each position: 0 is the whole exam, the next ones are the sections in record order. The
 * constructor gives schools and classes dense slots and copies the figures out of the records.
 * Each buildPass then walks the students from the best down, writes their ranks back and ranks
 * classes and schools by their averages. The first pass creates the group records and later passes
 * for other score slots reuse them. GroupCellSums gathers topic and subsection counts on the side,
 * and sumCells copies them into those records, so it must follow a pass.
 */
#include "scoring/group_statistics.h"

#include "model/number_lists.h"
#include "model/number_sorts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zembrik {

// Scores must arrive from the highest down. Method 1 numbers the distinct scores, any other method
// counts the members ahead: 90, 80, 80, 70 rank 1, 2, 2, 3 under method 1 and 1, 2, 2, 4
// otherwise.
int RankRule::next(double score, int method)
{
    ++members;
    // Compared with the first member of the tie, not the previous one, so small steps can't chain:
    // after 80.0000 and 79.9992, a 79.9984 is 0.0016 below the opener and starts a new rank.
    if (members == 1 || std::fabs(score - opener) > 0.001) {
        ++distinct;
        rank = method == 1 ? distinct : members;
        opener = score;
    }
    return rank;
}

// The same counting on the tie numbers of breakTies. They are compared exactly, as the tolerance
// was already applied there, and equal numbers must arrive next to each other.
int RankRule::nextOfTie(int tie, int method)
{
    ++members;
    if (members == 1 || tie != openerTie) {
        ++distinct;
        rank = method == 1 ? distinct : members;
        openerTie = tie;
    }
    return rank;
}

namespace {

// Gives each id a dense slot in order of first appearance and returns the old slot for a known id:
// 7, 9, 7 yield 0, 1, 0 and leave `ids` as 7, 9.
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
    // The sort is given the last index, not the count. It works on this function's own copy of the
    // keys, so the caller's keys keep their student order.
    if (!keys.empty()) SortDoublesWithInts(keys.data(), static_cast<int>(keys.size()) - 1, order.data());
    return std::vector<int>(order.rbegin(), order.rend());
}

// An average of 15 right answers out of 20 questions gives 75; without questions the result is 0
// instead of a division by zero.
double Percent(double average, int questions) { return questions > 0 ? average * 100.0 / questions : 0.0; }

// What a member is ordered and ranked by: a member without a score comes
// last, below every score.
double RankKey(const ScoreMean& mean) { return mean.any() ? mean.mean() : std::numeric_limits<double>::lowest(); }
// Members without a score all get the same key, so they tie with each other and share one rank
// after the scored ones.
double RankKey(double score, bool scored) { return scored ? score : std::numeric_limits<double>::lowest(); }

// Topic cells add into topic cells, a student's subsection cells into the
// group's subsection sums: the same counts either way.
template <class To, class From>
void AddCounts(To& to, const From& from, bool openToo)
{
    to.NCorr += from.NCorr;
    to.NWrong += from.NWrong;
    to.NEmpty += from.NEmpty;
    to.NFibCorr += from.NFibCorr;
    to.NFibWrong += from.NFibWrong;
    to.NFibEmpty += from.NFibEmpty;
    // When left out, as for national statistics, the sums' open counts and points stay at their
    // initial values.
    if (openToo) {
        to.NOpen += from.NOpen;
        to.Points += from.Points;
    }
}

} // namespace

// Takes over the students, but their Eval records must stay alive, since the passes write ranks
// into them. Figures are copied here once; later changes to a record's scores or counts are not
// seen by the passes.
GroupStatistics::GroupStatistics(ExamInstance* instance, const RosterIndex& roster,
                                 std::vector<EvaluatedStudent> students, int positions, GroupRules rules,
                                 StatisticsRecycler& records)
    : instance_(instance), roster_(roster), records_(records), students_(std::move(students)), positions_(positions),
      rules_(rules)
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
        // The school comes from the class's roster entry, not from its students, so the two can
        // differ; a class missing from the roster goes under school id 0.
        classSchoolSlot_.push_back(SlotOf(classSchoolIndex, classSchoolIds, cls != nullptr ? cls->ScID : 0));
    }
    classSchools_ = static_cast<int>(classSchoolIds.size());
    // Translates a slot in the classes' own school numbering to the slot in the students'
    // numbering; -1 marks a school that no student here belongs to.
    classSchoolOfStudentSchool_.assign(classSchoolIds.size(), -1);
    for (std::size_t i = 0; i < classSchoolIds.size(); ++i) {
        auto it = schoolIndex.find(classSchoolIds[i]);
        if (it != schoolIndex.end()) classSchoolOfStudentSchool_[i] = it->second;
    }

    // One entry per position and group at k * groups + slot, null until a pass creates the record.
    classRecords_.assign(static_cast<std::size_t>(positions_) * classIds_.size(), nullptr);
    schoolRecords_.assign(static_cast<std::size_t>(positions_) * schoolIds_.size(), nullptr);
    generalRecords_.assign(static_cast<std::size_t>(positions_), nullptr);
    walks_.resize(static_cast<std::size_t>(positions_));

    const std::size_t n = students_.size();
    sectsByPosition_.assign(static_cast<std::size_t>(positions_), std::vector<EvalSect*>(n, nullptr));
    figures_.assign(static_cast<std::size_t>(positions_) * n, Figures{});
    const bool fillIns = rules_.national;
    for (std::size_t i = 0; i < n; ++i) {
        EvalSect* r = students_[i].eval->sections.head;
        // A student with fewer records than positions keeps null pointers at the rest, which the
        // passes have to skip.
        for (int k = 0; k < positions_ && r != nullptr; ++k, r = r->next) {
            sectsByPosition_[k][i] = r;
            Figures& f = figures_[k * n + i];
            for (int t = 0; t < kScoreTypes; ++t) {
                f.score[t] = r->Score[t];
                // Only a whole-exam score can be no score.
                f.scored[t] = k != 0 || rules_.exam == nullptr || ScoreComputed(*rules_.exam, r->Score[t]);
            }
            f.net = r->Net;
            // Fill-in answers join the counts only under the national rules; otherwise the
            // averages and the question count leave them out.
            f.right = r->Correct + (fillIns ? r->FibCorrect : 0);
            f.wrong = r->Wrong + (fillIns ? r->FibWrong : 0);
            f.empty = r->Empty + (fillIns ? r->FibEmpty : 0);
        }
    }
}

// Expects `walk` sorted at `position` from the highest score down, reorders it within ties and
// numbers the groups that stay equal. If A and B both have 80 and C has 75, and the next record
// gives A 20 and B 25, the walk becomes B, A, C with ties 0, 1, 2.
void GroupStatistics::breakTies(std::vector<int>& walk, int position, int slot, std::vector<int>& tie) const
{
    const std::size_t n = students_.size();
    tie.assign(n, 0);
    auto value = [&](int i, int k) { return figures_[static_cast<std::size_t>(k) * n + i].score[slot]; };
    int classes = 0;
    // A run of walk[begin, end) is sorted by position k; its members within
    // 0.001 of a run's first member are equal there, and are sorted and split
    // again by the next position.
    auto split = [&](auto&& self, std::size_t begin, std::size_t end, int k) -> void {
        for (std::size_t b = begin; b < end;) {
            const double opener = value(walk[b], k);
            std::size_t e = b + 1;
            while (e < end && std::fabs(value(walk[e], k) - opener) <= 0.001) ++e;
            // A single member needs no further comparison, and after the last position there is
            // nothing left to compare. That also ends the recursion, which goes no deeper than the
            // number of positions.
            if (e - b > 1 && k + 1 < positions_) {
                std::stable_sort(walk.begin() + static_cast<std::ptrdiff_t>(b),
                                 walk.begin() + static_cast<std::ptrdiff_t>(e),
                                 [&](int x, int y) { return value(x, k + 1) > value(y, k + 1); });
                self(self, b, e, k + 1);
            } else {
                // Numbers are stored by student, not by place in the walk, and grow along the
                // walk; members still equal at the last position share one.
                for (std::size_t m = b; m < e; ++m) tie[static_cast<std::size_t>(walk[m])] = classes;
                ++classes;
            }
            b = e;
        }
    };
    split(split, 0, walk.size(), position);
}

void GroupStatistics::buildPass(int slot)
{
    // Without students no group record is made, not even the general one; buildPosition relies on
    // this when it reads the last student.
    if (students_.empty()) return;
    for (int k = 0; k < positions_; ++k) buildPosition(slot, k);
}

void GroupStatistics::buildPosition(int slot, int k)
{
    const std::vector<EvalSect*>& records = sectsByPosition_[k];
    const int n = static_cast<int>(students_.size());
    const Figures* figures = figures_.data() + static_cast<std::size_t>(k) * n;
    // With type slots, only the pass of slot 0 writes the plain orders and averages; later passes
    // would otherwise overwrite them with those of another score type.
    const bool plain = !rules_.typeSlots || slot == 0;
    const int method = rules_.orderCalcMethod;

    std::vector<double> keys(n);
    for (int i = 0; i < n; ++i) keys[i] = RankKey(figures[i].score[slot], figures[i].scored[slot]);

    Sums general;
    std::vector<Sums> schools(schoolIds_.size());
    std::vector<Sums> classes(classIds_.size());
    std::vector<int> ranks(static_cast<std::size_t>(n) * 3);
    std::vector<int> tie;
    const bool byTie = rules_.tieBreakOnLaterRecords;
    // The passes of the score types rank the sections' records on scores
    // that one weight per type scales alike: the order an earlier pass found
    // for the position is then still in order, and is kept rather than
    // sorted again.
    std::vector<int>& walk = walks_[static_cast<std::size_t>(k)];
    // The walk is empty before the first pass, so the size test forces a sort then. With
    // tie-breaking the walk is sorted anew each time.
    const bool ordered = !byTie && walk.size() == keys.size() &&
                         std::is_sorted(walk.begin(), walk.end(), [&](int a, int b) { return keys[a] > keys[b]; });
    if (!ordered) walk = DescendingOrder(keys);
    if (byTie) breakTies(walk, k, slot, tie);
    for (int i : walk) {
        // A student without a record at this position enters no group's count, average or ranking.
        if (records[i] == nullptr) continue;
        const Figures& f = figures[i];
        const double key = keys[i];
        // A school or class meets its students in the order of the common walk, so also from the
        // highest down, and one walk can serve all three rankings.
        Sums* groups[3] = {&general, &schools[schoolOfStudent_[i]], &classes[classOfStudent_[i]]};
        for (int g = 0; g < 3; ++g) {
            Sums& s = *groups[g];
            ++s.members;
            s.score.add(f.score[slot], f.scored[slot]);
            s.net += f.net;
            s.right += f.right;
            s.wrong += f.wrong;
            s.empty += f.empty;
            // Three ranks per student, general, school and class: student 4 uses entries 12 to 14.
            ranks[i * 3 + g] =
                byTie ? s.rank.nextOfTie(tie[static_cast<std::size_t>(i)], method) : s.rank.next(key, method);
        }
    }
    // Written back in the records' own order.
    for (int i = 0; i < n; ++i) {
        EvalSect* r = records[i];
        if (r == nullptr) continue;
        const int* rank = &ranks[static_cast<std::size_t>(i) * 3];
        if (plain) {
            r->GeneralOrder = rank[0];
            r->SchoolOrder = rank[1];
            r->ClassOrder = rank[2];
        }
        if (rules_.typeSlots) {
            r->GeneralTypeOrders[slot] = rank[0];
            r->SchoolTypeOrders[slot] = rank[1];
            r->ClassTypeOrders[slot] = rank[2];
        }
    }

    // The question count of the position, from the last student's record.
    int questions = 0;
    // If that student has no record here, the count stays 0 and Percent returns 0.
    if (records[n - 1] != nullptr)
        questions = static_cast<int>(figures[n - 1].right + figures[n - 1].wrong + figures[n - 1].empty);

    // The score's mean goes over the students with a score; the other
    // figures, which every student has, over all of them.
    auto average = [](Sums& s) {
        // Turns the sums into means in place, so each group goes through it just once, before
        // `fill` reads it.
        if (s.members == 0) return;
        s.net /= s.members;
        s.right /= s.members;
        s.wrong /= s.members;
        s.empty /= s.members;
    };
    auto fill = [&](auto* record, const Sums& s) {
        record->EvaluatedAt = rules_.evaluatedAt;
        record->TotalParts = s.members;
        if (plain) {
            record->AvrScore = s.score.mean();
            record->UnscoredParts = s.score.unscored;
        }
        if (rules_.typeSlots) record->AvrTypeScores[slot] = s.score.mean();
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
        // Taken from the mean of the scored students; a class with none of them ranks last.
        classKeys[c] = RankKey(classes[c].score);
    }
    RankRule allClasses;
    std::vector<RankRule> classesOfSchool(classSchools_);
    std::vector<int> classCount(schoolIds_.size(), 0);
    int rankedClasses = 0;
    for (int c : DescendingOrder(classKeys)) {
        if (classes[c].members == 0) continue;
        // A reference into the table, so a new record is remembered for the later passes and for
        // sumCells.
        EvalClass*& record = classRecords_[static_cast<std::size_t>(k) * nc + c];
        if (record == nullptr) {
            record = records_.newEvalClass();
            record->CID = classIds_[c];
            // Holds the position in the exam, 0 for the whole exam, and not the SectionID that the
            // students' section records carry.
            record->SectionID = k;
            AppendEvalClass(instance_, record);
        }
        fill(record, classes[c]);
        const int schoolSlot = classSchoolSlot_[c];
        // The class counts towards its roster school only if that school also has a student here;
        // it is ranked either way.
        if (classSchoolOfStudentSchool_[schoolSlot] >= 0) ++classCount[classSchoolOfStudentSchool_[schoolSlot]];
        // Classes of all schools come in one descending order, so each school's own rule sees its
        // classes from the highest down too.
        const int inSchool = classesOfSchool[schoolSlot].next(classKeys[c], method);
        const int inAll = allClasses.next(classKeys[c], method);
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
        schoolKeys[s] = RankKey(schools[s].score);
    }
    RankRule allSchools;
    int rankedSchools = 0;
    for (int s : DescendingOrder(schoolKeys)) {
        // Students without a school are left out here only; they still count in the general and
        // class figures.
        if (schools[s].members == 0 || schoolIds_[s] == 0) continue;
        EvalSchool*& record = schoolRecords_[static_cast<std::size_t>(k) * ns + s];
        if (record == nullptr) {
            record = records_.newEvalSchool();
            record->ScID = schoolIds_[s];
            record->SectionID = k;
            AppendEvalSchool(instance_, record);
        }
        fill(record, schools[s]);
        // Needs the finished class loop above, which fills these counts.
        record->TotalClassParts = classCount[s];
        const int inAll = allSchools.next(schoolKeys[s], method);
        ++rankedSchools;
        if (plain) record->GeneralOrder = inAll;
        if (rules_.typeSlots) record->GeneralTypeOrders[slot] = inAll;
    }

    EvalGeneral*& record = generalRecords_[k];
    if (record == nullptr) {
        record = records_.newEvalGeneral();
        record->GroupKey = 1;
        record->SectionID = k;
        AppendEvalGeneral(instance_, record);
    }
    average(general);
    fill(record, general);
    // Counts of the schools and classes that were ranked at this position, so id 0 and groups
    // without members are not in them.
    record->TotalSchoolParts = rankedSchools;
    record->TotalClassParts = rankedClasses;
}

GroupCellSums::GroupCellSums(int positions, bool topics, bool subsections, bool national)
    : topics_(topics), subsections_(subsections), national_(national)
{
    // Without topics or subsections to sum, no positions are set up, and add and sumCells return
    // at once.
    if (active()) positions_.resize(static_cast<std::size_t>(std::max(positions, 0)));
}

void GroupCellSums::addTo(Cells& cells, const EvalSect& r)
{
    const bool openToo = !national_;
    if (topics_) {
        for (const EvalTopic* c = r.topics.head; c != nullptr; c = c->next) {
            EvalTopic* sum = nullptr;
            // Ids are unique in a group's sums: the first match is the one.
            for (EvalTopic& t : cells.topics)
                if (t.TopicID == c->TopicID) {
                    sum = &t;
                    break;
                }
            if (sum == nullptr) {
                cells.topics.push_back(EvalTopic{});
                // Fetched after the push_back, because a growing vector may move its elements; the
                // pointer is used only before the next one.
                sum = &cells.topics.back();
                sum->TopicID = c->TopicID;
            }
            AddCounts(*sum, *c, openToo);
        }
    }
    if (subsections_) {
        for (const EvalSubSect* c = r.subsects.head; c != nullptr; c = c->next) {
            EvalSubSectSum* sum = nullptr;
            for (EvalSubSectSum& t : cells.subsects)
                if (t.ID == c->ID) {
                    sum = &t;
                    break;
                }
            if (sum == nullptr) {
                cells.subsects.push_back(EvalSubSectSum{});
                sum = &cells.subsects.back();
                sum->ID = c->ID;
            }
            AddCounts(*sum, *c, openToo);
        }
    }
}

void GroupCellSums::add(const Eval& eval, int schoolId, int classId)
{
    if (!active() || eval.sections.head == nullptr) return;
    // Starts at the second record: the whole-exam record is passed over and position 0 stays
    // empty. Records beyond the prepared positions are ignored.
    int k = 1;
    for (const EvalSect* r = eval.sections.head->next; r != nullptr && k < static_cast<int>(positions_.size());
         r = r->next, ++k) {
        Position& p = positions_[k];
        addTo(p.general, *r);
        addTo(p.schools[schoolId], *r);
        addTo(p.classes[classId], *r);
    }
}

// Appends to the records' lists without clearing them, so a second call would add every cell
// twice.
void GroupStatistics::sumCells(const GroupCellSums& sums)
{
    if (!sums.active()) return;
    auto give = [&](auto* record, const GroupCellSums::Cells& cells) {
        // A group may have cells but no record, such as the students without a school.
        if (record == nullptr) return;
        for (const EvalTopic& t : cells.topics) {
            EvalTopic* cell = records_.newEvalTopic();
            *cell = t;
            // The copy brought along the links of the summed cell, which must be cleared before it
            // joins this record's list.
            cell->next = cell->prev = nullptr;
            LinkAtTail(record->topics, cell);
        }
        for (const EvalSubSectSum& t : cells.subsects) {
            EvalSubSectSum* cell = records_.newEvalSubSectSum();
            *cell = t;
            cell->next = cell->prev = nullptr;
            LinkAtTail(record->subsects, cell);
        }
    };
    const std::size_t nc = classIds_.size();
    const std::size_t ns = schoolIds_.size();
    // Starts at 1, since add leaves the whole exam without cells, and stops at the smaller of the
    // two position counts, which are set separately.
    for (int k = 1; k < positions_ && k < static_cast<int>(sums.positions_.size()); ++k) {
        const GroupCellSums::Position& p = sums.positions_[k];
        give(generalRecords_[k], p.general);
        for (std::size_t s = 0; s < ns; ++s)
            if (auto it = p.schools.find(schoolIds_[s]); it != p.schools.end())
                give(schoolRecords_[k * ns + s], it->second);
        for (std::size_t c = 0; c < nc; ++c)
            if (auto it = p.classes.find(classIds_[c]); it != p.classes.end())
                give(classRecords_[k * nc + c], it->second);
    }
}

} // namespace zembrik
