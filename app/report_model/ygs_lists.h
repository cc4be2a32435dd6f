#pragma once
// The score list of the four-test national format: the averages heading
// with its score-type chooser, the averages rows of everyone, the schools
// and their classes, the students' heading and one row per student. The
// places follow the standard shape (tests 1-4; subsections 201-204,
// 301-302 and 401-403).

#include "report_model/page_serials.h"
#include "report_model/score_list_pages.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

namespace zembrik {

// A four-test sitting's listed schools, and each school's listed classes,
// by their average of a score type, highest first; equal ones keep record
// order. The page and the per-school files rank them through this.
struct YgsGroupRanking {
    std::vector<int> schools;
    std::unordered_map<int, std::vector<int>> classesBySchool;
    const std::vector<int>& classesOf(int schoolId) const;
};
YgsGroupRanking RankYgsGroups(const ExamInstance& instance, const RecordIndex& index, int type);

// The pupils on the roll of a four-test sitting's statistics, in record
// order, grouped once: everyone, a school's, a class's.
class YgsPupils {
public:
    YgsPupils(const ExamInstance& instance, const RecordIndex& index);
    // Everyone's without a school, the school's without a class.
    const std::vector<int>& of(const School* school, const Class* cls) const;

private:
    std::vector<int> all_;
    std::unordered_map<int, std::vector<int>> bySchool_;
    std::unordered_map<std::int64_t, std::vector<int>> byClass_;
};

// The list's score columns, left to right: the six score types, then each
// test followed by the places of its subsections, the whole exam last. A
// student row's grid column, the headings' captions and the averages'
// places all follow this order, so a figure stands under its caption
// whatever the exam's shape: a test or subsection has its own place or none.
struct YgsColumn {
    const char* stem; // the frames' item names begin with it
    int section;      // 1-4 a test, 0 the whole exam, -1 a score type
    int subsect;      // a subsection's id; 0 for the test or score type itself
};
inline constexpr int kYgsFirstTestColumn = 6;
inline constexpr YgsColumn kYgsColumns[] = {
    {"YGS_1", -1, 0},         {"YGS_2", -1, 0},         {"YGS_3", -1, 0},         {"YGS_4", -1, 0},
    {"YGS_5", -1, 0},         {"YGS_6", -1, 0},         {"Sect_1", 1, 0},         {"Sect_2", 2, 0},
    {"Sect_2_Sub_1", 2, 201}, {"Sect_2_Sub_2", 2, 202}, {"Sect_2_Sub_3", 2, 203}, {"Sect_2_Sub_4", 2, 204},
    {"Sect_3", 3, 0},         {"Sect_3_Sub_1", 3, 301}, {"Sect_3_Sub_2", 3, 302}, {"Sect_4", 4, 0},
    {"Sect_4_Sub_1", 4, 401}, {"Sect_4_Sub_2", 4, 402}, {"Sect_4_Sub_3", 4, 403}, {"Sect_0", 0, 0},
};
inline constexpr int kYgsColumnCount = static_cast<int>(std::size(kYgsColumns));

// Whether the averages list a school or class: every group with pupils,
// scored or not, so a group without a score still shows its nets.
bool YgsListsGroup(const EvalSchool& r);
bool YgsListsGroup(const EvalClass& r);

// The column of a test (`subsect` 0), of one of its subsections, or of the
// whole exam (section 0); -1 when the list has no place for it.
int YgsColumnOf(int section, int subsect);
// The columns a list shows, in order: all twenty, or the score types, the
// four tests and the whole exam.
std::vector<int> YgsShownColumns(bool allTwenty);
// Their item stems, in the same order ("YGS_1" ... "Sect_0").
std::vector<std::string> YgsColumnStems(bool allTwenty);

FrameModel FillYGSFooterFrame(int kind, int scoreType, int top, int left, const ReportRequest& request,
                              FrameColor colour, const Class* cls, const School* school, const Exam* exam);
FrameModel FillYGSHeaderFrame(int kind, int top, int left, const ReportRequest& request, FrameColor colour,
                              const Class* cls, const School* school, const Exam* exam);
// One student's row: six score types with orders, the tests and their
// subsections, the whole exam, each in its column of `kYgsColumns`; named
// by the page's `serials`, as is an averages row. The page's `index` finds
// the pupil's class and school.
FrameModel FillYGSFrame(PageSerials& serials, const ListRegistry& lists, int top, int left,
                        const ReportRequest& request, FrameColor colour, const Eval* eval, const Student* student,
                        const Exam* exam, int userType, const RecordIndex* index = nullptr);
// The averages of a class (when given), else a school, else everyone.
FrameModel FillYGSAvrgFrame(PageSerials& serials, int top, int left, const ReportRequest& request, FrameColor colour,
                            const Class* cls, const School* school, const ExamInstance* instance, const Exam* exam,
                            int userType, const RecordIndex* index = nullptr);

// The request a click or the score-type chooser asks for; false when the
// item opens nothing.
bool YgsDrillDown(const FrameModel& frame, const std::string& item, ReportRequest& out);

// The whole page for a school and a class (either may be null).
std::vector<PageFrame> BuildYgsScoresPage(const ScoreListInputs& in, const ReportRequest& request, const School* school,
                                          const Class* cls, int top);
// Kinds 4, 11, 14 and 19 of a four-test exam: the classes or schools of the
// request's selector one below the other, or the one list.
std::vector<PageFrame> BuildYgsPageForRequest(const ScoreListInputs& in, const ReportRequest& request, int top);

} // namespace zembrik
