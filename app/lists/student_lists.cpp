// The Scans tab: the student result list, its selectors and sorting, the
// answer view of the selected student and the deletion of a sheet.

#include "lists/catalogue_lists.h"
#include "lists/list_grid_helpers.h"
#include "lists/list_lookups.h"
#include "lists/list_rows.h"
#include "platform/wait_cursor.h"

#include "model/list_registry.h"
#include "model/message_texts.h"
#include "model/sitting_sheets.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/cell_grid.h"
#include "platform/dialogs.h"
#include "platform/export_worker.h"
#include "platform/qt_text.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace zembrik {
namespace {

// Columns 5 to 10 take the six cells of ResultCells, so this count is 5 plus their number. The
// clearing loops run up to it, while the filling loops run over the cells.
constexpr int kStudentColumns = 11;
// Indexed by the item of SortSelect: item 0 sorts by column 4, item 2 by column 10, the last
// result cell. Items and entries have to keep the same order.
constexpr int kSortColumns[] = {4, 1, 10, 2, 3};

// Black leaves the switch for the last return, which also covers a value outside the enumeration.
// There is no default label, so a compiler can warn when a new colour is not handled.
QColor ColourOf(MarkColour c)
{
    switch (c) {
    case MarkColour::Green:
        return QColor(0, 0x80, 0);
    case MarkColour::Olive:
        return QColor(0x80, 0x80, 0);
    case MarkColour::Maroon:
        return QColor(0x80, 0, 0);
    case MarkColour::Red:
        return QColor(Qt::red);
    case MarkColour::White:
        return QColor(Qt::white);
    case MarkColour::Black:
        break;
    }
    return QColor(Qt::black);
}

// Names the pupil's sheet that does not count and the one that counts.
std::u16string UncountedSheetText(const Exam& exam, const UncountedSheet& u)
{
    // A pupil missing from the lists still gets a sentence, with an empty name and the number 0.
    const Student* pupil = FindStudent(Lists(), u.studentId);
    const std::u16string name = pupil != nullptr ? pupil->Name.str() : std::u16string();
    const std::u16string last = pupil != nullptr ? pupil->Last.str() : std::u16string();
    const std::int64_t number = pupil != nullptr ? pupil->ZembrikID : 0;
    const int keys = exam.answerKeys.count;
    // With fewer than two keys there is no booklet to tell apart, so the plain sentence without
    // letters is used.
    if (keys < 2)
        return FormatUiText(GetText(kUncountedPlainSheetText),
                            {name, last, number, std::int64_t{u.place}, std::int64_t{u.countedPlace}});
    return FormatUiText(GetText(kUncountedBookletSheetText),
                        {name, last, number, std::int64_t{u.place}, BookletLetter(keys, u.booklet),
                         std::int64_t{u.countedPlace}, BookletLetter(keys, u.countedBooklet)});
}

// The sitting's note names this many sheets, then says how many more.
constexpr std::size_t kNamedUncountedSheets = 5;

} // namespace

// Describes the list to show from the current selections and the given school and class. Prepared
// lists and the unlisted-sheet counts are matched by comparing such filters, so whatever changes
// the rows has to be part of it.
StudentListFilter CatalogueLists::StudentFilter(int schoolId, int classId) const
{
    StudentListFilter f;
    // Only the school is raised to 0 when negative; the class goes in as it was passed.
    f.school = std::max(schoolId, 0);
    f.cls = classId;
    f.grade = StudentGradeFilter;
    // An own exam lists by the own roster's flag, a catalogue exam by its roster.
    f.myExam = selections.CurrentMyExam;
    f.catalogueExam = f.myExam != nullptr ? nullptr : CurrentExam;
    f.instance = ShownExam() != nullptr ? ShownInstance() : nullptr;
    f.developerMode = developerMode_;
    f.userType = user_.UserType;
    f.userId = user_.UserID;
    return f;
}

std::vector<ListRow> CatalogueLists::ListedStudents(int schoolId, int classId) const
{
    return StudentRows(Lists(), StudentFilter(schoolId, classId));
}

// Lists the pupils in the order StudentRows gives and leaves no row selected. The grid is drawn
// here only when ListStudents returns true.
void CatalogueLists::FillStudentList(int schoolId, int classId)
{
    if (ListStudents(schoolId, classId)) ShowRows(host_.studentGrid, studentRows_, kStudentColumns, false);
    SelectRow(host_.studentGrid, -1);
    // With no row selected no sheet is the one to delete.
    SetWanted(DeleteResultBtn, false);
    ShowUnlistedSheets();
}

// Sorts before the first drawing, so the grid is filled once. The result of ListStudents is not
// needed, because RenumberStudentList draws the rows in either case.
void CatalogueLists::FillSortedStudentList(int schoolId, int classId)
{
    ListStudents(schoolId, classId);
    SelectRow(host_.studentGrid, -1);
    ShowUnlistedSheets();
    SortStudentRows();
    RenumberStudentList(0);
}

// Makes studentRows_ for the school and class, taking the prepared rows when they fit and building
// them otherwise. Returns true when the rows are ready to be drawn: without an exam and sitting at
// once, otherwise as ScoreStudentRows says.
bool CatalogueLists::ListStudents(int schoolId, int classId)
{
    // No school chosen ("all") lists the students of every school.
    CurrentSchool = schoolId > 0 ? FindSchool(Lists(), schoolId) : nullptr;
    CurrentClass = classId > 0 ? FindClass(Lists(), classId) : nullptr;
    const StudentListFilter filter = StudentFilter(schoolId, classId);
    // Prepared rows already carry their results, but only for exactly this filter. A list prepared
    // for another choice is dropped and the rows are built anew.
    const bool scored = prepared_ && prepared_->filter == filter;
    studentRows_ = scored ? std::move(prepared_->rows) : StudentRows(Lists(), filter);
    // Tells ShowUnlistedSheets that the rows are new even when the filter is the same.
    ++studentRowsMade_;
    // A prepared list serves one fill at most: its rows have been moved out, or they belong to
    // another choice.
    prepared_.reset();
    StCount->setText(QString::number(studentRows_.size()));
    if (ShownExam() != nullptr && ShownInstance() != nullptr)
        return ScoreStudentRows(ShownExam(), ShownInstance(), scored);
    ShowUncountedSheets(nullptr, nullptr);
    return true;
}

int CatalogueLists::ListedGradeOf(int gradeId) const
{
    // The grade goes through its item of the grade selector (ApplyStudentGrade).
    const int item = GradeComboIndex(gradeId);
    // An item past the end of the selector counts as no item (-1), just as StGradeSelectChange
    // sets it when it restores a grade.
    return GradeOfComboItem(item < StGradeSelect->count() ? item : -1);
}

// Builds and scores ahead the list that selecting this sitting will fill, so that ListStudents
// finds it ready. Returns false only when the user cancels; true means go on, also when there was
// nothing to prepare.
bool CatalogueLists::PrepareSitting(Exam* exam, ExamInstance* instance)
{
    if (prepared_ || exam == nullptr || instance == nullptr) return true;
    // The list the click's grade select fills (StGradeSelectChange).
    const int school = CurrentSchool != nullptr ? CurrentSchool->ScID : 0;
    StudentListFilter filter = StudentFilter(school, UserClassId() > 0 ? UserClassId() : 0);
    // Grade, exam and sitting come from the arguments, since the members may still describe the
    // earlier selection. The filter must equal the one ListStudents builds afterwards, or the
    // prepared rows are thrown away.
    filter.grade = ListedGradeOf(exam->GradeID);
    filter.catalogueExam = exam;
    filter.instance = instance;
    return PrepareList(exam, instance, filter);
}

// The counterpart of PrepareSitting for a new class or grade, where the exam and sitting stay.
// StudentFilter reads the grade from StudentGradeFilter, so a caller changing the grade sets that
// first.
bool CatalogueLists::PrepareChoice(int schoolId, int classId)
{
    if (ShownExam() == nullptr || ShownInstance() == nullptr) return true;
    return PrepareList(ShownExam(), ShownInstance(), StudentFilter(schoolId, classId));
}

bool CatalogueLists::PrepareList(Exam* exam, ExamInstance* instance, const StudentListFilter& filter)
{
    // Without a key nothing is scored: the fill is quick and says why.
    if (exam == nullptr || instance == nullptr || exam->answerKeys.head == nullptr) return true;
    if (prepared_ && prepared_->filter == filter) return true;
    // The work goes into this local list and reaches prepared_ only when complete. A cancel
    // therefore leaves the shown rows and any earlier prepared list untouched.
    PreparedList made{filter, {}};
    const QString sitting =
        QStringLiteral("%1 %2 - %3").arg(toQString(exam->ExamName), toQString(exam->Info), toQString(instance->ITS));
    const QString label = toQString(FormatUiText(GetText(kSittingListBuildText), {sitting.toStdU16String()}));
    const bool done = RunCancellableOnWindow(host_.examsPage, label, [&] {
        made.rows = StudentRows(Lists(), made.filter);
        ScoreRows(exam, instance, made.rows);
    });
    if (!done) return false;
    prepared_ = std::move(made);
    return true;
}

// Says how many sheets of the sitting belong to pupils the list does not show. One click can come
// here several times, so the counts are kept and reused while filter, rows and sheet index are the
// same.
void CatalogueLists::ShowUnlistedSheets()
{
    const int school = CurrentSchool != nullptr ? CurrentSchool->ScID : 0;
    const int cls = CurrentClass != nullptr ? CurrentClass->CID : 0;
    const StudentListFilter filter = StudentFilter(school, cls);
    // A change of the sitting's sheets brings another index, and a new count.
    const Exam* exam = filter.catalogueExam != nullptr ? filter.catalogueExam : filter.myExam;
    // Keeping this pointer in unlistedShown_ also keeps the index alive, so a later index cannot
    // turn up at the same address and pass for the old one.
    std::shared_ptr<const CountedSheets> sheets =
        exam != nullptr && filter.instance != nullptr ? SittingSheetIndex(exam, filter.instance) : nullptr;
    if (!unlistedShown_ || !(unlistedShown_->filter == filter) || unlistedShown_->rowsMade != studentRowsMade_ ||
        unlistedShown_->sheets != sheets) {
        // The zero timer fires once control is back in the event loop, so the counts last for the
        // current click only. It is started when nothing is kept; a replacement made meanwhile is
        // cleared by the same timer.
        if (!unlistedShown_) QTimer::singleShot(0, this, [this] { unlistedShown_.reset(); });
        unlistedShown_ = UnlistedShown{filter, studentRowsMade_, std::move(sheets),
                                       UnlistedSittingSheets(Lists(), filter, studentRows_)};
    }
    const UnlistedSheets n = unlistedShown_->counts;
    QStringList said;
    const auto say = [&](int count, const UiTextRef& many, const UiTextRef& one) {
        // A count of 0 adds nothing, and 1 takes the singular text. With both counts at 0 the
        // label is hidden below.
        if (count > 0) said << toQString(FormatUiText(GetText(count == 1 ? one : many), {std::int64_t{count}}));
    };
    say(n.otherGrade, kOtherGradeSheetsText, kOtherGradeSheetText);
    say(n.notOnRoster, kNotOnRosterSheetsText, kNotOnRosterSheetText);
    UnlistedSheetsLbl->setText(said.join(QLatin1Char(' ')));
    UnlistedSheetsLbl->setVisible(!said.isEmpty());
}

// Reports the sitting's uncounted sheets, limited to pupils in studentRows_, so the rows must be
// listed first. Null arguments empty and hide the label.
void CatalogueLists::ShowUncountedSheets(const Exam* exam, const ExamInstance* instance)
{
    std::vector<UncountedSheet> listed;
    if (exam != nullptr && instance != nullptr) {
        const std::vector<UncountedSheet> uncounted = UncountedSittingSheets(*exam, *instance);
        std::unordered_set<int> pupils;
        // The id set is built only when there is a sheet to look up, which spares a long list the
        // work in the usual case.
        if (!uncounted.empty())
            for (const ListRow& row : studentRows_) pupils.insert(row.id);
        for (const UncountedSheet& u : uncounted)
            if (pupils.count(u.studentId) != 0) listed.push_back(u);
    }
    QStringList said;
    if (!listed.empty()) {
        const auto n = static_cast<std::int64_t>(listed.size());
        said << toQString(FormatUiText(GetText(n == 1 ? kUncountedSheetText : kUncountedSheetsText), {n}));
        // With seven sheets listed, the first five are named and the closing text says 2 more. The
        // exam is not null here, as `listed` is filled only when there is one.
        for (std::size_t i = 0; i < listed.size() && i < kNamedUncountedSheets; ++i)
            said << toQString(UncountedSheetText(*exam, listed[i]));
        if (listed.size() > kNamedUncountedSheets)
            said << toQString(FormatUiText(GetText(kMoreUncountedSheetsText),
                                           {static_cast<std::int64_t>(listed.size() - kNamedUncountedSheets)}));
    }
    UncountedSheetsLbl->setText(said.join(QLatin1Char(' ')));
    UncountedSheetsLbl->setVisible(!said.isEmpty());
}

// Shows the same sentences for one pupil beside his answers. All his uncounted sheets are named
// here, without the limit of the sitting's note.
void CatalogueLists::ShowPupilSheets(const Exam& exam, const ExamInstance& instance, int studentId)
{
    QStringList said;
    for (const UncountedSheet& u : UncountedSittingSheets(exam, instance))
        if (u.studentId == studentId) said << toQString(UncountedSheetText(exam, u));
    PupilSheetsLbl->setText(said.join(QLatin1Char(' ')));
    PupilSheetsLbl->setVisible(!said.isEmpty());
}

void CatalogueLists::ShowStudentScores(Exam* exam, ExamInstance* instance)
{
    if (ScoreStudentRows(exam, instance)) ShowRows(host_.studentGrid, studentRows_, kStudentColumns, false);
}

// Puts the results into studentRows_ and returns true when they can be drawn. `scored` says the
// rows came from a prepared list and already hold them. A missing key or an empty list gives
// false.
bool CatalogueLists::ScoreStudentRows(Exam* exam, ExamInstance* instance, bool scored)
{
    if (exam == nullptr || instance == nullptr) return false;
    // Comes before the key check, so the note on uncounted sheets is right for an exam without a
    // key too.
    ShowUncountedSheets(exam, instance);
    if (exam->answerKeys.head == nullptr) {
        // Refills of the same exam do not repeat the warning. Only the last reported exam is
        // remembered, so going from one exam without a key to another and back warns each time.
        if (noKeyReported_ != exam)
            AppDialogs().showError(nullptr, toQString(GetText(kNoAnswerKeyText)),
                                   toQString(GetText(kWarningCaptionText)));
        noKeyReported_ = exam;
        return false;
    }
    if (studentRows_.empty()) return false;
    if (!scored) ScoreRows(exam, instance, studentRows_);
    return true;
}

// Fills columns 5 to 10 of `rows` and changes no other row list, so it serves both the shown rows
// and a list still being prepared.
void CatalogueLists::ScoreRows(Exam* exam, ExamInstance* instance, std::vector<ListRow>& rows) const
{
    const std::shared_ptr<const CountedSheets> sheets = SittingSheetIndex(exam, instance);
    SheetListScorer scorer(exam, scoring_);
    // The counts and nets repeat from row to row and are shared; the scores,
    // nearly all different, are not kept.
    SharedRowTexts shared;
    // The last of the six cells has index 5 and lands in column 10.
    constexpr std::size_t kScoreCell = std::tuple_size_v<decltype(ResultCells::cells)> - 1;
    // The dialog counts listed pupils, those without a sheet included.
    ExportTotal(static_cast<int>(rows.size()));
    for (ListRow& row : rows) {
        // Stepped before any `continue`, so skipped pupils count as well and the steps add up to
        // the announced total.
        ExportStep();
        Scan* sheet = sheets->sheetOf(row.id);
        for (int c = 5; c < kStudentColumns; ++c) row.cells[static_cast<std::size_t>(c)].clear();
        if (sheet == nullptr) continue;
        const SheetTally t = scorer.score(sheet);
        // A sheet whose booklet has no key leaves the row as it was.
        if (!t.scored) continue;
        const ResultCells cells = ResultColumnTexts(*exam, t);
        for (std::size_t c = 0; c < cells.cells.size(); ++c)
            row.cells[c + 5] = c == kScoreCell ? toQString(cells.cells[c]) : shared.text(cells.cells[c]);
    }
}

// Rescores one row and redraws the grid. `row` counts from 1, row 0 being the heading, so row 1 is
// studentRows_[0]; anything outside the list is ignored. A null sheet empties the result cells.
void CatalogueLists::ShowStudentScoreRow(Exam* exam, Scan* sheet, int row)
{
    if (row < 1 || row > static_cast<int>(studentRows_.size())) return;
    ListRow& r = studentRows_[static_cast<std::size_t>(row - 1)];
    if (sheet == nullptr) {
        for (int c = 5; c < kStudentColumns; ++c) r.cells[static_cast<std::size_t>(c)].clear();
    } else if (exam != nullptr) {
        // The same scoring as the whole list, so a row never disagrees with
        // a refill.
        const SheetTally t = ScoreSheet(exam, sheet, scoring_);
        if (!t.scored) return;
        const ResultCells cells = ResultColumnTexts(*exam, t);
        for (std::size_t c = 0; c < cells.cells.size(); ++c) r.cells[c + 5] = toQString(cells.cells[c]);
    }
    // The selection is read before the redraw and set again after it, so the user stays on the
    // same row.
    const int selected = SelectedRow(host_.studentGrid);
    ShowRows(host_.studentGrid, studentRows_, kStudentColumns, false);
    SelectRow(host_.studentGrid, selected);
}

// Removes all results while the pupils stay listed. The note on uncounted sheets goes first, so
// that it disappears even when the list is empty.
void CatalogueLists::ClearResultColumns()
{
    ShowUncountedSheets(nullptr, nullptr);
    if (studentRows_.empty()) return;
    for (ListRow& row : studentRows_)
        for (int c = 5; c < kStudentColumns; ++c) row.cells[static_cast<std::size_t>(c)].clear();
    const int selected = SelectedRow(host_.studentGrid);
    ShowRows(host_.studentGrid, studentRows_, kStudentColumns, false);
    SelectRow(host_.studentGrid, selected);
    ClearAnswerView();
}

void CatalogueLists::SortSelectChange()
{
    const WaitCursor wait;
    // The pupil is remembered by id because sorting moves him: selected in row 3, he may end up in
    // row 8, and RenumberStudentList finds him there.
    const int id = IdAt(studentRows_, SelectedRow(host_.studentGrid));
    if (SortStudentRows()) RenumberStudentList(id);
}

// Reorders studentRows_ only; the caller draws them. Returns false and keeps the order when
// SortSelect has no item that kSortColumns covers.
bool CatalogueLists::SortStudentRows()
{
    const int item = SortSelect->currentIndex();
    if (item < 0 || item >= static_cast<int>(std::size(kSortColumns))) return false;
    SortListRows(studentRows_, ListKind::Students, kSortColumns[item], OrderSelect->currentIndex() == 0);
    return true;
}

// Draws the rows in their present order and selects the pupil with this id again. It goes through
// StudentList1SelectCell, as a click would, so the answer view and the delete button match the
// selection.
void CatalogueLists::RenumberStudentList(int selectedId)
{
    ShowRows(host_.studentGrid, studentRows_, kStudentColumns, false);
    const int row = RowOfId(studentRows_, selectedId);
    SelectRow(host_.studentGrid, row);
    StudentList1SelectCell(row);
    SelectRow(host_.studentGrid, row);
}

// Fills the class selector for a school, 0 meaning all schools. ClassItemIds runs parallel to the
// items behind "all": item n belongs to ClassItemIds[n - 1].
void CatalogueLists::RefillClassSelect(int schoolId)
{
    QStringList items{toQString(GetText(kAllClassesItemText))};
    std::vector<int> ids;
    const int userClass = UserClassId();
    for (Class* c = Lists().Classes.head; c != nullptr; c = c->next) {
        if (schoolId != 0 && c->ScID != schoolId) continue;
        // A user tied to one class gets that class alone, whatever the grade filter says, and it
        // becomes CurrentClass here.
        if (userClass > 0) {
            if (c->CID != userClass) continue;
            CurrentClass = c;
        } else if (StudentGradeFilter != 0 && c->GradeID != StudentGradeFilter) {
            continue;
        }
        items << toQString(c->ClassName);
        ids.push_back(c->CID);
    }
    // One choice refills the combo more than once, mostly with the same
    // classes: thousands of them on a large roll are not put in again.
    bool same = ids == ClassItemIds && ClassSelect->count() == items.size();
    // Equal ids are not enough: a renamed class keeps its id, so the texts are compared as well.
    for (int i = 0; same && i < items.size(); ++i) same = ClassSelect->itemText(i) == items[i];
    if (!same) {
        ClassSelect->clear();
        ClassSelect->addItems(items);
        ClassItemIds = std::move(ids);
    }
    // For a user tied to a class, item 1 is that class; everyone else starts at "all".
    ClassSelect->setCurrentIndex(userClass > 0 && ClassSelect->count() > 1 ? 1 : 0);
}

namespace {

// The combo item of the record `id` (0: "all", the first item).
int ItemOfId(const std::vector<int>& itemIds, int id)
{
    const auto it = std::find(itemIds.begin(), itemIds.end(), id);
    // The vector has no entry for "all", hence the 1 added: with ids 7 and 9, id 9 sits at index 1
    // and is item 2. An unknown id falls back to item 0.
    return id > 0 && it != itemIds.end() ? static_cast<int>(it - itemIds.begin()) + 1 : 0;
}

} // namespace

void CatalogueLists::SchoolSelectChange()
{
    const WaitCursor wait;
    if (SchoolSelect->count() < 2) return;
    const int item = SchoolSelect->currentIndex();
    // Item 0 ("all") chooses no school: every school's students and classes.
    const int s = item <= 0 ? 0 : SchoolItemIds[static_cast<std::size_t>(item - 1)];
    School* const before = CurrentSchool;
    // Set before PrepareSitting, which reads CurrentSchool for its filter; a cancel puts `before`
    // back.
    CurrentSchool = s > 0 ? FindSchool(Lists(), s) : nullptr;
    // With an exam shown, its select below lists and scores the pupils, once,
    // behind the dialog whose Cancel keeps the school as it was.
    const int examRow = SelectedRow(host_.examGrid);
    // True when the selected exam row is the current exam. Its select then fills the student list,
    // and the fill further down is left out so the pupils are not scored twice.
    const bool examFills = CurrentExam != nullptr && IdAt(examRows_, examRow) == CurrentExam->EID;
    if (examFills && !PrepareSitting(CurrentExam, CurrentInstance)) {
        CurrentSchool = before;
        SchoolSelect->setCurrentIndex(ItemOfId(SchoolItemIds, before != nullptr ? before->ScID : 0));
        return;
    }
    // Reached only when the user did not cancel. The old class may not belong to the new school.
    CurrentClass = nullptr;
    // The class list here is not narrowed by the grade filter.
    const int grade = StudentGradeFilter;
    // RefillClassSelect reads the filter from this member, so it is 0 for that one call and
    // restored right after.
    StudentGradeFilter = 0;
    RefillClassSelect(s);
    StudentGradeFilter = grade;
    StGradeSelect->setCurrentIndex(0);
    if (!examFills) FillSortedStudentList(s, UserClassId() > 0 ? UserClassId() : 0);
    if (selections.CurrentMyExam != nullptr && reselectOwnExam) reselectOwnExam();
    if (CurrentExam != nullptr) {
        ExamListGridSelectCell(examRow);
        ShowSelectedExamLabel();
        SelectRow(host_.examGrid, examRow);
    }
}

void CatalogueLists::ClassSelectChange()
{
    const WaitCursor wait;
    if (ClassSelect->count() < 2) return;
    const int s = CurrentSchool != nullptr ? CurrentSchool->ScID : 0;
    const int item = ClassSelect->currentIndex();
    const int c = item <= 0 ? 0 : ClassItemIds[static_cast<std::size_t>(item - 1)];
    // Asked before CurrentClass changes, so after a cancel only the selector has to go back to the
    // old class.
    if (!PrepareChoice(s, c)) {
        ClassSelect->setCurrentIndex(ItemOfId(ClassItemIds, CurrentClass != nullptr ? CurrentClass->CID : 0));
        return;
    }
    CurrentClass = c > 0 ? FindClass(Lists(), c) : nullptr;
    FillSortedStudentList(s, c);
}

void CatalogueLists::StGradeSelectChange()
{
    const WaitCursor wait;
    const int before = StudentGradeFilter;
    // PrepareChoice reads the new grade from this member, so it is set first and restored together
    // with the selector when the user cancels.
    StudentGradeFilter = GradeOfComboItem(StGradeSelect->currentIndex());
    const int s = CurrentSchool != nullptr ? CurrentSchool->ScID : 0;
    const int cls = UserClassId() > 0 ? UserClassId() : 0;
    if (!PrepareChoice(s, cls)) {
        StudentGradeFilter = before;
        const int shown = GradeComboIndex(before);
        StGradeSelect->setCurrentIndex(shown < StGradeSelect->count() ? shown : -1);
        return;
    }
    // Cleared before the refill, because RefillClassSelect sets it again for a user tied to one
    // class.
    CurrentClass = nullptr;
    RefillClassSelect(s);
    FillSortedStudentList(s, cls);
}

// Makes the pupil of this row current and shows his counted sheet. The delete button is offered
// only when there is such a sheet, since that is the one DeleteResultBtnClick removes.
void CatalogueLists::StudentList1SelectCell(int row)
{
    SelectRow(host_.studentGrid, row);
    const int id = IdAt(studentRows_, row);
    if (id > 0) {
        CurrentStudent = FindStudent(Lists(), id);
        Exam* exam = ShownExam();
        ExamInstance* instance = ShownInstance();
        if (CurrentStudent != nullptr && exam != nullptr && instance != nullptr) {
            if (Scan* sheet = CountedSheet(exam, instance, CurrentStudent->SID)) {
                SetWanted(DeleteResultBtn, true);
                ShowStudentAnswers(exam, *CurrentStudent, sheet);
                ShowPupilSheets(*exam, *instance, CurrentStudent->SID);
                return;
            }
        }
    }
    // No row, or a pupil without a counted sheet: the last one shown is not deleted.
    SetWanted(DeleteResultBtn, false);
    ClearAnswerView();
}

// Empties the answer side and brings back SectionMemo, which takes turns with the section grid:
// ShowStudentAnswers hides the one and shows the other.
void CatalogueLists::ClearAnswerView()
{
    answerView_ = AnswerViewContent{};
    for (QLabel* l : {ResultsNameLbl, ResultsResultsLbl, SetLbl, SetLabel, PupilSheetsLbl}) l->hide();
    for (QLabel* l : {ResultsName, ResultsResults, SetLabel, PupilSheetsLbl}) l->clear();
    // The reading guidance comes with the reading control.
    SectionMemo->clear();
    SectionMemo->show();
    CellGridModel& m = host_.sectionGrid->model();
    // Only the heading row stays, and its numbers are blanked below.
    m.setRowCount(1);
    for (int c = 0; c < m.columnCount(); ++c) m.cell(c, 0).text.clear();
    host_.sectionGrid->refresh();
    host_.sectionGrid->hide();
}

void CatalogueLists::ShowStudentAnswers(Exam* exam, const Student& student, Scan* sheet)
{
    SectionMemo->hide();
    host_.sectionGrid->show();
    answerView_ = BuildAnswerView(exam, student, sheet, scoring_);
    if (!answerView_.shown) {
        AppDialogs().showError(nullptr, toQString(GetText(kNoAnswerKeyText)), toQString(GetText(kWarningCaptionText)));
        return;
    }
    const AnswerViewContent& v = answerView_;
    ResultsResults->setText(toQString(v.resultText));
    ResultsName->setText(toQString(v.name));
    SetLabel->setText(toQString(v.booklet));
    for (QLabel* l : {ResultsResultsLbl, ResultsNameLbl, SetLbl, SetLabel}) l->show();

    // Sized by the exam: one column per question of the longest section,
    // two rows per section.
    CellGridModel& m = host_.sectionGrid->model();
    // One extra column holds the section names. With three sections, the longest of 20 questions,
    // the grid is 21 columns by 7 rows.
    const int columns = v.questionColumns + 1;
    m.setColumnCount(columns);
    m.setRowCount(1 + 2 * static_cast<int>(v.sections.size()));
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setBold(true);
    QFont small = verdana;
    small.setPointSize(6);
    for (int c = 0; c < m.columnCount(); ++c) {
        m.cell(c, 0).text = c >= 1 && c < columns ? QString::number(c) : QString();
        m.column(c).width = c == 0 ? 120 : 24;
    }
    int r = 1;
    for (const AnswerViewSection& s : v.sections) {
        // Both rows are reset over the full width, because a shorter section leaves its last
        // columns unfilled and the previous pupil's marks would remain there.
        for (int c = 0; c < m.columnCount(); ++c) {
            m.cell(c, r) = GridCell{};
            m.cell(c, r + 1) = GridCell{};
        }
        m.cell(0, r).text = toQString(s.name);
        m.cell(0, r).font = verdana;
        // Keys and marks run parallel, so marks[q] belongs to keys[q]: the key goes into the upper
        // row, the pupil's mark right below it.
        for (std::size_t q = 0; q < s.keys.size(); ++q) {
            const int c = static_cast<int>(q) + 1;
            m.cell(c, r).text = toQString(s.keys[q]);
            m.cell(c, r).font = verdana;
            GridCell& mark = m.cell(c, r + 1);
            mark.text = toQString(s.marks[q].text);
            mark.color = ColourOf(s.marks[q].colour);
            mark.font = s.marks[q].small ? small : verdana;
            mark.alignment = Qt::AlignCenter;
        }
        r += 2;
    }
    host_.sectionGrid->refresh();
    host_.sectionGrid->setMinimumSize(host_.sectionGrid->sizeHint());
}

// Deletes the current pupil's counted sheet after a question, then updates everything that depends
// on it: his row, the uncounted note, the sitting's sheet count and the order.
void CatalogueLists::DeleteResultBtnClick()
{
    Exam* exam = ShownExam();
    ExamInstance* instance = ShownInstance();
    if (exam == nullptr || instance == nullptr || CurrentStudent == nullptr) return;
    Scan* sheet = CountedSheet(exam, instance, CurrentStudent->SID);
    if (sheet == nullptr) return;
    const QString text = toQString(CurrentStudent->Name) + QLatin1Char(' ') + toQString(CurrentStudent->Last) +
                         QLatin1Char(' ') + toQString(GetText(kDeleteSheetText));
    if (!AppDialogs().askYesNo(nullptr, text, toQString(GetText(kQuestionCaptionText)))) return;
    // `sheet` is not used after this; the row update below looks up the counted sheet again and
    // may get none.
    RemoveScan(instance, sheet);
    // Results across exams go by this stamp; a deletion changes them too.
    instance->LastModified = static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
    // Another sheet of the pupil's counts now, and his row shows it.
    ShowStudentScoreRow(exam, CountedSheet(exam, instance, CurrentStudent->SID), SelectedRow(host_.studentGrid));
    // The pupil may have had several sheets, and with one gone another may have moved from
    // uncounted to counted.
    ShowUncountedSheets(exam, instance);
    // An own exam's sittings are refreshed through the callback, if one is set. For a catalogue
    // exam the count cell of the selected sitting row is rewritten here.
    if (exam == selections.CurrentMyExam) {
        if (ownSittingSheetsChanged) ownSittingSheetsChanged(*instance);
    } else {
        const int instanceRow = SelectedRow(host_.instanceGrid);
        if (instanceRow > 0 && instanceRow <= static_cast<int>(instanceRows_.size())) {
            instanceRows_[static_cast<std::size_t>(instanceRow - 1)].cells[3] =
                QString::number(SittingSheetCount(*instance));
            ShowRows(host_.instanceGrid, instanceRows_, 5, false);
            SelectRow(host_.instanceGrid, instanceRow);
        }
    }
    // The changed result can move the row. Selecting the pupil again also refreshes the answer
    // view and the delete button for the sheet that counts now.
    SortSelectChange();
}

} // namespace zembrik
