#pragma once
// The catalogue lists of the main window: the exam and instance lists of
// the Exams tab, the student result list and the answer view of the Scans
// tab, and the whole-window selector reset. Holds the current exam,
// instance, school, class and student; the handlers keep the controls'
// names. UI thread only.

#include "lists/answer_view.h"
#include "lists/list_rows.h"
#include "lists/list_sort.h"

#include "model/current_selections.h"
#include "model/roster_records.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace zembrik {

class CellGridView;
class CountedSheets;
struct MainWinState;

struct ListsHost {
    MainWinState* state = nullptr;
    // The window's current records; the lists keep their own when none is given.
    CurrentSelections* current = nullptr;
    QWidget* examsPage = nullptr;
    QWidget* scansPage = nullptr;
    CellGridView* examGrid = nullptr;
    CellGridView* instanceGrid = nullptr;
    CellGridView* studentGrid = nullptr;
    CellGridView* sectionGrid = nullptr;
    std::function<void(const QString&)> showStatus;
    // Shows the Scans tab (after a new instance).
    std::function<void()> showScansTab;
};

class CatalogueLists : public QObject {
    Q_OBJECT
public:
    CatalogueLists(const ListsHost& host, QObject* parent = nullptr);

    // The logged-in user and the scoring inputs (coefficient tables).
    void setUser(const User& user) { user_ = user; }
    const User& user() const { return user_; }
    void setScoringInputs(const RowScoringInputs& inputs) { scoring_ = inputs; }
    void setDeveloperMode(bool on) { developerMode_ = on; }

private:
    CurrentSelections ownSelections_;

public:
    // Makes no own exam current and clears the own exam list's selection (the window sets it):
    // one exam, catalogue or own, is current at a time.
    std::function<void()> clearCurrentOwnExam;
    // The own exam's sitting lost a sheet on the Scans tab: its row shows the new count.
    std::function<void(const ExamInstance&)> ownSittingSheetsChanged;
    // Selects the current own exam again (its grade and sitting), as a school
    // choice does for the catalogue exam.
    std::function<void()> reselectOwnExam;

    // Working context: the window's current records, shared with its other parts.
    CurrentSelections& selections;
    Exam*& CurrentExam;
    ExamInstance*& CurrentInstance;
    School*& CurrentSchool;
    Class*& CurrentClass;
    Student*& CurrentStudent;
    Teacher*& CurrentTeacher;
    int ExamGradeFilter = 0;
    int StudentGradeFilter = 0;
    std::vector<int> SchoolItemIds, ClassItemIds, TeacherItemIds;

    // Exams tab.
    void FillExamListGrid();
    void FillInstanceListGrid(Exam* exam);
    void ExamListGridSelectCell(int row);
    void InstanceListGridSelectCell(int row);
    void ExamSortSelectChange();
    void InstanceSortSelectChange();
    void GradeSelectChange();
    void ETypeSelectChange();
    void FillCourseSelect();
    void CourseSelectChange();
    void NewExamInstBtnClick();
    void DeleteSelectedBtnClick();
    void UpdateExamInstanceButtons();
    // A sheet was stored in `instance` by a reading, for `studentId` (0:
    // not known): its row and the result commands follow.
    void SheetAdded(const ExamInstance& instance, int studentId = 0);
    // The student list's part of it, for a sheet of either exam's sitting.
    void ListPupilOfSheet(const ExamInstance& instance, int studentId);
    void ShowSelectedExamLabel();
    // The rows keep their record ids through a sort; these rewrite the
    // numbers and keep the record `selectedId` selected (and current).
    void RenumberExamList(int selectedId);
    void RenumberInstanceList(int selectedId);

    // Scans tab.
    void FillStudentList(int schoolId, int classId);
    void ShowStudentScores(Exam* exam, ExamInstance* instance);
    void ShowStudentScoreRow(Exam* exam, Scan* sheet, int row);
    void RenumberStudentList(int selectedId);
    void ClearAnswerView();
    void SchoolSelectChange();
    void ClassSelectChange();
    void StGradeSelectChange();
    void SortSelectChange();
    void StudentList1SelectCell(int row);
    void DeleteResultBtnClick();
    void ShowStudentAnswers(Exam* exam, const Student& student, Scan* sheet);
    // Sets the student list's grade filter and combo and refills the list.
    void ApplyStudentGrade(int gradeId);
    // Empties the result columns of every student row and the answer view.
    void ClearResultColumns();
    int SelectedStudentRow() const { return SelectedRow(host_.studentGrid); }

    // Whole window.
    void FillSchoolSelectors();
    void ClearDatabaseLists();
    // Forgets every current record and empties every list and view (logout,
    // a reload, after the lists were freed).
    void ResetSelections();

    // The rows as listed (sorted), for tests and the wider window.
    const std::vector<ListRow>& examRows() const { return examRows_; }
    const std::vector<ListRow>& instanceRows() const { return instanceRows_; }
    const std::vector<ListRow>& studentRows() const { return studentRows_; }
    // The answer view last drawn (shown false when none).
    const AnswerViewContent& answerView() const { return answerView_; }
    // What a handler asked of a control whose own action is not built yet
    // (the control stays disabled until it is).
    bool wantsEnabled(const QString& objectName) const;

    QComboBox *GradeSelect = nullptr, *ETypeSelect = nullptr, *CourseSelect = nullptr, *ExamSortSelect = nullptr,
              *ExamOrderSelect = nullptr, *InstanceSortSelect = nullptr, *InstanceOrderSelect = nullptr;
    QLabel *ExamCountLbl = nullptr, *InstanceCntLbl = nullptr, *SelectedExamLbl = nullptr;
    QPushButton *NewExamInstBtn = nullptr, *DeleteSelectedBtn = nullptr, *PublishExamToStudentsBtn = nullptr,
                *SaveDatabaseBtn = nullptr, *SaveAllBtn = nullptr, *ExportOpticalBtn = nullptr;
    QComboBox *SchoolSelect = nullptr, *StGradeSelect = nullptr, *ClassSelect = nullptr, *SortSelect = nullptr,
              *OrderSelect = nullptr, *TeacherSelect = nullptr;
    // Under the selectors: the sitting's sheets the list leaves out and why,
    // and the listed pupils' sheets that do not count.
    QLabel* UnlistedSheetsLbl = nullptr;
    QLabel* UncountedSheetsLbl = nullptr;
    // Beside the answer view: the shown pupil's sheets that do not count.
    QLabel* PupilSheetsLbl = nullptr;
    QLabel *StCount = nullptr, *ResultsName = nullptr, *ResultsNameLbl = nullptr, *ResultsResults = nullptr,
           *ResultsResultsLbl = nullptr, *SetLbl = nullptr, *SetLabel = nullptr;
    QPlainTextEdit* SectionMemo = nullptr;
    QPushButton *StartScanBtn = nullptr, *DeleteResultBtn = nullptr;

protected:
    // Up, Down, Page Up, Page Down, Home and End move a list's selection and
    // run its select handler, as a click does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildExamsPage();
    void BuildScansPage();
    int SelectedRow(const CellGridView* grid) const;
    // 1-based row of the id, -1 when absent; the id of a 1-based row, 0 when none.
    void SetWanted(QPushButton* button, bool enabled);
    void SetResultButtons(ExamInstance* instance);
    void AfterSelection();
    void PushCatalogueRequest();
    void ClearReportRequests();
    void RefillClassSelect(int schoolId);
    // The sitting the Scans tab lists, scores, shows and deletes in: the own
    // exam's while one is current, else the catalogue exam's; with no school
    // chosen, in every school's pupils alike.
    Exam* ShownExam() const { return selections.CurrentMyExam != nullptr ? selections.CurrentMyExam : CurrentExam; }
    ExamInstance* ShownInstance() const
    {
        return selections.CurrentMyExam != nullptr ? selections.CurrentMyInstance : CurrentInstance;
    }
    int UserClassId() const { return user_.CID; }
    // The student rows of the school and class under the current filters.
    StudentListFilter StudentFilter(int schoolId, int classId) const;
    std::vector<ListRow> ListedStudents(int schoolId, int classId) const;
    // Lists the pupils and scores them in the current sitting; true when
    // the rows are to be shown (false: the list keeps what it shows, as for
    // an exam without a key).
    bool ListStudents(int schoolId, int classId);
    // Lists and scores the pupils and shows them once, in the chosen order,
    // none selected.
    void FillSortedStudentList(int schoolId, int classId);
    // Writes the result columns of the rows; true when they are to be shown.
    // `scored`: the rows were scored already (PrepareSitting).
    bool ScoreStudentRows(Exam* exam, ExamInstance* instance, bool scored = false);
    // Writes the result columns of `rows` from the sheets that count in the
    // sitting, a step of a progress dialog each.
    void ScoreRows(Exam* exam, ExamInstance* instance, std::vector<ListRow>& rows) const;
    // Before a click shows `instance` of `exam`: lists and scores the pupils
    // it will show behind the progress dialog, whose Cancel leaves the lists
    // as they were (false). The click's own fill takes the rows.
    bool PrepareSitting(Exam* exam, ExamInstance* instance);
    // The same before a Scans-tab choice lists the pupils of `schoolId` and
    // `classId` for the shown sitting.
    bool PrepareChoice(int schoolId, int classId);
    // Lists and scores the pupils of `filter` (of `instance` of `exam`)
    // behind the progress dialog; false when cancelled.
    bool PrepareList(Exam* exam, ExamInstance* instance, const StudentListFilter& filter);
    // The grade the pupils are listed by once the exam's grade is chosen.
    int ListedGradeOf(int gradeId) const;
    // Sorts the rows by the chosen column and order; false when none is chosen.
    bool SortStudentRows();
    void ShowUnlistedSheets();
    // The listed pupils' sheets of the sitting that do not count; none
    // without an exam or sitting.
    void ShowUncountedSheets(const Exam* exam, const ExamInstance* instance);
    void ShowPupilSheets(const Exam& exam, const ExamInstance& instance, int studentId);

    ListsHost host_;
    User user_{};
    RowScoringInputs scoring_;
    bool developerMode_ = false;
    std::vector<ListRow> examRows_, instanceRows_, studentRows_;
    AnswerViewContent answerView_;
    std::map<QString, bool> wanted_;
    // The exam whose missing key was reported during the current selection:
    // one click scores the list more than once, the user hears it once.
    const Exam* noKeyReported_ = nullptr;
    // The sitting whose select listed and scored the pupils during the
    // current exam select: the exam's select leaves the list as it is then.
    const ExamInstance* shownSitting_ = nullptr;
    // The pupils a click listed and scored before it changed anything, for
    // its fill with the same filter.
    struct PreparedList {
        StudentListFilter filter;
        std::vector<ListRow> rows;
    };
    std::optional<PreparedList> prepared_;
    // Raised whenever studentRows_ gets other pupils.
    std::uint64_t studentRowsMade_ = 0;
    // The note's counts of the listed pupils, kept until the window's events
    // run again: one click shows the note for the same list several times.
    struct UnlistedShown {
        StudentListFilter filter;
        std::uint64_t rowsMade = 0;
        std::shared_ptr<const CountedSheets> sheets;
        UnlistedSheets counts;
    };
    std::optional<UnlistedShown> unlistedShown_;
};

} // namespace zembrik
