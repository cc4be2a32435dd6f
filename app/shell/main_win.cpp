/*
 * Builds the main window and joins its tabs, lists, camera and scanner readings, reports and sheet
 * makers into one program. Each part is given a host struct of pointers into the window's state
 * and of callbacks, so the parts reach one another through the window. The constructor must keep
 * its order: state, menus, tabs, timers and grids first, then the lists, then whatever reads the
 * lists. After a login the lists are filled and the rights applied; a logout or a close saves the
 * database first, then clears the records. The flags databaseLoaded and listsFreed_ decide whether
 * a save may write, so that emptied or unread lists do not replace the stored file.
 */
#include "shell/main_win.h"

#include "shell/about_dialog.h"
#include "shell/database_menu.h"
#include "shell/list_columns.h"
#include "shell/service_reload.h"
#include "web/form_selects.h"
#include "web/stats_sender.h"

#include "editors/my_exam_edit_form.h"
#include "editors/roster_edit_form.h"
#include "exports/register.h"
#include "imports/roster_file_commands.h"
#include "lists/catalogue_lists.h"
#include "lists/own_exam_lists.h"
#include "lists/own_school_lists.h"
#include "reading/camera_reading.h"
#include "reading/reading_dialogs.h"
#include "reading/student_view.h"
#include "report_model/record_index.h"
#include "report_model/report_population.h"
#include "reports/reports_tab.h"
#include "scanning/scanner_tab.h"
#include "sheets/forms_tab.h"
#include "sheets/havremont_forms_tab.h"
#include "sheets/my_forms_tab.h"
#include "sheets/our_forms_tab.h"
#include "topics/topics_tab.h"

#include "model/database_save.h"
#include "model/developer_mode.h"
#include "model/list_registry.h"
#include "model/message_texts.h"
#include "model/settings_files.h"
#include "model/settings_records.h"
#include "model/sitting_sheets.h"
#include "model/ui_text_tables.h"
#include "platform/cell_grid.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "platform/text_applier.h"

#include <zembrik/zembrik_web_engine.h>

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zembrik {
namespace {

// The order here is the order of the tabs. Each name becomes the page's object name, which Page,
// SavesOnShow, IsStatsTab and TabShown compare as text, so a name changed here must be changed in
// those places too.
constexpr std::array<const char*, 13> kTabNames{
    "ExamsTab",    "MyExamsTab",  "ScansTab",  "ReportsTab", "FormsTab",    "MyFormsTab",       "AnalysisTab",
    "ScannersTab", "MySchoolTab", "TopicsTab", "OnlineTab",  "OurFormsTab", "HavremontFormsTab"};

// The tabs whose showing saves the database.
bool SavesOnShow(const QString& name)
{
    return name == u"ExamsTab" || name == u"FormsTab" || name == u"MyExamsTab" || name == u"ScannersTab";
}

// The tabs whose showing may start the statistics upload.
bool IsStatsTab(const QString& name) { return SavesOnShow(name) || name == u"ReportsTab"; }

// The grids paint every row; a scroll area gives the long lists their bars.
// The grid never shrinks below its rows and columns, so a narrow window
// scrolls to its last columns rather than cutting them.
QWidget* Scrolled(QWidget* grid)
{
    // With the Minimum policy the size hint is the least size, and that is what makes the scroll
    // area show bars instead of squeezing the grid.
    grid->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    auto* area = new QScrollArea;
    // Lets the grid grow to fill the area when there is room to spare; without it the grid would
    // stay at its own size hint.
    area->setWidgetResizable(true);
    // The area becomes the owner of the grid. The area itself has no parent until the caller puts
    // it in a layout or splitter.
    area->setWidget(grid);
    return area;
}

// Finds a tab page by object name and gives null when no page has it. Some callers use the result
// unchecked, so the name passed must be one of kTabNames.
QWidget* Page(QTabWidget* tabs, const char* name)
{
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->objectName() == QLatin1String(name)) return tabs->widget(i);
    return nullptr;
}

// Gathers what the camera reading needs from the window. Many members point into w.state, so the
// reading must not outlive the window, and changes on either side are seen at once. The tabs,
// grids, timers and catalogue lists must exist before this is called, because their pointers are
// taken here and not looked up again.
CameraReadingHost CameraReadingHostOf(MainWin& w)
{
    CameraReadingHost h;
    MainWinState& st = w.state;
    h.current = &st.current;
    h.cameraFormTypes = &st.CameraFormTypes;
    h.cameraFormTypeCount = &st.CameraFormTypeCount;
    h.closing = &st.Closing;
    h.videoRunning = &st.VideoRunning;
    h.succReadCount = &st.SuccReadCount;
    h.workFolder = st.folders.WorkFolder;
    h.dbFolder = st.folders.DbFolder;
    h.logFolder = st.folders.LogFolder;
    h.tabs = w.tabs();
    h.scansPage = Page(w.tabs(), "ScansTab");
    h.analysisPage = Page(w.tabs(), "AnalysisTab");
    h.sectionResultGrid = w.grid("SectionResultGrid");
    h.catalogue = &w.catalogueLists();
    h.readScansTimer = w.timer("ReadScansTimer");
    h.showVideoTimer = w.timer("ShowVideoTimer");
    h.readFromDiskTimer = w.timer("ReadFromDiskTimer");
    h.showStatus = [&w](const QString& text) { w.ShowStatus(text); };
    h.counters = &w.readingCounters;
    // Sends a newly read sheet to the lists that hold its exam: the user's own exams or the
    // catalogue. A null instance has no list to go to and is passed over.
    h.sheetAdded = [&w](ExamInstance* instance, bool ownExam, int studentId) {
        if (instance == nullptr) return;
        if (ownExam)
            w.ownExamLists().SheetAdded(*instance, studentId);
        else
            w.catalogueLists().SheetAdded(*instance, studentId);
    };
    return h;
}

} // namespace

// Many lambdas below capture this and look up a member only when they run, so they may name parts
// that are built further down. What is copied straight into a host struct, such as a grid or a
// page, must already exist at that line.
MainWin::MainWin(const std::filesystem::path& workFolder, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWin"));
    setWindowTitle(QStringLiteral("Zembrik"));
    resize(1180, 760);
    // The state comes first because BuildMenu already reads the database folder from it, and the
    // later hosts take their folders and pointers from it.
    unreadableFile_ = CreateMainWinState(state, Adjustments, workFolder).unreadableFile;
    initialize_zembrik_handle();
    initialize_scanner_handle();
    BuildMenu();
    BuildTabs();
    BuildTimers();
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
    PrepareGrids();
    ListsHost host;
    host.state = &state;
    host.examsPage = Page(TabsPageControl, "ExamsTab");
    host.scansPage = Page(TabsPageControl, "ScansTab");
    host.examGrid = grid("ExamListGrid");
    host.instanceGrid = grid("InstanceListGrid");
    host.studentGrid = grid("StudentList1");
    host.sectionGrid = grid("SectionResultGrid");
    host.showStatus = [this](const QString& text) { ShowStatus(text); };
    // Changing the page fires TabShown, but ScansTab is in neither the saving nor the statistics
    // group, so this jump writes no file and starts no upload.
    host.showScansTab = [this] { TabsPageControl->setCurrentWidget(Page(TabsPageControl, "ScansTab")); };
    host.current = &state.current;
    lists_ = new CatalogueLists(host, this);
    OwnExamListsHost own;
    own.state = &state;
    own.catalogue = lists_;
    own.page = Page(TabsPageControl, "MyExamsTab");
    own.examGrid = grid("MyExamListGrid");
    own.instanceGrid = grid("MyInstanceListGrid");
    own.showScansTab = host.showScansTab;
    own.showStatus = host.showStatus;
    own.applyUserRights = [this] { ApplyUserRights(); };
    // Once the database file has been written from these lists, they count as loaded.
    // SaveDatabaseXml would otherwise go on refusing to write, because the file now exists.
    own.databaseWritten = [this] { databaseLoaded = true; };
    own.secrets = &secrets;
    ownExams_ = new OwnExamLists(own, this);
    // The own exam lists need the catalogue when they are made, so the way back from the catalogue
    // can be set only now. Row -1 stands for no selection, and the label is redrawn after it to
    // match.
    lists_->clearCurrentOwnExam = [this] {
        ownExams_->MyExamListGridSelectCell(-1);
        ownExams_->ShowSelectedMyExamLabel();
    };
    OwnSchoolListsHost school;
    school.state = &state;
    school.catalogue = lists_;
    school.page = Page(TabsPageControl, "MySchoolTab");
    school.classGrid = grid("MyClassListGrid");
    school.teacherGrid = grid("MyTeacherListGrid");
    school.studentGrid = grid("MyStudentListGrid");
    school.showStatus = host.showStatus;
    // Reads listHooks when called, not now: the hook is set further down in this constructor, so
    // this must not run before then.
    school.fillSchoolSelectors = [this] {
        // The login may have moved to the own school.
        if (loggedInUser != nullptr) lists_->setUser(*loggedInUser);
        listHooks.FillSchoolSelectors();
    };
    school.reloadFromInternet = [this] {
        // Until the downloads exist the reload cannot run; the user is told so.
        if (databaseMenu_->ReloadAllFromInternet)
            databaseMenu_->ReloadFromInternetClick();
        else
            ShowStatus(toQString(GetText("NoForm", "Message", 49)));
    };
    // ApplyUserRights returns at once when nobody is logged in, so in that case the selectors are
    // filled here. With a user, the lists learn of the user first, since applying the rights
    // refills them.
    school.applyUserRights = [this] {
        if (loggedInUser == nullptr) {
            listHooks.FillSchoolSelectors();
            return;
        }
        lists_->setUser(*loggedInUser);
        ApplyUserRights();
    };
    school.secrets = &secrets;
    school.loginUser = [this] { return loggedInUser; };
    // The selections hold pointers to records that are about to be replaced, so they are dropped
    // first, and then the windows that may show such records are closed.
    school.beforeDatabaseReplace = [this] {
        ResetSelectionsAndViews();
        if (listHooks.CloseSecondaryWindows) listHooks.CloseSecondaryWindows();
    };
    school.databaseWritten = [this] { databaseLoaded = true; };
    ownSchool_ = new OwnSchoolLists(school, this);
    // The school file command sits in the My Exams menu; the rights hide it.
    QAction* loadMySchool = ownExams_->MyExamsMenu->addAction(QStringLiteral("Okul Yükle ..."));
    loadMySchool->setObjectName(QStringLiteral("LoadMySchool"));
    connect(loadMySchool, &QAction::triggered, &ownSchool_->fileCommands(), &RosterFileCommands::LoadMySchoolClick);
    TopicsTabHost topicsHost;
    topicsHost.page = Page(TabsPageControl, "TopicsTab");
    topicsHost.showStatus = host.showStatus;
    topics_ = new TopicsTab(topicsHost, this);
    // Set here and not with the other own exam wiring because topics_ has just been made. The id
    // is read at each call, so the editor follows the tree chosen at that moment.
    ownExams_->editorHost().currentTopicTreeId = [this] { return topics_->CurrentTopicTreeId; };
    // serviceReload_ was made in BuildMenu, and the lambdas look it up at the click.
    connect(ownExams_->ReloadMyExamsFromInternetBtn, &QPushButton::clicked, this,
            [this] { serviceReload_->ReloadMyExamsFromInternetBtnClick(); });
    connect(ownExams_->ReloadMyExamsFromInternet, &QAction::triggered, this,
            [this] { serviceReload_->ReloadMyExamsFromInternetClick(); });
    connect(ownExams_->ReloadMyExamFromInternetPopup, &QAction::triggered, this,
            [this] { serviceReload_->ReloadMyExamFromInternetPopupClick(); });
    topics_->ReloadTopicTreeFromInternetBtn->setEnabled(true);
    connect(topics_->ReloadTopicTreeFromInternetBtn, &QPushButton::clicked, this,
            [this] { serviceReload_->ReloadTopicTreeFromInternetBtnClick(); });
    // Comes after the lists because CameraReadingHostOf takes the catalogue by reference. The
    // editor hooks that follow let an open answer key editor receive the camera picture and switch
    // key reading on or off.
    reading_ = new CameraReading(CameraReadingHostOf(*this), this);
    ExamEditorHost& editors = ownExams_->editorHost();
    editors.attachKeyReader = [this](FrameSink* view, AnswerKeyFields* fields) {
        reading_->setKeyEditor(view, fields);
    };
    editors.setKeyReading = [this](bool on) { reading_->KeyReadingEnabled = on; };
    // Starting a QTimer that already runs begins its interval anew, so the first tick comes a full
    // interval after this call: 1000 ms as set in BuildTimers.
    editors.startVideo = [this] {
        if (QTimer* start = timer("ShowVideoTimer")) start->start();
    };
    scanner_ = BuildScannerTab(*this);
    listHooks.FillSchoolSelectors = [this] {
        lists_->FillSchoolSelectors();
        ownExams_->ResetForUser();
        ownSchool_->ResetForUser();
    };
    listHooks.FillExamListGrid = [this] { lists_->FillExamListGrid(); };
    listHooks.FillMyExamListGrid = [this] { ownExams_->FillMyExamListGrid(); };
    listHooks.TeacherItemIds = [this] { return lists_->TeacherItemIds; };
    // The topic, own exam and own school views let go of their selections before the catalogue
    // clears the database lists. The reverse order would leave them for a moment with selections
    // whose records are gone.
    listHooks.ClearDatabaseLists = [this] {
        topics_->ResetViews();
        ownExams_->ResetSelections();
        ownSchool_->ResetSelections();
        lists_->ClearDatabaseLists();
    };
    // Resets the selections and leaves the records in place, unlike ClearDatabaseLists above.
    listHooks.ClearListViews = [this] {
        lists_->ResetSelections();
        ownExams_->ResetSelections();
        ownSchool_->ResetSelections();
    };
    listHooks.ClearAnswerView = [this] { lists_->ClearAnswerView(); };
    listHooks.CloseSecondaryWindows = [this] {
        ownSchool_->CloseRosterEditors();
        if (QWidget* sections = reading_->sectionDialog()) sections->close();
    };
    // The builders run in this order because the report host copies the teacher selector and a
    // timer pointer, and the forms tabs use the lists too.
    BuildReportsTab();
    BuildFormsTab();
    BuildServiceUploads();
    BuildTopicTreeUploads();
    // The in-class window: the camera mirrored and each stored sheet shown.
    studentView_ = new StudentViewForm(this);
    studentView_->onLeave = [this] { reading_->StudentViewOpen = false; };
    reading_->setStudentView(studentView_);
    reading_->studentSheet = [this](const AnswerViewContent& v) { studentView_->ShowSheet(v); };
    // The starting measure for FormResize, which compares each later width with the one stored
    // here.
    LayoutWidth = width();
    LayoutHeight = height();
}

// Child objects would otherwise be deleted by Qt after this body, when the engine handles are
// already released. Deleting them by hand puts them first, and a deleted QObject leaves its
// parent's child list, so it is not deleted a second time.
MainWin::~MainWin()
{
    // The camera and scanner readings wait for a running evaluation before the engine goes.
    delete scanner_.tab;
    delete reading_;
    release_zembrik_handle();
    release_scanner_handle();
}

// Wires the report tab. Values that change with login or selection, such as the user type, the
// scoring tables and the row ids, are passed as callbacks so that a report reads them when it
// needs them and not as they stood at start.
void MainWin::BuildReportsTab()
{
    ReportsHost host;
    host.pending = &state.ReportPending;
    host.current = &state.current;
    host.adjustments = &Adjustments;
    host.dbFolder = state.folders.DbFolder;
    host.logFolder = state.folders.LogFolder;
    host.tabPage = Page(TabsPageControl, "ReportsTab");
    host.teacherSelect = lists_->TeacherSelect;
    host.timer = timer("ReportTimer");
    host.showStatus = [this](const QString& text) { ShowStatus(text); };
    // With nobody logged in the type is given as 0, so callers need no null check.
    host.userType = [this] { return loggedInUser != nullptr ? int{loggedInUser->UserType} : 0; };
    host.developerMode = [] { return DeveloperModeActive(); };
    host.studentListIds = [this] {
        std::vector<int> ids;
        for (const ListRow& row : lists_->studentRows()) ids.push_back(row.id);
        return ids;
    };
    host.schoolIds = [this] { return lists_->SchoolItemIds; };
    host.teacherItemIds = [this] { return lists_->TeacherItemIds; };
    host.examRowIds = [this] {
        std::vector<int> ids;
        for (const ListRow& row : lists_->examRows()) ids.push_back(row.id);
        return ids;
    };
    host.myExamRowIds = [this] {
        std::vector<int> ids;
        for (const ListRow& row : ownExams_->examRows()) ids.push_back(row.id);
        return ids;
    };
    host.refreshExamLabels = [this] {
        lists_->ShowSelectedExamLabel();
        ownExams_->ShowSelectedMyExamLabel();
    };
    host.saveDatabase = [this] { return SaveDatabaseXml(); };
    // scoringTables_ is set by FillListsAfterLogin, after this host is built; a copy taken here
    // would miss it.
    host.tables = [this] { return scoringTables_; };
    host.tabEnabled = [this] { return Page(TabsPageControl, "ReportsTab")->isEnabled(); };
    host.classIds = [this] { return lists_->ClassItemIds; };
    host.classSelectEntries = [this] { return lists_->ClassSelect->count(); };
    host.showScansTab = [this] { TabsPageControl->setCurrentWidget(Page(TabsPageControl, "ScansTab")); };
    reports_ = new ReportsController(host, this);
    RegisterReportExports(*reports_);
}

// Builds the four sheet tabs. They share one sheet choice, one way of collecting students, the
// same two shift values and one options dialog. FormsTab must be made first, because the other
// three take their dialog from forms_.
void MainWin::BuildFormsTab()
{
    FormsTabHost host;
    host.page = Page(TabsPageControl, "FormsTab");
    host.choice = &state.sheetChoice;
    host.current = &state.current;
    host.lists = &Lists();
    host.formsFolder = state.folders.FormsFolder;
    host.logFolder = state.folders.LogFolder;
    host.econoX = &Adjustments.formsEconoXDelta;
    host.econoY = &Adjustments.formsEconoYDelta;
    host.saveShift = [this] { SaveScannerSettings(*this, Adjustments, state.folders.ScanFolder); };
    // Gives the students whose sheets are to be printed. With a school chosen, one call answers.
    // With none, the schools are walked and their students joined in list order. A chosen class
    // narrows that walk: for a class whose ScID is 3, schools 1 and 2 are skipped and only school
    // 3 adds its students.
    host.collectStudentIds = [this] {
        PopulationInputs in;
        in.lists = &Lists();
        in.exam = state.current.CurrentExam;
        in.myExam = state.current.CurrentMyExam;
        in.currentSchool = state.current.CurrentSchool;
        for (const ListRow& row : lists_->studentRows()) in.studentListIds.push_back(row.id);
        in.schoolIds = lists_->SchoolItemIds;
        in.developerMode = DeveloperModeActive();
        // 0 means nothing chosen, for the school and for the class. So cls above 0 also proves
        // that CurrentClass is not null, which the loop below relies on.
        const int school = state.current.CurrentSchool ? state.current.CurrentSchool->ScID : 0;
        const int cls = state.current.CurrentClass ? state.current.CurrentClass->CID : 0;
        if (school > 0) return CollectFormStudentIds(in, school, cls);
        // No school chosen: the list holds every school's students, and each
        // school's get their sheets as when it is chosen, from one index of
        // the records.
        if (const Exam* exam = in.exam != nullptr ? in.exam : in.myExam; exam != nullptr && exam->instances.head)
            in.index = IndexFor(nullptr, Lists(), SittingOf(exam, in.instance));
        std::vector<int> ids;
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) {
            if (cls > 0 && state.current.CurrentClass->ScID != s->ScID) continue;
            // The inputs are reused for each school, so the current school must be moved along
            // with the id passed beside it.
            in.currentSchool = s;
            const std::vector<int> some = CollectFormStudentIds(in, s->ScID, cls);
            ids.insert(ids.end(), some.begin(), some.end());
        }
        return ids;
    };
    host.showStatus = [this](const QString& text) { ShowStatus(text); };
    host.showExamsTab = [this] { TabsPageControl->setCurrentWidget(Page(TabsPageControl, "ExamsTab")); };
    forms_ = new FormsTab(host, this);

    MyFormsTabHost mine;
    mine.page = Page(TabsPageControl, "MyFormsTab");
    mine.choice = &state.sheetChoice;
    mine.myFormsFolder = state.folders.MyFormsFolder;
    mine.logFolder = state.folders.LogFolder;
    // One dialog object serves the sheet tabs; forms_ made it, so forms_ must stay alive as long
    // as these tabs may open it.
    mine.dialog = forms_->PDFOptForm;
    mine.showStatus = host.showStatus;
    // Asked for at each call, so the tabs get the window's present size and not the one it had
    // while being built.
    mine.clientRect = [this] { return rect(); };
    mine.current = &state.current;
    mine.lists = &Lists();
    mine.collectStudentIds = host.collectStudentIds;
    mine.econoX = host.econoX;
    mine.econoY = host.econoY;
    mine.keySheets = [this] { forms_->KeyFormPDFBtnClick(); };
    myForms_ = new MyFormsTab(mine, this);

    const bool developer = DeveloperModeActive();
    forms_->CreatePerspectiveMarksBtn->setVisible(developer);
    OurFormsTabHost ours;
    ours.page = Page(TabsPageControl, "OurFormsTab");
    ours.choice = &state.sheetChoice;
    ours.ourFormsFolder = state.folders.OurFormsFolder;
    ours.forms = &DownloadedForms().generic;
    ours.lists = &Lists();
    ours.clientRect = mine.clientRect;
    ours.developerMode = developer;
    ours.logFolder = state.folders.LogFolder;
    ours.dialog = forms_->PDFOptForm;
    ours.current = &state.current;
    ours.collectStudentIds = host.collectStudentIds;
    ours.econoX = host.econoX;
    ours.econoY = host.econoY;
    ours.showStatus = host.showStatus;
    // Turns kilobytes into bytes: 20 gives 20480. A negative setting counts as 0; cast to an
    // unsigned type as it is, it would become a huge limit.
    ours.minTestFileBytes = [] { return static_cast<std::size_t>(std::max(0, Adjustments.scannerFileK)) * 1024; };
    ourForms_ = new OurFormsTab(ours, this);
    // The two selectors are kept on the window because FillDownloadedFormSelects refills them;
    // that call needs this method to have run.
    OurFormSelect = ourForms_->OurFormSelect;
    HavremontFormsTabHost maker;
    maker.page = Page(TabsPageControl, "HavremontFormsTab");
    maker.choice = &state.sheetChoice;
    maker.havremontFormsFolder = state.folders.WorkFolder / "havremontforms";
    maker.forms = &DownloadedForms().masks;
    maker.clientRect = mine.clientRect;
    maker.logFolder = state.folders.LogFolder;
    maker.dialog = forms_->PDFOptForm;
    maker.current = &state.current;
    maker.lists = &Lists();
    maker.collectStudentIds = host.collectStudentIds;
    maker.econoX = host.econoX;
    maker.econoY = host.econoY;
    maker.showStatus = host.showStatus;
    havremontForms_ = new HavremontFormsTab(maker, this);
    HavremontFormSelect = havremontForms_->HavremontFormSelect;
}

void MainWin::BuildMenu()
{
    QMenu* program = menuBar()->addMenu(QStringLiteral("Program"));
    program->menuAction()->setObjectName(QStringLiteral("ProgMenu"));
    QAction* about = program->addAction(QStringLiteral("Hakkında ..."));
    about->setObjectName(QStringLiteral("AboutProg"));
    connect(about, &QAction::triggered, this, &MainWin::AboutProgClick);
    // Reads the folder from the state, so the state must be filled before the menus are built.
    aboutForm_ = new AboutForm(ReadAboutAddresses(state.folders.DbFolder / "AboutLinks.xml"), this);
    program->addSeparator();
    QAction* exit = program->addAction(QStringLiteral("Çıkış"));
    exit->setObjectName(QStringLiteral("ExitProg"));
    connect(exit, &QAction::triggered, this, &MainWin::ExitProgClick);

    QMenu* database = menuBar()->addMenu(QStringLiteral("Veritabanı"));
    database->menuAction()->setObjectName(QStringLiteral("DatabaseMenu"));
    databaseMenu_ = new DatabaseMenu(*this, database);
    // Made along with the menu because the menu's reload command, set just below, works through
    // it. The buttons wired later in the constructor use the same object.
    serviceReload_ = new ServiceReload(*this);
    databaseMenu_->setReloadAllFromInternet(
        [this](int studentUpdate) { return serviceReload_->ReloadAllFromInternet(studentUpdate); });
}

// Makes the pages first and then lays the grids into them, since Page finds a page by the name
// given in the loop. Grids are made without a parent; the scroll area, splitter or layout that
// receives one becomes or supplies its owner.
void MainWin::BuildTabs()
{
    TabsPageControl = new QTabWidget(this);
    TabsPageControl->setObjectName(QStringLiteral("TabsPageControl"));
    for (const char* name : kTabNames) {
        auto* page = new QWidget;
        page->setObjectName(QLatin1String(name));
        TabsPageControl->addTab(page, QLatin1String(name));
    }
    setCentralWidget(TabsPageControl);

    auto* exams = new QVBoxLayout(Page(TabsPageControl, "ExamsTab"));
    auto* examSplit = new QSplitter(Qt::Horizontal);
    examSplit->addWidget(Scrolled(AddGrid(nullptr, "ExamListGrid")));
    examSplit->addWidget(Scrolled(AddGrid(nullptr, "InstanceListGrid")));
    examSplit->setStretchFactor(0, 3);
    examSplit->setStretchFactor(1, 2);
    exams->addWidget(examSplit, 1);

    auto* scans = new QVBoxLayout(Page(TabsPageControl, "ScansTab"));
    scans->addWidget(Scrolled(AddGrid(nullptr, "StudentList1")), 3);
    scans->addWidget(Scrolled(AddGrid(nullptr, "SectionResultGrid")), 2);

    auto* myExams = new QVBoxLayout(Page(TabsPageControl, "MyExamsTab"));
    myExams->addWidget(AddGrid(nullptr, "MyExamListGrid"), 2);
    myExams->addWidget(AddGrid(nullptr, "MyInstanceListGrid"), 1);

    auto* school = new QVBoxLayout(Page(TabsPageControl, "MySchoolTab"));
    auto* top = new QSplitter(Qt::Horizontal);
    top->addWidget(AddGrid(nullptr, "MyClassListGrid"));
    top->addWidget(AddGrid(nullptr, "MyTeacherListGrid"));
    school->addWidget(top, 1);
    school->addWidget(AddGrid(nullptr, "MyStudentListGrid"), 2);

    // Connected last on purpose: adding the first page makes it current and emits currentChanged,
    // and TabShown would then use lists_ and reports_ before they exist.
    connect(TabsPageControl, &QTabWidget::currentChanged, this, &MainWin::TabShown);
}

// Makes a grid and records it under its name for grid(). The map does not own the view. A name
// used twice would keep its first entry, and the second view could not be found, so names must be
// unique.
CellGridView* MainWin::AddGrid(QWidget* parent, std::string_view name)
{
    auto* view = new CellGridView(parent);
    // A string_view need not end in a zero, so the length is passed along.
    view->setObjectName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    grids_.emplace(std::string(name), view);
    return view;
}

// Makes the named timers that timer() finds. Those marked active are started here, but a QTimer
// ticks only once an event loop runs, which leaves the constructor time to finish the parts they
// serve.
void MainWin::BuildTimers()
{
    struct Spec {
        const char* name;
        int interval;
        bool active;
    };
    // Their handlers come with the reading and report windows.
    for (const Spec& s :
         {Spec{"ShowVideoTimer", 1000, false}, Spec{"ReadScansTimer", 100, true}, Spec{"ReportTimer", 100, true},
          Spec{"ScannerTimeout", 15000, false}, Spec{"ReadFromDiskTimer", 250, false}}) {
        auto* t = new QTimer(this);
        t->setObjectName(QLatin1String(s.name));
        t->setInterval(s.interval);
        if (s.active) t->start();
        timers_.emplace(s.name, t);
    }
}

// Gives the grids their columns and an empty body. Row 0 holds the titles, so a row count of 1
// means a list with no entries, and the selected row -1 means none. Each name in ListGridSpecs
// must belong to a grid made in BuildTabs, because the lookup is not checked here.
void MainWin::PrepareGrids()
{
    for (const ListGridSpec& spec : ListGridSpecs()) {
        CellGridView* view = grid(spec.name);
        CellGridModel& m = view->model();
        m.setColumnCount(spec.columns);
        m.setRowCount(1);
        QFont bold = view->font();
        bold.setBold(true);
        for (int c = 0; c < spec.columns; ++c) m.cell(c, 0).font = bold;
        m.column(0).font = bold;
        m.column(0).width = 36;
        for (int c : spec.centred) {
            m.column(c).alignment = Qt::AlignCenter;
            m.cell(c, 0).alignment = Qt::AlignCenter;
        }
        for (int c = 1; c < spec.columns; ++c) m.column(c).width = 96;
        view->setSelectedRow(-1);
        view->refresh();
    }
    CellGridView* sections = grid("SectionResultGrid");
    CellGridModel& m = sections->model();
    // One name column and 101 narrow ones: 120 + 101 * 28 makes 2948 pixels, wider than the
    // window's starting 1180, so this grid depends on its scroll area.
    m.setColumnCount(102);
    m.setRowCount(1);
    QFont verdana(QStringLiteral("Verdana"));
    for (int c = 0; c < 102; ++c) {
        m.cell(c, 0).font = verdana;
        m.cell(c, 0).color = QColor(Qt::darkCyan);
        m.column(c).width = c == 0 ? 120 : 28;
        if (c >= 1) m.column(c).alignment = Qt::AlignCenter;
    }
    sections->refresh();
}

// Gives null for an unknown name. Callers that pass a fixed name made in BuildTabs use the result
// directly.
CellGridView* MainWin::grid(std::string_view name) const
{
    auto it = grids_.find(name);
    return it == grids_.end() ? nullptr : it->second;
}

QTimer* MainWin::timer(std::string_view name) const
{
    auto it = timers_.find(name);
    return it == timers_.end() ? nullptr : it->second;
}

// Writes the titles into row 0 in the current language. It can run again at any time, as
// ApplyTexts and showEvent both call it.
void MainWin::SetListColumnTitles()
{
    for (const ListGridSpec& spec : ListGridSpecs()) {
        CellGridView* view = grid(spec.name);
        const auto titles = ListColumnTitles(spec);
        CellGridModel& m = view->model();
        for (int c = 0; c < spec.columns; ++c) {
            const QString title = toQString(titles[static_cast<std::size_t>(c)]);
            m.setText(c, 0, title);
            // A title is never cut: its column grows to hold it.
            const int needed = QFontMetrics(m.fontOf(c, 0, view->font())).horizontalAdvance(title) + 8;
            // Columns grow and never shrink here: a title 130 pixels wide needs 138 and widens a
            // 96 pixel column, while one of 60 needs 68 and leaves it alone. After a change to a
            // language with shorter titles the wider column stays.
            if (m.column(c).width < needed) m.column(c).width = needed;
        }
        view->refresh();
    }
}

// Sets the window's own texts, then passes the change on to the parts that keep texts of their
// own. Without a current text table the first step is left out and the rest still run.
void MainWin::ApplyTexts()
{
    if (auto set = CurrentTextTables()) ApplyFormTexts(*set, this, "mainWin", {}, false);
    SetListColumnTitles();
    aboutForm_->ApplyTexts();
    reading_->ApplyTexts();
    studentView_->ApplyTexts();
    if (scanner_.tab != nullptr) scanner_.tab->ApplyTexts();
    reports_->ApplyTexts();
}

// No time limit is given, so a message stays until another replaces it. The status bar is made
// after the menus, tabs and timers, so building those must not report through here.
void MainWin::ShowStatus(const QString& text) { StatusBar1->showMessage(text); }

// Writes the lists to ZembrikData.xml and tells whether that worked; false also means that no save
// was tried.
bool MainWin::SaveDatabaseXml()
{
    // After a logout or a close the lists are empty, and saving them would replace the user's data
    // with nothing.
    if (listsFreed_ || state.folders.DbFolder.empty()) return false;
    const auto path = state.folders.DbFolder / "ZembrikData.xml";
    std::error_code ec;
    // If a file is there but was not loaded into these lists, it is left as it is. With no file
    // yet, the save goes on and creates one.
    if (!databaseLoaded && std::filesystem::exists(path, ec)) return false;
    StatusSink status = [this](const StatusMessage& m) { ShowStatus(toQString(GetText(m.text))); };
    // The qualified name is needed: the member of the same name hides the free function inside
    // this class.
    return zembrik::SaveDatabaseXml(Lists(), path, secrets, status).ok;
}

void MainWin::FillListsAfterLogin(const User& user, const CoefficientTables* tables)
{
    // The login has just read the database into the lists: a logout before
    // must not keep the next close from saving them.
    listsFreed_ = false;
    // The user, the scoring tables and the developer mode are set before the selectors are filled,
    // so that filling already works with them. The tables are kept as a pointer and must live as
    // long as the reports and lists use them.
    lists_->setUser(user);
    scoringTables_ = tables;
    RowScoringInputs inputs;
    inputs.tables = tables;
    lists_->setScoringInputs(inputs);
    lists_->setDeveloperMode(DeveloperModeActive());
    lists_->FillSchoolSelectors();
    ownExams_->ResetForUser();
    ownSchool_->ResetForUser();
    topics_->LoadAfterLogin(state.folders.DbFolder);
}

void MainWin::SaveTopicsXml()
{
    // The trees are there only when this run read or made them.
    if (!state.folders.DbFolder.empty()) topics_->SaveTopicsXml(state.folders.DbFolder / "Topics.xml");
}

// Ends a session while the window lives on. The order matters: editors close, then the files are
// saved, then the views are emptied and the records cleared. A save placed after the clearing
// would be refused by listsFreed_, and the session's changes would be lost.
void MainWin::ResetForLogout()
{
    // An editor left open would work on freed lists.
    CloseEditors(EditorsToClose::All);
    SaveDatabaseXml();
    SaveTopicsXml();
    if (serviceReload_ != nullptr) serviceReload_->ForgetReloadTopicsThread();
    for (const char* name : {"SchoolSelect", "ClassSelect", "TeacherSelect"})
        if (auto* combo = findChild<QComboBox*>(QLatin1String(name))) combo->clear();
    if (auto* count = findChild<QLabel*>(QStringLiteral("StCount"))) count->clear();
    for (const char* name : {"StudentList1", "ExamListGrid", "InstanceListGrid"}) {
        CellGridView* view = grid(name);
        view->model().setRowCount(1);
        view->setSelectedRow(-1);
        view->refresh();
    }
    if (listHooks.ClearListViews) listHooks.ClearListViews();
    // Puts the controls into their logged-out state; the next ApplyUserRights sets them for the
    // new user.
    ApplyControlRights(this, LogoutRights());
    if (listHooks.ClearDatabaseLists)
        listHooks.ClearDatabaseLists();
    else
        FreeDatabase(Lists());
    // Blocks SaveDatabaseXml until FillListsAfterLogin has new records in the lists.
    listsFreed_ = true;
    if (listHooks.CloseSecondaryWindows) listHooks.CloseSecondaryWindows();
    // Puts back the same order of students that showEvent sets. Signals are held back because
    // there is no list left to sort, and an index beyond the combo's items is passed over.
    for (auto [name, item] : {std::pair{"SortSelect", 2}, std::pair{"OrderSelect", 1}})
        if (auto* combo = findChild<QComboBox*>(QLatin1String(name)); combo != nullptr && item < combo->count()) {
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(item);
        }
    // The current exam, school, class and teacher are pointers to records that were just cleared,
    // so none may be kept.
    state.current = {};
    reports_->ResetForLogout();
    if (listHooks.ClearAnswerView) listHooks.ClearAnswerView();
    reading_->StudentViewOpen = false;
    studentView_->hide();
}

// Computes and applies the rights of the logged-in user, then refills what depends on them. The
// selectors are filled before the teacher ids are read, and the teacher is chosen before the exam
// lists are filled, so each step sees the result of the one before.
void MainWin::ApplyUserRights()
{
    if (loggedInUser == nullptr) return;
    const User& user = *loggedInUser;
    rights_ = ComputeUserRights(user);
    ApplyUserRightsTo(this, rights_);
    if (listHooks.FillSchoolSelectors) listHooks.FillSchoolSelectors();
    // A user of type 3 finds their own name already chosen. The combo has one entry ahead of the
    // teachers, so position 1 in the ids is combo item 2; a position of -1 leaves the selection as
    // it is.
    if (user.UserType == 3 && listHooks.TeacherItemIds) {
        const std::vector<int> ids = listHooks.TeacherItemIds();
        const int i = TeacherItemPosition(ids, user.UserID);
        if (i >= 0) {
            state.current.CurrentTeacher = FindTeacher(Lists(), ids[static_cast<std::size_t>(i)]);
            if (auto* combo = findChild<QComboBox*>(QStringLiteral("TeacherSelect")); combo && i + 1 < combo->count()) {
                const QSignalBlocker quiet(combo);
                combo->setCurrentIndex(i + 1);
            }
        }
    }
    if (listHooks.FillExamListGrid) listHooks.FillExamListGrid();
    if (listHooks.FillMyExamListGrid) listHooks.FillMyExamListGrid();
    if (auto* masks = findChild<QComboBox*>(QStringLiteral("OurMaskSelect"))) {
        // Clearing and refilling changes the current index several times; the blocker keeps those
        // steps from reaching listeners as choices of the user.
        const QSignalBlocker quiet(masks);
        masks->clear();
        for (const std::u16string& item : MaskSelectItems(Lists())) masks->addItem(toQString(item));
    }
}

// Applies the controls from the last ApplyUserRights again without computing them anew, and asks
// for the page to be kept.
void MainWin::ApplyStoredRights() { ApplyUserRightsTo(this, {rights_.controls, RightsPage::Keep}); }

// Drops the selections and empties the visible lists while the records themselves stay. It is also
// the step before a database is replaced, when the pointers in state.current are about to lose
// their records.
void MainWin::ResetSelectionsAndViews()
{
    state.current = {};
    for (const char* name : {"StudentList1", "ExamListGrid", "InstanceListGrid"}) {
        CellGridView* view = grid(name);
        view->model().setRowCount(1);
        view->setSelectedRow(-1);
        view->refresh();
    }
    if (listHooks.ClearListViews) listHooks.ClearListViews();
    if (listHooks.ClearAnswerView) listHooks.ClearAnswerView();
}

void MainWin::FillDownloadedFormSelects()
{
    zembrik::FillDownloadedFormSelects(HavremontFormSelect, OurFormSelect, DownloadedForms());
}

// Goes through closeEvent, so leaving by the menu asks the same questions and saves in the same
// way as closing the window.
void MainWin::ExitProgClick() { close(); }

void MainWin::AboutProgClick()
{
    aboutForm_->show();
    aboutForm_->raise();
    aboutForm_->activateWindow();
}

// Runs what a newly shown tab calls for. ReportsTab refreshes its reports and may start the
// statistics upload but does not save; ExamsTab may start the upload and also saves; ScansTab does
// nothing here. The page is null when the index is -1, and then nothing happens.
void MainWin::TabShown(int index)
{
    QWidget* page = TabsPageControl->widget(index);
    if (page != nullptr && page->objectName() == u"ReportsTab") reports_->ReportsTabShow();
    if (page != nullptr && IsStatsTab(page->objectName())) StartSendStatsThread();
    if (page == nullptr || !SavesOnShow(page->objectName())) return;
    lists_->ShowSelectedExamLabel();
    SaveDatabaseXml();
}

// Runs at each showing of the window and not just the first, so the titles, the form selectors and
// the order of students are set again each time.
void MainWin::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    SetListColumnTitles();
    FillDownloadedFormSelects();
    StartSendStatsThread();
    // The students by score, best first.
    lists_->SortSelect->setCurrentIndex(2);
    lists_->OrderSelect->setCurrentIndex(1);
    // A combo box that already stands at the wanted index emits no change signal, so the sort is
    // called directly.
    lists_->SortSelectChange();
}

// Closes the open editors, either those with unstored changes or all of them. QWidget::close gives
// false when the editor refuses, for example because the user cancels. The first refusal ends the
// walk with false; editors closed before it stay closed.
bool MainWin::CloseEditors(EditorsToClose which)
{
    const bool all = which == EditorsToClose::All;
    for (MyExamEditForm* editor : findChildren<MyExamEditForm*>())
        if (editor->working() != nullptr && (all || editor->HasUnstoredChanges()) && !editor->close()) return false;
    for (RosterEditForm* dialog : findChildren<RosterEditForm*>())
        if (dialog->isVisible() && (all || dialog->HasUnstoredChanges()) && !dialog->close()) return false;
    return true;
}

// Settles everything that can still be cancelled before anything is changed: first the unstored
// edits, then the question whether to quit. Past that point the close goes through, and the steps
// run from stopping work to saving to clearing.
void MainWin::closeEvent(QCloseEvent* event)
{
    // Changes typed in an editor are stored or dropped as the user says
    // before the save below; "Cancel" keeps every window.
    if (!CloseEditors(EditorsToClose::Changed)) {
        event->ignore();
        return;
    }
    const QString text = toQString(GetText(kQuitProgramQuestionText));
    const QString caption = toQString(GetText(kQuestionCaptionText));
    if (!AppDialogs().askYesNo(this, text, caption)) {
        event->ignore();
        return;
    }
    // Nothing is left to ask: the editors hold no changes now.
    CloseEditors(EditorsToClose::All);
    // The camera reading holds a pointer to Closing, so it sees the flag at once. The scanner tab
    // has flags of its own, set below. They are raised before the lists are cleared.
    state.Closing = true;
    state.StopScanChain = true;
    // A statistics post that runs is ended; its worker is joined with the window.
    if (stats_ != nullptr) stats_->Abort();
    if (scanner_.tab != nullptr) {
        scanner_.tab->reading().Closing = true;
        scanner_.tab->reading().StopScanChain = true;
    }
    SaveDatabaseXml();
    SaveTopicsXml();
    topics_->ResetViews();
    lists_->ClearDatabaseLists();
    // A save that comes after this point, such as one from a late tab change, must not write the
    // emptied lists.
    listsFreed_ = true;
    if (listHooks.CloseSecondaryWindows) listHooks.CloseSecondaryWindows();
    event->accept();
    // Called last, when the data is saved and the close accepted, because the listener may go on
    // to close other windows.
    if (onClosed) onClosed();
}

void MainWin::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

// Spreads a change of window width over the columns of the exam lists. The widths are copied out,
// adjusted together by ResizeListColumns and written back.
void MainWin::FormResize()
{
    const auto d = ResizeDelta(width(), LayoutWidth);
    // LayoutWidth is left as it was here, so a change that gives no delta is still counted when
    // the next resize is measured.
    if (!d) return;
    for (const char* name : {"MyExamListGrid", "MyInstanceListGrid", "ExamListGrid", "InstanceListGrid"}) {
        CellGridView* view = grid(name);
        std::vector<int> widths;
        widths.reserve(static_cast<std::size_t>(view->model().columnCount()));
        for (int c = 0; c < view->model().columnCount(); ++c) widths.push_back(view->model().column(c).width);
        ResizeListColumns(name, widths, *d);
        for (int c = 0; c < view->model().columnCount(); ++c)
            view->model().column(c).width = widths[static_cast<std::size_t>(c)];
        view->refresh();
    }
    LayoutWidth = width();
    LayoutHeight = height();
}

} // namespace zembrik
