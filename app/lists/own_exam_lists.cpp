/*
 * Runs the tab of the user's own exams: an exam grid with filters and sorting, the chosen exam's
 * sittings below it, and the buttons and menus that act on both. A filter change rebuilds
 * examRows_, sorts it, shows it and then selects a row, and that selection sets CurrentMyExam and
 * CurrentMyInstance, fills instanceRows_, scores the pupils and leaves one report request in the
 * history. Grid rows count from 1 while the row vectors count from 0, so grid row r is examRows_[r
 * - 1], and both vectors must keep the order the grids show. Button states go through SetWanted,
 * which keeps what the selection asks for apart from what the user's rights permit. After a new
 * login ResetForUser refills the choices and the list; ResetSelections empties the tab and drops
 * both pointers.
 */
#include "lists/own_exam_lists.h"

#include "editors/my_exam_edit_form.h"
#include "imports/exam_file_commands.h"
#include "lists/camera_form_types.h"
#include "lists/catalogue_lists.h"
#include "lists/list_grid_helpers.h"
#include "lists/list_lookups.h"
#include "lists/list_rows.h"
#include "lists/own_exam_rows.h"
#include "platform/wait_cursor.h"

#include "model/list_registry.h"
#include "model/message_texts.h"
#include "model/report_request.h"
#include "model/ui_text_tables.h"
#include "platform/cell_grid.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "session/main_win_state.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

#include <algorithm>

namespace zembrik {
namespace {

// Must agree with the cells MyExamRows fills and with the nine widths set in BuildPage. Cell 6
// holds the number of sittings and is patched in place when a sitting is added or deleted.
constexpr int kExamColumns = 9;
constexpr int kInstanceColumns = 5;

QAction* Item(QMenu* menu, const char* name, const QString& text)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    return a;
}

// The language table's caption of a main-window control, else its built-in text.
QString Caption(const char* object, int entry, const QString& builtIn)
{
    // An entry missing from the language table comes back as empty text, and the built-in Turkish
    // wording then stands in. For the toggles, entry 0 is the caption that switches on and entry 1
    // the one that reverses it.
    const std::u16string text = GetText("mainWin", object, entry);
    return text.empty() ? builtIn : toQString(text);
}

// The position in this list is what GradeOfComboItem turns into a grade, so the order must not
// change: 0 is no filter, 1 to 8 the classes, 9 "Lise Hz." and 10 to 13 "Lise 1" to "Lise 4".
QStringList GradeItems()
{
    QStringList items{QStringLiteral("Tümü")};
    for (int y = 1; y <= 8; ++y) items << QStringLiteral("%1. Sınıf").arg(y);
    items << QStringLiteral("Lise Hz.");
    for (int y = 1; y <= 4; ++y) items << QStringLiteral("Lise %1").arg(y);
    return items;
}

// The "all" item, then the four status words from table entries 23 to 26 (22 + k).
// FillMyExamListGrid passes the chosen index straight on as filter.status, so a status's position
// here is also its filter value.
QStringList StatusItems()
{
    QStringList items{toQString(GetText(kAllSchoolsItemText))};
    for (int k = 1; k <= 4; ++k) items << toQString(GetText("NoForm", "ListColumn", 22 + k));
    return items;
}

} // namespace

OwnExamLists::OwnExamLists(const OwnExamListsHost& host, QObject* parent)
    : QObject(parent), CurrentMyExam(host.catalogue->selections.CurrentMyExam),
      CurrentMyInstance(host.catalogue->selections.CurrentMyInstance), host_(host)
{
    // The widgets must exist before anything below can run: the callbacks set here fill grids,
    // read combos and set buttons that BuildPage creates.
    BuildPage();
    editorHost_.lists = &Lists();
    editorHost_.fillMyExamList = [this] { FillMyExamListGrid(); };
    editorHost_.selectMyExamRow = [this](int eid) { return SelectExamById(eid); };
    // Called by the catalogue when a sitting's sheets change: the counts in the sitting's row are
    // refreshed, then the export and send buttons, since they depend on the current sitting having
    // sheets.
    host_.catalogue->ownSittingSheetsChanged = [this](const ExamInstance& instance) {
        ShowSittingCounts(host_.instanceGrid, instanceRows_, instance);
        SetResultButtons(CurrentMyInstance);
    };
    // Selects the same exam again, so that lists and scores are worked out anew. The sitting row
    // is read first because selecting the exam refills the sitting grid and moves its highlight.
    host_.catalogue->reselectOwnExam = [this] {
        const int instanceRow = host_.instanceGrid->selectedRow();
        MyExamListGridSelectCell(host_.examGrid->selectedRow());
        SelectRow(host_.instanceGrid, instanceRow);
        ShowSelectedMyExamLabel();
    };
    // Both grids send their events through eventFilter, and strong focus lets them take the
    // keyboard by click as well as by Tab.
    for (CellGridView* g : {host_.examGrid, host_.instanceGrid}) {
        g->setFocusPolicy(Qt::StrongFocus);
        g->installEventFilter(this);
    }
}

// Creates the controls and connects them, but lists nothing yet: the grids stay empty until
// ResetForUser or a filter change calls FillMyExamListGrid.
void OwnExamLists::BuildPage()
{
    QWidget* page = host_.page;
    auto* layout = qobject_cast<QBoxLayout*>(page->layout());
    if (layout == nullptr) layout = new QVBoxLayout(page);
    auto* filters = new QHBoxLayout;
    MySchoolSelect = Combo(page, "MySchoolSelect", filters, {});
    MyGradeSelect = Combo(page, "MyGradeSelect", filters, GradeItems());
    MyETypeSelect = Combo(page, "MyETypeSelect", filters,
                          {QStringLiteral("Tümü"), QStringLiteral("Basit"), QStringLiteral("Bileşik"),
                           QStringLiteral("Ders"), QStringLiteral("Konu Testi"), QStringLiteral("SBS")});
    MyStatusSelect = Combo(page, "MyStatusSelect", filters, StatusItems());
    MySharedBySelect = Combo(page, "MySharedBySelect", filters, {toQString(GetText(kAllSchoolsItemText))});
    // The seven items stand in the order of grid columns 1 to 7; MyExamSortSelectChange adds 1 to
    // the index to get the column.
    MyExamSortSelect =
        Combo(page, "MyExamSortSelect", filters,
              {QStringLiteral("Tipi"), QStringLiteral("Sınıfı"), QStringLiteral("Kodu"), QStringLiteral("Sınav Adı"),
               QStringLiteral("Soru Sayısı"), QStringLiteral("Uygulama Sayısı"), QStringLiteral("Durum")});
    MyExamOrderSelect = Combo(page, "MyExamOrderSelect", filters, {QStringLiteral("Artan"), QStringLiteral("Azalan")});
    MyExamCountLbl = Make<QLabel>(page, "MyExamCountLbl", filters);
    MyExamCountLbl->setText(QStringLiteral("0"));
    filters->addStretch(1);
    layout->insertLayout(0, filters);

    auto* examButtons = new QHBoxLayout;
    NewMyExamBtn = Button(page, "NewMyExamBtn", examButtons, QStringLiteral("Yeni Sınav"));
    EditMyExamBtn = Button(page, "EditMyExamBtn", examButtons, QStringLiteral("Düzenle"));
    DeleteMyExamBtn = Button(page, "DeleteMyExamBtn", examButtons, QStringLiteral("Sil"));
    PublishMyExamToStudentsBtn =
        Button(page, "PublishMyExamToStudentsBtn", examButtons, QStringLiteral("Öğrencilere Yayınla"));
    DeleteMyExamFromInternetBtn =
        Button(page, "DeleteMyExamFromInternetBtn", examButtons, QStringLiteral("Paylaşımdan Kaldır"));
    LockMyExamFromInternetBtn = Button(page, "LockMyExamFromInternetBtn", examButtons, QStringLiteral("Kilitle"));
    SendMyExamsToInternet = Button(page, "SendMyExamsToInternet", examButtons, QStringLiteral("İnternete Gönder"));
    ReloadMyExamsFromInternetBtn =
        Button(page, "ReloadMyExamsFromInternetBtn", examButtons, QStringLiteral("İnternetten Yükle"));
    // Switched on directly and not through SetWanted, so wantsEnabled has no entry for this button
    // and answers false for it.
    ReloadMyExamsFromInternetBtn->setEnabled(true);
    BuildFileCommands(examButtons);
    examButtons->addStretch(1);
    NewMyExamBtn->setEnabled(true);
    // Position 2 counts the filter row just inserted at 0, so the exam buttons land behind the
    // item that was first in the page's layout.
    layout->insertLayout(2, examButtons);

    auto* instanceButtons = new QHBoxLayout;
    SelectedMyExamLbl = Make<QLabel>(page, "SelectedMyExamLbl", instanceButtons);
    NewMyExamInstBtn = Button(page, "NewMyExamInstBtn", instanceButtons, QStringLiteral("Yeni Uygulama"));
    DeleteMySelectedBtn = Button(page, "DeleteMySelectedBtn", instanceButtons, QStringLiteral("Sil"));
    SaveMyDatabaseBtn = Button(page, "SaveMyDatabaseBtn", instanceButtons, QStringLiteral("Sonuçları Gönder"));
    ExportMyExamOpticalBtn = Button(page, "ExportMyExamOpticalBtn", instanceButtons, QStringLiteral("Optik Dosya"));
    StartMyScanBtn = Button(page, "StartMyScanBtn", instanceButtons, QStringLiteral("Okumayı Başlat"));
    connect(StartMyScanBtn, &QPushButton::clicked, this, [this] {
        if (host_.showScansTab) host_.showScansTab();
    });
    // The label takes the spare width, which keeps the buttons at the right edge however long the
    // exam's name is.
    instanceButtons->setStretchFactor(SelectedMyExamLbl, 1);
    layout->addLayout(instanceButtons);

    MyExamsPopupMenu = new QMenu(page);
    MyExamsPopupMenu->setObjectName(QStringLiteral("MyExamsPopupMenu"));
    EditMyExamPopup = Item(MyExamsPopupMenu, "EditMyExamPopup", QStringLiteral("Düzenle"));
    DeleteMyExamPopup = Item(MyExamsPopupMenu, "DeleteMyExamPopup", QStringLiteral("Sil ..."));
    MenuItem2 = MyExamsPopupMenu->addMenu(QStringLiteral("İnternet İşlemleri"));
    MenuItem2->setObjectName(QStringLiteral("MenuItem2"));
    MenuItem2->menuAction()->setObjectName(QStringLiteral("MenuItem2Action"));
    SendMyExamToInternetPopup = Item(MenuItem2, "SendMyExamToInternetPopup", QStringLiteral("Gönder"));
    ReloadMyExamFromInternetPopup = Item(MenuItem2, "ReloadMyExamFromInternetPopup", QStringLiteral("Yeniden Yükle"));
    DeleteMyExamFromInternetPopup =
        Item(MenuItem2, "DeleteMyExamFromInternetPopup", QStringLiteral("Paylaşımdan Kaldır"));
    LockMyExamFromInternetPopup = Item(MenuItem2, "LockMyExamFromInternetPopup", QStringLiteral("Kilitle"));
    PublishMyExamToStudentsPopup =
        Item(MenuItem2, "PublishMyExamToStudentsPopup", QStringLiteral("Öğrencilere Yayınla"));
    host_.examGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The entries are brought in line with the current exam before the menu opens, as their states
    // and captions are not kept up to date on selection.
    connect(host_.examGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        MyExamsPopupMenuPopup();
        MyExamsPopupMenu->popup(host_.examGrid->mapToGlobal(at));
    });

    // Assigns the widths from column 0 on and stops at the grid's last column, so a longer list
    // does no harm.
    auto widths = [](CellGridView* grid, std::initializer_list<int> list) {
        int c = 0;
        for (int w : list)
            if (c < grid->model().columnCount()) grid->model().column(c++).width = w;
    };
    widths(host_.examGrid, {30, 60, 70, 95, 300, 50, 50, 80, 150});
    widths(host_.instanceGrid, {50, 190, 270, 200, 200});

    connect(host_.examGrid, &CellGridView::rowSelected, this, &OwnExamLists::MyExamListGridSelectCell);
    connect(host_.instanceGrid, &CellGridView::rowSelected, this, &OwnExamLists::MyInstanceListGridSelectCell);
    // QComboBox emits activated for a choice by the user and not for setCurrentIndex. That is why
    // ResetForUser can set several filters in a row and refill the list once at the end.
    connect(MyGradeSelect, &QComboBox::activated, this, &OwnExamLists::MyGradeSelectChange);
    for (QComboBox* c : {MyETypeSelect, MyStatusSelect, MySharedBySelect})
        connect(c, &QComboBox::activated, this, &OwnExamLists::MyETypeSelectChange);
    for (QComboBox* c : {MyExamSortSelect, MyExamOrderSelect})
        connect(c, &QComboBox::activated, this, &OwnExamLists::MyExamSortSelectChange);
    connect(MySchoolSelect, &QComboBox::activated, this, &OwnExamLists::MySchoolSelectChange);
    connect(NewMyExamBtn, &QPushButton::clicked, this, &OwnExamLists::NewMyExamBtnClick);
    connect(EditMyExamBtn, &QPushButton::clicked, this, &OwnExamLists::EditMyExamBtnClick);
    connect(EditMyExamPopup, &QAction::triggered, this, &OwnExamLists::EditMyExamBtnClick);
    // The button and the popup entry share one handler, so a check placed in the handler covers
    // both ways in.
    connect(DeleteMyExamBtn, &QPushButton::clicked, this, &OwnExamLists::DeleteMyExamBtnClick);
    connect(DeleteMyExamPopup, &QAction::triggered, this, &OwnExamLists::DeleteMyExamBtnClick);
    connect(NewMyExamInstBtn, &QPushButton::clicked, this, &OwnExamLists::NewMyExamInstBtnClick);
    connect(DeleteMySelectedBtn, &QPushButton::clicked, this, &OwnExamLists::DeleteMySelectedBtnClick);
}

// Creates the commands that read, write and clear exam files, then hands ExamFileCommands the
// folders and callbacks it needs. The commands know the tab through those callbacks alone: what is
// listed, how to show it again and what to do after clearing.
void OwnExamLists::BuildFileCommands(QBoxLayout* buttons)
{
    QWidget* page = host_.page;
    LoadExamsFromExcelBtn = Button(page, "LoadExamsFromExcelBtn", buttons, QStringLiteral("Excel'den Yükle"));
    LoadMyExamsFromTextBtn = Button(page, "LoadMyExamsFromTextBtn", buttons, QStringLiteral("Metinden Yükle"));
    ExportExamsToExcel = Button(page, "ExportExamsToExcel", buttons, QStringLiteral("Excel'e Aktar"));
    ZeroizeMyExamsBtn = Button(page, "ZeroizeMyExamsBtn", buttons, QStringLiteral("Sıfırla"));
    // The rights step hides the clearing button and, for students and
    // parents, the spreadsheet commands.
    for (QPushButton* b : {LoadExamsFromExcelBtn, LoadMyExamsFromTextBtn, ExportExamsToExcel}) b->setEnabled(true);
    ZeroizeMyExamsBtn->setVisible(false);
    auto* window = qobject_cast<QMainWindow*>(page->window());
    // Without a main window around the page there is no menu bar, so the entries go into a menu
    // that the page owns; their actions exist and are connected in both cases.
    MyExamsMenu = window != nullptr ? window->menuBar()->addMenu(QStringLiteral("Benim Sınavlarım")) : new QMenu(page);
    MyExamsMenu->setObjectName(QStringLiteral("MyExamsMenuItems"));
    MyExamsMenu->menuAction()->setObjectName(QStringLiteral("MyExamsMenu"));
    CreateFromExcelFile = Item(MyExamsMenu, "CreateFromExcelFile", QStringLiteral("Excel Dosyasından Oluştur  ..."));
    CreateFromCSV = Item(MyExamsMenu, "CreateFromCSV", QStringLiteral("Metin Dosyasından Oluştur  ..."));
    CreateFromCSV->setVisible(false);
    MyExamsMenu->addSeparator();
    ReloadMyExamsFromInternet =
        Item(MyExamsMenu, "ReloadMyExamsFromInternet", QStringLiteral("İnternetten Geri Yükle"));
    ZeroizeMyExams = Item(MyExamsMenu, "ZeroizeMyExams", QStringLiteral("Sıfırla"));

    ExamFileHost files;
    files.parent = page;
    const MainWinFolders& folders = host_.state->folders;
    files.workFolder = folders.WorkFolder;
    files.dbFolder = folders.DbFolder;
    files.logFolder = folders.LogFolder;
    files.backupFolder = folders.BackupFolder;
    files.secrets = host_.secrets;
    files.showStatus = host_.showStatus;
    // Without a status callback from the host the text goes to the main window's status bar, and
    // where there is no main window it is dropped.
    if (!files.showStatus)
        files.showStatus = [window](const QString& text) {
            if (window != nullptr) window->statusBar()->showMessage(text);
        };
    // Brings the tab to the front and then refills the list. The search climbs through the parents
    // because QTabWidget keeps its pages inside an inner stack, so the page's direct parent is not
    // the tab widget itself.
    files.showMyExams = [this] {
        for (QWidget* w = host_.page->parentWidget(); w != nullptr; w = w->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                tabs->setCurrentWidget(host_.page);
                break;
            }
        FillMyExamListGrid();
    };
    // The ids follow examRows_, that is, the exams that pass the present filters, in the order
    // they are sorted on screen.
    files.listedExamIds = [this] {
        std::vector<int> ids;
        for (const ListRow& r : examRows_) ids.push_back(r.id);
        return ids;
    };
    // The order matters: the test on CurrentMyExam must come before ResetSelections, which sets it
    // to null. The tab is refilled at the end, through the host's rights step if there is one and
    // otherwise by ResetForUser.
    files.afterClearing = [this] {
        // The Scans tab may show a sitting of a cleared exam.
        if (CurrentMyExam != nullptr) {
            host_.catalogue->ResetSelections();
            host_.catalogue->ClearAnswerView();
        }
        ResetSelections();
        if (host_.applyUserRights)
            host_.applyUserRights();
        else
            ResetForUser();
    };
    files.databaseWritten = host_.databaseWritten;
    // The callbacks are moved into the command object here, so files must not be used below this
    // line.
    fileCommands_ = new ExamFileCommands(std::move(files), this);
    ExamFileCommands* c = fileCommands_;
    connect(LoadExamsFromExcelBtn, &QPushButton::clicked, c, &ExamFileCommands::LoadExamsFromExcelBtnClick);
    connect(LoadMyExamsFromTextBtn, &QPushButton::clicked, c, &ExamFileCommands::LoadMyExamsFromTextBtnClick);
    connect(ExportExamsToExcel, &QPushButton::clicked, c, &ExamFileCommands::ExportExamsToExcelClick);
    connect(ZeroizeMyExamsBtn, &QPushButton::clicked, c, &ExamFileCommands::ZeroizeMyExamsBtnClick);
    connect(CreateFromExcelFile, &QAction::triggered, c, &ExamFileCommands::CreateFromExcelFileClick);
    connect(CreateFromCSV, &QAction::triggered, c, &ExamFileCommands::CreateFromCSVClick);
    connect(ZeroizeMyExams, &QAction::triggered, c, &ExamFileCommands::ZeroizeMyExamsClick);
}

// A key or other event that MoveGridSelection handles stops here; the rest takes the normal way
// through QObject.
bool OwnExamLists::eventFilter(QObject* watched, QEvent* event)
{
    return MoveGridSelection(watched, event) || QObject::eventFilter(watched, event);
}

// User types 4 and 5 may look at own exams but not create, edit, delete, send or toggle them.
// SetWanted, the popup menu and the edit and delete handlers rely on this one test.
bool OwnExamLists::Restricted() const
{
    const int type = host_.catalogue->user().UserType;
    return type == 4 || type == 5;
}

// The publish, lock and share toggles send the first sitting's sheets too,
// so they follow the right to send own exam results.
bool OwnExamLists::MayToggleOnService() const { return host_.catalogue->user().SendMyExamResultsAuthorized != 0; }

// Records what the selection calls for, then enables the button only if the user's rights agree.
// For a user of type 4, SetWanted(EditMyExamBtn, true) stores true and leaves the button disabled.
// The rights are read at the time of the call, so a change of user takes effect on a button at its
// next SetWanted.
void OwnExamLists::SetWanted(QPushButton* button, bool enabled)
{
    wanted_[button->objectName()] = enabled;
    const bool toggle = button == PublishMyExamToStudentsBtn || button == DeleteMyExamFromInternetBtn ||
                        button == LockMyExamFromInternetBtn;
    // Two separate bars: a restricted user loses the listed buttons whatever the other rights say,
    // and the three toggles also need the right to send results, even for an unrestricted user.
    const bool barred = (Restricted() && (button == NewMyExamBtn || button == EditMyExamBtn ||
                                          button == DeleteMyExamBtn || toggle || button == SendMyExamsToInternet)) ||
                        (toggle && !MayToggleOnService());
    button->setEnabled(enabled && !barred);
}

// Answers from the recorded wish and not from the button, so it can be true for a button the
// rights keep disabled. A name never passed to SetWanted gives false.
bool OwnExamLists::wantsEnabled(const QString& objectName) const
{
    auto it = wanted_.find(objectName);
    return it != wanted_.end() && it->second;
}

// Rebuilds the list from the filters in four steps: collect the rows, refresh the creator choices,
// show the rows, then sort and select through MyExamSortSelectChange. The exam selection is given
// up on the way; a caller that wants an exam selected afterwards uses SelectExamById.
void OwnExamLists::FillMyExamListGrid()
{
    const WaitCursor wait;
    MyExamListFilter filter;
    filter.grade = MyExamGradeFilter;
    filter.type = MyExamTypeFilter;
    filter.status = std::max(MyStatusSelect->currentIndex(), 0);
    // Kept before the combo is rebuilt below, where the text serves to find the same creator
    // again. At index 0 it is the "all" text and must not become a filter.
    const QString creator = MySharedBySelect->currentText();
    if (MySharedBySelect->currentIndex() > 0) filter.creator = creator;
    filter.userType = host_.catalogue->user().UserType;
    MyExamListResult result = MyExamRows(Lists(), filter);
    examRows_ = std::move(result.rows);
    // Creator names accumulate, sorted after the "all" item, which stays first.
    QStringList names;
    for (int i = 1; i < MySharedBySelect->count(); ++i) names << MySharedBySelect->itemText(i);
    for (const QString& name : result.creators)
        if (!names.contains(name)) names << name;
    // Sorted in the Turkish order of the list's cells, since a plain QString comparison goes by
    // code values and would put letters such as Ç and Ş after Z.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return CompareCellTexts(a, b) < 0; });
    {
        // Removing and adding items shifts the current index several times; the signals stay
        // blocked until the former choice is back.
        const QSignalBlocker quiet(MySharedBySelect);
        while (MySharedBySelect->count() > 1) MySharedBySelect->removeItem(1);
        MySharedBySelect->addItems(names);
        const int item = MySharedBySelect->findText(creator);
        MySharedBySelect->setCurrentIndex(item >= 0 ? item : 0);
    }
    MyExamCountLbl->setText(QString::number(examRows_.size()));
    ShowRows(host_.examGrid, examRows_, kExamColumns, true);
    // Dropped before the sort step, which reads the selected position: an old position would make
    // whatever exam now stands there current.
    SelectRow(host_.examGrid, -1);
    MyExamSortSelectChange();
}

// A null exam gives an empty sitting list. The highlight is left to the caller, and
// CurrentMyInstance is not touched.
void OwnExamLists::FillMyInstanceListGrid(Exam* exam)
{
    instanceRows_ = exam != nullptr ? InstanceRows(*exam) : std::vector<ListRow>{};
    ShowRows(host_.instanceGrid, instanceRows_, kInstanceColumns, false);
}

// Sorts the rows already listed, without reading the exams again. The selection stays at its grid
// position and not with its exam: with row 3 selected, the exam that the sort puts on row 3
// becomes current.
void OwnExamLists::MyExamSortSelectChange()
{
    const WaitCursor wait;
    // The sitting's id is taken now because selecting the exam below replaces instanceRows_, after
    // which the old row number may mean another sitting.
    const int instanceRow = host_.instanceGrid->selectedRow();
    const int instanceId = IdAt(instanceRows_, instanceRow);
    const int index = MyExamSortSelect->currentIndex();
    const int examRow = host_.examGrid->selectedRow();
    if (index >= 0 && index <= 6) {
        // Index 1, "Sınıfı", sorts column 2; column 0 is not offered. Order index 0, "Artan",
        // means ascending. SortListRows is stable, so rows equal in this column keep the order of
        // the previous sort.
        SortListRows(examRows_, ListKind::MyExams, index + 1, MyExamOrderSelect->currentIndex() == 0);
        ShowRows(host_.examGrid, examRows_, kExamColumns, true);
        // The exam now standing on the selected position becomes current.
        MyExamListGridSelectCell(examRow);
    }
    // If the id is not among the sittings now listed, the row comes out below 1 and the call below
    // leaves no sitting current.
    const int row = RowOfId(instanceRows_, instanceId);
    SelectRow(host_.instanceGrid, row);
    MyInstanceListGridSelectCell(row);
}

// Looks through the listed rows, so an exam hidden by a filter is not found; the result is then
// false and the selection stays as it was.
bool OwnExamLists::SelectExamById(int eid)
{
    const int row = RowOfId(examRows_, eid);
    if (row < 1) return false;
    MyExamListGridSelectCell(row);
    return true;
}

// The central step of the tab, reached from a click, a sort, a refill and the catalogue's
// reselect. It settles the exam, then its sitting, and from those two the pupils, scores, buttons,
// captions and report request. A row without an exam, such as -1, clears both pointers and empties
// the sitting grid.
void OwnExamLists::MyExamListGridSelectCell(int row)
{
    const WaitCursor wait;
    CatalogueLists& cat = *host_.catalogue;
    SelectRow(host_.examGrid, row);
    const int id = IdAt(examRows_, row);
    if (id < 1) {
        CurrentMyExam = nullptr;
        CurrentMyInstance = nullptr;
        instanceRows_.clear();
        ShowRows(host_.instanceGrid, instanceRows_, kInstanceColumns, false);
        SelectRow(host_.instanceGrid, -1);
        for (QPushButton* b : {NewMyExamInstBtn, ExportMyExamOpticalBtn, SaveMyDatabaseBtn}) SetWanted(b, false);
    } else if (Exam* exam = FindMyExam(Lists(), id)) {
        if (cat.CurrentExam != nullptr) {
            // One exam is current at a time.
            cat.ExamListGridSelectCell(-1);
            cat.ShowSelectedExamLabel();
        }
        CurrentMyExam = exam;
        // The form types in the shared state belong to one exam, so they are built again for each
        // exam selected.
        RebuildOwnExamCameraFormTypes(*exam, host_.state->CameraFormTypes, host_.state->CameraFormTypeCount);
        SetWanted(NewMyExamInstBtn, true);
        // Picks the sitting as a grid row counted from 1. The last one is the default, and the
        // walk replaces it if the former current sitting belongs to this exam. With three sittings
        // and the second current, p is 2; coming from another exam, p is 3. An exam without
        // sittings keeps p at -1 and chosen at null.
        int p = -1;
        ExamInstance* chosen = nullptr;
        if (exam->instances.count > 0) {
            p = exam->instances.count;
            chosen = exam->instances.tail;
            int k = 1;
            for (ExamInstance* i = exam->instances.head; i != nullptr; i = i->next, ++k)
                if (i == CurrentMyInstance) {
                    p = k;
                    chosen = i;
                }
        }
        FillMyInstanceListGrid(exam);
        SelectRow(host_.instanceGrid, p);
        // Assigned after the walk, which needs the former sitting to compare with.
        CurrentMyInstance = chosen;
    }

    if (CurrentMyExam != nullptr && CurrentMyInstance != nullptr) {
        // Lists the pupils of the exam's grade and scores them in the sitting
        // (every school's with none chosen, as for a catalogue sitting); a
        // sheet is read for a chosen school only.
        ApplyStudentGrade(CurrentMyExam->GradeID);
        SetResultButtons(CurrentMyInstance);
        UpdateMyExamInstanceButtons();
        SetWanted(StartMyScanBtn, cat.CurrentSchool != nullptr);
    } else {
        SetWanted(ExportMyExamOpticalBtn, false);
        SetWanted(SaveMyDatabaseBtn, false);
        // An exam without sittings still lists the pupils of its grade; there is just nothing to
        // score, so the result columns are cleared.
        if (CurrentMyExam != nullptr) ApplyStudentGrade(CurrentMyExam->GradeID);
        cat.ClearResultColumns();
        SetWanted(StartMyScanBtn, false);
    }
    // Done once exam and sitting are settled, so that the pupil's selection meets the new pair and
    // not the old one.
    cat.StudentList1SelectCell(cat.SelectedStudentRow());
    if (CurrentMyExam != nullptr && CurrentMyInstance != nullptr) {
        SetWanted(DeleteMySelectedBtn, true);
        PushRequest();
    } else {
        SetWanted(DeleteMySelectedBtn, false);
        SetWanted(SaveMyDatabaseBtn, false);
        ClearRequests();
    }
    ShowSelectedMyExamLabel();

    const bool has = CurrentMyExam != nullptr;
    for (QPushButton* b : {EditMyExamBtn, DeleteMyExamBtn, PublishMyExamToStudentsBtn, DeleteMyExamFromInternetBtn,
                           LockMyExamFromInternetBtn, SendMyExamsToInternet})
        SetWanted(b, has);
    // The caption names what a click would do next: a published exam shows "Yayından Kaldır", an
    // unpublished one "Öğrencilere Yayınla". With no exam the first state's text is restored.
    PublishMyExamToStudentsBtn->setText(Caption(
        "PublishMyExamToStudentsBtn", has && CurrentMyExam->Published ? 1 : 0,
        has && CurrentMyExam->Published ? QStringLiteral("Yayından Kaldır") : QStringLiteral("Öğrencilere Yayınla")));
    if (has) {
        DeleteMyExamFromInternetBtn->setText(
            Caption("DeleteMyExamFromInternetBtn", CurrentMyExam->DeletedFromInternet ? 1 : 0,
                    CurrentMyExam->DeletedFromInternet ? QStringLiteral("Paylaşıma Aç")
                                                       : QStringLiteral("Paylaşımdan Kaldır")));
        LockMyExamFromInternetBtn->setText(
            Caption("LockMyExamFromInternetBtn", CurrentMyExam->Locked ? 1 : 0,
                    CurrentMyExam->Locked ? QStringLiteral("Kilidi Aç") : QStringLiteral("Kilitle")));
        // An exam with no global id cannot be locked or taken out of sharing. This must follow the
        // loop above, which has just asked for both buttons.
        if (CurrentMyExam->GlobalID == 0) {
            SetWanted(DeleteMyExamFromInternetBtn, false);
            SetWanted(LockMyExamFromInternetBtn, false);
        }
        UpdateMyExamInstanceButtons();
    } else {
        SetWanted(SaveMyDatabaseBtn, false);
    }
}

// Makes a sitting current within the exam selected in the exam grid. A row without a sitting
// clears CurrentMyInstance and the result columns but leaves the exam current.
void OwnExamLists::MyInstanceListGridSelectCell(int row)
{
    const WaitCursor wait;
    CatalogueLists& cat = *host_.catalogue;
    SelectRow(host_.instanceGrid, row);
    const int id = IdAt(instanceRows_, row);
    if (id < 1) {
        CurrentMyInstance = nullptr;
        cat.ClearResultColumns();
    } else {
        Exam* exam = FindMyExam(Lists(), IdAt(examRows_, host_.examGrid->selectedRow()));
        ExamInstance* instance = exam != nullptr ? FindExamInstance(exam, id) : nullptr;
        // Nothing changed, so the pupils need not be scored again. This is the usual case after a
        // sort, where MyExamListGridSelectCell has already chosen the same sitting. A null sitting
        // goes on, because its buttons and requests still have to be cleared.
        if (exam == CurrentMyExam && instance == CurrentMyInstance && instance != nullptr) return;
        CurrentMyExam = exam;
        CurrentMyInstance = instance;
        SetResultButtons(instance);
        if (exam != nullptr && instance != nullptr) {
            ApplyStudentGrade(exam->GradeID);
        } else {
            cat.ClearResultColumns();
        }
    }
    cat.StudentList1SelectCell(cat.SelectedStudentRow());
    if (CurrentMyExam != nullptr && CurrentMyInstance != nullptr) {
        SetWanted(DeleteMySelectedBtn, true);
        PushRequest();
    } else {
        SetWanted(DeleteMySelectedBtn, false);
        SetWanted(SaveMyDatabaseBtn, false);
        ClearRequests();
    }
    ShowSelectedMyExamLabel();
}

// Exporting needs at least one sheet in the sitting; sending needs the right to send results as
// well. A null sitting turns both off.
void OwnExamLists::SetResultButtons(ExamInstance* instance)
{
    const bool sheets = instance != nullptr && instance->scans.count > 0;
    SetWanted(ExportMyExamOpticalBtn, sheets);
    SetWanted(SaveMyDatabaseBtn, sheets && host_.catalogue->user().SendMyExamResultsAuthorized != 0);
}

// The sitting has just received a sheet, so the scan count is not tested again; otherwise the same
// conditions hold as in SetResultButtons.
void OwnExamLists::SheetAdded(const ExamInstance& instance, int studentId)
{
    SetWanted(ExportMyExamOpticalBtn, true);
    SetWanted(SaveMyDatabaseBtn, host_.catalogue->user().SendMyExamResultsAuthorized != 0);
    ShowSittingCounts(host_.instanceGrid, instanceRows_, instance);
    host_.catalogue->ListPupilOfSheet(instance, studentId);
}

void OwnExamLists::ApplyStudentGrade(int gradeId) { host_.catalogue->ApplyStudentGrade(gradeId); }

// Both current pointers must be set, as they are read without a test. The history is emptied first
// and so holds just this request. The catalogue's ExamID and InstanceID stay 0, and the own exam
// travels in MyExamID and MyInstanceID.
void OwnExamLists::PushRequest()
{
    ClearReportHistory(Lists().ReportHistory);
    ReportRequest* r = NewReportRequest();
    r->Kind = 8;
    r->ExamID = 0;
    r->InstanceID = 0;
    r->MyExamID = CurrentMyExam->EID;
    r->MyInstanceID = CurrentMyInstance->InstanceID;
    r->SchoolSel = 0;
    r->ClassSel = 0;
    r->TeacherID = 0;
    PushReportRequest(Lists().ReportHistory, r);
    host_.state->ReportPending = true;
}

void OwnExamLists::ClearRequests() { ClearReportHistory(Lists().ReportHistory); }

// A scan needs a sitting to go into and a chosen school; a new sitting needs just an exam.
void OwnExamLists::UpdateMyExamInstanceButtons()
{
    const bool has = CurrentMyExam != nullptr && CurrentMyExam->instances.count > 0;
    SetWanted(NewMyExamInstBtn, CurrentMyExam != nullptr);
    SetWanted(StartMyScanBtn, has && host_.catalogue->CurrentSchool != nullptr);
}

void OwnExamLists::ShowSelectedMyExamLabel()
{
    // The three texts go into one arg call, which replaces the markers in a single pass. With
    // chained calls, a "%2" inside an exam's name would be taken for a marker.
    if (CurrentMyExam != nullptr && CurrentMyInstance != nullptr)
        SelectedMyExamLbl->setText(QStringLiteral("%1 %2 - %3")
                                       .arg(toQString(CurrentMyExam->ExamName), toQString(CurrentMyExam->Info),
                                            toQString(CurrentMyInstance->ITS)));
    else if (CurrentMyExam != nullptr)
        SelectedMyExamLbl->setText(toQString(CurrentMyExam->ExamName) + QLatin1Char(' ') +
                                   toQString(CurrentMyExam->Info));
    else
        SelectedMyExamLbl->clear();
}

void OwnExamLists::MyGradeSelectChange()
{
    // The combo index is not the grade code, so it is translated before it is stored; the type
    // filter below uses its index unchanged.
    MyExamGradeFilter = GradeOfComboItem(MyGradeSelect->currentIndex());
    FillMyExamListGrid();
    ShowSelectedMyExamLabel();
}

void OwnExamLists::MyETypeSelectChange()
{
    MyExamTypeFilter = std::max(MyETypeSelect->currentIndex(), 0);
    FillMyExamListGrid();
    ShowSelectedMyExamLabel();
}

// The editor host is kept between calls, so its exam, filters and school flag are set anew before
// an editor opens. A null exam opens the editor for a new one. Note that myGradeFilter receives
// the combo index, whereas MyExamGradeFilter holds the translated grade.
void OwnExamLists::OpenEditor(Exam* exam)
{
    editorHost_.currentMyExam = exam;
    editorHost_.myExamTypeFilter = MyExamTypeFilter;
    editorHost_.myGradeFilter = std::max(MyGradeSelect->currentIndex(), 0);
    editorHost_.hasCurrentSchool = host_.catalogue->CurrentSchool != nullptr;
    QWidget* owner = host_.page->window();
    if (exam != nullptr)
        OpenMyExamEditor(editorHost_, owner, exam->EID);
    else
        OpenNewMyExamEditor(editorHost_, owner);
}

void OwnExamLists::NewMyExamBtnClick() { OpenEditor(nullptr); }

void OwnExamLists::EditMyExamBtnClick()
{
    if (Restricted()) return;
    OpenEditor(CurrentMyExam);
}

void OwnExamLists::DeleteMyExamBtnClick()
{
    if (CurrentMyExam == nullptr || Restricted()) return;
    const QString text = toQString(CurrentMyExam->Info) + QLatin1Char(' ') +
                         toQString(GetText("NoForm", "Message", 20)) + QLatin1Char('?');
    if (!AppDialogs().askYesNo(nullptr, text, toQString(GetText(kQuestionCaptionText)))) return;
    // The exam is held in a local variable while the shared pointers and the editor's copy are set
    // to null. RemoveMyExam comes after that, so the refill that follows meets no pointer to the
    // removed exam.
    Exam* exam = CurrentMyExam;
    CurrentMyExam = nullptr;
    CurrentMyInstance = nullptr;
    if (editorHost_.currentMyExam == exam) editorHost_.currentMyExam = nullptr;
    RemoveMyExam(Lists(), exam);
    FillMyExamListGrid();
    ShowSelectedMyExamLabel();
}

// Adds a sitting dated now to the current exam, makes it current and goes to the Scans tab. The
// exam's row is patched in place, since FillMyExamListGrid would drop the selection. With no exam
// current, it clears the requests and stops.
void OwnExamLists::NewMyExamInstBtnClick()
{
    const WaitCursor wait;
    Exam* exam = CurrentMyExam;
    if (exam != nullptr) {
        ExamInstance* instance = NewExamInstance();
        // Taken before the sitting is appended, so that the new sitting, whose id is not set yet,
        // plays no part in finding the next one.
        instance->InstanceID = NextInstanceId(*exam);
        const QDateTime now = QDateTime::currentDateTime();
        // Read once, so the text in ITS and the seconds in CTS and LastModified name the same
        // moment.
        instance->ITS.assign(DateCellText(now.toSecsSinceEpoch()).toStdU16String());
        instance->CTS = static_cast<std::uint32_t>(now.toSecsSinceEpoch());
        instance->LastModified = instance->CTS;
        AppendExamInstance(exam, instance);
        FillMyInstanceListGrid(exam);
        // The new sitting is the last in the list, and rows count from 1, so its row equals the
        // count.
        SelectRow(host_.instanceGrid, exam->instances.count);
        const int examRow = host_.examGrid->selectedRow();
        if (examRow > 0 && examRow <= static_cast<int>(examRows_.size())) {
            examRows_[static_cast<std::size_t>(examRow - 1)].cells[6] = QString::number(exam->instances.count);
            // The key is the first sitting's time, not the new one's: it changes here when the
            // exam had no sitting before and otherwise stays the same.
            examRows_[static_cast<std::size_t>(examRow - 1)].sortKey = static_cast<qint64>(exam->instances.head->CTS);
            ShowRows(host_.examGrid, examRows_, kExamColumns, true);
            SelectRow(host_.examGrid, examRow);
        }
        CurrentMyInstance = instance;
        host_.catalogue->ShowStudentScores(exam, instance);
        host_.catalogue->StudentList1SelectCell(host_.catalogue->SelectedStudentRow());
        SetWanted(NewMyExamInstBtn, false);
        SetWanted(DeleteMySelectedBtn, true);
        SetResultButtons(instance);
    }
    if (CurrentMyExam == nullptr || CurrentMyInstance == nullptr) {
        ClearRequests();
        SetWanted(DeleteMySelectedBtn, false);
        return;
    }
    SetWanted(DeleteMySelectedBtn, true);
    PushRequest();
    ApplyStudentGrade(CurrentMyExam->GradeID);
    ShowSelectedMyExamLabel();
    // Also turns NewMyExamInstBtn on again, which was switched off above while the new sitting was
    // being set up.
    UpdateMyExamInstanceButtons();
    if (host_.showScansTab) host_.showScansTab();
}

// Deletes the current sitting after a question, then lets MyExamListGridSelectCell choose another.
// Of three sittings with the second deleted, two remain and the last becomes current, on row 2.
void OwnExamLists::DeleteMySelectedBtnClick()
{
    if (CurrentMyExam == nullptr || CurrentMyInstance == nullptr) return;
    const QString text = toQString(CurrentMyExam->ExamName) + QLatin1Char(' ') + toQString(CurrentMyInstance->ITS) +
                         QLatin1Char(' ') + toQString(GetText(kDeleteInstanceText));
    if (!AppDialogs().askYesNo(nullptr, text, toQString(GetText(kQuestionCaptionText)))) return;
    Exam* exam = CurrentMyExam;
    RemoveExamInstance(exam, CurrentMyInstance);
    // Cleared before the exam is selected again, because that step compares the remaining sittings
    // with this pointer.
    CurrentMyInstance = nullptr;
    const int examRow = host_.examGrid->selectedRow();
    if (examRow > 0 && examRow <= static_cast<int>(examRows_.size())) {
        ListRow& row = examRows_[static_cast<std::size_t>(examRow - 1)];
        // With no sitting left the cell is blank, not "0", and the sort key falls back to 0. If
        // the first sitting was the one deleted, the key moves to the time of the next.
        row.cells[6] = exam->instances.count > 0 ? QString::number(exam->instances.count) : QString();
        row.sortKey = exam->instances.head != nullptr ? static_cast<qint64>(exam->instances.head->CTS) : 0;
    }
    ShowRows(host_.examGrid, examRows_, kExamColumns, true);
    SelectRow(host_.instanceGrid, -1);
    MyExamListGridSelectCell(examRow);
    ShowSelectedMyExamLabel();
    UpdateMyExamInstanceButtons();
}

// Works out the menu's states just before it opens. The service entries start disabled and stay so
// without a current exam. Sending needs just an exam, reloading a global id, publishing the right
// to send results, and locking and unsharing both of these. A restricted user cannot open the
// submenu at all.
void OwnExamLists::MyExamsPopupMenuPopup()
{
    const bool restricted = Restricted();
    MenuItem2->menuAction()->setEnabled(!restricted);
    EditMyExamPopup->setEnabled(!restricted);
    DeleteMyExamPopup->setEnabled(!restricted);
    for (QAction* a : {SendMyExamToInternetPopup, ReloadMyExamFromInternetPopup, LockMyExamFromInternetPopup,
                       DeleteMyExamFromInternetPopup, PublishMyExamToStudentsPopup})
        a->setEnabled(false);
    if (CurrentMyExam == nullptr) return;
    const Exam& e = *CurrentMyExam;
    const bool shared = e.GlobalID >= 1, toggles = MayToggleOnService();
    SendMyExamToInternetPopup->setEnabled(true);
    ReloadMyExamFromInternetPopup->setEnabled(shared);
    PublishMyExamToStudentsPopup->setEnabled(toggles);
    LockMyExamFromInternetPopup->setEnabled(toggles && shared);
    DeleteMyExamFromInternetPopup->setEnabled(toggles && shared);
    LockMyExamFromInternetPopup->setText(Caption("LockMyExamFromInternetPopup", e.Locked ? 1 : 0,
                                                 e.Locked ? QStringLiteral("Kilidi Aç") : QStringLiteral("Kilitle")));
    PublishMyExamToStudentsPopup->setText(
        Caption("PublishMyExamToStudentsPopup", e.Published ? 1 : 0,
                e.Published ? QStringLiteral("Yayından Kaldır") : QStringLiteral("Öğrencilere Yayınla")));
    DeleteMyExamFromInternetPopup->setText(
        Caption("DeleteMyExamFromInternetPopup", e.DeletedFromInternet ? 1 : 0,
                e.DeletedFromInternet ? QStringLiteral("Paylaşıma Aç") : QStringLiteral("Paylaşımdan Kaldır")));
}

// Passes the choice on to the catalogue's school list. The same index fits both combos because
// ResetForUser copies the items in their order. With fewer than two items there is nothing to
// choose between.
void OwnExamLists::MySchoolSelectChange()
{
    CatalogueLists& cat = *host_.catalogue;
    if (MySchoolSelect->count() < 2) return;
    cat.SchoolSelect->setCurrentIndex(MySchoolSelect->currentIndex());
    // The school choice selects the own exam again.
    cat.SchoolSelectChange();
    // Must come last: selecting the exam again may have turned the send button on, but results are
    // not sent without a chosen school.
    if (MySchoolSelect->currentIndex() <= 0) SetWanted(SaveMyDatabaseBtn, false);
}

// Sets the filters to their starting values for the present user and fills the list once at the
// end. The grade comes from the user's record; creator names gathered earlier stay in their combo,
// with "all" selected.
void OwnExamLists::ResetForUser()
{
    const User& user = host_.catalogue->user();
    MyExamGradeFilter = ApplyUserGrade(MyGradeSelect, user.GradeID);
    {
        // Their words come from the language table, loaded since the tab was built.
        const QSignalBlocker quiet(MyStatusSelect);
        MyStatusSelect->clear();
        MyStatusSelect->addItems(StatusItems());
        MyStatusSelect->setCurrentIndex(0);
        MySharedBySelect->setItemText(0, toQString(GetText(kAllSchoolsItemText)));
        MySharedBySelect->setCurrentIndex(0);
    }
    MyETypeSelect->setCurrentIndex(0);
    MyExamTypeFilter = 0;
    {
        const QSignalBlocker quiet(MySchoolSelect);
        MySchoolSelect->clear();
        for (int i = 0; i < host_.catalogue->SchoolSelect->count(); ++i)
            MySchoolSelect->addItem(host_.catalogue->SchoolSelect->itemText(i));
        // An empty combo has no index 0, so -1 marks that nothing is chosen.
        MySchoolSelect->setCurrentIndex(MySchoolSelect->count() > 0 ? 0 : -1);
    }
    // The list starts sorted by "Sınıfı", ascending. Both settings take effect through the fill
    // below, which ends with a sort.
    MyExamSortSelect->setCurrentIndex(1);
    MyExamOrderSelect->setCurrentIndex(0);
    FillMyExamListGrid();
}

// Empties the tab without touching the exams themselves. The school combo stays empty, and
// MySchoolSelectChange therefore does nothing, until ResetForUser copies the schools again.
void OwnExamLists::ResetSelections()
{
    CurrentMyExam = nullptr;
    CurrentMyInstance = nullptr;
    examRows_.clear();
    instanceRows_.clear();
    ShowRows(host_.examGrid, examRows_, kExamColumns, true);
    ShowRows(host_.instanceGrid, instanceRows_, kInstanceColumns, false);
    SelectRow(host_.examGrid, -1);
    SelectRow(host_.instanceGrid, -1);
    MySchoolSelect->clear();
    MyExamCountLbl->setText(QStringLiteral("0"));
    for (QPushButton* b : {EditMyExamBtn, DeleteMyExamBtn, NewMyExamInstBtn, DeleteMySelectedBtn,
                           PublishMyExamToStudentsBtn, DeleteMyExamFromInternetBtn, LockMyExamFromInternetBtn,
                           SendMyExamsToInternet, SaveMyDatabaseBtn, ExportMyExamOpticalBtn, StartMyScanBtn})
        SetWanted(b, false);
    // A new exam needs no selection, so this button stays wanted; SetWanted still keeps it
    // disabled for a restricted user.
    SetWanted(NewMyExamBtn, true);
    ShowSelectedMyExamLabel();
}

} // namespace zembrik
