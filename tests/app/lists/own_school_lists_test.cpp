/*
 * Works the lists of an own school's classes, teachers and students through the main window:
 * filters, deletions, the roster editors, and the switch that makes the own school the active
 * roster. The last test logs in to a copy of the demo data in both languages; the others start
 * from a small roster that SetUp builds in the global registry and FillListsAfterLogin shows. They
 * set a control, call its handler or click its button, then compare rows, selection and records.
 * Registry, dialogs, settings and text tables outlive a test, so the fixtures reset them in
 * TearDown.
 */
#include "lists/own_school_lists.h"

#include "demo_login.h"

#include "app/platform/qt_app.h"
#include "support/temp_dir.h"

#include "datagen/demo_user.h"
#include "editors/my_class_edit_form.h"
#include "editors/my_student_edit_form.h"
#include "editors/my_teacher_edit_form.h"
#include "lists/catalogue_lists.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/settings_files.h"
#include "model/settings_records.h"
#include "model/ui_text_tables.h"
#include "model/user_store.h"
#include "platform/cell_grid.h"
#include "platform/dialogs.h"
#include "shell/main_win.h"
#include "shell/splash_screen_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace zembrik {
namespace {

const std::filesystem::path kData = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data";

// Saves a picture when ZEMBRIK_SCREENSHOT_DIR names a folder.
void Grab(QWidget& w, const std::string& name)
{
    const char* folder = std::getenv("ZEMBRIK_SCREENSHOT_DIR");
    // Pending events are handled first so that the picture shows the settled window; this happens
    // even when no folder is set.
    QCoreApplication::processEvents();
    if (folder != nullptr) w.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// Typed over the whole text, as the user would.
void Type(QLineEdit* edit, const QString& text)
{
    // insert() replaces the selection and validates the result. Without selecting everything
    // first, the new text would be added to the old.
    edit->selectAll();
    edit->insert(text);
}

void Choose(QComboBox* box, const QString& text)
{
    // findText gives -1 for a missing text. The assertion then leaves only this helper, and the
    // calling test goes on with the box unchanged.
    const int item = box->findText(text);
    ASSERT_GE(item, 0) << text.toStdString();
    box->setCurrentIndex(item);
    // Qt sends activated for a user's choice and not for setCurrentIndex, so handlers tied to that
    // signal would not run without this.
    emit box->activated(item);
}

// Grid rows of data count from 1 while the vector counts from 0, so the first entry gives 1. An id
// that is not listed gives -1. Callers that index the vector with the result subtract 1 again.
int RowOf(const std::vector<ListRow>& rows, int id)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id) return static_cast<int>(i) + 1;
    return -1;
}

class OwnSchoolListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripted dialogs must be in place before a handler asks something, and TearDown
        // takes them out again before the member is destroyed.
        SetAppDialogs(&dialogs);
        FreeDatabase(Lists());
        Adjustments.UseMySchoolInfo = 0;
        ListRegistry& l = Lists();
        School* school = NewSchool();
        school->ScID = 1;
        school->Name.assign(u"Deneme Okulu");
        AppendMySchool(l, school);
        // Class 1 is 7-A with GradeID 9 and class 2 is 5-B with GradeID 7, so here GradeID is the
        // number in the name plus 2. The class and the teacher with the same id point at each
        // other through TcID and CID; the deletion test relies on both links.
        for (int id : {1, 2}) {
            Class* c = NewClass();
            c->CID = id;
            c->ScID = 1;
            c->ClassName.assign(id == 1 ? u"7-A" : u"5-B");
            c->GradeID = id == 1 ? 9 : 7;
            c->TcID = id;
            InsertMyClassSorted(l, c);
            Teacher* t = NewTeacher();
            t->TcID = id;
            t->CID = id;
            t->Name.assign(id == 1 ? u"Ali" : u"Zeynep");
            t->Last.assign(u"Ak");
            InsertMyTeacherSorted(l, t);
        }
        // Students 10 and 11 are in class 1, student 12 in class 2. ZembrikID equals the id, so
        // the number 10 is already taken when the editor test types it.
        for (int id : {10, 11, 12}) {
            Student* s = NewStudent();
            s->SID = id;
            s->ScID = 1;
            s->CID = id == 12 ? 2 : 1;
            s->ZembrikID = id;
            s->Name.assign(u"Öğrenci");
            s->Last.assign(id == 10 ? u"Bir" : u"İki");
            AppendMyStudent(l, s);
        }
        // As a load leaves them: past the highest ids.
        l.NextMyClassId = l.NextMyTeacherId = 3;
        l.NextMyStudentId = 13;
        User u{};
        u.UserType = 8;
        // The lists are filled from the registry here, so the roster has to be complete before
        // this call.
        main.FillListsAfterLogin(u, nullptr);
    }
    void TearDown() override
    {
        SetAppDialogs(nullptr);
        Adjustments.UseMySchoolInfo = 0;
        FreeDatabase(Lists());
        InstallTextTables(nullptr);
    }
    // The declaration order matters: widgets need the application and main needs the folder, so
    // both are built before main and destroyed after it.
    test::QtApp app;
    test::TempWorkDir dir;
    // Held as a member so that the db folder is created before main is constructed; the value
    // itself is not read. The settings file goes into this folder.
    bool dbFolder = std::filesystem::create_directories(dir.path() / "db");
    ScriptedDialogs dialogs;
    MainWin main{dir.path()};
};

TEST_F(OwnSchoolListsTest, ListsFiltersAndTheSchoolName)
{
    OwnSchoolLists& o = main.ownSchoolLists();
    EXPECT_EQ(o.classRows().size(), 2U);
    EXPECT_EQ(o.teacherRows().size(), 2U);
    EXPECT_EQ(o.studentRows().size(), 3U);
    EXPECT_EQ(o.MySchoolNameEdit->text(), QStringLiteral("Deneme Okulu"));
    // Item 0 for no class filter, plus the two classes.
    EXPECT_EQ(o.MyStudentClassSelect->count(), 3);

    // A class filter of another grade lists nobody until item 0 is chosen.
    o.MyStudentClassSelect->setCurrentIndex(RowOf(o.classRows(), 1) == 1 ? 2 : 1);
    o.MyStudentClassSelectChange();
    const int chosen = o.MyStudentClassFilter;
    ASSERT_NE(chosen, 0);
    // Filter item 5 is GradeID 7 and item 7 is GradeID 9. Class 1 has GradeID 9 and class 2 has 7,
    // so either way the grade picked is the one the chosen class is not in.
    o.MyStudentGradeSelect->setCurrentIndex(chosen == 1 ? 5 : 7);
    o.MyStudentGradeSelectChange();
    EXPECT_EQ(o.MyStudentClassSelect->currentIndex(), 0);
    // The box shows item 0 again but the filter keeps the class id, and no student matches both
    // that class and the new grade.
    EXPECT_EQ(o.MyStudentClassFilter, chosen);
    EXPECT_TRUE(o.studentRows().empty());

    o.MySchoolNameEdit->setText(QStringLiteral("  Yeni Ad  "));
    o.MySchoolNameEditChange();
    // Blanks around the name are trimmed before it reaches the record.
    EXPECT_EQ(FindMySchool(Lists(), 1)->Name.str(), u"Yeni Ad");
}

TEST_F(OwnSchoolListsTest, DeletionsAskAndCascade)
{
    OwnSchoolLists& o = main.ownSchoolLists();
    o.DeleteMyClassBtnClick(); // nothing current: nothing asked
    EXPECT_TRUE(dialogs.shown().empty());
    o.MyClassListGridSelectCell(RowOf(o.classRows(), 1));
    ASSERT_NE(o.CurrentMyClass, nullptr);
    EXPECT_TRUE(o.DeleteMyClassBtn->isEnabled());
    // The answer has to be queued before the click, because the question is asked and answered
    // inside the handler. A refusal leaves the class in the registry.
    dialogs.answer(false);
    o.DeleteMyClassBtnClick();
    EXPECT_NE(FindMyClass(Lists(), 1), nullptr);
    dialogs.answer(true);
    o.DeleteMyClassBtnClick();
    EXPECT_EQ(FindMyClass(Lists(), 1), nullptr);
    EXPECT_EQ(o.CurrentMyClass, nullptr);
    // Deleting a class clears the links to it and keeps the records: student 10 and teacher 1 fall
    // back to CID 0 and three students remain. A student without a class is drawn in red.
    EXPECT_EQ(FindMyStudent(Lists(), 10)->CID, 0);
    EXPECT_EQ(FindMyTeacher(Lists(), 1)->CID, 0);
    ASSERT_EQ(o.studentRows().size(), 3U);
    EXPECT_EQ(o.studentRows()[static_cast<std::size_t>(RowOf(o.studentRows(), 10) - 1)].colour, QColor(Qt::red));

    o.MyTeacherListGridSelectCell(RowOf(o.teacherRows(), 2));
    dialogs.answer(true);
    o.DeleteMyTeacherBtnClick();
    EXPECT_EQ(FindMyTeacher(Lists(), 2), nullptr);
    EXPECT_EQ(FindMyClass(Lists(), 2)->TcID, 0);
    // Class 2 is the only class left, so it is row 0, and cell 3 loses the name of the deleted
    // teacher.
    EXPECT_EQ(o.classRows()[0].cells[3], QString());
}

TEST_F(OwnSchoolListsTest, UseMySchoolInfoSwitchesTheActiveRosterAndIsSaved)
{
    OwnSchoolLists& o = main.ownSchoolLists();
    const auto file = main.state.folders.DbFolder / "Adjustments.xml";
    // Both states are applied twice in a row. A repeated click with the box still checked must not
    // attach the school again, so the count stays at 1 and does not reach 2.
    struct Step {
        bool checked;
        int setting;
        int schools; // in the active list
    } steps[] = {{true, 1, 1}, {true, 1, 1}, {false, 0, 0}, {false, 0, 0}};
    for (const Step& s : steps) {
        o.UseMySchoolInfoChk->setChecked(s.checked);
        o.UseMySchoolInfoChkClick();
        EXPECT_EQ(Adjustments.UseMySchoolInfo, s.setting);
        EXPECT_EQ(Lists().Schools.count, s.schools);
        AdjustmentInfo saved{};
        // Read back from disk at each step, which shows that the click itself saves the setting.
        ASSERT_TRUE(ReadAdjustments(saved, file).ok);
        EXPECT_EQ(saved.UseMySchoolInfo, s.setting);
    }
    // Switching off detached the views only: the own lists are intact.
    EXPECT_EQ(Lists().MyStudents.count, 3);
    EXPECT_EQ(Lists().MyClasses.count, 2);
}

TEST_F(OwnSchoolListsTest, RosterEditorsAddAndEditRecordsAndSelectTheirRows)
{
    OwnSchoolLists& o = main.ownSchoolLists();
    RosterEditorHost& h = o.rosterEditors();
    // Adding needs no selection, while editing stays disabled until a record is current.
    for (QPushButton* b : {o.NewMyClassBtn, o.NewMyTeacherBtn, o.NewMyStudentBtn}) EXPECT_TRUE(b->isEnabled());
    for (QPushButton* b : {o.EditMyClassBtn, o.EditMyTeacherBtn, o.EditMyStudentBtn}) EXPECT_FALSE(b->isEnabled());
    CellGridView* classes = main.grid("MyClassListGrid");
    CellGridView* teachers = main.grid("MyTeacherListGrid");
    CellGridView* students = main.grid("MyStudentListGrid");

    o.NewMyClassBtn->click();
    ASSERT_TRUE(h.MyClassEditorOpen);
    MyClassEditForm* c = h.MyClassEditor;
    // Typed in lower case on purpose of the check below, which finds the class as 6-C.
    Type(c->MyClassNameEdit, QStringLiteral("6-c"));
    c->GradeSelect->setCurrentIndex(5);
    emit c->GradeSelect->activated(5);
    Choose(c->MyTeacherSelect, QStringLiteral("Zeynep Ak"));
    c->CreateBtn->click();
    EXPECT_FALSE(h.MyClassEditorOpen);
    Class* added = FindMyClassByName(Lists(), u"6-C");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->TcID, 2);
    EXPECT_EQ(o.CurrentMyClass, added);
    // Classes are kept sorted, so the position of the new row is not known beforehand and is
    // looked up by id.
    EXPECT_EQ(classes->selectedRow(), RowOf(o.classRows(), added->CID));
    EXPECT_EQ(o.classRows()[static_cast<std::size_t>(classes->selectedRow() - 1)].cells[3],
              QStringLiteral("Zeynep Ak"));
    EXPECT_TRUE(o.EditMyClassBtn->isEnabled());
    // The student list offers the new class at once.
    EXPECT_GE(o.MyStudentClassSelect->findText(QStringLiteral("6-C")), 1);

    o.NewMyTeacherBtn->click();
    MyTeacherEditForm* t = h.MyTeacherEditor;
    ASSERT_NE(t, nullptr);
    Type(t->MyTeacherNameEdit, QStringLiteral("Can"));
    Type(t->MyTeacherLastNameEdit, QStringLiteral("Er"));
    Choose(t->MyClassSelect, QStringLiteral("6-C"));
    t->CreateBtn->click();
    ASSERT_NE(o.CurrentMyTeacher, nullptr);
    EXPECT_EQ(o.CurrentMyTeacher->Last.str(), u"Er");
    EXPECT_EQ(o.CurrentMyTeacher->CID, added->CID);
    EXPECT_EQ(teachers->selectedRow(), RowOf(o.teacherRows(), o.CurrentMyTeacher->TcID));

    o.NewMyStudentBtn->click();
    MyStudentEditForm* st = h.MyStudentEditor;
    ASSERT_NE(st, nullptr);
    Type(st->MyStudentNameEdit, QStringLiteral("Ece"));
    Type(st->MyStudentLastNameEdit, QStringLiteral("Su"));
    Type(st->MyStudentNoEdit, QStringLiteral("77"));
    Choose(st->MyClassSelect, QStringLiteral("6-C"));
    st->CreateBtn->click();
    ASSERT_NE(o.CurrentMyStudent, nullptr);
    EXPECT_EQ(o.CurrentMyStudent->ZembrikID, 77);
    // A new student goes to the end of the list, unlike classes and teachers, which SetUp inserts
    // in sorted order.
    EXPECT_EQ(Lists().MyStudents.tail, o.CurrentMyStudent);
    EXPECT_EQ(students->selectedRow(), RowOf(o.studentRows(), o.CurrentMyStudent->SID));

    // Editing: the class renamed shows in the student list; the row stays selected.
    o.MyClassListGridSelectCell(RowOf(o.classRows(), added->CID));
    o.EditMyClassBtn->click();
    // The form is taken from the host again after each opening, rather than relying on the pointer
    // from the earlier one.
    c = h.MyClassEditor;
    Type(c->MyClassNameEdit, QStringLiteral("6-d"));
    c->ApplyBtn->click();
    // The pointer obtained when the class was added still leads to the renamed class, so Apply
    // changes the record in place.
    EXPECT_EQ(added->ClassName.str(), u"6-D");
    EXPECT_EQ(o.CurrentMyClass, added);
    EXPECT_EQ(classes->selectedRow(), RowOf(o.classRows(), added->CID));
    const Student* student = FindMyStudentByNumber(Lists(), 77, 1);
    ASSERT_NE(student, nullptr);
    EXPECT_EQ(o.studentRows()[static_cast<std::size_t>(RowOf(o.studentRows(), student->SID) - 1)].cells[1],
              QStringLiteral("6-D"));

    o.MyStudentListGridSelectCell(RowOf(o.studentRows(), student->SID));
    o.EditMyStudentBtn->click();
    st = h.MyStudentEditor;
    // The refused number leaves the editor open with its error label showing, so the same form can
    // take 78 next. isVisibleTo asks about the label relative to the form, whether or not the form
    // itself is on screen.
    Type(st->MyStudentNoEdit, QStringLiteral("10")); // another student's
    st->ApplyBtn->click();
    EXPECT_TRUE(st->ErrorIndLabel->isVisibleTo(st));
    Type(st->MyStudentNoEdit, QStringLiteral("78"));
    st->ApplyBtn->click();
    EXPECT_EQ(student->ZembrikID, 78);
    EXPECT_EQ(o.CurrentMyStudent, student);
    EXPECT_EQ(students->selectedRow(), RowOf(o.studentRows(), student->SID));
    // The three students from SetUp plus the one created; neither the refused nor the accepted
    // edit adds a record.
    EXPECT_EQ(Lists().MyStudents.count, 4);
}

TEST_F(OwnSchoolListsTest, ANewClassOutsideTheGradeFilterIsAddedButNotSelected)
{
    OwnSchoolLists& o = main.ownSchoolLists();
    o.MyClassGradeSelect->setCurrentIndex(7); // grade 9, where 7-A is
    o.MyClassGradeSelectChange();
    ASSERT_EQ(o.classRows().size(), 1U);
    o.NewMyClassBtn->click();
    MyClassEditForm* c = o.rosterEditors().MyClassEditor;
    // The editor starts with the grade of the list's filter. Its box is one item shorter at the
    // top, so filter item 7 and editor item 6 both mean GradeID 9, and editor item 4 below means
    // GradeID 7.
    EXPECT_EQ(c->GradeSelect->currentIndex(), 6);
    EXPECT_EQ(c->record()->GradeID, 9);
    Type(c->MyClassNameEdit, QStringLiteral("5-c"));
    c->GradeSelect->setCurrentIndex(4);
    emit c->GradeSelect->activated(4);
    c->CreateBtn->click();
    const Class* added = FindMyClassByName(Lists(), u"5-C");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GradeID, 7);
    // The class exists in the registry, but the filter for GradeID 9 hides it, so there is no row
    // to select and no current class.
    EXPECT_EQ(o.classRows().size(), 1U);
    EXPECT_EQ(o.CurrentMyClass, nullptr);
    EXPECT_LT(main.grid("MyClassListGrid")->selectedRow(), 1);
}

TEST_F(OwnSchoolListsTest, ReplacedListsAndLogoutCloseTheRosterEditors)
{
    OwnSchoolLists& o = main.ownSchoolLists();
    RosterEditorHost& h = o.rosterEditors();
    // Both ways of replacing the lists have to close editors that still point at records of the
    // old ones.
    const std::function<void()> replacements[] = {[&] { main.ResetSelectionsAndViews(); },
                                                  [&] { main.ResetForLogout(); }};
    for (const auto& replace : replacements) {
        // The second pass starts from views that the first replacement has reset, so the grid is
        // filled again before a row is selected.
        o.FillMyStudentListGrid();
        o.MyStudentListGridSelectCell(1);
        o.NewMyClassBtn->click();
        o.NewMyTeacherBtn->click();
        o.EditMyStudentBtn->click();
        ASSERT_TRUE(h.MyClassEditorOpen && h.MyTeacherEditorOpen && h.MyStudentEditorOpen);
        // A QPointer turns null when its object is deleted. The checks after the replacement thus
        // show that the form survives, hidden and without a record.
        QPointer<MyStudentEditForm> student = h.MyStudentEditor;
        replace();
        EXPECT_FALSE(h.MyClassEditorOpen || h.MyTeacherEditorOpen || h.MyStudentEditorOpen);
        ASSERT_TRUE(student);
        EXPECT_FALSE(student->isVisible());
        EXPECT_EQ(student->record(), nullptr);
        EXPECT_FALSE(o.EditMyStudentBtn->isEnabled());
    }
}

TEST_F(OwnSchoolListsTest, AFailedSettingsSaveIsReportedWithItsPath)
{
    std::string texts = R"(<?xml version="1.0" encoding="utf-8"?><Zembrik><Language><Form>
        <Encoding>utf-8</Encoding><Name>NoForm</Name><Caption/><Object><Name>Message</Name>)";
    // Captions are found by position: 71 entries, numbered 0 to 70, come first, so the text for a
    // failed save is entry 71. Entry 49 has a different text, so using it by mistake would fail
    // the comparison.
    for (int i = 0; i < 71; ++i) texts += i == 49 ? "<Caption>[reload failed]</Caption>" : "<Caption/>";
    texts += "<Caption>[settings not written]</Caption></Object></Form></Language></Zembrik>";
    std::shared_ptr<TextTableSet> set;
    ASSERT_TRUE(ParseLanguageText(texts, set));
    InstallTextTables(set);
    const auto file = main.state.folders.DbFolder / "Adjustments.xml";
    std::filesystem::remove(file);
    // A folder with the file's name makes the save fail without touching permissions.
    std::filesystem::create_directory(file); // no file can take its place
    OwnSchoolLists& o = main.ownSchoolLists();
    const QString expected = QStringLiteral("[settings not written] ") + QString::fromStdString(file.string());
    for (bool on : {true, false}) {
        // Cleared on each pass, so the second one cannot succeed on the message left by the first.
        main.statusBar1()->clearMessage();
        o.UseMySchoolInfoChk->setChecked(on);
        o.UseMySchoolInfoChkClick();
        EXPECT_EQ(Adjustments.UseMySchoolInfo, on ? 1 : 0); // for this run
        EXPECT_EQ(main.statusBar1()->currentMessage(), expected) << on;
    }
    // The folder is empty, so remove() can delete it, and the next save finds the path free again.
    std::filesystem::remove(file);
    o.UseMySchoolInfoChk->setChecked(true);
    o.UseMySchoolInfoChkClick();
    EXPECT_NE(main.statusBar1()->currentMessage(), expected);
}

// Runs against the demo data instead of a hand-built roster. The windows are made inside the test,
// one for each language, so the fixture holds only what both passes share.
class DemoSchool : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppDialogs(&dialogs);
        FreeDatabase(Lists());
        ClearUsers(Lists());
        // Works on a copy, so whatever the program writes stays in the temporary folder and the
        // source data is unchanged.
        std::filesystem::copy(kData, dir.path(), std::filesystem::copy_options::recursive);
    }
    void TearDown() override
    {
        SetAppDialogs(nullptr);
        FreeDatabase(Lists());
        ClearUsers(Lists());
        InstallTextTables(nullptr);
        Adjustments.UseMySchoolInfo = 0;
        // The default locale is set for the whole process, so the test's English setting would
        // otherwise carry over into later tests.
        QLocale::setDefault(QLocale::c());
    }
    test::QtApp app;
    test::TempWorkDir dir;
    ScriptedDialogs dialogs;
};

// The tab is hidden by the rights; shown here for a look at the demo school.
TEST_F(DemoSchool, TheMySchoolTabListsTheDemoSchoolInBothLanguages)
{
    for (int lang = 0; lang < 2; ++lang) {
        const std::string code = lang == 0 ? "tr" : "en";
        // Set before the forms are built, because Qt widgets take up the default locale when they
        // are created.
        QLocale::setDefault(lang == 0 ? QLocale(QLocale::Turkish, QLocale::Turkey)
                                      : QLocale(QLocale::English, QLocale::UnitedKingdom));
        SplashScreenForm form(dir.path(), nullptr, nullptr);
        MainWin window(dir.path());
        test::LogInDemo(form, window, lang);
        // A fatal failure inside the login helper only returns from that helper, so the test has
        // to stop itself here.
        if (HasFatalFailure()) return;
        OwnSchoolLists& o = window.ownSchoolLists();
        // The rights keep the tab and so its buttons out of reach.
        EXPECT_FALSE(o.NewMyClassBtn->isEnabled()) << code;
        QTabWidget* tabs = window.tabs();
        QWidget* page = tabs->findChild<QWidget*>(QStringLiteral("MySchoolTab"));
        tabs->setTabVisible(tabs->indexOf(page), true);
        // Visibility and enabling are separate in QTabWidget. Enabling the tab enables its page
        // and with it the buttons, which the next check depends on.
        tabs->setTabEnabled(tabs->indexOf(page), true);
        tabs->setCurrentWidget(page);
        EXPECT_TRUE(o.NewMyClassBtn->isEnabled()) << code;
        EXPECT_EQ(o.NewMyClassBtn->text(), lang == 0 ? QStringLiteral("Yeni Şube") : QStringLiteral("New class"));
        EXPECT_EQ(o.MySchoolNameEdit->text(), QStringLiteral("Yıldız Koleji"));
        EXPECT_EQ(o.classRows().size(), 6U) << code;
        EXPECT_EQ(o.teacherRows().size(), 7U) << code;
        EXPECT_GE(o.studentRows().size(), 48U) << code;
        // Black for each row means that no demo student is without a class, since those are drawn
        // in red.
        for (const ListRow& r : o.studentRows()) EXPECT_EQ(r.colour, QColor(Qt::black)) << code;
        o.MyStudentClassSelect->setCurrentIndex(1);
        o.MyStudentClassSelectChange();
        window.resize(1280, 860);
        Grab(window, "myschool_" + code);
        window.databaseLoaded = false;
        dialogs.answer(true);
        window.close();
        // The registry outlives the window, so records and users of the Turkish pass are released
        // before the English one logs in.
        FreeDatabase(Lists());
        ClearUsers(Lists());
    }
}

} // namespace
} // namespace zembrik
