/*
 * Drives a real main window on a temporary working folder and checks list column arithmetic,
 * start-up state, settings files, column titles and, at most length, what closing or logging out
 * writes to the database file. A test fills the shared registry behind Lists(), sets
 * databaseLoaded where a login would have, and queues dialog answers before the action that asks
 * for them. Results are then read back from disk, because a completed close empties the registry.
 * The registry, the installed dialogs and the text tables outlive a window, so the fixture resets
 * them around each of its tests.
 */
#include "shell/list_columns.h"
#include "shell/main_win.h"

#include "app/editors/editor_fixtures.h"
#include "app/platform/qt_app.h"
#include "shell_test_support.h"
#include "support/temp_dir.h"

#include "editors/my_exam_edit_form.h"
#include "editors/my_teacher_edit_form.h"
#include "lists/own_exam_lists.h"
#include "lists/own_school_lists.h"
#include "model/database_load.h"
#include "model/database_save.h"
#include "model/language_file.h"
#include "model/settings_files.h"
#include "platform/cell_grid.h"
#include "platform/dialogs.h"
#include "scanning/scanner_reading.h"
#include "scanning/scanner_tab.h"
#include "sheets/forms_tab.h"
#include "sheets/pdf_opt_form.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zembrik {
namespace {

// Binary mode keeps line ends as they are on disk, so two results can be compared byte for byte. A
// file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ListColumns, ResizeRuleWaitsForMoreThanTenPixelsAndRoundsTowardZero)
{
    // The new width comes first. A difference of exactly 10 either way gives no resize, while 1011
    // against 1000 gives the whole difference of 11, not just the part above the threshold.
    EXPECT_EQ(ResizeDelta(1010, 1000), std::nullopt);
    EXPECT_EQ(ResizeDelta(990, 1000), std::nullopt);
    EXPECT_EQ(ResizeDelta(1011, 1000), 11);
    EXPECT_EQ(ResizeDelta(980, 1000), -20);

    // The first column stays at 30 in each row here. For ExamListGrid the shares of 32 are 2, 2,
    // 4, 20, 2 and 2, which add up to 32 again, but rounding can break that sum: -13 over four
    // quarters takes 3 from each of the wider columns and 2 from the last. StudentList1 has no
    // shares, so its widths stay as they were.
    struct Case {
        const char* grid;
        int d;
        std::vector<int> before, after;
    } cases[] = {
        // 1/16, 1/8 and 5/8 of 32 are 2, 4 and 20; half a pixel rounds up.
        {"ExamListGrid", 32, {30, 100, 100, 100, 100, 100, 100}, {30, 102, 102, 104, 120, 102, 102}},
        {"ExamListGrid", -32, {30, 100, 100, 100, 100, 100, 100}, {30, 98, 98, 96, 80, 98, 98}},
        {"MyExamListGrid",
         16,
         {30, 100, 100, 100, 100, 100, 100, 100, 100},
         {30, 101, 101, 101, 106, 100, 100, 101, 106}},
        {"InstanceListGrid", 20, {30, 10, 10, 10, 10}, {30, 15, 15, 15, 15}},
        // 10 - 13/4 + 0.5 = 7.25 gives 7; 1 - 13/4 + 0.5 = -1.75 truncates to -1.
        {"MyInstanceListGrid", -13, {30, 10, 10, 10, 1}, {30, 7, 7, 7, -1}},
        {"StudentList1", 50, {30, 100}, {30, 100}},
    };
    for (const Case& c : cases) {
        // ResizeListColumns changes the widths in place, so it gets a copy and the table row keeps
        // its starting values.
        std::vector<int> w = c.before;
        ResizeListColumns(c.grid, w, c.d);
        EXPECT_EQ(w, c.after) << c.grid << " d=" << c.d;
    }
}

// Gives each test its own working folder holding just an empty db folder, an empty registry and
// scripted dialogs. A window is a local of the test body, so it is gone before TearDown runs.
class MainWinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before a window exists, so that a question asked from its constructor onwards
        // reaches the script and not a real box that would block the run.
        SetAppDialogs(&dialogs);
        FreeDatabase(Lists());
        std::filesystem::create_directories(dir.path() / "db");
    }
    void TearDown() override
    {
        // The dialogs object dies with the fixture, so the application must let go of the pointer
        // first. Texts loaded by one test are dropped as well, or the next would start with titles
        // it did not load.
        SetAppDialogs(nullptr);
        FreeDatabase(Lists());
        InstallTextTables(nullptr);
    }

    // Declared first so that it is built first and destroyed last: Qt widgets need a living
    // application object for their whole life.
    test::QtApp app;
    test::TempWorkDir dir;
    ScriptedDialogs dialogs;
};

TEST_F(MainWinTest, HasTheThirteenTabsInOrderTimersMenuAndEmptyGridsWithTheirColumns)
{
    MainWin w(dir.path());
    const char* tabs[] = {"ExamsTab",   "MyExamsTab",  "ScansTab",         "ReportsTab",  "FormsTab",
                          "MyFormsTab", "AnalysisTab", "ScannersTab",      "MySchoolTab", "TopicsTab",
                          "OnlineTab",  "OurFormsTab", "HavremontFormsTab"};
    // A hard stop, because the loop below dereferences the widget at each index and a missing tab
    // would give null. The order matters to callers that pick a tab by number: index 4 is
    // FormsTab, which a later test relies on.
    ASSERT_EQ(w.tabs()->count(), 13);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(w.tabs()->widget(i)->objectName(), QString::fromLatin1(tabs[i]));

    ASSERT_NE(w.timer("ReadScansTimer"), nullptr);
    EXPECT_TRUE(w.timer("ReadScansTimer")->isActive());
    EXPECT_EQ(w.timer("ReadScansTimer")->interval(), 100);
    EXPECT_TRUE(w.timer("ReportTimer")->isActive());
    EXPECT_FALSE(w.timer("ShowVideoTimer")->isActive());
    EXPECT_EQ(w.timer("ScannerTimeout")->interval(), 15000);
    EXPECT_EQ(w.timer("ReadFromDiskTimer")->interval(), 250);
    EXPECT_NE(w.findChild<QAction*>(QStringLiteral("ExitProg")), nullptr);
    EXPECT_TRUE(w.findChild<QAction*>(QStringLiteral("AboutProg"))->isEnabled());

    for (const ListGridSpec& spec : ListGridSpecs()) {
        CellGridView* g = w.grid(spec.name);
        ASSERT_NE(g, nullptr) << spec.name;
        EXPECT_EQ(g->model().columnCount(), spec.columns) << spec.name;
        // A list without data still has one row, the header. Data therefore starts at row 1.
        EXPECT_EQ(g->model().rowCount(), 1) << spec.name;
        // alignmentOf takes the column before the row, and 1 - 1 is row 0, the header.
        for (int c : spec.centred) EXPECT_EQ(g->model().alignmentOf(c, 1 - 1), Qt::AlignCenter) << spec.name << c;
    }
    EXPECT_EQ(w.grid("SectionResultGrid")->model().columnCount(), 102);
    EXPECT_EQ(w.state.CameraFormTypeCount, 20);
    EXPECT_EQ(w.state.CameraFormTypes[1], 67);
    EXPECT_EQ(w.state.PrintFormType, 71);
    // There is no scanner settings file in the fresh db folder, so the scan folder falls back to
    // scanned inside the working folder.
    EXPECT_EQ(w.state.folders.ScanFolder, dir.path() / "scanned");
}

// At the window's start size the exam and sitting lists are narrower than
// their columns: the last ones are reached by scrolling, not cut off.
TEST_F(MainWinTest, ListsNarrowerThanTheirColumnsScrollToTheLastColumn)
{
    MainWin w(dir.path());
    w.resize(1024, 700);
    w.show();
    // The layout and the scroll bar ranges are settled by queued events, so measuring before they
    // run would read sizes from before the show.
    QCoreApplication::processEvents();
    bool anyNarrower = false;
    for (const char* name : {"ExamListGrid", "InstanceListGrid"}) {
        CellGridView* grid = w.grid(name);
        // QScrollArea puts its widget inside a viewport, so the area is the grid's grandparent,
        // not its parent.
        auto* area = qobject_cast<QScrollArea*>(grid->parentWidget()->parentWidget());
        ASSERT_NE(area, nullptr) << name;
        const int columns = grid->sizeHint().width();
        EXPECT_GE(grid->width(), columns) << name << " cuts its columns";
        // A list that happens to fit has nothing to scroll and is passed over. The flag records
        // that at least one did not fit, since otherwise the test could pass without having
        // checked a scroll bar.
        if (columns > area->viewport()->width()) {
            anyNarrower = true;
            EXPECT_GT(area->horizontalScrollBar()->maximum(), 0) << name;
            EXPECT_TRUE(area->horizontalScrollBar()->isVisible()) << name;
        }
    }
    EXPECT_TRUE(anyNarrower) << "no list is narrower than its columns at this size";
}

TEST_F(MainWinTest, MissingAdjustmentsAreWrittenWithDefaultsAnUnreadableFileIsKept)
{
    {
        // This window lives in its own block so that it is gone before the file it wrote is
        // replaced. Starting up writes the general adjustments but not the scanner ones, which
        // appear once something is stored in them.
        MainWin w(dir.path());
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "db" / "Adjustments.xml"));
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "db" / "ScannerAdjustments.xml"));
        EXPECT_EQ(w.state.SuccReadCount, 2);
        EXPECT_DOUBLE_EQ(w.state.ScannerKFactor, 0.47);
        EXPECT_TRUE(w.unreadableFile().empty());
    }
    const auto path = dir.path() / "db" / "Adjustments.xml";
    // Broken in two ways: the count is not a number and the root element is never closed. The
    // window must report the path, run on defaults and leave these bytes alone, so that the user's
    // settings can still be repaired by hand.
    test::WriteText(path, "<Adjustments><SuccReadCount>two</SuccReadCount>");
    MainWin w(dir.path());
    EXPECT_EQ(w.unreadableFile(), path);
    EXPECT_EQ(w.state.SuccReadCount, 2) << "defaults in memory";
    EXPECT_EQ(ReadAll(path), "<Adjustments><SuccReadCount>two</SuccReadCount>") << "the file is kept";
}

// The scan folder the settings file keeps: none until one is chosen, so
// that a copied or moved working folder reads its own scanned/; a chosen
// folder inside the working folder relative to it, one elsewhere whole. A
// shift stored in the PDF options keeps the folder chosen on the scanner tab.
TEST_F(MainWinTest, TheScanFolderIsKeptOnlyWhenChosenAndRelativeInsideTheWorkingFolder)
{
    const std::filesystem::path file = dir.path() / "db" / "ScannerAdjustments.xml";
    // Reads the file afresh at each call, so the comparison is with what is on disk and not with
    // what the window holds in memory.
    const auto stored = [&] {
        AdjustmentInfo a{};
        ScannerImagesDirText folder;
        EXPECT_TRUE(ReadScannerAdjustments(a, folder, file));
        return std::u16string(folder.view());
    };
    // A sibling whose path begins with the working folder's own: for a folder work this is
    // work-scans. Comparing the paths as plain text would take it for a folder inside, so it must
    // come back whole.
    const std::filesystem::path elsewhere = dir.path().parent_path() / (dir.path().filename().string() + "-scans");
    {
        MainWin w(dir.path());
        PdfOptForm* options = w.formsTab().PDFOptForm;
        ASSERT_NE(options, nullptr);
        ASSERT_TRUE(options->onShiftStored);
        // Storing a shift creates the scanner file before a folder has been chosen, and the folder
        // in it must then be empty and not the default path in full.
        options->onShiftStored(150, -20);
        EXPECT_EQ(stored(), u"");
        ScannerReading& reading = w.scanner().tab->reading();
        // The order of the rows counts. Choosing the default scanned folder third must clear the
        // path stored by the second row, and the last row leaves taramalar in the file for the
        // moved window below.
        struct Case {
            std::filesystem::path chosen;
            std::u16string kept;
        } cases[] = {
            {dir.path() / "taramalar" / "sinif 9", u"taramalar/sinif 9"},
            {elsewhere, elsewhere.u16string()},
            {dir.path() / "scanned", u""},
            {dir.path() / "taramalar", u"taramalar"},
        };
        for (const Case& c : cases) {
            std::filesystem::create_directories(c.chosen);
            reading.ChangeScanDir(c.chosen);
            EXPECT_EQ(stored(), c.kept) << c.chosen;
            // The PDF options write the same file as the scanner tab. A second store from there
            // must carry the chosen folder along instead of putting an older one back.
            options->onShiftStored(100, 0);
            EXPECT_EQ(stored(), c.kept) << c.chosen;
        }
    }
    // This folder lies beside the temporary one, not in it, so it has to be removed here.
    std::filesystem::remove_all(elsewhere);
    // The working folder moved: it reads its own folder.
    const std::filesystem::path moved = dir.path().parent_path() / (dir.path().filename().string() + "-moved");
    std::filesystem::rename(dir.path(), moved);
    // The fixture still refers to the old path, so an empty folder is put back there.
    std::filesystem::create_directories(dir.path());
    {
        MainWin w(moved);
        // The file holds taramalar without a root, so it is resolved against the folder the new
        // window was given. A full path stored earlier would still point to the old place.
        EXPECT_EQ(w.state.folders.ScanFolder, moved / "taramalar");
    }
    std::filesystem::remove_all(moved);
}

TEST_F(MainWinTest, AWorkingFolderWithoutItsOutputFoldersGetsThem)
{
    MainWin w(dir.path());
    // SetUp makes just db, so these four folders can only come from the window's constructor.
    for (const char* name : {"log", "scanned", "backup", "myforms"})
        EXPECT_TRUE(std::filesystem::is_directory(dir.path() / name)) << name;
}

TEST_F(MainWinTest, ColumnTitlesComeFromTheLanguageFileOnlyIntoTheHeaderRow)
{
    // The marker file gives each text its own number, so a title shows which entry it was taken
    // from. The numbers do not run along with the columns: column 1 of the student list takes
    // entry 9 and column 8 takes entry 28.
    test::WriteText(dir.path() / "db" / "Language_tr.xml", test::MarkerLanguageFile("TR"));
    ASSERT_TRUE(LoadLanguageFile(dir.path() / "db" / "Language_tr.xml"));
    MainWin w(dir.path());
    w.SetListColumnTitles();
    const CellGridModel& students = w.grid("StudentList1")->model();
    EXPECT_EQ(students.text(0, 0), QString());
    EXPECT_EQ(students.text(1, 0), QStringLiteral("TR-col9"));
    EXPECT_EQ(students.text(8, 0), QStringLiteral("TR-col28"));
    EXPECT_EQ(w.grid("ExamListGrid")->model().text(6, 0), QStringLiteral("TR-col5"));
    EXPECT_EQ(w.grid("MyExamListGrid")->model().text(8, 0), QStringLiteral("TR-col27"));

    InstallTextTables(nullptr); // a file without ListColumn: empty titles
    w.SetListColumnTitles();
    EXPECT_EQ(w.grid("StudentList1")->model().text(1, 0), QString());
}

TEST_F(MainWinTest, EveryTitleFitsItsColumnInBothLanguages)
{
    MainWin w(dir.path());
    for (const char* lang : {"tr", "en"}) {
        const auto file =
            std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db" / ("Language_" + std::string(lang) + ".xml");
        ASSERT_TRUE(LoadLanguageFile(file));
        w.SetListColumnTitles();
        for (const ListGridSpec& spec : ListGridSpecs()) {
            const CellGridModel& m = w.grid(spec.name)->model();
            for (int c = 1; c < spec.columns; ++c) {
                // Measured with the font of the header cell, as a cell may have its own and a
                // title in another font would come out wider or narrower.
                const QFontMetrics metrics(m.fontOf(c, 0, w.grid(spec.name)->font()));
                // The painter keeps 3 pixels each side of a cell's text.
                EXPECT_LE(metrics.horizontalAdvance(m.text(c, 0)) + 6, m.column(c).width)
                    << lang << " " << spec.name << " " << c << " " << m.text(c, 0).toStdString();
            }
        }
    }
}

TEST_F(MainWinTest, CloseAsksNoKeepsEverythingYesOnUnchangedDataWritesTheSameBytes)
{
    // A database with one own record, saved and read as a login would.
    Exam* e = NewExam();
    e->EID = 1;
    e->ExamName = u"Deneme";
    AppendMyExam(Lists(), e);
    const auto db = dir.path() / "db" / "ZembrikData.xml";
    ASSERT_TRUE(zembrik::SaveDatabaseXml(Lists(), db, DefaultStoreSecrets(), {}));
    const std::string before = ReadAll(db);

    MainWin w(dir.path());
    // Stands in for the login. Without this flag the window treats the registry as not read from
    // the file and refuses to save it.
    w.databaseLoaded = true;
    int closed = 0;
    w.onClosed = [&] { ++closed; };
    w.show();
    // Answers are used up in the order they are queued, and close() asks before it returns, so
    // each must be in place before the call.
    dialogs.answer(false);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(Lists().MyExams.count, 1);

    dialogs.answer(true);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(closed, 1);
    // Equal bytes show that writing unchanged lists is repeatable: a save that added or reordered
    // something would differ here.
    EXPECT_EQ(ReadAll(db), before);
    EXPECT_EQ(Lists().MyExams.count, 0) << "the lists are freed";
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_TRUE(dialogs.shown()[0].question);
}

TEST_F(MainWinTest, AnEditorWithAChangeAsksItsOwnQuestionBeforeTheSaveOfTheClose)
{
    test::WriteText(dir.path() / "db" / "Language_tr.xml", test::MarkerLanguageFile("TR"));
    ASSERT_TRUE(LoadLanguageFile(dir.path() / "db" / "Language_tr.xml"));
    const auto db = dir.path() / "db" / "ZembrikData.xml";
    const QString editorQuestion = QStringLiteral("TR-unstored");
    const QString quitQuestion = QStringLiteral("TR-msg16");
    struct Case {
        const char* name;
        DialogAnswer editor;
        bool closes;
        std::u16string_view saved; // the exam's name in the file
    } cases[] = {
        {"Yes stores the change into what is saved", DialogAnswer::Yes, true, u"Deneme 2"},
        {"No drops it", DialogAnswer::No, true, u"Deneme"},
        {"Cancel keeps both windows and saves nothing", DialogAnswer::Cancel, false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new script for each case, so that shown() counts from 0 and no unused answer is
        // carried into the next one.
        ScriptedDialogs script;
        SetAppDialogs(&script);
        FreeDatabase(Lists());
        // With the old file gone, its presence after the close tells whether this case saved.
        std::filesystem::remove(db);
        ExamPtr made = test::MakeExam({3}, u"ABC", 1);
        // The list takes over the exam, so the smart pointer has to give it up. Keeping it in both
        // would free it twice.
        Exam* exam = made.release();
        exam->EID = 1;
        exam->Info = u"Deneme";
        AppendMyExam(Lists(), exam);
        Lists().NextMyExamId = 2;

        MainWin w(dir.path());
        w.databaseLoaded = true;
        int closed = 0;
        w.onClosed = [&] { ++closed; };
        w.show();
        MyExamEditForm* editor = OpenMyExamEditor(w.ownExamLists().editorHost(), &w, 1);
        editor->ExamNameEdit->setFocus();
        // Puts the cursor at the end without selecting. Typing then appends and gives Deneme 2,
        // where a selected text would be replaced.
        editor->ExamNameEdit->end(false);
        QTest::keyClicks(editor->ExamNameEdit, " 2"); // typed, not yet taken over with Enter

        // The editor's own close asks its question, in this program too.
        script.answerCancel();
        EXPECT_FALSE(editor->close());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, editorQuestion);

        if (c.editor == DialogAnswer::Yes) script.answer(true);
        if (c.editor == DialogAnswer::No) script.answer(false);
        if (c.editor == DialogAnswer::Cancel) script.answerCancel();
        // Queued after the editor's answer because it is asked second. Cancel ends the close at
        // the editor, so that case gets no answer for the quit question.
        if (c.closes) script.answer(true); // the quit question
        EXPECT_EQ(w.close(), c.closes);
        ASSERT_GE(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[1].text, editorQuestion) << "the editor asks first";
        EXPECT_EQ(w.isVisible(), !c.closes);
        EXPECT_EQ(editor->isVisible(), !c.closes);
        EXPECT_EQ(closed, c.closes ? 1 : 0);
        if (!c.closes) {
            EXPECT_EQ(script.shown().size(), 2u) << "no quit question after Cancel";
            EXPECT_FALSE(std::filesystem::exists(db));
            // After Cancel the change lives in the editor alone: its field shows Deneme 2, while
            // the exam in the registry, which a save would write, is still called Deneme.
            ASSERT_NE(editor->working(), nullptr);
            EXPECT_EQ(editor->ExamNameEdit->text(), "Deneme 2");
            ASSERT_EQ(Lists().MyExams.count, 1);
            EXPECT_EQ(Lists().MyExams.head->Info.view(), u"Deneme");
            // Answered No the next time, the window goes and the change with it.
            script.answer(false);
            script.answer(true);
            EXPECT_TRUE(w.close());
        } else {
            // The three are the editor's question from its own close, the same question from the
            // window's close, and the quit question.
            ASSERT_EQ(script.shown().size(), 3u);
            EXPECT_EQ(script.shown()[2].text, quitQuestion);
            // The close has emptied Lists(), so the file is read into a separate registry, which
            // this test must free itself.
            ListRegistry read;
            ASSERT_TRUE(ReadDatabaseXml(read, db, DefaultStoreSecrets(), nullptr, {}));
            ASSERT_EQ(read.MyExams.count, 1);
            EXPECT_EQ(read.MyExams.head->Info.view(), c.saved);
            FreeDatabase(read);
            EXPECT_TRUE(script.shown()[0].question);
            for (const ScriptedDialogs::Shown& shown : script.shown())
                EXPECT_FALSE(shown.text.isEmpty()) << "no empty box";
        }
    }
    // The last script went out of scope with its loop pass, so the fixture's dialogs are installed
    // again before the installed pointer can be used.
    SetAppDialogs(&dialogs);
}

TEST_F(MainWinTest, ARosterDialogWithAChangeIsAskedBeforeTheSaveToo)
{
    const auto db = dir.path() / "db" / "ZembrikData.xml";
    MainWin w(dir.path());
    w.databaseLoaded = true;
    w.show();
    w.ownSchoolLists().NewMyTeacherBtnClick();
    auto* dialog = w.findChild<MyTeacherEditForm*>();
    ASSERT_NE(dialog, nullptr);
    // Typing into the fields is what makes the dialog count as changed. Opened and left empty, it
    // would not show that a new teacher can be lost at quit.
    QTest::keyClicks(dialog->MyTeacherNameEdit, "Ali");
    QTest::keyClicks(dialog->MyTeacherLastNameEdit, "Kaya");

    dialogs.answerCancel();
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(dialog->isVisible());
    // One question in total: Cancel at the dialog stops the close before the quit question and
    // before the save.
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(db));

    dialogs.answer(true); // store the teacher
    dialogs.answer(true); // quit
    EXPECT_TRUE(w.close());
    ListRegistry read;
    ASSERT_TRUE(ReadDatabaseXml(read, db, DefaultStoreSecrets(), nullptr, {}));
    ASSERT_EQ(read.MyTeachers.count, 1);
    EXPECT_EQ(read.MyTeachers.head->Last.view(), u"Kaya");
    FreeDatabase(read);
}

TEST_F(MainWinTest, AQuitAnsweredNoKeepsAnUnchangedEditorOpen)
{
    ExamPtr made = test::MakeExam({3}, u"ABC", 1);
    Exam* exam = made.release();
    exam->EID = 1;
    AppendMyExam(Lists(), exam);
    MainWin w(dir.path());
    w.databaseLoaded = true;
    w.show();
    MyExamEditForm* editor = OpenMyExamEditor(w.ownExamLists().editorHost(), &w, 1);
    dialogs.answer(false);
    EXPECT_FALSE(w.close());
    // An editor without changes has nothing to ask, so the quit question comes first. Answering No
    // to it must leave the editor open with its working copy, which means editors may not be
    // closed before that answer is known.
    ASSERT_EQ(dialogs.shown().size(), 1u) << "only the quit question";
    EXPECT_TRUE(editor->isVisible());
    EXPECT_NE(editor->working(), nullptr);
    dialogs.answer(true);
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(dialogs.shown().size(), 2u);
}

TEST_F(MainWinTest, LogoutSavesFirstAndTheCloseAfterItWritesNothing)
{
    Exam* e = NewExam();
    e->EID = 1;
    e->ExamName = u"Deneme";
    AppendMyExam(Lists(), e);
    const auto db = dir.path() / "db" / "ZembrikData.xml";
    ASSERT_TRUE(zembrik::SaveDatabaseXml(Lists(), db, DefaultStoreSecrets(), {}));
    const std::string before = ReadAll(db);

    MainWin w(dir.path());
    w.databaseLoaded = true;
    w.ResetForLogout();
    EXPECT_EQ(Lists().MyExams.count, 0);
    // Yes is the answer that saves while a database is loaded. The lists are empty by now, so a
    // save at this point would replace the stored exam with nothing.
    dialogs.answer(true);
    w.close();
    EXPECT_EQ(ReadAll(db), before) << "no emptied lists over the stored file";
}

TEST_F(MainWinTest, AChangeAfterALogoutAndANewLoginIsSavedAtClose)
{
    const auto db = dir.path() / "db" / "ZembrikData.xml";
    MainWin w(dir.path());
    w.databaseLoaded = true;
    w.ResetForLogout();

    // The next login reads the database again and the user adds an exam.
    User u{};
    u.UserType = 8;
    // databaseLoaded is not set again by hand, so the save at the close below depends on this call
    // making the lists storable after the logout.
    w.FillListsAfterLogin(u, nullptr);
    Exam* e = NewExam();
    e->EID = 7;
    e->ExamName = u"Yeni";
    AppendMyExam(Lists(), e);
    dialogs.answer(true);
    w.close();

    ListRegistry read;
    ASSERT_TRUE(ReadDatabaseXml(read, db, DefaultStoreSecrets(), nullptr, {}));
    EXPECT_EQ(read.MyExams.count, 1) << "the exam added after the second login is in the file";
    FreeDatabase(read);
}

TEST_F(MainWinTest, ADatabaseThatWasNotReadIsNotWrittenOverTheFile)
{
    const auto db = dir.path() / "db" / "ZembrikData.xml";
    // Not a database at all, so a single byte written by a save would show. databaseLoaded is left
    // unset on purpose, though the registry does hold an exam that could be written.
    test::WriteText(db, "stored");
    Exam* e = NewExam();
    e->EID = 1;
    AppendMyExam(Lists(), e);
    MainWin w(dir.path());
    w.tabs()->setCurrentIndex(4); // FormsTab saves when shown
    // The refusal is reported to the caller as false, and the tab change before it must have been
    // refused in the same way for the bytes to survive.
    EXPECT_FALSE(w.SaveDatabaseXml());
    EXPECT_EQ(ReadAll(db), "stored");
}

} // namespace
} // namespace zembrik
