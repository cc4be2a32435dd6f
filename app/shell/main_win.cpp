#include "shell/main_win.h"

#include "shell/list_columns.h"

#include "lists/catalogue_lists.h"

#include "model/database_save.h"
#include "model/developer_mode.h"
#include "model/list_registry.h"
#include "model/ui_text_tables.h"
#include "platform/cell_grid.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "platform/text_applier.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace zembrik {
namespace {

constexpr std::array<const char*, 13> kTabNames{
    "ExamsTab",    "MyExamsTab",  "ScansTab",  "ReportsTab", "FormsTab",    "MyFormsTab",       "AnalysisTab",
    "ScannersTab", "MySchoolTab", "TopicsTab", "OnlineTab",  "OurFormsTab", "HavremontFormsTab"};

// The tabs whose showing saves the database.
bool SavesOnShow(const QString& name)
{
    return name == u"ExamsTab" || name == u"FormsTab" || name == u"MyExamsTab" || name == u"ScannersTab";
}

// The grids paint every row; a scroll area gives the long lists their bars.
QWidget* Scrolled(QWidget* grid)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setWidget(grid);
    return area;
}

QWidget* Page(QTabWidget* tabs, const char* name)
{
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->objectName() == QLatin1String(name)) return tabs->widget(i);
    return nullptr;
}

} // namespace

MainWin::MainWin(const std::filesystem::path& workFolder, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWin"));
    setWindowTitle(QStringLiteral("Zembrik"));
    resize(1180, 760);
    unreadableFile_ = CreateMainWinState(state, Adjustments, workFolder).unreadableFile;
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
    host.showScansTab = [this] { TabsPageControl->setCurrentWidget(Page(TabsPageControl, "ScansTab")); };
    lists_ = new CatalogueLists(host, this);
    LayoutWidth = width();
    LayoutHeight = height();
}

void MainWin::BuildMenu()
{
    QMenu* program = menuBar()->addMenu(QStringLiteral("Program"));
    program->menuAction()->setObjectName(QStringLiteral("ProgMenu"));
    QAction* about = program->addAction(QStringLiteral("Hakkında ..."));
    about->setObjectName(QStringLiteral("AboutProg"));
    about->setEnabled(false); // the About window comes with its own work
    program->addSeparator();
    QAction* exit = program->addAction(QStringLiteral("Çıkış"));
    exit->setObjectName(QStringLiteral("ExitProg"));
    connect(exit, &QAction::triggered, this, &MainWin::ExitProgClick);

    QMenu* database = menuBar()->addMenu(QStringLiteral("Veritabanı"));
    database->menuAction()->setObjectName(QStringLiteral("DatabaseMenu"));
    database->setEnabled(false);
}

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

    connect(TabsPageControl, &QTabWidget::currentChanged, this, &MainWin::TabShown);
}

CellGridView* MainWin::AddGrid(QWidget* parent, std::string_view name)
{
    auto* view = new CellGridView(parent);
    view->setObjectName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    grids_.emplace(std::string(name), view);
    return view;
}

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

void MainWin::SetListColumnTitles()
{
    for (const ListGridSpec& spec : ListGridSpecs()) {
        CellGridView* view = grid(spec.name);
        const auto titles = ListColumnTitles(spec);
        for (int c = 0; c < spec.columns; ++c)
            view->model().setText(c, 0, toQString(titles[static_cast<std::size_t>(c)]));
        view->refresh();
    }
}

void MainWin::ApplyTexts()
{
    if (auto set = CurrentTextTables()) ApplyFormTexts(*set, this, "mainWin", {}, false);
    SetListColumnTitles();
}

void MainWin::ShowStatus(const QString& text) { StatusBar1->showMessage(text); }

bool MainWin::SaveDatabaseXml()
{
    if (listsFreed_ || state.folders.DbFolder.empty()) return false;
    const auto path = state.folders.DbFolder / "ZembrikData.xml";
    std::error_code ec;
    if (!databaseLoaded && std::filesystem::exists(path, ec)) return false;
    StatusSink status = [this](const StatusMessage& m) { ShowStatus(toQString(GetText(m.text))); };
    return zembrik::SaveDatabaseXml(Lists(), path, secrets, status).ok;
}

void MainWin::FillListsAfterLogin(const User& user, const CoefficientTables* tables)
{
    lists_->setUser(user);
    RowScoringInputs inputs;
    inputs.tables = tables;
    lists_->setScoringInputs(inputs);
    lists_->setDeveloperMode(DeveloperModeActive());
    lists_->FillSchoolSelectors();
}

void MainWin::ResetForLogout()
{
    SaveDatabaseXml();
    lists_->ResetSelections();
    FreeDatabase(Lists());
    listsFreed_ = true;
}

void MainWin::ExitProgClick() { close(); }

void MainWin::TabShown(int index)
{
    QWidget* page = TabsPageControl->widget(index);
    if (page == nullptr || !SavesOnShow(page->objectName())) return;
    lists_->ShowSelectedExamLabel();
    SaveDatabaseXml();
}

void MainWin::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    SetListColumnTitles();
    // The students by score, best first.
    lists_->SortSelect->setCurrentIndex(2);
    lists_->OrderSelect->setCurrentIndex(1);
    lists_->SortSelectChange();
}

void MainWin::closeEvent(QCloseEvent* event)
{
    const QString text = toQString(GetText(kCloseQuestionText));
    const QString caption = toQString(GetText(kQuestionCaptionText));
    if (!AppDialogs().askYesNo(this, text, caption)) {
        event->ignore();
        return;
    }
    state.Closing = true;
    state.StopScanChain = true;
    SaveDatabaseXml();
    lists_->ClearDatabaseLists();
    listsFreed_ = true;
    event->accept();
    if (onClosed) onClosed();
}

void MainWin::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void MainWin::FormResize()
{
    const auto d = ResizeDelta(width(), LayoutWidth);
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
