// The whole-window operations: bringing every selector and catalogue list in
// line with the database and the user, and freeing the database lists.

#include "lists/catalogue_lists.h"
#include "lists/list_grid_helpers.h"
#include "lists/list_lookups.h"
#include "lists/list_rows.h"
#include "platform/wait_cursor.h"

#include "model/list_registry.h"
#include "model/settings_records.h"
#include "model/topic_trees.h"
#include "model/ui_text_tables.h"
#include "platform/cell_grid.h"
#include "platform/qt_text.h"
#include "session/main_win_state.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace zembrik {

void CatalogueLists::FillSchoolSelectors()
{
    const WaitCursor wait;
    ListRegistry& lists = Lists();
    // 1. Schools.
    SchoolSelect->clear();
    SchoolItemIds.clear();
    // The school of a fill before may be gone with its database; the exam
    // list filled below already reads the selection.
    CurrentSchool = nullptr;
    int s = 0;
    const int type = user_.UserType;
    if ((type == 3 && lists.Schools.count == 1) || type == 4 || type == 5) {
        School* found = nullptr;
        for (School* school = lists.Schools.head; school != nullptr && found == nullptr; school = school->next)
            if (Adjustments.UseMySchoolInfo != 0 || school->ScID == user_.ScID) found = school;
        if (found != nullptr) {
            SchoolSelect->addItem(toQString(found->Name));
            CurrentSchool = found;
            s = found->ScID;
        }
    } else {
        SchoolSelect->addItem(toQString(GetText(kAllSchoolsItemText)));
        for (School* school = lists.Schools.head; school != nullptr; school = school->next) {
            SchoolSelect->addItem(toQString(school->Name));
            SchoolItemIds.push_back(school->ScID);
        }
    }
    SchoolSelect->setCurrentIndex(SchoolSelect->count() > 0 ? 0 : -1);

    // 2. Classes, of the school chosen already or, for "all", of every school.
    int c = 0;
    StudentGradeFilter = ApplyUserGrade(StGradeSelect, user_.GradeID);
    CurrentClass = nullptr;
    RefillClassSelect(s);
    if (user_.CID > 0 && CurrentClass != nullptr) c = CurrentClass->CID;
    ClassSelect->setCurrentIndex(0);

    // 3. Exam grade filter.
    ExamGradeFilter = ApplyUserGrade(GradeSelect, user_.GradeID);

    // 4. The type combo shows "all", and so do the filters behind it, so the
    // list never hides what the combos say they show.
    ETypeSelect->setCurrentIndex(0);
    host_.state->ExamTypeFilter = 0;
    FillCourseSelect();

    // 5. Catalogue exams, by grade ascending; instances newest first.
    SelectRow(host_.examGrid, -1);
    SelectRow(host_.instanceGrid, -1);
    ExamSortSelect->setCurrentIndex(1);
    ExamOrderSelect->setCurrentIndex(0);
    InstanceSortSelect->setCurrentIndex(0);
    InstanceOrderSelect->setCurrentIndex(1);
    FillExamListGrid();

    // 7. Students.
    FillStudentList(s, c);
    SortSelectChange();

    // 8. Teachers.
    TeacherSelect->clear();
    TeacherItemIds.clear();
    CurrentTeacher = nullptr;
    if (type == 3 && user_.CID > 0) {
        TeacherSelect->addItem(QStringLiteral("---"));
        for (Teacher* t = lists.Teachers.head; t != nullptr; t = t->next)
            if (t->TcID == user_.UserID) {
                TeacherSelect->addItem(toQString(t->Name) + QLatin1Char(' ') + toQString(t->Last));
                CurrentTeacher = t;
                break;
            }
        TeacherSelect->setCurrentIndex(TeacherSelect->count() > 1 ? 1 : 0);
    } else {
        TeacherSelect->addItem(toQString(GetText(kAllSchoolsItemText)));
        for (Teacher* t = lists.Teachers.head; t != nullptr; t = t->next) {
            TeacherSelect->addItem(toQString(t->Name) + QLatin1Char(' ') + toQString(t->Last));
            TeacherItemIds.push_back(t->TcID);
        }
        TeacherSelect->setCurrentIndex(0);
    }
}

void CatalogueLists::ClearDatabaseLists()
{
    // Every pointer into the lists goes first, with every row showing them.
    ResetSelections();
    ListRegistry& r = Lists();
    ClearExams(r);
    ClearReportHistory(r.ReportHistory);
    ClearMyExams(r);
    ClearTopicTrees(r);
    if (UsesMySchoolInfo(r)) {
        // The plain lists only alias the own ones: free those once, then alias
        // the (now empty) own lists again.
        ClearMyClasses(r);
        ClearMySchools(r);
        ClearMyStudents(r);
        ClearMyTeachers(r);
        AliasMySchoolLists(r);
    } else {
        // The roster lists, plain and own (a view left over from the option
        // being switched off is emptied, not freed twice).
        FreeDatabase(r);
        ClearTopicTrees(r);
    }
}

void CatalogueLists::ResetSelections()
{
    CurrentExam = nullptr;
    CurrentInstance = nullptr;
    CurrentSchool = nullptr;
    CurrentClass = nullptr;
    CurrentStudent = nullptr;
    CurrentTeacher = nullptr;
    examRows_.clear();
    instanceRows_.clear();
    studentRows_.clear();
    SchoolItemIds.clear();
    ClassItemIds.clear();
    TeacherItemIds.clear();
    ShowRows(host_.examGrid, examRows_, 7, true);
    ShowRows(host_.instanceGrid, instanceRows_, 5, false);
    ShowRows(host_.studentGrid, studentRows_, 11, false);
    for (CellGridView* g : {host_.examGrid, host_.instanceGrid, host_.studentGrid}) SelectRow(g, -1);
    SchoolSelect->clear();
    ClassSelect->clear();
    TeacherSelect->clear();
    for (QLabel* l : {ExamCountLbl, InstanceCntLbl, StCount}) l->setText(QStringLiteral("0"));
    for (QPushButton* b : {NewExamInstBtn, DeleteSelectedBtn, PublishExamToStudentsBtn, SaveDatabaseBtn, SaveAllBtn,
                           ExportOpticalBtn, StartScanBtn, DeleteResultBtn})
        SetWanted(b, false);
    ClearAnswerView();
    UnlistedSheetsLbl->clear();
    UnlistedSheetsLbl->hide();
    ShowSelectedExamLabel();
}

} // namespace zembrik
