#pragma once
// Ranks of the evaluated students and the class, school and overall records
// of an instance, built from the students' statistics containers. Shared by
// the generic and the national engines, which differ in a few rules.

#include "model/exam_records.h"
#include "scoring/sheet_acceptance.h"
#include "scoring/statistics_formulas.h"

#include <unordered_map>
#include <vector>

namespace zembrik {

struct EvaluatedStudent {
    Eval* eval = nullptr;
    int ScID = 0;
    int CID = 0;
};

// One member walked in descending order of score: scores within 0.001 of the
// score that opened the current rank share it; method 1 gives dense ranks,
// any other standard competition ranks.
struct RankRule {
    int members = 0;
    int distinct = 0;
    int rank = 0;
    double opener = 0.0;
    int openerTie = -1;

    int next(double score, int method);
    // As next for members walked by a whole key: a member opens a new rank
    // when its tie class (the members equal to it on the key) is not the
    // opener's.
    int nextOfTie(int tie, int method);
};

struct GroupRules {
    // National: the rates count fill-in answers too, the question count of a
    // position takes the fill-in counts, and records of an earlier pass are
    // found again.
    bool national = false;
    // YGS: rank by Score[slot] into the per-type fields (and the plain ones in
    // pass 0).
    bool typeSlots = false;
    int orderCalcMethod = 0;
    int evaluatedAt = 0;
    // Grade level: students of equal Score are ordered and told apart by
    // their later records' Scores in list order; only students equal on all
    // of them share a rank.
    bool tieBreakOnLaterRecords = false;
    // The exam scored: a whole-exam score that is no score (ScoreComputed)
    // stays out of the group averages and ranks below every score.
    const Exam* exam = nullptr;
};

// The students' topic and subsection cells summed per group and position
// while each student's records are fresh, in the order the cells are first
// met; GroupStatistics::sumCells turns them into the group records' cells.
class GroupCellSums {
public:
    // Points and NOpen are summed unless national.
    GroupCellSums(int positions, bool topics, bool subsections, bool national);
    bool active() const { return topics_ || subsections_; }
    // Once per evaluated student, in evaluation order.
    void add(const Eval& eval, int schoolId, int classId);

private:
    friend class GroupStatistics;
    struct Cells {
        std::vector<EvalTopic> topics;
        std::vector<EvalSubSectSum> subsects;
    };
    struct Position {
        Cells general;
        std::unordered_map<int, Cells> schools;
        std::unordered_map<int, Cells> classes;
    };
    void addTo(Cells& cells, const EvalSect& r);

    bool topics_;
    bool subsections_;
    bool national_;
    std::vector<Position> positions_;
};

class GroupStatistics {
public:
    GroupStatistics(ExamInstance* instance, const RosterIndex& roster, std::vector<EvaluatedStudent> students,
                    int positions, GroupRules rules, StatisticsRecycler& records);

    // Ranks and group records for every position, by Score[slot].
    void buildPass(int slot);
    // Gives the group records of positions 1.. the students' summed cells.
    void sumCells(const GroupCellSums& sums);

private:
    struct Sums {
        int members = 0;
        ScoreMean score;
        double net = 0.0;
        double right = 0.0;
        double wrong = 0.0;
        double empty = 0.0;
        RankRule rank;
    };

    EvalSect* recordAt(const EvaluatedStudent& s, int position) const;
    void buildPosition(int slot, int position);
    // Orders the walk of a position by the whole key and gives each student
    // its tie class.
    void breakTies(std::vector<int>& walk, int position, int slot, std::vector<int>& tie) const;
    // Each position's order of the students by descending score, from the
    // last pass that ranked it.
    std::vector<std::vector<int>> walks_;

    ExamInstance* instance_;
    const RosterIndex& roster_;
    StatisticsRecycler& records_;
    std::vector<EvaluatedStudent> students_;
    int positions_;
    GroupRules rules_;

    // Dense slots of the school and class ids of the students.
    std::vector<int> schoolIds_;
    std::vector<int> classIds_;
    std::vector<int> schoolOfStudent_;
    std::vector<int> classOfStudent_;
    // The school id of each class (from the class list) and its slot among
    // the schools of the classes.
    std::vector<int> classSchoolSlot_;
    int classSchools_ = 0;
    // For each school of the classes, its slot among the students' schools
    // (-1 when none of the students is of that school).
    std::vector<int> classSchoolOfStudentSchool_;
    // Group records by position and slot.
    std::vector<EvalClass*> classRecords_;
    std::vector<EvalSchool*> schoolRecords_;
    std::vector<EvalGeneral*> generalRecords_;
    // Student records by position, for the whole run, and what the ranking
    // reads of them in one dense table (position-major).
    struct Figures {
        double score[kScoreTypes];
        bool scored[kScoreTypes];
        double net;
        double right;
        double wrong;
        double empty;
    };
    std::vector<std::vector<EvalSect*>> sectsByPosition_;
    std::vector<Figures> figures_;
};

} // namespace zembrik
