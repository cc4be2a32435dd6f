#pragma once
// Which students, classes and sections a report covers, read from the
// window's current selections and lists. Nothing here changes a record.

#include "model/list_registry.h"

#include <memory>
#include <string>
#include <vector>

namespace zembrik {

class RecordIndex;

struct PopulationInputs {
    const ListRegistry* lists = nullptr;
    const Exam* exam = nullptr;   // the current catalogue exam
    const Exam* myExam = nullptr; // the current own exam
    // The selected sitting of that exam; nullptr (or one of another exam)
    // stands for its first.
    const ExamInstance* instance = nullptr;
    const School* currentSchool = nullptr;
    std::vector<int> studentListIds; // the student list's rows, in order
    std::vector<int> schoolIds;      // the schools beside the school selector, in order
    bool developerMode = false;
    // The page build's look-ups, when made for these lists and the sitting.
    std::shared_ptr<const RecordIndex> index;
};

// Students with a sheet in the sitting (in.instance) of the current exam
// (the catalogue exam first), by the school and class selectors: the student
// list's order for one school, else school by school, class by class in
// name order, student by student in number order. Every sheet's student is
// listed, whatever the roster says of the exam, as scoring counts them all.
std::vector<int> CollectReportStudentIds(const PopulationInputs& in, int schoolSel, int classSel);
// The same for the sitting a report was asked for.
std::vector<int> CollectReportStudentIds(const PopulationInputs& in, const ExamInstance* sitting, int schoolSel,
                                         int classSel);
// The same for the answer-sheet makers, who follow the roster: students the
// roster leaves out of the exam are left out (developer mode lets them in),
// and in the student list a sheet is not needed.
std::vector<int> CollectFormStudentIds(const PopulationInputs& in, int schoolSel, int classSel);
// The inputs with one index of their sitting, for a page or file that
// collects its students group by group (school by school, class by class).
PopulationInputs IndexedPopulation(const PopulationInputs& in);

// Class ids of a school (0: every listed school) and grade (0: every grade),
// sorted by name within each school.
std::vector<int> CollectSchoolClassIds(const PopulationInputs& in, int schoolId, int grade);

struct QuestionSection {
    bool found = false;
    std::u16string name;
    int sectionId = 0;
    int index = 0; // 1-based within the section
};
// The section holding the 1-based running question n of the current exam
// (the own exam first).
QuestionSection FindSectionOfQuestion(const PopulationInputs& in, int n);

} // namespace zembrik
