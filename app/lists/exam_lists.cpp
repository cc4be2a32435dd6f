// The Exams tab: the catalogue exam and instance lists, their filters,
// sorting and select handlers, and new and deleted instances.

#include "lists/camera_form_types.h"
#include "lists/catalogue_lists.h"
#include "lists/course_filter.h"
#include "lists/list_grid_helpers.h"
#include "lists/list_lookups.h"
#include "lists/list_rows.h"
#include "platform/wait_cursor.h"

#include "model/list_registry.h"
#include "model/lookup_texts.h"
#include "model/message_texts.h"
#include "model/report_request.h"
#include "model/ui_text_tables.h"
#include "platform/cell_grid.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "session/main_win_state.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>

namespace zembrik {
namespace {

// ResetSelections passes the same 7 and 5 as plain numbers, so a change of columns has to be made
// there too.
constexpr int kExamColumns = 7;
constexpr int kInstanceColumns = 5;

} // namespace

// Rebuilds the rows from the filters and leaves the rest to ExamSortSelectChange, which orders
// them and ends in the select handler, so the current exam follows the new list.
void CatalogueLists::FillExamListGrid()
{
    ExamListFilter filter;
    filter.grade = ExamGradeFilter;
    filter.type = host_.state->ExamTypeFilter;
    filter.course = host_.state->ExamCourseFilter;
    filter.userType = user_.UserType;
    // The selected exam stays selected, and current, while the filters list it.
    const int selected = IdAt(examRows_, SelectedRow(host_.examGrid));
    // The row's id must still resolve to the very record CurrentExam points at. After
    // ResetSelections, for instance, CurrentExam is null, so kept is 0 and no exam is carried
    // over.
    const int kept =
        selected > 0 && CurrentExam != nullptr && FindExam(Lists(), selected) == CurrentExam ? selected : 0;
    examRows_ = ExamRows(Lists(), filter);
    ExamCountLbl->setText(QString::number(examRows_.size()));
    ShowRows(host_.examGrid, examRows_, kExamColumns, true);
    SelectRow(host_.examGrid, RowOfId(examRows_, kept));
    ExamSortSelectChange();
}

void CatalogueLists::FillInstanceListGrid(Exam* exam)
{
    instanceRows_ = exam != nullptr ? InstanceRows(*exam) : std::vector<ListRow>{};
    InstanceCntLbl->setText(QString::number(instanceRows_.size()));
    ShowRows(host_.instanceGrid, instanceRows_, kInstanceColumns, false);
    InstanceSortSelectChange();
}

// Sorting ends in a full exam select, which rebuilds the instance list, so the selected instance's
// id is taken first and looked up again afterwards.
void CatalogueLists::ExamSortSelectChange()
{
    const WaitCursor wait;
    const int instanceId = IdAt(instanceRows_, SelectedRow(host_.instanceGrid));
    // Combo item 0 is column 1, so the grade order set by FillSchoolSelectors, item 1, sorts
    // column 2. With nothing chosen the index is -1, the column 0, and the sort is skipped.
    const int column = ExamSortSelect->currentIndex() + 1;
    if (column >= 1) {
        const int examId = IdAt(examRows_, SelectedRow(host_.examGrid));
        SortListRows(examRows_, ListKind::Exams, column, ExamOrderSelect->currentIndex() == 0);
        RenumberExamList(examId);
    }
    const int row = RowOfId(instanceRows_, instanceId);
    SelectRow(host_.instanceGrid, row);
    InstanceListGridSelectCell(row);
}

void CatalogueLists::InstanceSortSelectChange()
{
    const int index = InstanceSortSelect->currentIndex();
    if (index < 0) return;
    const int id = IdAt(instanceRows_, SelectedRow(host_.instanceGrid));
    // The offset is 2 here, not 1 as for exams: item 0 sorts column 2. Order item 0 means
    // ascending, so newest first is item 1.
    SortListRows(instanceRows_, ListKind::Instances, index + 2, InstanceOrderSelect->currentIndex() == 0);
    RenumberInstanceList(id);
}

void CatalogueLists::RenumberExamList(int selectedId)
{
    // The rows carry their ids: the numbers are rewritten and the selection
    // follows its record.
    ShowRows(host_.examGrid, examRows_, kExamColumns, true);
    const int row = RowOfId(examRows_, selectedId);
    ExamListGridSelectCell(row);
    SelectRow(host_.examGrid, row);
    ShowSelectedExamLabel();
}

void CatalogueLists::RenumberInstanceList(int selectedId)
{
    ShowRows(host_.instanceGrid, instanceRows_, kInstanceColumns, false);
    const int row = RowOfId(instanceRows_, selectedId);
    SelectRow(host_.instanceGrid, row);
    InstanceListGridSelectCell(row);
    SelectRow(host_.instanceGrid, row);
}

// Makes the exam in a grid row current and chooses its sitting. Rows count from 1; a row outside
// the list gives id 0 and clears exam and instance. The order matters: prepare the sitting, set
// the exam, fill and sort the instances, then settle the pupils, buttons and report request.
void CatalogueLists::ExamListGridSelectCell(int row)
{
    const WaitCursor wait;
    const int id =
        row > 0 && row <= static_cast<int>(examRows_.size()) ? examRows_[static_cast<std::size_t>(row - 1)].id : 0;
    // The sitting the exam shows: the current one when it is the exam's,
    // else its last.
    if (Exam* target = id > 0 ? FindExam(Lists(), id) : nullptr;
        target != nullptr && target->instances.tail != nullptr) {
        ExamInstance* sitting = target->instances.tail;
        for (ExamInstance* i = target->instances.head; i != nullptr; i = i->next)
            if (i == CurrentInstance) sitting = i;
        // This runs before the method changes any member, so a refusal only has to put the grid
        // back on the exam that is still current. An exam without instances skips it.
        if (!PrepareSitting(target, sitting)) {
            SelectRow(host_.examGrid, RowOfId(examRows_, CurrentExam != nullptr ? CurrentExam->EID : 0));
            return;
        }
    }
    noKeyReported_ = nullptr;
    // Cleared so that the test further down can tell whether the nested instance select scored the
    // pupils during this call; that handler sets it only when it gets past its early return.
    shownSitting_ = nullptr;
    // The nested instance select looks its exam up through the selected row of the exam grid, so
    // this must come before the instances are filled and sorted.
    SelectRow(host_.examGrid, row);
    if (id < 1) {
        CurrentExam = nullptr;
        CurrentInstance = nullptr;
        instanceRows_.clear();
        ShowRows(host_.instanceGrid, instanceRows_, kInstanceColumns, false);
        SelectRow(host_.instanceGrid, -1);
        InstanceCntLbl->setText(QStringLiteral("0"));
        for (QPushButton* b : {NewExamInstBtn, SaveDatabaseBtn, SaveAllBtn, ExportOpticalBtn}) SetWanted(b, false);
    } else if (Exam* exam = FindExam(Lists(), id)) {
        if (selections.CurrentMyExam != nullptr && clearCurrentOwnExam) clearCurrentOwnExam();
        CurrentExam = exam;
        RebuildCameraFormTypes(*exam, host_.state->CameraFormTypes, host_.state->CameraFormTypeCount);
        SetWanted(NewExamInstBtn, true);
        // The current instance stays current when it is one of the exam's,
        // else its last one becomes current; the sort keeps it selected.
        int p = -1;
        if (exam->instances.count > 0) {
            // Counted from 1 in list order, hence applied before the sort. With three instances
            // and the second one current, p goes from 3 to 2; with none of them current it stays
            // 3.
            p = exam->instances.count;
            int k = 1;
            for (ExamInstance* i = exam->instances.head; i != nullptr; i = i->next, ++k)
                if (i == CurrentInstance) p = k;
        }
        instanceRows_ = InstanceRows(*exam);
        InstanceCntLbl->setText(QString::number(instanceRows_.size()));
        ShowRows(host_.instanceGrid, instanceRows_, kInstanceColumns, false);
        SelectRow(host_.instanceGrid, p);
        InstanceSortSelectChange();
    }

    const bool withSchool = CurrentExam != nullptr && CurrentSchool != nullptr;
    PublishExamToStudentsBtn->setText(
        toQString(GetText("mainWin", "PublishExamToStudentsBtn", withSchool && CurrentExam->Published != 0 ? 1 : 0)));
    SetWanted(PublishExamToStudentsBtn, withSchool);

    // With no school chosen the list holds every school's students, scored alike.
    if (CurrentExam != nullptr && CurrentInstance != nullptr) {
        // The sitting's own select above lists and scores the pupils unless
        // it was current already.
        if (shownSitting_ != CurrentInstance) ApplyStudentGrade(CurrentExam->GradeID);
        SetResultButtons(CurrentInstance);
        UpdateExamInstanceButtons();
        SetWanted(StartScanBtn, true);
    } else if (CurrentExam != nullptr) {
        ApplyStudentGrade(CurrentExam->GradeID);
        SetWanted(SaveDatabaseBtn, false);
        SetWanted(SaveAllBtn, false);
        UpdateExamInstanceButtons();
        ClearResultColumns();
    } else {
        for (QPushButton* b : {SaveDatabaseBtn, SaveAllBtn, ExportOpticalBtn, StartScanBtn}) SetWanted(b, false);
        ClearResultColumns();
    }
    AfterSelection();
    prepared_.reset();
}

// Makes the instance in a grid row current, taking the exam from the exam grid's selected row,
// which must be set beforehand. A row outside the list clears the instance but leaves the exam
// current.
void CatalogueLists::InstanceListGridSelectCell(int row)
{
    const WaitCursor wait;
    SelectRow(host_.instanceGrid, row);
    const int id = row > 0 && row <= static_cast<int>(instanceRows_.size())
                       ? instanceRows_[static_cast<std::size_t>(row - 1)].id
                       : 0;
    if (id < 1) {
        CurrentInstance = nullptr;
        ClearResultColumns();
    } else {
        const int examRow = SelectedRow(host_.examGrid);
        Exam* exam = examRow > 0 && examRow <= static_cast<int>(examRows_.size())
                         ? FindExam(Lists(), examRows_[static_cast<std::size_t>(examRow - 1)].id)
                         : nullptr;
        ExamInstance* instance = exam != nullptr ? FindExamInstance(exam, id) : nullptr;
        // Nothing changes when the sitting is current already, so scoring and AfterSelection are
        // skipped; ExamListGridSelectCell does both itself after this returns.
        if (exam == CurrentExam && instance == CurrentInstance && instance != nullptr) return;
        // On refusal CurrentExam and CurrentInstance are still the old ones, so moving the grid
        // back is enough.
        if (!PrepareSitting(exam, instance)) {
            SelectRow(host_.instanceGrid,
                      RowOfId(instanceRows_, CurrentInstance != nullptr ? CurrentInstance->InstanceID : 0));
            return;
        }
        CurrentExam = exam;
        CurrentInstance = instance;
        SetResultButtons(instance);
        if (exam != nullptr && instance != nullptr) {
            // Lists the pupils of the exam's grade and scores them.
            ApplyStudentGrade(exam->GradeID);
            shownSitting_ = instance;
        } else {
            ClearResultColumns();
        }
    }
    AfterSelection();
    prepared_.reset();
}

// Exporting needs only a scanned sheet; saving also needs the user's right to send results. A null
// instance turns all three buttons off.
void CatalogueLists::SetResultButtons(ExamInstance* instance)
{
    const bool sheets = instance != nullptr && instance->scans.count > 0;
    SetWanted(SaveDatabaseBtn, sheets && user_.SendExamResultsAuthorized != 0);
    SetWanted(SaveAllBtn, sheets && user_.SendExamResultsAuthorized != 0);
    SetWanted(ExportOpticalBtn, sheets);
}

void CatalogueLists::SheetAdded(const ExamInstance& instance, int studentId)
{
    SetWanted(ExportOpticalBtn, true);
    SetWanted(SaveDatabaseBtn, user_.SendExamResultsAuthorized != 0);
    SetWanted(SaveAllBtn, user_.SendExamResultsAuthorized != 0);
    ShowSittingCounts(host_.instanceGrid, instanceRows_, instance);
    ListPupilOfSheet(instance, studentId);
}

void CatalogueLists::ListPupilOfSheet(const ExamInstance& instance, int studentId)
{
    // A sheet of a student the roster leaves out of the exam lists them now,
    // so the reading's row can be found and selected.
    if (&instance != ShownInstance()) return;
    // A listed pupil's sheet changes neither the list nor what it leaves
    // out: the whole roster is gone through only for another's.
    if (studentId > 0 && RowOfId(studentRows_, studentId) > 0) return;
    const int school = CurrentSchool != nullptr ? CurrentSchool->ScID : 0;
    const int cls = CurrentClass != nullptr ? CurrentClass->CID : 0;
    // The test is by number of pupils: if listing anew gives another count, the list is refilled,
    // otherwise only the unlisted sheets are shown anew.
    if (ListedStudents(school, cls).size() != studentRows_.size())
        FillStudentList(school, cls);
    else
        ShowUnlistedSheets();
}

// Sets the filter, then the combo, and calls the handler directly: Qt signals no index change when
// the item was shown already. A grade beyond the combo's items leaves none chosen.
void CatalogueLists::ApplyStudentGrade(int gradeId)
{
    StudentGradeFilter = gradeId;
    const int item = GradeComboIndex(gradeId);
    StGradeSelect->setCurrentIndex(item < StGradeSelect->count() ? item : -1);
    StGradeSelectChange();
}

// Shared last step of selecting or adding a sitting. The report request is pushed only with both
// exam and instance set, as PushCatalogueRequest reads both unchecked.
void CatalogueLists::AfterSelection()
{
    const int studentRow = SelectedRow(host_.studentGrid);
    StudentList1SelectCell(studentRow);
    SelectRow(host_.studentGrid, studentRow);
    if (CurrentExam != nullptr && CurrentInstance != nullptr) {
        SetWanted(DeleteSelectedBtn, true);
        PushCatalogueRequest();
    } else {
        SetWanted(DeleteSelectedBtn, false);
        ClearReportRequests();
    }
    ShowUnlistedSheets();
    ShowSelectedExamLabel();
}

// Clearing the history first keeps requests from piling up with each selection; the pending flag
// is raised once the new request is in place.
void CatalogueLists::PushCatalogueRequest()
{
    ClearReportHistory(Lists().ReportHistory);
    ReportRequest* r = NewReportRequest();
    r->Kind = 8;
    r->ExamID = CurrentExam->EID;
    r->InstanceID = CurrentInstance->InstanceID;
    r->MyExamID = 0;
    r->MyInstanceID = 0;
    r->SchoolSel = 0;
    r->ClassSel = 0;
    r->TeacherID = 0;
    PushReportRequest(Lists().ReportHistory, r);
    host_.state->ReportPending = true;
}

void CatalogueLists::ClearReportRequests()
{
    // The report page and its history buttons come with the reports.
    ClearReportHistory(Lists().ReportHistory);
}

// The course combo depends on the grade and resets the course filter, so it is filled before the
// list. Otherwise course 7, chosen at grade 4, would go on filtering at grade 6, which does not
// offer it.
void CatalogueLists::GradeSelectChange()
{
    ExamGradeFilter = GradeOfComboItem(GradeSelect->currentIndex());
    FillCourseSelect();
    FillExamListGrid();
    ShowSelectedExamLabel();
}

void CatalogueLists::ETypeSelectChange()
{
    host_.state->ExamTypeFilter = ExamTypeOfComboItem(ETypeSelect->currentIndex());
    FillCourseSelect();
    FillExamListGrid();
    ShowSelectedExamLabel();
}

void CatalogueLists::FillCourseSelect()
{
    const CourseChoice choice = CourseItems(host_.state->ExamTypeFilter, ExamGradeFilter);
    CourseSelect->clear();
    for (int code : choice.codes) {
        QString name = code == 0 ? QStringLiteral("-%1-").arg(toQString(LookupCourses[0]))
                                 : toQString(LookupCourses[static_cast<std::size_t>(code)]);
        CourseSelect->addItem(name);
    }
    CourseSelect->setVisible(choice.shown);
    CourseSelect->setCurrentIndex(0);
    // Item 0 is course 0 in each choice, so the filter matches the combo, also when it is hidden
    // and holds nothing else.
    host_.state->ExamCourseFilter = 0;
}

void CatalogueLists::CourseSelectChange()
{
    // Items are positions, not codes: at grade 4 item 2 is course 7. With no item chosen the index
    // is -1, which gives 0, all courses.
    host_.state->ExamCourseFilter = CourseOfItem(CourseSelect->currentIndex(), ExamGradeFilter);
    FillExamListGrid();
    ShowSelectedExamLabel();
}

// A new instance is offered only while the exam has none, scanning only once it has one. The
// list's count decides, not CurrentInstance, so call this after adding or removing.
void CatalogueLists::UpdateExamInstanceButtons()
{
    const bool has = CurrentExam != nullptr && CurrentExam->instances.count > 0;
    SetWanted(NewExamInstBtn, CurrentExam != nullptr && !has);
    SetWanted(StartScanBtn, has);
}

void CatalogueLists::ShowSelectedExamLabel()
{
    if (CurrentExam != nullptr && CurrentInstance != nullptr) {
        const QString name = toQString(CurrentExam->ExamName);
        const QString info = toQString(CurrentExam->Info);
        const QString its = toQString(CurrentInstance->ITS);
        SelectedExamLbl->setText(QStringLiteral("%1 %2 - %3").arg(name, info, its));
        if (host_.showStatus)
            host_.showStatus(
                QStringLiteral("%1 %2 %3 - %4").arg(toQString(GetText(kSelectedExamText)), name, info, its));
    } else {
        SelectedExamLbl->clear();
        if (host_.showStatus) host_.showStatus(QString());
    }
}

// Adds a sitting and makes it current without the exam and instance select handlers, so rows,
// sort, pupils and buttons are brought up to date here step by step.
void CatalogueLists::NewExamInstBtnClick()
{
    const WaitCursor wait;
    Exam* exam = CurrentExam;
    if (exam == nullptr) return;
    ExamInstance* instance = NewExamInstance();
    instance->InstanceID = NextInstanceId(*exam);
    const QDateTime now = QDateTime::currentDateTime();
    instance->ITS.assign(DateCellText(now.toSecsSinceEpoch()).toStdU16String());
    instance->CTS = static_cast<std::uint32_t>(now.toSecsSinceEpoch());
    instance->LastModified = instance->CTS;
    AppendExamInstance(exam, instance);

    instanceRows_ = InstanceRows(*exam);
    InstanceCntLbl->setText(QString::number(instanceRows_.size()));
    const int examRow = SelectedRow(host_.examGrid);
    if (examRow > 0 && examRow <= static_cast<int>(examRows_.size()))
        examRows_[static_cast<std::size_t>(examRow - 1)].cells[6] = QString::number(exam->instances.count);
    ShowRows(host_.examGrid, examRows_, kExamColumns, true);
    SelectRow(host_.examGrid, examRow);

    // Set before ApplyStudentGrade and AfterSelection, as the pupils' scores and the report
    // request are for the current sitting.
    CurrentInstance = instance;
    SortListRows(instanceRows_, ListKind::Instances, InstanceSortSelect->currentIndex() + 2,
                 InstanceOrderSelect->currentIndex() == 0);
    ShowRows(host_.instanceGrid, instanceRows_, kInstanceColumns, false);
    SelectRow(host_.instanceGrid, RowOfId(instanceRows_, instance->InstanceID));

    SetWanted(NewExamInstBtn, false);
    ApplyStudentGrade(exam->GradeID);
    SetResultButtons(instance);
    AfterSelection();
    UpdateExamInstanceButtons();
    if (host_.showScansTab) host_.showScansTab();
}

// After a yes, removes the sitting and selects the exam again, which picks the next current one.
// Deleting the second of three makes the last remaining one current; deleting the only one leaves
// none, and a new instance is offered.
void CatalogueLists::DeleteSelectedBtnClick()
{
    if (CurrentExam == nullptr || CurrentInstance == nullptr) return;
    const QString text = toQString(CurrentExam->ExamName) + QLatin1Char(' ') + toQString(CurrentInstance->ITS) +
                         QLatin1Char(' ') + toQString(GetText(kDeleteInstanceText));
    if (!AppDialogs().askYesNo(nullptr, text, toQString(GetText(kQuestionCaptionText)))) return;
    Exam* exam = CurrentExam;
    RemoveExamInstance(exam, CurrentInstance);
    // Cleared at once, since the handlers below read this pointer and its record is no longer in
    // the exam's list.
    CurrentInstance = nullptr;
    const int examRow = SelectedRow(host_.examGrid);
    if (examRow > 0 && examRow <= static_cast<int>(examRows_.size())) {
        auto& cells = examRows_[static_cast<std::size_t>(examRow - 1)].cells;
        // An exam left without instances shows an empty cell, not 0.
        cells[6] = exam->instances.count > 0 ? QString::number(exam->instances.count) : QString();
    }
    ShowRows(host_.examGrid, examRows_, kExamColumns, true);
    SelectRow(host_.instanceGrid, -1);
    ExamListGridSelectCell(examRow);
    ShowSelectedExamLabel();
    UpdateExamInstanceButtons();
}

} // namespace zembrik
