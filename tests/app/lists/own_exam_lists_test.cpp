/*
 * Drives the own exam lists of a MainWin by setting its combo boxes and calling the click and
 * change handlers directly, then checks rows, current records and enabled controls. Most tests
 * start from Filled, which generates demo data, logs a user in and chooses a school. Selecting an
 * own exam sets the current sitting, the camera form types, the report request and the scored
 * student list, and clears the catalogue's current exam. The database behind Lists() is shared by
 * the tests, so the fixture frees it before and after each one. Confirmation dialogs are answered
 * by a script, and an answer must be queued before the click that asks for it.
 */
#include "lists/own_exam_lists.h"

#include "demo_login.h"

#include "app/platform/qt_app.h"
#include "support/temp_dir.h"

#include "datagen/datagen.h"
#include "datagen/demo_user.h"
#include "editors/my_exam_edit_form.h"
#include "lists/camera_form_types.h"
#include "lists/catalogue_lists.h"
#include "model/list_registry.h"
#include "model/report_request.h"
#include "model/settings_records.h"
#include "model/sitting_sheets.h"
#include "model/ui_text_tables.h"
#include "model/user_store.h"
#include "platform/cell_grid.h"
#include "platform/dialogs.h"
#include "shell/main_win.h"
#include "shell/splash_screen_form.h"
#include "shell/user_rights.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace zembrik {
namespace {

// The source tree's own data folder; the login test works on a copy, so its run does not write
// here.
const std::filesystem::path kData = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data";

// Saves a picture only when the environment names a folder, so an ordinary run writes no file.
void Grab(QWidget& w, const std::string& name)
{
    const char* folder = std::getenv("ZEMBRIK_SCREENSHOT_DIR");
    // Pending layout requests first, so the picture shows what the user would see.
    QCoreApplication::processEvents();
    if (folder != nullptr) w.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// Grid rows count from 1, so the first entry gives 1, and callers that index the row vector
// subtract 1 again. An absent id gives -1, the value the grid handler takes as no selection.
int RowOf(const std::vector<ListRow>& rows, int id)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id) return static_cast<int>(i) + 1;
    return -1;
}

// Sorted, so these comparisons check which exams are listed and not their order; order is checked
// separately through the front row.
std::vector<int> Ids(const std::vector<ListRow>& rows)
{
    std::vector<int> ids;
    ids.reserve(rows.size());
    for (const ListRow& r : rows) ids.push_back(r.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

class OwnExamListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Replaces the real dialogs, which would otherwise wait for a user.
        SetAppDialogs(&dialogs);
        FreeDatabase(Lists());
        Adjustments.UseMySchoolInfo = 0;
    }
    void TearDown() override
    {
        // Runs while the fixture's members still exist, so the global dialog pointer is cleared
        // before the object it points to is destroyed.
        SetAppDialogs(nullptr);
        FreeDatabase(Lists());
        ClearUsers(Lists());
        InstallTextTables(nullptr);
    }
    // The steps depend on each other: the lists must hold data before the login fills the window,
    // and the school combo can be used only once it has been filled. The returned reference
    // belongs to main, so two calls in one test give the same object.
    OwnExamLists& Filled(int userType = 8)
    {
        datagen::Generate(Lists(), {datagen::Preset::Demo, 1});
        User u{};
        u.UserID = 1;
        u.UserType = static_cast<std::int8_t>(userType);
        u.SendMyExamResultsAuthorized = 1;
        main.FillListsAfterLogin(u, nullptr);
        CatalogueLists& c = main.catalogueLists();
        // Login alone leaves no school chosen, so the first one is picked here and its change
        // handler called.
        c.SchoolSelect->setCurrentIndex(1);
        c.SchoolSelectChange();
        return main.ownExamLists();
    }
    // Members are built in this order and destroyed in reverse. The application object has to come
    // before the window, since Qt widgets need it for their whole life.
    test::QtApp app;
    ScriptedDialogs dialogs;
    MainWin main{std::filesystem::path{}};
};

TEST_F(OwnExamListsTest, DemoListsEveryOwnExamButTheRemovedOne)
{
    OwnExamLists& o = Filled();
    EXPECT_EQ(Ids(o.examRows()), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(o.MyExamCountLbl->text(), "4");
    // The creators join the combo sorted after "all".
    ASSERT_EQ(o.MySharedBySelect->count(), 3);
    EXPECT_EQ(o.MySharedBySelect->itemText(1), QStringLiteral("Ayşe Kaya"));
    EXPECT_EQ(o.MySharedBySelect->itemText(2), QStringLiteral("Mehmet Demir"));
    // Grade ascending by default.
    EXPECT_EQ(o.examRows().front().id, 4);

    o.MySharedBySelect->setCurrentIndex(2);
    o.MyETypeSelectChange();
    EXPECT_EQ(Ids(o.examRows()), (std::vector<int>{3}));
    EXPECT_EQ(o.MySharedBySelect->currentText(), QStringLiteral("Mehmet Demir"));
    // The filters combine, so the creator goes back to "all" before the status is tried; otherwise
    // the result would depend on both.
    o.MySharedBySelect->setCurrentIndex(0);
    o.MyStatusSelect->setCurrentIndex(4);
    o.MyETypeSelectChange();
    EXPECT_EQ(Ids(o.examRows()), (std::vector<int>{4}));
    o.MyStatusSelect->setCurrentIndex(0);
    o.MyGradeSelect->setCurrentIndex(7); // 7th grade: code 9
    o.MyGradeSelectChange();
    EXPECT_EQ(Ids(o.examRows()), (std::vector<int>{1}));
    o.MyGradeSelect->setCurrentIndex(0);
    o.MyGradeSelectChange();
    o.MyETypeSelect->setCurrentIndex(2);
    o.MyETypeSelectChange();
    EXPECT_EQ(Ids(o.examRows()), (std::vector<int>{2}));
}

TEST_F(OwnExamListsTest, SelectingAnExamSetsTheSittingStudentsFormTypesAndRequest)
{
    OwnExamLists& o = Filled();
    CatalogueLists& c = main.catalogueLists();
    // A catalogue exam is made current first, so that its clearing by the own exam's selection can
    // be observed.
    c.ExamListGridSelectCell(1);
    ASSERT_NE(c.CurrentExam, nullptr);

    o.MyExamListGridSelectCell(RowOf(o.examRows(), 1));
    Exam* exam = FindMyExam(Lists(), 1);
    EXPECT_EQ(o.CurrentMyExam, exam);
    // Selecting an exam makes its last sitting current, not its first.
    EXPECT_EQ(o.CurrentMyInstance, exam->instances.tail);
    EXPECT_EQ(c.CurrentExam, nullptr); // one exam is current at a time
    const std::vector<int> codes = OwnExamFormTypes(exam->Evaluation, exam->answerKeys.head->Len, exam->GradeID);
    // The lengths must agree before the codes are compared, as std::equal takes its length from
    // the first range alone.
    ASSERT_EQ(main.state.CameraFormTypeCount, static_cast<int>(codes.size()));
    EXPECT_TRUE(std::equal(codes.begin(), codes.end(), main.state.CameraFormTypes.begin()));
    EXPECT_EQ(o.instanceRows().size(), 2U);
    // The Reading tab shows the sitting's results: every listed pupil with a
    // sheet in it is scored, the others are not.
    ExamInstance* sitting = exam->instances.tail;
    ASSERT_FALSE(c.studentRows().empty());
    // scoredRow is a grid row counted from 1, so 0 can mean that none has been found yet.
    int scoredRow = 0, scored = 0;
    for (std::size_t i = 0; i < c.studentRows().size(); ++i) {
        const ListRow& r = c.studentRows()[i];
        const bool sheet = CountedSheet(exam, sitting, r.id) != nullptr;
        EXPECT_EQ(r.cells[10].isEmpty(), !sheet) << "pupil " << r.id;
        EXPECT_EQ(r.cells[9].isEmpty(), !sheet) << "pupil " << r.id;
        if (sheet && scoredRow == 0) scoredRow = static_cast<int>(i) + 1;
        scored += sheet ? 1 : 0;
    }
    // More than one, so that a scored pupil still remains after the deletion below.
    EXPECT_GT(scored, 1);
    // A scored pupil's answers are shown, and his sheet can be deleted there.
    c.StudentList1SelectCell(scoredRow);
    ASSERT_NE(c.CurrentStudent, nullptr);
    const int sid = c.CurrentStudent->SID;
    EXPECT_TRUE(c.answerView().shown);
    EXPECT_FALSE(c.ResultsName->text().isEmpty());
    EXPECT_TRUE(c.DeleteResultBtn->isEnabled());
    const int sheets = sitting->scans.count;
    dialogs.answer(true);
    c.DeleteResultBtnClick();
    EXPECT_EQ(sitting->scans.count, sheets - 1);
    // No sheet of the pupil is left, so his row must lose its score while the others keep theirs.
    EXPECT_EQ(FindScan(sitting, sid), nullptr);
    EXPECT_TRUE(c.studentRows()[static_cast<std::size_t>(RowOf(c.studentRows(), sid) - 1)].cells[10].isEmpty());
    // The last row belongs to the tail sitting, whose count must follow the deletion.
    EXPECT_EQ(o.instanceRows()[static_cast<std::size_t>(o.instanceRows().size() - 1)].cells[3],
              QString::number(SittingSheetCount(*sitting)));
    int stillScored = 0;
    for (const ListRow& r : c.studentRows()) stillScored += r.cells[10].isEmpty() ? 0 : 1;
    EXPECT_EQ(stillScored, scored - 1);
    ASSERT_NE(Lists().ReportHistory.head, nullptr);
    // The request names the own exam in MyExamID and leaves ExamID at 0, which tells it from a
    // request for a catalogue exam.
    EXPECT_EQ(Lists().ReportHistory.head->MyExamID, 1);
    EXPECT_EQ(Lists().ReportHistory.head->ExamID, 0);
    EXPECT_TRUE(main.state.ReportPending);
    EXPECT_TRUE(o.EditMyExamBtn->isEnabled());
    EXPECT_TRUE(o.DeleteMySelectedBtn->isEnabled());
    // The web commands are on; lock and share only for an exam the service knows.
    EXPECT_TRUE(o.wantsEnabled("SendMyExamsToInternet"));
    EXPECT_TRUE(o.SendMyExamsToInternet->isEnabled());
    EXPECT_TRUE(o.PublishMyExamToStudentsBtn->isEnabled());
    EXPECT_EQ(o.LockMyExamFromInternetBtn->isEnabled(), exam->GlobalID >= 1);
    EXPECT_EQ(o.DeleteMyExamFromInternetBtn->isEnabled(), exam->GlobalID >= 1);

    // The first sitting becomes current; choosing no exam clears both.
    o.MyInstanceListGridSelectCell(1);
    EXPECT_EQ(o.CurrentMyInstance, exam->instances.head);
    o.MyExamListGridSelectCell(-1);
    EXPECT_EQ(o.CurrentMyExam, nullptr);
    EXPECT_EQ(o.CurrentMyInstance, nullptr);
    EXPECT_FALSE(o.EditMyExamBtn->isEnabled());
    EXPECT_FALSE(o.NewMyExamInstBtn->isEnabled());

    // And back: a catalogue exam makes no own exam current and clears the own list's selection.
    o.MyExamListGridSelectCell(RowOf(o.examRows(), 1));
    ASSERT_EQ(o.CurrentMyExam, exam);
    c.ExamListGridSelectCell(1);
    EXPECT_NE(c.CurrentExam, nullptr);
    EXPECT_EQ(o.CurrentMyExam, nullptr);
    EXPECT_EQ(o.CurrentMyInstance, nullptr);
    EXPECT_EQ(main.grid("MyExamListGrid")->selectedRow(), -1);
}

TEST_F(OwnExamListsTest, SortingKeepsTheRowPositionCurrent)
{
    OwnExamLists& o = Filled();
    // The selection belongs to the row position. After sorting, the current exam is whichever one
    // has moved into row 1, not the one selected here.
    o.MyExamListGridSelectCell(1);
    o.MyExamSortSelect->setCurrentIndex(3); // exam name
    o.MyExamOrderSelect->setCurrentIndex(1);
    o.MyExamSortSelectChange();
    ASSERT_NE(o.CurrentMyExam, nullptr);
    EXPECT_EQ(o.CurrentMyExam->EID, o.examRows().front().id);
    EXPECT_EQ(QString::fromStdU16String(o.CurrentMyExam->Info.str()), QStringLiteral("Ortak Deneme"));
}

TEST_F(OwnExamListsTest, NewAndDeletedSittingsAndExams)
{
    OwnExamLists& o = Filled();
    // With no sitting yet, selecting the exam leaves the current sitting null, and the first one
    // created gets id 1.
    Exam* exam = FindMyExam(Lists(), 4); // never sat
    o.MyExamListGridSelectCell(RowOf(o.examRows(), 4));
    EXPECT_EQ(o.CurrentMyInstance, nullptr);
    EXPECT_TRUE(o.NewMyExamInstBtn->isEnabled());
    o.NewMyExamInstBtnClick();
    ASSERT_EQ(exam->instances.count, 1);
    EXPECT_EQ(o.CurrentMyInstance, exam->instances.head);
    EXPECT_EQ(exam->instances.head->InstanceID, 1);
    EXPECT_EQ(o.examRows()[static_cast<std::size_t>(RowOf(o.examRows(), 4) - 1)].cells[6], "1");
    EXPECT_EQ(main.tabs()->currentWidget()->objectName(), "ScansTab");

    // Declined, then accepted: the exam stays current without a sitting.
    o.DeleteMySelectedBtnClick();
    EXPECT_EQ(exam->instances.count, 1);
    dialogs.answer(true);
    o.DeleteMySelectedBtnClick();
    EXPECT_EQ(exam->instances.count, 0);
    EXPECT_EQ(o.CurrentMyExam, exam);
    EXPECT_FALSE(o.DeleteMySelectedBtn->isEnabled());
    // A count of no sittings shows as an empty cell, not as "0".
    EXPECT_EQ(o.examRows()[static_cast<std::size_t>(RowOf(o.examRows(), 4) - 1)].cells[6], "");

    dialogs.answer(false);
    o.DeleteMyExamBtnClick();
    EXPECT_NE(FindMyExam(Lists(), 4), nullptr);
    dialogs.answer(true);
    o.DeleteMyExamBtnClick();
    // Looked up by id again, as the earlier pointer cannot be relied on once the exam is deleted.
    EXPECT_EQ(FindMyExam(Lists(), 4), nullptr);
    EXPECT_EQ(o.CurrentMyExam, nullptr);
    EXPECT_EQ(RowOf(o.examRows(), 4), -1);
}

TEST_F(OwnExamListsTest, RestrictedUsersSeeLessAndCannotEdit)
{
    OwnExamLists& o4 = Filled(4);
    EXPECT_EQ(Ids(o4.examRows()), (std::vector<int>{2, 3}));
    // Empties the lists so that the second login is not filled from two generated sets.
    FreeDatabase(Lists());
    OwnExamLists& o = Filled(5);
    ASSERT_EQ(Ids(o.examRows()), (std::vector<int>{1, 2, 3, 4}));
    o.MyExamListGridSelectCell(RowOf(o.examRows(), 2));
    EXPECT_NE(o.CurrentMyExam, nullptr);
    EXPECT_FALSE(o.EditMyExamBtn->isEnabled());
    EXPECT_FALSE(o.DeleteMyExamBtn->isEnabled());
    // Called although the button is disabled: the handler itself has to refuse, and before asking,
    // as the empty dialog record below shows.
    o.DeleteMyExamBtnClick();
    EXPECT_NE(FindMyExam(Lists(), 2), nullptr);
    EXPECT_TRUE(dialogs.shown().empty());
    // The menu's items get their state when it pops up, so the handler must run before they are
    // checked.
    o.MyExamsPopupMenuPopup();
    EXPECT_FALSE(o.EditMyExamPopup->isEnabled());
    EXPECT_FALSE(o.MenuItem2->menuAction()->isEnabled());
}

TEST_F(OwnExamListsTest, TheEditorOpensOnTheCurrentExamAndForANewOne)
{
    OwnExamLists& o = Filled();
    o.MyExamListGridSelectCell(RowOf(o.examRows(), 1));
    o.EditMyExamBtnClick();
    ASSERT_NE(o.editorHost().currentExamEditor, nullptr);
    EXPECT_TRUE(o.editorHost().examEditorOpen);
    EXPECT_EQ(o.editorHost().currentMyExam, FindMyExam(Lists(), 1));
    o.editorHost().currentExamEditor->close();
    EXPECT_FALSE(o.editorHost().examEditorOpen);
    o.NewMyExamBtnClick();
    // A null current exam is how the host tells a new exam from an edited one. Exam 1 is still
    // selected in the list at this point.
    EXPECT_EQ(o.editorHost().currentMyExam, nullptr);
    EXPECT_TRUE(o.editorHost().examEditorOpen);
    o.editorHost().currentExamEditor->close();
}

TEST_F(OwnExamListsTest, EveryControlTheRightsNameOnThisTabExists)
{
    Filled();
    User u{};
    u.UserType = 5;
    // The rights name controls by text and findChild matches on the object name, so renaming a
    // control without its entry in the rights fails here.
    for (const ControlRight& r : ComputeUserRights(u, 0, false).controls) {
        const QString name = QString::fromStdString(r.name);
        if (!name.contains(QStringLiteral("MyExam")) && !name.startsWith(QStringLiteral("SaveMy"))) continue;
        if (name == QStringLiteral("ZeroizeMyExamsBtn")) continue; // the database reset's, on a later tab
        EXPECT_NE(main.findChild<QObject*>(name), nullptr) << r.name;
    }
}

TEST_F(OwnExamListsTest, DemoLoginShowsTheMyExamsTabInBothLanguages)
{
    // The window works on a temporary copy of the data folder.
    test::TempWorkDir dir;
    std::filesystem::copy(kData, dir.path(), std::filesystem::copy_options::recursive);
    for (int lang = 0; lang < 2; ++lang) {
        const std::string code = lang == 0 ? "tr" : "en";
        // Set before the forms are built, so that they are created under the language being
        // tested.
        QLocale::setDefault(lang == 0 ? QLocale(QLocale::Turkish, QLocale::Turkey)
                                      : QLocale(QLocale::English, QLocale::UnitedKingdom));
        SplashScreenForm form(dir.path(), nullptr, nullptr);
        MainWin window(dir.path());
        test::LogInDemo(form, window, lang);
        // A fatal assertion inside LogInDemo ends only that function, so the test has to stop
        // itself here.
        if (HasFatalFailure()) return;
        window.resize(1280, 860);
        OwnExamLists& o = window.ownExamLists();
        EXPECT_EQ(o.examRows().size(), 4U) << code;
        EXPECT_FALSE(o.examRows().front().cells[7].isEmpty()) << code;
        o.MyExamListGridSelectCell(RowOf(o.examRows(), 1));
        EXPECT_NE(o.CurrentMyInstance, nullptr) << code;
        window.tabs()->setCurrentWidget(window.tabs()->findChild<QWidget*>(QStringLiteral("MyExamsTab")));
        Grab(window, "myexams_" + code);
        window.databaseLoaded = false;
        dialogs.answer(true);
        window.close();
        // The lists outlive the window, and the second language must start from empty ones.
        FreeDatabase(Lists());
        ClearUsers(Lists());
    }
    // The default locale applies to the whole process and would otherwise carry over into later
    // tests.
    QLocale::setDefault(QLocale::c());
}

TEST_F(OwnExamListsTest, WithNoSchoolChosenAnOwnSittingIsScoredAndAChosenSchoolKeepsTheExamsGrade)
{
    // Logged in, no school chosen: the Reading tab lists every school's pupils.
    datagen::Generate(Lists(), {datagen::Preset::Demo, 1});
    User u{};
    u.UserID = 1;
    u.UserType = 8;
    u.SendMyExamResultsAuthorized = 1;
    main.FillListsAfterLogin(u, nullptr);
    CatalogueLists& c = main.catalogueLists();
    OwnExamLists& o = main.ownExamLists();
    // The rest of the test means something only while no school is chosen, so it stops here if
    // login has picked one.
    ASSERT_EQ(c.CurrentSchool, nullptr);
    Exam* exam = FindMyExam(Lists(), 1);
    o.MyExamListGridSelectCell(RowOf(o.examRows(), 1));
    // Picks the first sitting in place of the last one, which selecting the exam makes current.
    // The later check can then tell a kept sitting from one chosen afresh, provided the exam has
    // more than one.
    o.MyInstanceListGridSelectCell(1);
    ExamInstance* sitting = exam->instances.head;
    ASSERT_EQ(o.CurrentMyInstance, sitting);
    const int examGrade = c.StGradeSelect->currentIndex();
    int firstScored = 0;
    // Checks on every listed row that a score is shown exactly when the sitting has a counted
    // sheet for that pupil. The first call that meets a scored row fixes firstScored; later calls
    // leave it alone.
    auto scoredRows = [&] {
        int scored = 0;
        for (std::size_t i = 0; i < c.studentRows().size(); ++i) {
            const ListRow& r = c.studentRows()[i];
            const bool sheet = CountedSheet(exam, sitting, r.id) != nullptr;
            EXPECT_EQ(r.cells[10].isEmpty(), !sheet) << "pupil " << r.id;
            if (sheet && firstScored == 0) firstScored = static_cast<int>(i) + 1;
            scored += sheet ? 1 : 0;
        }
        return scored;
    };
    EXPECT_GT(scoredRows(), 1);
    c.StudentList1SelectCell(firstScored);
    EXPECT_TRUE(c.answerView().shown);
    EXPECT_TRUE(c.DeleteResultBtn->isEnabled());
    // Reading needs a school, showing does not.
    EXPECT_FALSE(o.StartMyScanBtn->isEnabled());

    // A school chosen on the Reading tab keeps the exam's grade and sitting;
    // the refilled list has no row selected, so no sheet to delete.
    c.SchoolSelect->setCurrentIndex(1);
    c.SchoolSelectChange();
    ASSERT_NE(c.CurrentSchool, nullptr);
    // Accepts both 0 and -1, since rows with a pupil start at 1.
    EXPECT_LE(main.grid("StudentList1")->selectedRow(), 0);
    EXPECT_FALSE(c.DeleteResultBtn->isEnabled());
    EXPECT_EQ(c.StGradeSelect->currentIndex(), examGrade);
    EXPECT_EQ(o.CurrentMyInstance, sitting);
    EXPECT_TRUE(o.SelectedMyExamLbl->text().endsWith(QString::fromStdU16String(sitting->ITS.str())));
    // The list was refilled for one school, so the rows are checked again against the same
    // sitting.
    EXPECT_GT(scoredRows(), 1);
    EXPECT_TRUE(o.StartMyScanBtn->isEnabled());
}

} // namespace
} // namespace zembrik
