#include "lists/own_school_lists.h"

#include "lists/list_grid_helpers.h"

#include "lists/catalogue_lists.h"
#include "lists/list_lookups.h"
#include "lists/own_school_rows.h"
#include "lists/wait_cursor.h"

#include "model/list_registry.h"
#include "model/settings_files.h"
#include "model/settings_records.h"
#include "model/ui_text_tables.h"
#include "platform/cell_grid.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "shell/main_win_state.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zembrik {
namespace {

constexpr int kClassColumns = 4;
constexpr int kTeacherColumns = 4;
constexpr int kStudentColumns = 5;

QStringList GradeItems()
{
    QStringList items{QStringLiteral("Tümü")};
    for (int y = 1; y <= 8; ++y) items << QStringLiteral("%1. Sınıf").arg(y);
    items << QStringLiteral("Lise Hz.");
    for (int y = 1; y <= 4; ++y) items << QStringLiteral("Lise %1").arg(y);
    return items;
}

} // namespace

OwnSchoolLists::OwnSchoolLists(const OwnSchoolListsHost& host, QObject* parent)
    : QObject(parent), CurrentMyClass(host.catalogue->selections.CurrentMyClass),
      CurrentMyTeacher(host.catalogue->selections.CurrentMyTeacher),
      CurrentMyStudent(host.catalogue->selections.CurrentMyStudent), host_(host)
{
    BuildPage();
}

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
    layout->insertLayout(3, students);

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
    for (QComboBox* c : {MyClassSortSelect, MyClassOrderSelect})
        connect(c, &QComboBox::activated, this, &OwnSchoolLists::MyClassSortSelectChange);
    for (QComboBox* c : {MyTeacherSortSelect, MyTeacherOrderSelect})
        connect(c, &QComboBox::activated, this, &OwnSchoolLists::MyTeacherSortSelectChange);
    for (QComboBox* c : {MyStudentSortSelect, MyStudentOrderSelect})
        connect(c, &QComboBox::activated, this, &OwnSchoolLists::MyStudentSortSelectChange);
    connect(MyClassGradeSelect, &QComboBox::activated, this, &OwnSchoolLists::MyClassGradeSelectChange);
    connect(MyStudentGradeSelect, &QComboBox::activated, this, &OwnSchoolLists::MyStudentGradeSelectChange);
    connect(MyStudentClassSelect, &QComboBox::activated, this, &OwnSchoolLists::MyStudentClassSelectChange);
    connect(DeleteMyClassBtn, &QPushButton::clicked, this, &OwnSchoolLists::DeleteMyClassBtnClick);
    connect(DeleteMyTeacherBtn, &QPushButton::clicked, this, &OwnSchoolLists::DeleteMyTeacherBtnClick);
    connect(DeleteMyStudentBtn, &QPushButton::clicked, this, &OwnSchoolLists::DeleteMyStudentBtnClick);
    connect(UseMySchoolInfoChk, &QCheckBox::clicked, this, &OwnSchoolLists::UseMySchoolInfoChkClick);
    connect(MySchoolNameEdit, &QLineEdit::textEdited, this, &OwnSchoolLists::MySchoolNameEditChange);
}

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

template <class Rows, class Handler>
void SortAndReselect(Rows& rows, OwnSchoolList list, QComboBox* sort, QComboBox* order, CellGridView* grid, int columns,
                     Handler reselect)
{
    const int column = OwnSchoolSortColumn(list, sort->currentIndex());
    if (column == 0) return;
    const int row = grid->selectedRow();
    SortOwnSchoolRows(rows, list, column, order->currentIndex() == 0, Lists(), UserCollator());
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

void OwnSchoolLists::SetButtons(QPushButton* del, bool has)
{
    // The roster editors come with their own work; deleting is here.
    del->setEnabled(has);
}

void OwnSchoolLists::MyClassListGridSelectCell(int row)
{
    ShowRows(host_.classGrid, classRows_, kClassColumns, true);
    SelectRow(host_.classGrid, row);
    const int id = IdAt(classRows_, row);
    if (id < 1)
        CurrentMyClass = nullptr;
    else if (Class* c = FindMyClass(Lists(), id))
        CurrentMyClass = c;
    SetButtons(DeleteMyClassBtn, CurrentMyClass != nullptr);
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
    SetButtons(DeleteMyTeacherBtn, CurrentMyTeacher != nullptr);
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
    SetButtons(DeleteMyStudentBtn, CurrentMyStudent != nullptr);
}

bool OwnSchoolLists::Ask(const QString& name, int message)
{
    const QString text = name + QLatin1Char(' ') + toQString(GetText("NoForm", "Message", message)) + QLatin1Char('?');
    return AppDialogs().askYesNo(nullptr, text, toQString(GetText("NoForm", "MessageHdr", 0)));
}

void OwnSchoolLists::DeleteMyClassBtnClick()
{
    if (CurrentMyClass == nullptr || !Ask(toQString(CurrentMyClass->ClassName), 61)) return;
    Class* c = CurrentMyClass;
    CurrentMyClass = nullptr;
    // The active roster may point at it through the Scans tab.
    if (host_.catalogue->CurrentClass == c) host_.catalogue->CurrentClass = nullptr;
    DeleteMyClass(Lists(), c);
    FillMyClassListGrid();
    FillMyTeacherListGrid();
    FillMyStudentListGrid();
}

void OwnSchoolLists::DeleteMyTeacherBtnClick()
{
    if (CurrentMyTeacher == nullptr) return;
    const QString name =
        toQString(CurrentMyTeacher->Name) + QLatin1Char(' ') + toQString(CurrentMyTeacher->Last) + QLatin1Char(' ');
    if (!Ask(name, 62)) return;
    Teacher* t = CurrentMyTeacher;
    CurrentMyTeacher = nullptr;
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
    if (!Ask(name, 62)) return;
    Student* s = CurrentMyStudent;
    CurrentMyStudent = nullptr;
    if (host_.catalogue->CurrentStudent == s) host_.catalogue->CurrentStudent = nullptr;
    RemoveMyStudent(Lists(), s);
    FillMyStudentListGrid();
}

void OwnSchoolLists::MyClassGradeSelectChange()
{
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
    if (MyStudentClassSelect->count() < 2) return;
    const int item = MyStudentClassSelect->currentIndex();
    MyStudentClassFilter = item <= 0 || item > static_cast<int>(MyClassItemIds.size())
                               ? 0
                               : MyClassItemIds[static_cast<std::size_t>(item - 1)];
    FillMyStudentListGrid();
}

void OwnSchoolLists::UseMySchoolInfoChkClick()
{
    const std::filesystem::path file = host_.state->folders.DbFolder / "Adjustments.xml";
    if (UseMySchoolInfoChk->isChecked() && Adjustments.UseMySchoolInfo == 0) {
        host_.catalogue->ResetSelections();
        Adjustments.UseMySchoolInfo = 1;
        AliasMySchoolLists(Lists());
        if (host_.fillSchoolSelectors) host_.fillSchoolSelectors();
        SaveAdjustments(Adjustments, file);
    } else if (!UseMySchoolInfoChk->isChecked() && Adjustments.UseMySchoolInfo != 0) {
        host_.catalogue->ResetSelections();
        DetachMySchoolLists(Lists());
        Adjustments.UseMySchoolInfo = 0;
        SaveAdjustments(Adjustments, file);
        if (host_.reloadFromInternet)
            host_.reloadFromInternet();
        else if (host_.showStatus)
            host_.showStatus(toQString(GetText("NoForm", "Message", 49)));
    }
}

void OwnSchoolLists::MySchoolNameEditChange() { SetMySchoolName(Lists(), MySchoolNameEdit->text()); }

void OwnSchoolLists::ResetForUser()
{
    const WaitCursor wait;
    const User& user = host_.catalogue->user();
    if (user.GradeID < 1) {
        MyClassGradeSelect->setEnabled(true);
        MyClassGradeSelect->setCurrentIndex(0);
        MyClassGradeFilter = 0;
    } else {
        const int item = GradeComboIndex(user.GradeID);
        MyClassGradeSelect->setCurrentIndex(item < MyClassGradeSelect->count() ? item : -1);
        MyClassGradeSelect->setEnabled(false);
        MyClassGradeFilter = user.GradeID;
    }
    UseMySchoolInfoChk->setChecked(Adjustments.UseMySchoolInfo != 0);
    for (QComboBox* c : {MyClassSortSelect, MyClassOrderSelect, MyTeacherSortSelect, MyTeacherOrderSelect,
                         MyStudentGradeSelect, MyStudentSortSelect, MyStudentOrderSelect})
        c->setCurrentIndex(0);
    MyStudentGradeFilter = 0;
    FillMyClassListGrid();
    FillMyTeacherListGrid();
    FillMyStudentListGrid();
    if (Lists().MySchools.head != nullptr) MySchoolNameEdit->setText(toQString(Lists().MySchools.head->Name));
}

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
    for (QPushButton* b : {DeleteMyClassBtn, DeleteMyTeacherBtn, DeleteMyStudentBtn}) b->setEnabled(false);
    MySchoolNameEdit->clear();
}

} // namespace zembrik
