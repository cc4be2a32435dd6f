/*
 * Builds the page of the user's own classes, teachers and students, and runs its lists, filters,
 * sorting, editing and deletion. A fill builds the rows from the registry, shows them without a
 * selection and hands over to the sort handler, which ends in the select handler; that one sets
 * the current record and the Edit and Delete buttons. Editors report back through callbacks in the
 * roster host, and the lists that show the changed data are filled again. The own roster can also
 * stand in for the service roster in the catalogue lists, so current records on both sides must be
 * cleared before records go away.
 */
#include "lists/own_school_lists.h"

#include "lists/list_grid_helpers.h"

#include "lists/catalogue_lists.h"
#include "lists/list_lookups.h"
#include "lists/own_school_rows.h"
#include "platform/wait_cursor.h"

#include "imports/roster_file_commands.h"
#include "model/list_registry.h"
#include "model/message_texts.h"
#include "model/settings_files.h"
#include "model/settings_records.h"
#include "model/ui_text_tables.h"
#include "platform/cell_grid.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "session/main_win_state.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace zembrik {
namespace {

// The widths set in BuildPage follow these counts: four for classes, four for teachers and five
// for students.
constexpr int kClassColumns = 4;
constexpr int kTeacherColumns = 4;
constexpr int kStudentColumns = 5;

// The position of an item carries its meaning, because the filter handlers pass the combo index to
// GradeOfComboItem. Item 0 is all grades, 1 to 8 are the primary classes, 9 is the preparatory
// year and 10 to 13 are the four high school years. Inserting or moving an item shifts the grades
// behind it.
QStringList GradeItems()
{
    QStringList items{QStringLiteral("Tümü")};
    for (int y = 1; y <= 8; ++y) items << QStringLiteral("%1. Sınıf").arg(y);
    items << QStringLiteral("Lise Hz.");
    for (int y = 1; y <= 4; ++y) items << QStringLiteral("Lise %1").arg(y);
    return items;
}

} // namespace

// The initialisers read through host.catalogue before the body runs, so the host must come with
// its catalogue set. The three callbacks capture this object, which is why the destructor removes
// the editors that hold them.
OwnSchoolLists::OwnSchoolLists(const OwnSchoolListsHost& host, QObject* parent)
    : QObject(parent), CurrentMyClass(host.catalogue->selections.CurrentMyClass),
      CurrentMyTeacher(host.catalogue->selections.CurrentMyTeacher),
      CurrentMyStudent(host.catalogue->selections.CurrentMyStudent), host_(host)
{
    rosterHost_.lists = &Lists();
    rosterHost_.showMyClass = [this](Class* c) { ShowEditedClass(c); };
    rosterHost_.showMyTeacher = [this](Teacher* t) { ShowEditedTeacher(t); };
    rosterHost_.showMyStudent = [this](Student* s) { ShowEditedStudent(s); };
    BuildPage();
}

OwnSchoolLists::~OwnSchoolLists()
{
    // They hold this host; the window would delete them after it.
    DeleteRosterEditors(rosterHost_);
}

// Needs the page and its three grids in the host, since it lays out controls around the grids and
// connects their signals. It fills no list; the rows come with the first fill.
void OwnSchoolLists::BuildPage()
{
    QWidget* page = host_.page;
    auto* layout = qobject_cast<QBoxLayout*>(page->layout());
    if (layout == nullptr) layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    UseMySchoolInfoChk = Make<QCheckBox>(page, "UseMySchoolInfoChk", top);
    UseMySchoolInfoChk->setText(QStringLiteral("Okul Bilgilerini Kullan"));
    MySchoolNameEdit = Make<QLineEdit>(page, "MySchoolNameEdit", top);
    MySchoolNameEdit->setMaxLength(130);
    top->setStretchFactor(MySchoolNameEdit, 1);
    BuildFileCommands(top);
    layout->insertLayout(0, top);

    auto* rosters = new QHBoxLayout;
    MyClassGradeSelect = Combo(page, "MyClassGradeSelect", rosters, GradeItems());
    MyClassSortSelect = Combo(page, "MyClassSortSelect", rosters, {QStringLiteral("Şube"), QStringLiteral("Öğretmen")});
    MyClassOrderSelect =
        Combo(page, "MyClassOrderSelect", rosters, {QStringLiteral("Artan"), QStringLiteral("Azalan")});
    MyClassCountLbl = Make<QLabel>(page, "MyClassCountLbl", rosters);
    NewMyClassBtn = Button(page, "NewMyClassBtn", rosters, QStringLiteral("Yeni Şube"));
    EditMyClassBtn = Button(page, "EditMyClassBtn", rosters, QStringLiteral("Düzenle"));
    DeleteMyClassBtn = Button(page, "DeleteMyClassBtn", rosters, QStringLiteral("Sil"));
    rosters->addSpacing(20);
    MyTeacherSortSelect = Combo(page, "MyTeacherSortSelect", rosters,
                                {QStringLiteral("Şube"), QStringLiteral("Adı"), QStringLiteral("Soyadı")});
    MyTeacherOrderSelect =
        Combo(page, "MyTeacherOrderSelect", rosters, {QStringLiteral("Artan"), QStringLiteral("Azalan")});
    MyTeacherCountLbl = Make<QLabel>(page, "MyTeacherCountLbl", rosters);
    NewMyTeacherBtn = Button(page, "NewMyTeacherBtn", rosters, QStringLiteral("Yeni Öğretmen"));
    EditMyTeacherBtn = Button(page, "EditMyTeacherBtn", rosters, QStringLiteral("Düzenle"));
    DeleteMyTeacherBtn = Button(page, "DeleteMyTeacherBtn", rosters, QStringLiteral("Sil"));
    rosters->addStretch(1);
    layout->insertLayout(1, rosters);

    auto* students = new QHBoxLayout;
    MyStudentGradeSelect = Combo(page, "MyStudentGradeSelect", students, GradeItems());
    MyStudentClassSelect = Combo(page, "MyStudentClassSelect", students, {QStringLiteral("---")});
    MyStudentSortSelect =
        Combo(page, "MyStudentSortSelect", students,
              {QStringLiteral("Şube"), QStringLiteral("Numara"), QStringLiteral("Adı"), QStringLiteral("Soyadı")});
    MyStudentOrderSelect =
        Combo(page, "MyStudentOrderSelect", students, {QStringLiteral("Artan"), QStringLiteral("Azalan")});
    MyStudentCountLbl = Make<QLabel>(page, "MyStudentCountLbl", students);
    NewMyStudentBtn = Button(page, "NewMyStudentBtn", students, QStringLiteral("Yeni Öğrenci"));
    EditMyStudentBtn = Button(page, "EditMyStudentBtn", students, QStringLiteral("Düzenle"));
    DeleteMyStudentBtn = Button(page, "DeleteMyStudentBtn", students, QStringLiteral("Sil"));
    students->addStretch(1);
    // The two rows inserted above push the page's own first item to index 2, so index 3 puts the
    // student controls directly below that item.
    layout->insertLayout(3, students);

    // Widths beyond the grid's column count are ignored, so a grid with fewer columns is not
    // written past its end.
    auto widths = [](CellGridView* grid, std::initializer_list<int> list) {
        int c = 0;
        for (int w : list)
            if (c < grid->model().columnCount()) grid->model().column(c++).width = w;
    };
    widths(host_.classGrid, {30, 81, 55, 195});
    widths(host_.teacherGrid, {30, 60, 114, 159});
    widths(host_.studentGrid, {30, 51, 143, 156, 94});

    connect(host_.classGrid, &CellGridView::rowSelected, this, &OwnSchoolLists::MyClassListGridSelectCell);
    connect(host_.teacherGrid, &CellGridView::rowSelected, this, &OwnSchoolLists::MyTeacherListGridSelectCell);
    connect(host_.studentGrid, &CellGridView::rowSelected, this, &OwnSchoolLists::MyStudentListGridSelectCell);
    // The combos are connected through activated, which Qt emits only for a choice by the user.
    // The fills and ResetForUser set indexes in code without triggering these handlers; with
    // currentIndexChanged, the student fill would call itself again when it rebuilds the class
    // combo.
    for (QComboBox* c : {MyClassSortSelect, MyClassOrderSelect})
        connect(c, &QComboBox::activated, this, &OwnSchoolLists::MyClassSortSelectChange);
    for (QComboBox* c : {MyTeacherSortSelect, MyTeacherOrderSelect})
        connect(c, &QComboBox::activated, this, &OwnSchoolLists::MyTeacherSortSelectChange);
    for (QComboBox* c : {MyStudentSortSelect, MyStudentOrderSelect})
        connect(c, &QComboBox::activated, this, &OwnSchoolLists::MyStudentSortSelectChange);
    connect(MyClassGradeSelect, &QComboBox::activated, this, &OwnSchoolLists::MyClassGradeSelectChange);
    connect(MyStudentGradeSelect, &QComboBox::activated, this, &OwnSchoolLists::MyStudentGradeSelectChange);
    connect(MyStudentClassSelect, &QComboBox::activated, this, &OwnSchoolLists::MyStudentClassSelectChange);
    // Creating a record needs no selection, so these buttons stay on, while Edit and Delete follow
    // the current record.
    for (QPushButton* b : {NewMyClassBtn, NewMyTeacherBtn, NewMyStudentBtn}) b->setEnabled(true);
    connect(NewMyClassBtn, &QPushButton::clicked, this, &OwnSchoolLists::NewMyClassBtnClick);
    connect(EditMyClassBtn, &QPushButton::clicked, this, &OwnSchoolLists::EditMyClassBtnClick);
    connect(NewMyTeacherBtn, &QPushButton::clicked, this, &OwnSchoolLists::NewMyTeacherBtnClick);
    connect(EditMyTeacherBtn, &QPushButton::clicked, this, &OwnSchoolLists::EditMyTeacherBtnClick);
    connect(NewMyStudentBtn, &QPushButton::clicked, this, &OwnSchoolLists::NewMyStudentBtnClick);
    connect(EditMyStudentBtn, &QPushButton::clicked, this, &OwnSchoolLists::EditMyStudentBtnClick);
    connect(DeleteMyClassBtn, &QPushButton::clicked, this, &OwnSchoolLists::DeleteMyClassBtnClick);
    connect(DeleteMyTeacherBtn, &QPushButton::clicked, this, &OwnSchoolLists::DeleteMyTeacherBtnClick);
    connect(DeleteMyStudentBtn, &QPushButton::clicked, this, &OwnSchoolLists::DeleteMyStudentBtnClick);
    // Both signals report user input only. ResetForUser can therefore set the check box without
    // switching rosters, and ResetSelections can empty the name field without writing an empty
    // name to the school record.
    connect(UseMySchoolInfoChk, &QCheckBox::clicked, this, &OwnSchoolLists::UseMySchoolInfoChkClick);
    connect(MySchoolNameEdit, &QLineEdit::textEdited, this, &OwnSchoolLists::MySchoolNameEditChange);
}

void OwnSchoolLists::BuildFileCommands(QBoxLayout* row)
{
    QWidget* page = host_.page;
    ExportMyStudentInfoToNativeExcelBtn =
        Button(page, "ExportMyStudentInfoToNativeExcelBtn", row, QStringLiteral("Excel'e Aktar"));
    LoadSchoolInfoFromExcelBtn = Button(page, "LoadSchoolInfoFromExcelBtn", row, QStringLiteral("Excel'den Yükle"));
    LoadSchoolInfoFromTextBtn = Button(page, "LoadSchoolInfoFromTextBtn", row, QStringLiteral("Metinden Yükle"));
    for (QPushButton* b : {ExportMyStudentInfoToNativeExcelBtn, LoadSchoolInfoFromExcelBtn, LoadSchoolInfoFromTextBtn})
        b->setEnabled(true);

    // The folders are taken over once, here, so the window state must hold them before this object
    // is built. UseMySchoolInfoChkClick, in contrast, reads the database folder at the time of the
    // click.
    RosterFileHost files;
    files.parent = page;
    const MainWinFolders& folders = host_.state->folders;
    files.workFolder = folders.WorkFolder;
    files.dbFolder = folders.DbFolder;
    files.logFolder = folders.LogFolder;
    files.backupFolder = folders.BackupFolder;
    files.secrets = host_.secrets;
    files.showStatus = host_.showStatus;
    files.loginUser = host_.loginUser;
    // Clears the catalogue's four current records and then this page's own. ResetSelections also
    // empties the rows and closes the roster editors, so no dialog keeps working on a record that
    // is being replaced.
    files.beforeRosterReplace = [this] {
        // The current records of both rosters may be among those freed.
        CatalogueLists& c = *host_.catalogue;
        c.CurrentSchool = nullptr;
        c.CurrentClass = nullptr;
        c.CurrentStudent = nullptr;
        c.CurrentTeacher = nullptr;
        ResetSelections();
    };
    files.fillSchoolSelectors = host_.fillSchoolSelectors;
    files.beforeDatabaseReplace = host_.beforeDatabaseReplace;
    // Without a handler for user rights, filling the school selectors takes its place;
    // ApplyUseMySchoolInfo falls back in the same way.
    files.applyUserRights = host_.applyUserRights ? host_.applyUserRights : host_.fillSchoolSelectors;
    files.databaseWritten = host_.databaseWritten;
    fileCommands_ = new RosterFileCommands(std::move(files), this);
    RosterFileCommands* c = fileCommands_;
    connect(ExportMyStudentInfoToNativeExcelBtn, &QPushButton::clicked, c,
            &RosterFileCommands::ExportMyStudentInfoToNativeExcelBtnClick);
    connect(LoadSchoolInfoFromExcelBtn, &QPushButton::clicked, c, &RosterFileCommands::LoadSchoolInfoFromExcelBtnClick);
    connect(LoadSchoolInfoFromTextBtn, &QPushButton::clicked, c, &RosterFileCommands::LoadSchoolInfoFromTextBtnClick);
}

// The selection is cleared before the sort handler runs, because that handler reads the selected
// row and passes it on to the select handler. A fill therefore does not keep the previous
// selection; callers that want a record selected must do it afterwards, as ShowEditedClass does.
void OwnSchoolLists::FillMyClassListGrid()
{
    classRows_ = MyClassRows(Lists(), MyClassGradeFilter);
    MyClassCountLbl->setText(QString::number(classRows_.size()));
    ShowRows(host_.classGrid, classRows_, kClassColumns, true);
    SelectRow(host_.classGrid, -1);
    MyClassSortSelectChange();
}

void OwnSchoolLists::FillMyTeacherListGrid()
{
    teacherRows_ = MyTeacherRows(Lists());
    MyTeacherCountLbl->setText(QString::number(teacherRows_.size()));
    ShowRows(host_.teacherGrid, teacherRows_, kTeacherColumns, true);
    SelectRow(host_.teacherGrid, -1);
    MyTeacherSortSelectChange();
}

// Rebuilds the class combo for the current grade filter before listing the students.
// MyClassItemIds runs parallel to the combo without its leading "---", so item k belongs to id k -
// 1 of the vector. Both must be rebuilt together, or MyStudentClassSelectChange would pick the
// wrong class.
void OwnSchoolLists::FillMyStudentListGrid()
{
    const auto items = MyStudentClassItems(Lists(), MyStudentGradeFilter);
    MyClassItemIds.clear();
    MyStudentClassSelect->clear();
    MyStudentClassSelect->addItem(QStringLiteral("---"));
    int selected = 0;
    for (const auto& [id, name] : items) {
        MyClassItemIds.push_back(id);
        MyStudentClassSelect->addItem(name);
        // The item has just been added, so its index is the count less one. With ids 3 and 7 and a
        // filter of 7, the combo holds three items at that point and item 2 is selected.
        if (id == MyStudentClassFilter) selected = MyStudentClassSelect->count() - 1;
    }
    MyStudentClassSelect->setCurrentIndex(selected);
    studentRows_ = MyStudentRows(Lists(), MyStudentGradeFilter, MyStudentClassFilter);
    MyStudentCountLbl->setText(QString::number(studentRows_.size()));
    ShowRows(host_.studentGrid, studentRows_, kStudentColumns, true);
    SelectRow(host_.studentGrid, -1);
    MyStudentSortSelectChange();
    // The Scans tab lists these students while they are the active roster.
    if (Adjustments.UseMySchoolInfo != 0) host_.catalogue->StGradeSelectChange();
}

namespace {

// Shared by the three sort handlers. The sort combo's index is translated to a column, and column
// 0 leaves the rows and the selection untouched. Order item 0 sorts ascending, the other one
// descending.
template <class Rows, class Handler>
void SortAndReselect(Rows& rows, OwnSchoolList list, QComboBox* sort, QComboBox* order, CellGridView* grid, int columns,
                     Handler reselect)
{
    const int column = OwnSchoolSortColumn(list, sort->currentIndex());
    if (column == 0) return;
    // Read before the rows are shown again. It is a position and not a record: with row 2
    // selected, whichever record lands in row 2 after sorting becomes the current one.
    const int row = grid->selectedRow();
    SortOwnSchoolRows(rows, list, column, order->currentIndex() == 0, Lists());
    ShowRows(grid, rows, columns, true);
    reselect(row);
}

} // namespace

void OwnSchoolLists::MyClassSortSelectChange()
{
    SortAndReselect(classRows_, OwnSchoolList::Classes, MyClassSortSelect, MyClassOrderSelect, host_.classGrid,
                    kClassColumns, [this](int row) { MyClassListGridSelectCell(row); });
}

void OwnSchoolLists::MyTeacherSortSelectChange()
{
    SortAndReselect(teacherRows_, OwnSchoolList::Teachers, MyTeacherSortSelect, MyTeacherOrderSelect, host_.teacherGrid,
                    kTeacherColumns, [this](int row) { MyTeacherListGridSelectCell(row); });
}

void OwnSchoolLists::MyStudentSortSelectChange()
{
    SortAndReselect(studentRows_, OwnSchoolList::Students, MyStudentSortSelect, MyStudentOrderSelect, host_.studentGrid,
                    kStudentColumns, [this](int row) { MyStudentListGridSelectCell(row); });
}

void OwnSchoolLists::SetButtons(QPushButton* edit, QPushButton* del, bool has)
{
    edit->setEnabled(has);
    del->setEnabled(has);
}

// Runs for a click in the grid and at the end of a sort or an edit. The row yields only an id, and
// the record is looked up from it in the registry, so the order of the rows need not match the
// order of the list. An id below 1 means no record and clears the current one.
void OwnSchoolLists::MyClassListGridSelectCell(int row)
{
    ShowRows(host_.classGrid, classRows_, kClassColumns, true);
    SelectRow(host_.classGrid, row);
    const int id = IdAt(classRows_, row);
    if (id < 1)
        CurrentMyClass = nullptr;
    else if (Class* c = FindMyClass(Lists(), id))
        CurrentMyClass = c;
    // Taken from the current record and not from the row, since that pointer is what the Edit and
    // Delete handlers work on.
    SetButtons(EditMyClassBtn, DeleteMyClassBtn, CurrentMyClass != nullptr);
}

void OwnSchoolLists::MyTeacherListGridSelectCell(int row)
{
    ShowRows(host_.teacherGrid, teacherRows_, kTeacherColumns, true);
    SelectRow(host_.teacherGrid, row);
    const int id = IdAt(teacherRows_, row);
    if (id < 1)
        CurrentMyTeacher = nullptr;
    else if (Teacher* t = FindMyTeacher(Lists(), id))
        CurrentMyTeacher = t;
    SetButtons(EditMyTeacherBtn, DeleteMyTeacherBtn, CurrentMyTeacher != nullptr);
}

void OwnSchoolLists::MyStudentListGridSelectCell(int row)
{
    ShowRows(host_.studentGrid, studentRows_, kStudentColumns, true);
    SelectRow(host_.studentGrid, row);
    const int id = IdAt(studentRows_, row);
    if (id < 1)
        CurrentMyStudent = nullptr;
    else if (Student* s = FindMyStudent(Lists(), id))
        CurrentMyStudent = s;
    SetButtons(EditMyStudentBtn, DeleteMyStudentBtn, CurrentMyStudent != nullptr);
}

// Joins the name, a space, the message text and a question mark into one question. Callers must
// ask before they change anything, because a refusal simply ends their handler.
bool OwnSchoolLists::Ask(const QString& name, const UiTextRef& message)
{
    const QString text = name + QLatin1Char(' ') + toQString(GetText(message)) + QLatin1Char('?');
    return AppDialogs().askYesNo(nullptr, text, toQString(GetText(kQuestionCaptionText)));
}

void OwnSchoolLists::NewMyClassBtnClick()
{
    // A new class starts in the grade the list shows, and keeps to it when the
    // user may not change that filter.
    rosterHost_.classGradeItem = std::max(MyClassGradeSelect->currentIndex(), 0);
    // Asks whether the combo is enabled within the page, so a page that is itself disabled does
    // not count as a locked grade filter.
    rosterHost_.classGradeEnabled = MyClassGradeSelect->isEnabledTo(host_.page);
    OpenMyClassEditor(rosterHost_, host_.page->window(), nullptr);
}

// Without a current class this goes through the New handler and does not just open the editor with
// null, because that handler also sets the starting grade in the roster host.
void OwnSchoolLists::EditMyClassBtnClick()
{
    if (CurrentMyClass == nullptr) {
        NewMyClassBtnClick();
        return;
    }
    OpenMyClassEditor(rosterHost_, host_.page->window(), CurrentMyClass);
}

void OwnSchoolLists::NewMyTeacherBtnClick() { OpenMyTeacherEditor(rosterHost_, host_.page->window(), nullptr); }

void OwnSchoolLists::EditMyTeacherBtnClick()
{
    // A null teacher opens the editor exactly as the New button does, so no separate branch is
    // needed; the student handler works the same way.
    OpenMyTeacherEditor(rosterHost_, host_.page->window(), CurrentMyTeacher);
}

void OwnSchoolLists::NewMyStudentBtnClick() { OpenMyStudentEditor(rosterHost_, host_.page->window(), nullptr); }

void OwnSchoolLists::EditMyStudentBtnClick()
{
    OpenMyStudentEditor(rosterHost_, host_.page->window(), CurrentMyStudent);
}

// Called by the class editor with the record it stored, which must not be null. The row is looked
// up only after the fill, since the fill sorts the rows and drops the selection. A class hidden by
// the grade filter has no row, and then nothing is selected.
void OwnSchoolLists::ShowEditedClass(Class* c)
{
    CurrentMyClass = c;
    FillMyClassListGrid();
    const int row = RowOfId(classRows_, c->CID);
    if (row > 0) MyClassListGridSelectCell(row);
    // Both show class names.
    FillMyTeacherListGrid();
    FillMyStudentListGrid();
}

// The teacher is selected again before the class list is filled, which leaves the teacher grid
// alone but drops the selected class row.
void OwnSchoolLists::ShowEditedTeacher(Teacher* t)
{
    CurrentMyTeacher = t;
    FillMyTeacherListGrid();
    const int row = RowOfId(teacherRows_, t->TcID);
    if (row > 0) MyTeacherListGridSelectCell(row);
    // It shows the class teachers' names.
    FillMyClassListGrid();
}

void OwnSchoolLists::ShowEditedStudent(Student* s)
{
    CurrentMyStudent = s;
    FillMyStudentListGrid();
    const int row = RowOfId(studentRows_, s->SID);
    if (row > 0) MyStudentListGridSelectCell(row);
}

// The qualifier is needed: inside the class the plain name finds this member, which takes no
// argument, and hides the free function.
void OwnSchoolLists::CloseRosterEditors() { zembrik::CloseRosterEditors(rosterHost_); }

void OwnSchoolLists::DeleteMyClassBtnClick()
{
    if (CurrentMyClass == nullptr || !Ask(toQString(CurrentMyClass->ClassName), kDeleteMyClassText)) return;
    Class* c = CurrentMyClass;
    // The current pointer is cleared before the deletion and the record is held in a local, so the
    // fills that follow never start from a deleted class.
    CurrentMyClass = nullptr;
    // The active roster may point at it through the Scans tab.
    if (host_.catalogue->CurrentClass == c) host_.catalogue->CurrentClass = nullptr;
    DeleteMyClass(Lists(), c);
    // The other two lists show class names too, so all three are built again from what is left in
    // the registry.
    FillMyClassListGrid();
    FillMyTeacherListGrid();
    FillMyStudentListGrid();
}

void OwnSchoolLists::DeleteMyTeacherBtnClick()
{
    if (CurrentMyTeacher == nullptr) return;
    const QString name =
        toQString(CurrentMyTeacher->Name) + QLatin1Char(' ') + toQString(CurrentMyTeacher->Last) + QLatin1Char(' ');
    if (!Ask(name, kDeleteMyRecordText)) return;
    Teacher* t = CurrentMyTeacher;
    CurrentMyTeacher = nullptr;
    // While the own roster is in use, the catalogue's current teacher can be this same record, so
    // it is compared by address and cleared before the deletion.
    if (host_.catalogue->CurrentTeacher == t) host_.catalogue->CurrentTeacher = nullptr;
    DeleteMyTeacher(Lists(), t);
    FillMyTeacherListGrid();
    FillMyClassListGrid();
}

void OwnSchoolLists::DeleteMyStudentBtnClick()
{
    if (CurrentMyStudent == nullptr) return;
    const QString name =
        toQString(CurrentMyStudent->Name) + QLatin1Char(' ') + toQString(CurrentMyStudent->Last) + QLatin1Char(' ');
    if (!Ask(name, kDeleteMyRecordText)) return;
    Student* s = CurrentMyStudent;
    CurrentMyStudent = nullptr;
    // Cleared before the removal for the same reason as the teacher. The student fill below then
    // also refreshes the Scans tab if the own roster is in use.
    if (host_.catalogue->CurrentStudent == s) host_.catalogue->CurrentStudent = nullptr;
    RemoveMyStudent(Lists(), s);
    FillMyStudentListGrid();
}

void OwnSchoolLists::MyClassGradeSelectChange()
{
    // The filter must be set first, because the fill reads the field and not the combo.
    MyClassGradeFilter = GradeOfComboItem(MyClassGradeSelect->currentIndex());
    FillMyClassListGrid();
}

void OwnSchoolLists::MyStudentGradeSelectChange()
{
    MyStudentGradeFilter = GradeOfComboItem(MyStudentGradeSelect->currentIndex());
    FillMyStudentListGrid();
}

void OwnSchoolLists::MyStudentClassSelectChange()
{
    // A lone "---" offers no class to choose, so there is nothing to filter by.
    if (MyStudentClassSelect->count() < 2) return;
    const int item = MyStudentClassSelect->currentIndex();
    // Item 0 means every class, and later items are shifted by one against the id vector: with ids
    // 3 and 7, item 2 gives 7. The id has to be taken before the fill, which clears and rebuilds
    // both the combo and the vector.
    MyStudentClassFilter = item <= 0 || item > static_cast<int>(MyClassItemIds.size())
                               ? 0
                               : MyClassItemIds[static_cast<std::size_t>(item - 1)];
    FillMyStudentListGrid();
}

// Acts only when the box and the stored setting differ. Switching on points the catalogue lists at
// the own roster; switching off detaches them and asks for the service roster again, or shows a
// message if the host has no reload.
void OwnSchoolLists::UseMySchoolInfoChkClick()
{
    const std::filesystem::path file = host_.state->folders.DbFolder / "Adjustments.xml";
    bool saved = true;
    if (UseMySchoolInfoChk->isChecked() && Adjustments.UseMySchoolInfo == 0) {
        // Set before the lists are switched, so the refresh callbacks run by ApplyUseMySchoolInfo
        // already see the own roster as active.
        Adjustments.UseMySchoolInfo = 1;
        (void)ApplyUseMySchoolInfo();
        saved = SaveAdjustments(Adjustments, file).ok;
    } else if (!UseMySchoolInfoChk->isChecked() && Adjustments.UseMySchoolInfo != 0) {
        // The catalogue's selections go first, while the lists they point into are still attached.
        // The setting is turned off before the reload, so the reload runs with the own roster no
        // longer in use.
        host_.catalogue->ResetSelections();
        DetachMySchoolLists(Lists());
        Adjustments.UseMySchoolInfo = 0;
        saved = SaveAdjustments(Adjustments, file).ok;
        if (host_.reloadFromInternet)
            host_.reloadFromInternet();
        else if (host_.showStatus)
            host_.showStatus(toQString(GetText("NoForm", "Message", 49)));
    }
    // Last, so the reload's own line does not hide it: the switch holds for
    // this run only.
    if (!saved && host_.showStatus)
        host_.showStatus(toQString(GetText(kAdjustmentsWriteFailedText)) + QLatin1Char(' ') +
                         toQString(file.u16string()));
}

// Makes the catalogue lists share the own roster and refreshes what depends on them. It neither
// sets nor saves the setting, which is left to the caller. The result is 1 in every case.
int OwnSchoolLists::ApplyUseMySchoolInfo()
{
    // Nothing may point into the service roster when it is freed.
    host_.catalogue->ResetSelections();
    AliasMySchoolLists(Lists());
    if (host_.applyUserRights)
        host_.applyUserRights();
    else if (host_.fillSchoolSelectors)
        host_.fillSchoolSelectors();
    return 1;
}

// Runs on each edit by the user, so the registry's school name follows the typing without a
// separate confirmation.
void OwnSchoolLists::MySchoolNameEditChange() { SetMySchoolName(Lists(), MySchoolNameEdit->text()); }

// Brings filters, sort orders and lists to their starting state for the logged-in user. Indexes
// set in code do not reach the handlers, so the filter fields are set by hand and the three fills
// are called explicitly, after the combos they read.
void OwnSchoolLists::ResetForUser()
{
    const WaitCursor wait;
    const User& user = host_.catalogue->user();
    MyClassGradeFilter = ApplyUserGrade(MyClassGradeSelect, user.GradeID);
    UseMySchoolInfoChk->setChecked(Adjustments.UseMySchoolInfo != 0);
    // The student class combo is left out because the student fill rebuilds it and chooses its
    // item.
    for (QComboBox* c : {MyClassSortSelect, MyClassOrderSelect, MyTeacherSortSelect, MyTeacherOrderSelect,
                         MyStudentGradeSelect, MyStudentSortSelect, MyStudentOrderSelect})
        c->setCurrentIndex(0);
    MyStudentGradeFilter = 0;
    FillMyClassListGrid();
    FillMyTeacherListGrid();
    FillMyStudentListGrid();
    if (Lists().MySchools.head != nullptr) MySchoolNameEdit->setText(toQString(Lists().MySchools.head->Name));
}

// Empties the page without touching the records or the filters; a fill or ResetForUser has to
// follow before anything is listed again. It must run while the records still exist, since the
// editors opened on them are closed here.
void OwnSchoolLists::ResetSelections()
{
    CurrentMyClass = nullptr;
    CurrentMyTeacher = nullptr;
    CurrentMyStudent = nullptr;
    classRows_.clear();
    teacherRows_.clear();
    studentRows_.clear();
    ShowRows(host_.classGrid, classRows_, kClassColumns, true);
    ShowRows(host_.teacherGrid, teacherRows_, kTeacherColumns, true);
    ShowRows(host_.studentGrid, studentRows_, kStudentColumns, true);
    for (CellGridView* g : {host_.classGrid, host_.teacherGrid, host_.studentGrid}) SelectRow(g, -1);
    // The select handlers are not run here, so the buttons that need a current record are switched
    // off directly.
    for (QPushButton* b :
         {EditMyClassBtn, DeleteMyClassBtn, EditMyTeacherBtn, DeleteMyTeacherBtn, EditMyStudentBtn, DeleteMyStudentBtn})
        b->setEnabled(false);
    MySchoolNameEdit->clear();
    // The records they were opened on are about to go.
    CloseRosterEditors();
}

} // namespace zembrik
