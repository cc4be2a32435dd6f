// The Reports tab on screen: the timer's dispatch with its guards, the
// catalogue and select pages built through it, navigation keys, the wheel
// and the options dialog.

#include "app/support/report_fixture.h"

#include "app/platform/qt_app.h"

#include "exports/register.h"
#include "reports/report_opt_form.h"
#include "reports/reports_tab.h"

#include "model/settings_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>

namespace zembrik {
namespace {

// The controller together with what its host points at: pending, current and adjustments live in
// the fixture because the host is given their addresses. app is declared first since a QWidget
// needs a QApplication before it is built and until it is gone. The tests tick by hand: a click or
// QueueReport makes a request current and raises pending, then ReportTimerTimer acts on it and
// lowers the flag.
struct TabFixture : ::testing::Test {
    test::QtApp app;
    ReportData data;
    std::shared_ptr<TextTableSet> texts;
    bool pending = false;
    CurrentSelections current;
    AdjustmentInfo adjustments{};
    QWidget window;
    // The tab and the teacher box are children of window, which deletes them, so the fixture holds
    // plain pointers.
    QWidget* tab = nullptr;
    QComboBox* teachers = nullptr;
    std::unique_ptr<ReportsController> reports;
    QString status;
    int userType = 3;

    void SetUp() override
    {
        texts = InstallMarkerTexts();
        data = GenerateReportData();
        ASSERT_NE(data.instance, nullptr);
        SetDefaultAdjustments(adjustments);
        tab = new QWidget(&window);
        tab->resize(1000, 700);
        teachers = new QComboBox(&window);
        teachers->addItem(QStringLiteral("---"));
        current.CurrentExam = data.reportExam;
        current.CurrentInstance = data.instance;
        ReportsHost host;
        host.pending = &pending;
        host.current = &current;
        host.adjustments = &adjustments;
        host.tabPage = tab;
        host.teacherSelect = teachers;
        host.showStatus = [this](const QString& s) { status = s; };
        host.userType = [this] { return userType; };
        // The ids are read from the list at each call, in list order, so the host follows the
        // loaded data and not a copy made at set-up.
        host.schoolIds = [] {
            std::vector<int> ids;
            for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) ids.push_back(s->ScID);
            return ids;
        };
        reports = std::make_unique<ReportsController>(host);
        RegisterReportExports(*reports);
    }
    void TearDown() override
    {
        // The controller goes before the exam data and the texts it works on are freed.
        reports.reset();
        FreeReportData();
        ClearTextTables();
    }
    // Brings up the catalogue without waiting for a real timer: the click only queues the request
    // of kind 8, and the tick builds its page.
    void home()
    {
        reports->HomeBtnClick();
        reports->ReportTimerTimer();
    }
    // Finds a frame on the page now shown, or null when none has that name. A tick that builds a
    // page replaces the frames, so the result is good only until then and is looked up anew after
    // each build.
    ReportFrame* frameNamed(const std::string& name)
    {
        for (ReportFrame* f : reports->ItemAnalysisReport->frames())
            if (f->model().objectName == name) return f;
        return nullptr;
    }
};

TEST_F(TabFixture, HomeBuildsTheCatalogueAndARowClickQueuesItsReport)
{
    home();
    EXPECT_FALSE(pending);
    // This count is also the baseline for later checks: 16 frames after a refused request mean the
    // catalogue is still on the page.
    ASSERT_EQ(reports->ItemAnalysisReport->frames().size(), 16u);
    // Two schools: the school scores row opens their select page.
    ReportFrame* row = frameNamed("R_911");
    ASSERT_NE(row, nullptr);
    row->clickLink("ReportNameText");
    EXPECT_TRUE(pending);
    // The click has already moved the history to the new entry, while the page itself still shows
    // the catalogue until a tick.
    EXPECT_EQ(reports->spine.current()->Kind, 9);
    EXPECT_EQ(reports->spine.current()->SubKind, 11);
    EXPECT_EQ(reports->spine.current()->PdfFlag, 0);
    // A click while the request waits does nothing.
    const int count = Lists().ReportHistory.count;
    frameNamed("R_66")->clickLink("ReportNameText");
    EXPECT_EQ(Lists().ReportHistory.count, count);
    // Kind 13 has no builder: the tick clears the flag and keeps the page.
    pending = false;
    QueueReport(reports->spine, [this](ReportRequest& r) {
        r.Kind = 13;
        // The exam and instance are filled in so that the request is turned down for its missing
        // builder and not for a missing exam.
        r.ExamID = data.reportExam->EID;
        r.InstanceID = data.instance->InstanceID;
        r.MyExamID = 0;
    });
    reports->ReportTimerTimer();
    EXPECT_FALSE(pending);
    EXPECT_EQ(reports->ItemAnalysisReport->frames().size(), 16u);
    // The history now runs 8, 9, 13 with the last one current: there are entries to go back to and
    // none ahead, although 13 never produced a page.
    EXPECT_TRUE(reports->PrevBtn->isEnabled());
    EXPECT_FALSE(reports->NextBtn->isEnabled());
}

TEST_F(TabFixture, SelectPageRowsKeepThePdfFlagAndTickingFillsTheList)
{
    home();
    frameNamed("R_93")->clickLink("PDFButton");
    ASSERT_TRUE(pending);
    EXPECT_EQ(reports->spine.current()->PdfFlag, 1);
    reports->ReportTimerTimer();
    const auto& frames = reports->ItemAnalysisReport->frames();
    // The rows used below reach index 5, so at least six frames are needed.
    ASSERT_GT(frames.size(), 5u);
    EXPECT_EQ(frames[0]->model().className, "TRootReportHeaderFrame");
    // The first three frames are not items: the header, one more frame, and the row for the ticked
    // rows. With six frames the list therefore holds three ids, and item n of the list is frame n
    // + 3.
    EXPECT_EQ(reports->spine.listedIds.size(), frames.size() - 3);
    frames[3]->setChecked("SelectedBox", true);
    frames[5]->setChecked("SelectedBox", true);
    ASSERT_EQ(reports->spine.tickedIds.size(), 2u);
    // Ticked ids are kept in a list of their own, so index 1 is the second row ticked, frame 5,
    // and not the second row of the page.
    EXPECT_EQ(reports->spine.tickedIds[1].id, frames[5]->model().fields.ItemId);
    // Ticking while a request waits still updates the list.
    pending = true;
    frames[4]->setChecked("SelectedBox", true);
    EXPECT_EQ(reports->spine.tickedIds.size(), 3u);
    // A row click is ignored while a request waits, so the flag has to come down before the next
    // one.
    pending = false;
    frames[3]->clickLink("ReportNameText");
    EXPECT_EQ(reports->spine.current()->Kind, 3);
    // The row was clicked on its name and not on its PDF button: the 1 comes from the select
    // page's own request, which was opened through PDFButton.
    EXPECT_EQ(reports->spine.current()->PdfFlag, 1);
    EXPECT_EQ(reports->spine.current()->StudentSel, frames[3]->model().fields.ItemId);
}

// The select page's row of the ticked rows, with no row ticked, says so
// and builds nothing; with a row ticked it builds the report of that row.
// A row of one item opens that item's report whether or not any is ticked,
// though it carries the ticked row's other selectors.
TEST_F(TabFixture, TheTickedRowsReportWithNothingTickedSaysSo)
{
    const QString nothing = QString::fromStdU16String(Marker("NoForm", "SelectPageNotes", 0));
    // status is cleared before each click, so an empty expected text would match even if no
    // message were shown.
    ASSERT_FALSE(nothing.isEmpty());
    // Five select pages, with and without a tick, clicked on either kind of row, give 20 rounds.
    // The message is due in five of them, once per page: no tick and the ticked-rows row.
    for (const int sub : {3, 4, 11, 16, 22}) {
        for (const bool tick : {false, true}) {
            for (const bool itemRow : {false, true}) {
                SCOPED_TRACE(testing::Message() << "sub " << sub << " tick " << tick << " item row " << itemRow);
                // Each round queues its select page again, because the report built at the end of
                // the round before has taken its place.
                QueueReport(reports->spine, [&](ReportRequest& r) {
                    r.Kind = 9;
                    r.SubKind = static_cast<std::int8_t>(sub);
                    r.ExamID = data.reportExam->EID;
                    r.InstanceID = data.instance->InstanceID;
                    r.MyExamID = 0;
                });
                reports->ReportTimerTimer();
                const auto& rows = reports->ItemAnalysisReport->frames();
                ASSERT_GT(rows.size(), 3u);
                // The id 9999 marks the row that stands for the ticked rows; the single items
                // start right after it.
                ASSERT_EQ(rows[2]->model().fields.ItemId, 9999);
                ReportFrame* clicked = itemRow ? rows[3] : rows[2];
                // The tick goes on the first item in both row cases, so with itemRow set the
                // clicked row is also the ticked one.
                if (tick) rows[3]->setChecked("SelectedBox", true);
                // Without this a message left by the previous round could pass for one of this
                // round.
                status.clear();
                clicked->clickLink("ReportNameText");
                ASSERT_TRUE(pending);
                // This tick replaces the page, so rows and clicked are not read again through
                // their frames; the checks below ask the controller afresh.
                reports->ReportTimerTimer();
                EXPECT_FALSE(pending);
                if (tick || itemRow) {
                    EXPECT_NE(status, nothing);
                    EXPECT_FALSE(reports->ItemAnalysisReport->frames().empty());
                } else {
                    EXPECT_EQ(status, nothing);
                    // The select page is gone too: the refused report leaves an empty page, unlike
                    // a request without a builder, which keeps the old one.
                    EXPECT_TRUE(reports->ItemAnalysisReport->frames().empty());
                }
            }
        }
    }
}

TEST_F(TabFixture, AFailingBuilderEndsTheBuildOnceAndSaysSo)
{
    int calls = 0;
    // Put in place before home() is called; it affects only kind 6, so the catalogue still builds
    // normally.
    reports->kinds[6].build = [&calls](BuildCall&) -> int {
        ++calls;
        throw std::runtime_error("broken");
    };
    home();
    frameNamed("R_66")->clickLink("ReportNameText");
    reports->ReportTimerTimer();
    // The second tick shows that a failed request is not tried again: the flag came down with the
    // first, and calls stays at 1.
    reports->ReportTimerTimer();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(pending);
    // The building mark must be released on the exception path as well, since a build is refused
    // while it is set.
    EXPECT_FALSE(reports->building());
    // Not a want of memory: the other reason.
    EXPECT_EQ(status, QString::fromStdU16String(Marker("NoForm", "IncompletePages", 1)));
    // A null override cursor means that each cursor pushed for the build was popped again, also
    // after the throw.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TabFixture, AnExportsFailureTextStaysAndASuccessClearsTheBar)
{
    home();
    // Each case has an exporter and the status text that must remain once the click returns. The
    // order matters: the success case follows the one that sets keepExportStatus, so it would keep
    // "busy" if that flag leaked from one export into the next.
    struct Case {
        const char* name;
        std::function<void()> exporter;
        QString left;
    } cases[] = {
        {"throws", [] { throw std::runtime_error("broken"); },
         QString::fromStdU16String(Marker("NoForm", "Message", 87))},
        {"says it failed",
         [this] {
             status = QStringLiteral("failed");
             reports->keepExportStatus = true;
         },
         QStringLiteral("failed")},
        {"succeeds", [this] { status = QStringLiteral("busy"); }, QString()},
    };
    for (const Case& c : cases) {
        // The catalogue is the current entry, so the Excel button looks up the exporter of kind 8.
        reports->kinds[8].exportExcel = c.exporter;
        reports->ExcelButtonClick();
        EXPECT_EQ(status, c.left) << c.name;
        // The flag holds for one export only and is down again afterwards, whether the exporter
        // set it or not.
        EXPECT_FALSE(reports->keepExportStatus) << c.name;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.name;
    }
}

TEST_F(TabFixture, NoBuildStartsWhileOneRuns)
{
    int inner = 0;
    reports->kinds[6].build = [&](BuildCall&) -> int {
        // A nested event loop ticks the timer again.
        pending = true;
        // The inner tick has to return without building. If it did build, this function would call
        // itself again and never reach the count below.
        reports->ReportTimerTimer();
        ++inner;
        return 0;
    };
    home();
    frameNamed("R_66")->clickLink("ReportNameText");
    reports->ReportTimerTimer();
    EXPECT_EQ(inner, 1);
    // The request raised during the build does not outlive it, so no second build follows on a
    // later tick.
    EXPECT_FALSE(pending);
}

TEST_F(TabFixture, InstitutionReportsAreBuiltOnlyForAdministrators)
{
    int built = 0;
    reports->kinds[14].build = [&](BuildCall&) -> int { return ++built; };
    // The same request is sent under two user types and just one of them may reach the builder,
    // hence the single build expected at the end.
    for (int type : {3, 8}) {
        userType = type;
        QueueReport(reports->spine, [this](ReportRequest& r) {
            r.Kind = 14;
            r.ExamID = data.reportExam->EID;
            r.InstanceID = data.instance->InstanceID;
            r.MyExamID = 0;
        });
        reports->ReportTimerTimer();
        // A refused request lowers the flag just as a built one does; otherwise it would be met
        // again at each tick.
        EXPECT_FALSE(pending) << type;
    }
    EXPECT_EQ(built, 1);
}

TEST_F(TabFixture, MissingExamKeepsThePageAndClearsTheFlag)
{
    home();
    QueueReport(reports->spine, [](ReportRequest& r) { r.Kind = 9; }); // own-exam id left at -1
    reports->ReportTimerTimer();
    EXPECT_FALSE(pending);
    EXPECT_EQ(reports->ItemAnalysisReport->frames().size(), 16u);
}

TEST_F(TabFixture, KeysNavigateAndTheWheelScrolls)
{
    window.show();
    // Key events and scroll ranges depend on a window that is really shown and laid out, so the
    // test stops here if it never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    home();
    frameNamed("R_93")->clickLink("ReportNameText");
    reports->ReportTimerTimer();
    reports->ItemAnalysisReport->setFocus();
    QTest::keyClick(reports->ItemAnalysisReport, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(reports->spine.current()->Kind, 8);
    // The key only moves the history back to the catalogue and queues it; the tick builds the page
    // before the next key is sent.
    reports->ReportTimerTimer();
    QTest::keyClick(reports->ItemAnalysisReport, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(reports->spine.current()->Kind, 9);
    reports->ReportTimerTimer();
    QScrollBar* bar = reports->ItemAnalysisReport->verticalScrollBar();
    // There must be room to scroll past 80, or the bar would clamp the values expected below.
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(50);
    // A wheel delta moves the bar by a quarter of its size in the opposite direction: -120 gives
    // +30, so 50 becomes 80. A delta of 7 gives 1.75, cut to 1, so 80 becomes 79.
    reports->ItemAnalysisReport->scrollByWheel(-120);
    EXPECT_EQ(bar->value(), 80);
    reports->ItemAnalysisReport->scrollByWheel(7);
    EXPECT_EQ(bar->value(), 79);
    // Keys: a page down by the page step, then the bottom, the top.
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int expected;
    };
    const int step = bar->pageStep();
    ASSERT_GT(step, 0);
    // The keys build on each other, each starting where the last one left the bar. With a step of
    // 400 and a maximum of 600 the values would be 479, 600, 0, 600, 200 and 0. The clamps cover a
    // page shorter than one step.
    for (const Key& k : {Key{Qt::Key_PageDown, Qt::NoModifier, std::min(79 + step, bar->maximum())},
                         Key{Qt::Key_End, Qt::NoModifier, bar->maximum()}, Key{Qt::Key_Home, Qt::NoModifier, 0},
                         Key{Qt::Key_End, Qt::ControlModifier, bar->maximum()},
                         Key{Qt::Key_PageUp, Qt::NoModifier, std::max(bar->maximum() - step, 0)},
                         Key{Qt::Key_Home, Qt::ControlModifier, 0}}) {
        QTest::keyClick(reports->ItemAnalysisReport, k.key, k.mods);
        EXPECT_EQ(bar->value(), k.expected) << k.key;
    }
    bar->setValue(79);
    // With Alt held, Home is not a scroll key: it returns to the catalogue, so the current kind
    // goes from 9 to 8.
    QTest::keyClick(reports->ItemAnalysisReport, Qt::Key_Home, Qt::AltModifier);
    EXPECT_EQ(reports->spine.current()->Kind, 8);
}

TEST_F(TabFixture, LogoutEmptiesHistoryListsAndPage)
{
    home();
    // An entry is planted so that the emptiness checked below is the work of the reset.
    reports->spine.listedIds = {{1, 0, 0}};
    reports->ResetForLogout();
    EXPECT_EQ(Lists().ReportHistory.count, 0);
    EXPECT_TRUE(reports->spine.listedIds.empty());
    EXPECT_TRUE(reports->ItemAnalysisReport->frames().empty());
    EXPECT_FALSE(reports->NextBtn->isEnabled());
    EXPECT_FALSE(reports->PrevBtn->isEnabled());
}

TEST_F(TabFixture, TeacherChangeRebuildsTheSameEntry)
{
    // The list takes the teacher in, and the test keeps the pointer to compare it with the one the
    // controller selects.
    Teacher* t = NewTeacher();
    t->TcID = 77;
    AppendTeacher(Lists(), t);
    ReportsHost host; // a second controller with a teacher list
    host.pending = &pending;
    host.current = &current;
    host.adjustments = &adjustments;
    host.tabPage = new QWidget(&window);
    host.teacherSelect = teachers;
    // The ids run one behind the box, whose first entry is the "---" line: index 1 stands for the
    // first id, 77, and index 0 for no teacher.
    host.teacherItemIds = [] { return std::vector<int>{77}; };
    // It shares pending and current with the fixture's controller but has a page of its own. Being
    // local, it is gone before TearDown frees the data.
    ReportsController r(host);
    RegisterReportExports(r);
    r.HomeBtnClick();
    r.ReportTimerTimer();
    QueueReport(r.spine, [](ReportRequest& q) { q.Kind = 6; });
    // The flag is lowered as if the report had been built, so that its return below can only come
    // from the teacher change.
    pending = false;
    r.TeacherSelectChange(1);
    EXPECT_TRUE(pending);
    EXPECT_EQ(current.CurrentTeacher, t);
    EXPECT_EQ(r.spine.current()->TeacherID, 77);
    // pending is still up from the first change, yet this one is taken too: unlike a row click, a
    // new teacher is written into the waiting entry.
    r.TeacherSelectChange(0);
    EXPECT_EQ(current.CurrentTeacher, nullptr);
    EXPECT_EQ(r.spine.current()->TeacherID, 0);
}

// The options dialog with a host that only counts. The two counters tell apart what a change
// costs: evaluating the instance again, or merely building the report again. form is declared last
// and so destroyed first, before the adjustments and status its host refers to.
struct OptionsFixture : ::testing::Test {
    test::QtApp app;
    AdjustmentInfo adjustments{};
    int reevaluated = 0, rebuilt = 0;
    std::filesystem::path folder;
    QString status;
    std::unique_ptr<ReportOptForm> form;

    void SetUp() override
    {
        SetDefaultAdjustments(adjustments);
        // The process id keeps test processes that run side by side out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("report_options_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        ReportOptHost host;
        host.adjustments = &adjustments;
        host.dbFolder = folder;
        host.reevaluateCurrentInstance = [this] { ++reevaluated; };
        host.rebuildReport = [this] { ++rebuilt; };
        host.showStatus = [this](const QString& s) { status = s; };
        form = std::make_unique<ReportOptForm>(host);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
};

TEST_F(OptionsFixture, OkStoresAndRebuildsByWhatChanged)
{
    struct Case {
        const char* name;
        std::function<void(ReportOptForm&)> change;
        int reevaluated, rebuilt;
    };
    // Only the rank method alters computed results, so it alone asks for a new evaluation. The
    // graphs change just what is drawn, and a tree level is stored without either call.
    const Case cases[] = {
        {"nothing", [](ReportOptForm&) {}, 0, 0},
        {"rank method", [](ReportOptForm& f) { f.OrderCalcScores->setChecked(true); }, 1, 1},
        {"tree level only", [](ReportOptForm& f) { f.TopicTreeLevelOthers->setCurrentIndex(2); }, 0, 0},
        {"student-only graphs", [](ReportOptForm& f) { f.GraphicsStOnly->setChecked(true); }, 0, 1},
    };
    for (const Case& c : cases) {
        // The defaults go in before FormShow, because the form fills its controls from the
        // adjustments when it is shown.
        SetDefaultAdjustments(adjustments);
        reevaluated = rebuilt = 0;
        form->FormShow();
        c.change(*form);
        // The handler is called directly, so it also runs in the first case, where the button
        // itself is disabled and nothing may happen.
        form->OKButtonClick();
        EXPECT_EQ(reevaluated, c.reevaluated) << c.name;
        EXPECT_EQ(rebuilt, c.rebuilt) << c.name;
        EXPECT_FALSE(form->OKButton->isEnabled()) << c.name;
    }
    EXPECT_EQ(adjustments.showGraphics, 2);
    EXPECT_EQ(adjustments.topicTreeShowLevelOthers, 7); // set back by the last case's defaults
}

TEST_F(OptionsFixture, ButtonsEnableOnADifferenceAndKeepTheirStateBetweenShowings)
{
    form->FormShow();
    EXPECT_FALSE(form->OKButton->isEnabled());
    EXPECT_FALSE(form->SaveBtn->isEnabled());
    form->NetpercentYes->setChecked(true);
    EXPECT_TRUE(form->OKButton->isEnabled());
    EXPECT_TRUE(form->SaveBtn->isEnabled());
    form->OKButtonClick();
    EXPECT_EQ(adjustments.AllowPercentageNets, 1);
    // The controls are loaded from the value just stored, so there is no difference left for OK.
    // Save keeps its state, as showing the form does not reset it.
    form->FormShow();
    EXPECT_FALSE(form->OKButton->isEnabled());
    EXPECT_TRUE(form->SaveBtn->isEnabled()); // OK disables only itself
}

TEST_F(OptionsFixture, SaveWritesTheFileCancelStoresNothing)
{
    form->FormShow();
    form->OrderNo->setChecked(true);
    form->CancelButtonClick();
    EXPECT_EQ(adjustments.showStudentOrders, 1);
    // Showing the form again drops the cancelled choice, so it has to be made a second time.
    form->FormShow();
    form->OrderNo->setChecked(true);
    form->SaveBtnClick();
    EXPECT_EQ(adjustments.showStudentOrders, 0);
    // Unlike OK, saving stores the values and writes the file without asking for a rebuild.
    EXPECT_EQ(rebuilt, 0);
    AdjustmentInfo read{};
    ASSERT_TRUE(ReadAdjustments(read, folder / "Adjustments.xml"));
    EXPECT_EQ(read.showStudentOrders, 0);
    EXPECT_EQ(read.AllowMaxStudentSent, adjustments.AllowMaxStudentSent); // the reading adjustments go along
    // A save that fails says where.
    std::filesystem::remove_all(folder);
    // A folder with something in it now sits at the file's own path, so the file can neither be
    // opened for writing there nor simply put in its place.
    std::filesystem::create_directories(folder / "Adjustments.xml" / "x");
    form->FormShow();
    form->OrderYes->setChecked(true);
    form->SaveBtnClick();
    EXPECT_TRUE(status.contains(QString::fromStdString((folder / "Adjustments.xml").string()))) << status.toStdString();
}

TEST(ReportOptions, DifferenceTestAndGraphicsChoices)
{
    ReportOptionValues v{1, 2, 1, 3, 1, 1, 1, 1, 2, 0, 0};
    const ReportOptionValues c = ControlsFromValues(v);
    // Values turned into control states and compared with their source must show no difference, or
    // an untouched dialog would enable its buttons.
    EXPECT_FALSE(ControlsDiffer(c, v));
    struct Case {
        const char* name;
        std::function<void(ReportOptionValues&)> change;
    };
    const Case cases[] = {
        {"level", [](ReportOptionValues& x) { x.topicTreeShowLevelStudents = 5; }},
        {"graphics yes", [](ReportOptionValues& x) { x.showGraphics = 1; }},
        {"graphics no", [](ReportOptionValues& x) { x.showGraphics = 0; }},
        {"rank method", [](ReportOptionValues& x) { x.orderCalcMethod = 1; }},
        {"percent", [](ReportOptionValues& x) { x.AllowPercentageNets = 1; }},
    };
    for (const Case& k : cases) {
        // Each case starts from a fresh copy, so a single field differs and the comparison must
        // notice it alone. Graphics has two cases because the stored choice is the third one, 2.
        ReportOptionValues changed = c;
        k.change(changed);
        EXPECT_TRUE(ControlsDiffer(changed, v)) << k.name;
    }
    // A level the combos cannot show (the topic default 7) shows as "6" and
    // is kept unless another item is picked.
    ReportOptionValues deep = v;
    deep.topicTreeShowLevelOthers = 7;
    ReportOptionValues shown = ControlsFromValues(deep);
    // The stored number is the index in the combo and the label is one higher: 7 is held to the
    // last index, 5, which reads "6".
    EXPECT_EQ(shown.topicTreeShowLevelOthers, 5);
    EXPECT_FALSE(ControlsDiffer(shown, deep));
    EXPECT_EQ(SavedValues(shown, deep).topicTreeShowLevelOthers, 7);
    ReportOptionValues kept = deep;
    ApplyOk(shown, kept);
    EXPECT_EQ(kept.topicTreeShowLevelOthers, 7);
    // Picking index 2 is a real choice, so it replaces the hidden 7, whereas an untouched index 5
    // gives the 7 back.
    shown.topicTreeShowLevelOthers = 2;
    EXPECT_EQ(SavedValues(shown, deep).topicTreeShowLevelOthers, 2);
    // A stored value other than 1 shows the no side and differs from nothing.
    ReportOptionValues odd = v;
    odd.showSubsects = 5;
    EXPECT_FALSE(ControlsDiffer(ControlsFromValues(odd), odd));
}

} // namespace
} // namespace zembrik
