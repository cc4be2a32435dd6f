#include "lists/own_school_lists.h"

#include "app/platform/qt_app.h"
#include "support/temp_dir.h"

#include "lists/catalogue_lists.h"
#include "model/list_registry.h"
#include "model/settings_files.h"
#include "model/settings_records.h"
#include "model/ui_text_tables.h"
#include "model/user_store.h"
#include "platform/dialogs.h"
#include "shell/main_win.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zembrik {
namespace {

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
        SetAppDialogs(&dialogs);
        FreeDatabase(Lists());
        Adjustments.UseMySchoolInfo = 0;
        ListRegistry& l = Lists();
        School* school = NewSchool();
        school->ScID = 1;
        school->Name.assign(u"Deneme Okulu");
        AppendMySchool(l, school);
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
        User u{};
        u.UserType = 8;
        main.FillListsAfterLogin(u, nullptr);
    }
    void TearDown() override
    {
        SetAppDialogs(nullptr);
        Adjustments.UseMySchoolInfo = 0;
        FreeDatabase(Lists());
        InstallTextTables(nullptr);
    }
    test::QtApp app;
    test::TempWorkDir dir;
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
    EXPECT_EQ(o.MyStudentClassSelect->count(), 3);

    // A class filter of another grade lists nobody until item 0 is chosen.
    o.MyStudentClassSelect->setCurrentIndex(RowOf(o.classRows(), 1) == 1 ? 2 : 1);
    o.MyStudentClassSelectChange();
    const int chosen = o.MyStudentClassFilter;
    ASSERT_NE(chosen, 0);
    o.MyStudentGradeSelect->setCurrentIndex(chosen == 1 ? 5 : 7);
    o.MyStudentGradeSelectChange();
    EXPECT_EQ(o.MyStudentClassSelect->currentIndex(), 0);
    EXPECT_EQ(o.MyStudentClassFilter, chosen);
    EXPECT_TRUE(o.studentRows().empty());

    o.MySchoolNameEdit->setText(QStringLiteral("  Yeni Ad  "));
    o.MySchoolNameEditChange();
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
    dialogs.answer(false);
    o.DeleteMyClassBtnClick();
    EXPECT_NE(FindMyClass(Lists(), 1), nullptr);
    dialogs.answer(true);
    o.DeleteMyClassBtnClick();
    EXPECT_EQ(FindMyClass(Lists(), 1), nullptr);
    EXPECT_EQ(o.CurrentMyClass, nullptr);
    EXPECT_EQ(FindMyStudent(Lists(), 10)->CID, 0);
    EXPECT_EQ(FindMyTeacher(Lists(), 1)->CID, 0);
    ASSERT_EQ(o.studentRows().size(), 3U);
    EXPECT_EQ(o.studentRows()[static_cast<std::size_t>(RowOf(o.studentRows(), 10) - 1)].colour, QColor(Qt::red));

    o.MyTeacherListGridSelectCell(RowOf(o.teacherRows(), 2));
    dialogs.answer(true);
    o.DeleteMyTeacherBtnClick();
    EXPECT_EQ(FindMyTeacher(Lists(), 2), nullptr);
    EXPECT_EQ(FindMyClass(Lists(), 2)->TcID, 0);
    EXPECT_EQ(o.classRows()[0].cells[3], QString());
}

TEST_F(OwnSchoolListsTest, UseMySchoolInfoSwitchesTheActiveRosterAndIsSaved)
{
    OwnSchoolLists& o = main.ownSchoolLists();
    const auto file = main.state.folders.DbFolder / "Adjustments.xml";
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
        ASSERT_TRUE(ReadAdjustments(saved, file).ok);
        EXPECT_EQ(saved.UseMySchoolInfo, s.setting);
    }
    // Switching off detached the views only: the own lists are intact.
    EXPECT_EQ(Lists().MyStudents.count, 3);
    EXPECT_EQ(Lists().MyClasses.count, 2);
}

} // namespace
} // namespace zembrik
