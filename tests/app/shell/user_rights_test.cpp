/*
 * Checks how a user's type, permission flags and debug mode decide which controls are enabled,
 * disabled or hidden. The first tests call the computing functions directly and compare their
 * results with tables, without a window. The fixture tests then apply the rights to a real main
 * window, where controls are reached by object name, and cover controls added after the login,
 * controls still waiting for their action, and the teacher and mask selectors. The last one fills
 * a window with selections and rows and checks what a logout leaves. Hooks in the window record
 * their calls, so the order of the list steps is tested too.
 */
#include "sheets/our_forms_tab.h"
#include "shell/database_menu.h"
#include "shell/main_win.h"
#include "shell/user_rights.h"

#include "app/platform/qt_app.h"
#include "support/temp_dir.h"

#include "model/developer_mode.h"
#include "model/form_masks.h"
#include "model/list_registry.h"
#include "platform/cell_grid.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace zembrik {
namespace {

// What the rights leave a control with: "on" shown and enabled, "off"
// disabled (and hidden when `hidden`), "-" untouched.
std::string StateOf(const UserRights& r, std::string_view name)
{
    const ControlRight* c = r.find(name);
    if (c == nullptr) return "-";
    std::string s = c->enabled ? "on" : "off";
    // Visibility is optional: without a value no suffix is added. "on" therefore means enabled
    // with visibility left alone, while "on+shown" means the rights also show the control.
    if (c->visible) s += *c->visible ? "+shown" : "+hidden";
    return s;
}

// The flags are positional, and the two sending rights default to 0. Fields not set here are zero,
// so tests that depend on UserID must assign it afterwards.
User MakeUser(int type, int exams, int myExams, int scanner, int advanced, int sendExams = 0, int sendMine = 0)
{
    User u{};
    u.UserType = static_cast<std::int8_t>(type);
    u.ExamAuthorized = exams;
    u.MyExamAuthorized = myExams;
    u.ScannerAuthorized = scanner;
    u.IsAdvancedUser = advanced;
    u.SendExamResultsAuthorized = sendExams;
    u.SendMyExamResultsAuthorized = sendMine;
    return u;
}

TEST(UserRights, ByFlagsUserTypeAndDebugMode)
{
    struct Case {
        const char* what;
        User user;
        int debugMode;
        // The developer debug value counts only together with this flag: the same user gets the
        // scanner and form tabs with true and loses them with false.
        bool developerBuild;
        // The catalogue right is looked at first: with both exam rights the page is ExamsTab, with
        // only the own-exam right MyExamsTab, and with neither the current page is kept.
        RightsPage page;
        const char* scanners; // ScannersTab, also OurFormsTab and HavremontFormsTab
        // Needs the advanced flag or developer mode. The scanner flag alone is not enough: the
        // scanner row gets its scanner tabs but has this one hidden.
        const char* myForms;
        const char* newMyExam;
        const char* sendResults; // SaveDatabaseBtn and SaveAllBtn
        // Expected for SaveMyDatabaseBtn, which follows its own flag: the advanced row passes 0
        // and 1 for the two sending rights and gets "off" for the exam buttons and "on" here.
        const char* sendMine;
    } cases[] = {
        {"nothing granted", MakeUser(8, 0, 0, 0, 0), 0, true, RightsPage::Keep, "off+hidden", "off+hidden", "-", "off",
         "off"},
        {"catalogue and own exams", MakeUser(8, 1, 1, 0, 0), 0, true, RightsPage::ExamsTab, "off+hidden", "off+hidden",
         "-", "off", "off"},
        {"own exams only", MakeUser(3, 0, 1, 0, 0), 0, true, RightsPage::MyExamsTab, "off+hidden", "off+hidden", "-",
         "off", "off"},
        {"scanner user", MakeUser(8, 1, 0, 1, 0, 1, 0), 0, true, RightsPage::ExamsTab, "on+shown", "off+hidden", "-",
         "on", "off"},
        {"advanced user", MakeUser(8, 1, 0, 0, 1, 0, 1), 0, true, RightsPage::ExamsTab, "on+shown", "on+shown", "-",
         "off", "on"},
        {"developer value in a developer build", MakeUser(8, 1, 0, 0, 0), kDeveloperDebugMode, true,
         RightsPage::ExamsTab, "on+shown", "on+shown", "-", "off", "off"},
        {"developer value in a release build", MakeUser(8, 1, 0, 0, 0), kDeveloperDebugMode, false,
         RightsPage::ExamsTab, "off+hidden", "off+hidden", "-", "off", "off"},
        {"another debug value", MakeUser(8, 1, 0, 0, 0), 1, true, RightsPage::ExamsTab, "off+hidden", "off+hidden", "-",
         "off", "off"},
        {"student", MakeUser(4, 0, 1, 0, 0), 0, true, RightsPage::MyExamsTab, "off+hidden", "off+hidden", "off+hidden",
         "off", "off"},
        {"parent", MakeUser(5, 0, 1, 1, 0), 0, true, RightsPage::MyExamsTab, "on+shown", "off+hidden", "off+hidden",
         "off", "off"},
    };
    for (const Case& c : cases) {
        const UserRights r = ComputeUserRights(c.user, c.debugMode, c.developerBuild);
        EXPECT_EQ(r.activePage, c.page) << c.what;
        for (const char* tab : {"ScannersTab", "OurFormsTab", "HavremontFormsTab"})
            EXPECT_EQ(StateOf(r, tab), c.scanners) << c.what << ' ' << tab;
        EXPECT_EQ(StateOf(r, "MyFormsTab"), c.myForms) << c.what;
        EXPECT_EQ(StateOf(r, "NewMyExamBtn"), c.newMyExam) << c.what;
        EXPECT_EQ(StateOf(r, "SaveDatabaseBtn"), c.sendResults) << c.what;
        EXPECT_EQ(StateOf(r, "SaveAllBtn"), c.sendResults) << c.what;
        EXPECT_EQ(StateOf(r, "SaveMyDatabaseBtn"), c.sendMine) << c.what;
        // A missing exam right only disables the tab. There is no "+hidden" in the expected value,
        // so the page stays in the tab bar.
        EXPECT_EQ(StateOf(r, "ExamsTab"), c.user.ExamAuthorized ? "on" : "off") << c.what;
        EXPECT_EQ(StateOf(r, "MyExamsTab"), c.user.MyExamAuthorized ? "on" : "off") << c.what;
        // The same for everybody.
        EXPECT_EQ(StateOf(r, "ScansTab"), "on") << c.what;
        EXPECT_EQ(StateOf(r, "ReportsTab"), "on") << c.what;
        EXPECT_EQ(StateOf(r, "TopicsTab"), "on+shown") << c.what;
        EXPECT_EQ(StateOf(r, "MySchoolTab"), "off+hidden") << c.what;
        EXPECT_EQ(StateOf(r, "OnlineTab"), "off+hidden") << c.what;
        EXPECT_EQ(StateOf(r, "ZeroizeMyExamsBtn"), "off+hidden") << c.what;
        EXPECT_EQ(StateOf(r, "LoadMySchool"), "off+hidden") << c.what;
        EXPECT_EQ(StateOf(r, "CreateFromCSV"), "off+hidden") << c.what;
        EXPECT_EQ(StateOf(r, "ExportOpticalBtn"), "on") << c.what;
    }
}

TEST(UserRights, StudentsAndParentsLoseEveryEditingImportExportAndUploadControl)
{
    const char* controls[] = {"SendMyExamsToInternet",
                              "SendSchoolDataToInternet",
                              "LoadExamsFromExcelBtn",
                              "ExportExamsToExcel",
                              "CreateFromExcelFile",
                              "CreateFromCSV",
                              "NewMyExamBtn",
                              "EditMyExamBtn",
                              "DeleteMyExamBtn",
                              "PublishExamToStudentsBtn",
                              "PublishMyExamToStudentsBtn",
                              "DeleteMyExamFromInternetBtn",
                              "LockMyExamFromInternetBtn",
                              "MyExamsPopupMenu"};
    for (int type = 0; type <= 8; ++type) {
        // Every flag is granted, so whatever is hidden in this loop is due to the user type and
        // not to a missing permission.
        const UserRights r = ComputeUserRights(MakeUser(type, 1, 1, 1, 1), 0, false);
        // 4 and 5 are the types that the table in the test above calls student and parent.
        const bool restricted = type == 4 || type == 5;
        for (const char* name : controls) {
            // CreateFromCSV is hidden for every user.
            const bool expectHidden = restricted || std::string_view(name) == "CreateFromCSV";
            EXPECT_EQ(StateOf(r, name), expectHidden ? "off+hidden" : "-") << "type " << type << ' ' << name;
        }
        // For the popup menu the right must also be marked as covering the menu's items. Other
        // types have no entry, so the null check gives false, which matches restricted being
        // false.
        const ControlRight* popup = r.find("MyExamsPopupMenu");
        EXPECT_EQ(popup != nullptr && popup->menuItems, restricted) << type;
    }
}

TEST(UserRights, MaskSelectSkipsOnlyAdjacentRepeatsAndALeadingZero)
{
    struct Case {
        // In {2, 2, 3, 2} the second 2 equals its predecessor and is dropped, while the last one
        // follows a 3 and stays. Zeros at the start are dropped as if a 0 came before the list,
        // but the 0 in {7, 0, 7} is kept. "--" leads the result even when there are no masks.
        std::vector<int> mids;
        std::vector<std::u16string> items;
    } cases[] = {
        {{2, 2, 3, 2}, {u"--", u"2", u"3", u"2"}},
        {{0, 0, 5}, {u"--", u"5"}},
        {{7, 0, 7}, {u"--", u"7", u"0", u"7"}},
        {{}, {u"--"}},
    };
    for (const Case& c : cases) {
        ListRegistry lists;
        RecordList<FormMask> fresh;
        int tid = 1;
        for (int mid : c.mids) {
            auto* m = new FormMask{};
            // TID differs for each mask, so entries can be dropped only because of equal MID
            // values.
            m->TID = tid++;
            m->MID = mid;
            LinkAtTail(fresh, m);
        }
        ReplaceFormMasks(lists, fresh);
        EXPECT_EQ(MaskSelectItems(lists), c.items);
    }
}

TEST(UserRights, TeacherPositionIsTheFirstMatchInItemOrder)
{
    // Two entries match 9 and the lower position, 1, is returned. An id that is not there, or an
    // empty list, gives -1.
    EXPECT_EQ(TeacherItemPosition({4, 9, 9}, 9), 1);
    EXPECT_EQ(TeacherItemPosition({4, 9}, 4), 0);
    EXPECT_EQ(TeacherItemPosition({4, 9}, 5), -1);
    EXPECT_EQ(TeacherItemPosition({}, 5), -1);
}

// Gives each window test empty global lists and scripted dialogs. The windows are locals of the
// test bodies, so they are destroyed before TearDown removes the dialogs and frees the lists.
class RightsOnWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppDialogs(&dialogs);
        FreeDatabase(Lists());
        // A login of an earlier test may have read the demo's form masks.
        ClearFormMasks(Lists());
    }
    void TearDown() override
    {
        SetAppDialogs(nullptr);
        FreeDatabase(Lists());
    }
    // Finds a page by object name, so the tests do not depend on the tab order or on translated
    // captions. Returns -1 when no page has that name.
    static int TabIndex(MainWin& w, const char* name)
    {
        for (int i = 0; i < w.tabs()->count(); ++i)
            if (w.tabs()->widget(i)->objectName() == QLatin1String(name)) return i;
        return -1;
    }
    // Declared first so that it is built before and destroyed after the other members; Qt widgets
    // need a living application object.
    test::QtApp app;
    test::TempWorkDir dir;
    ScriptedDialogs dialogs;
};

TEST_F(RightsOnWindow, TabsButtonsAndMenusFollowTheUserAndLaterControlsGetTheirState)
{
    MainWin w(dir.path());
    User user = MakeUser(4, 0, 0, 0, 0);
    w.loggedInUser = &user;
    // Starts on a page that neither exam right would choose, so an unwanted page change would
    // show.
    w.tabs()->setCurrentIndex(TabIndex(w, "TopicsTab"));

    // A control placed before the login, and a popup menu of the own exams.
    auto* newExam = new QPushButton(w.tabs()->widget(TabIndex(w, "MyExamsTab")));
    newExam->setObjectName(QStringLiteral("NewMyExamBtn"));
    auto* popup = new QMenu(&w);
    popup->setObjectName(QStringLiteral("MyExamsPopupMenu"));
    QAction* popupItem = popup->addAction(QStringLiteral("x"));

    w.ApplyUserRights();
    QTabWidget* tabs = w.tabs();
    EXPECT_EQ(tabs->currentIndex(), TabIndex(w, "TopicsTab")) << "no exam right keeps the page";
    EXPECT_FALSE(tabs->isTabEnabled(TabIndex(w, "ExamsTab")));
    EXPECT_FALSE(tabs->isTabEnabled(TabIndex(w, "MyExamsTab")));
    EXPECT_TRUE(tabs->isTabEnabled(TabIndex(w, "ScansTab")));
    EXPECT_FALSE(tabs->isTabVisible(TabIndex(w, "ScannersTab")));
    EXPECT_FALSE(tabs->isTabVisible(TabIndex(w, "MySchoolTab")));
    EXPECT_TRUE(tabs->isTabVisible(TabIndex(w, "TopicsTab")));
    EXPECT_FALSE(newExam->isEnabled());
    // isHidden() is used because the window is never shown here: isVisible() would be false for
    // any child, whether the rights hid it or not.
    EXPECT_TRUE(newExam->isHidden());
    // The right is stored under the menu's name but has to reach the actions inside it.
    EXPECT_FALSE(popupItem->isEnabled());
    EXPECT_FALSE(popupItem->isVisible());

    // Placed after the login: the stored rights reach it.
    auto* editExam = new QPushButton(w.tabs()->widget(TabIndex(w, "MyExamsTab")));
    editExam->setObjectName(QStringLiteral("EditMyExamBtn"));
    w.ApplyStoredRights();
    EXPECT_FALSE(editExam->isEnabled());
    EXPECT_TRUE(editExam->isHidden());
    EXPECT_EQ(tabs->currentIndex(), TabIndex(w, "TopicsTab"));

    // The window holds a pointer to this object, so assigning new values is enough for the next
    // ApplyUserRights to see another user. The scanner flag is now set and the advanced flag is
    // not, hence ScannersTab appears and MyFormsTab stays hidden.
    user = MakeUser(8, 1, 1, 1, 0, 1, 1);
    w.ApplyUserRights();
    EXPECT_EQ(tabs->currentIndex(), TabIndex(w, "ExamsTab")) << "both rights: the catalogue exams win";
    EXPECT_TRUE(tabs->isTabVisible(TabIndex(w, "ScannersTab")));
    EXPECT_TRUE(tabs->isTabEnabled(TabIndex(w, "ScannersTab")));
    EXPECT_FALSE(tabs->isTabVisible(TabIndex(w, "MyFormsTab")));
}

TEST_F(RightsOnWindow, AControlAwaitingItsActionStaysDisabledWhateverTheRights)
{
    MainWin w(dir.path());
    auto* send = new QPushButton(&w);
    send->setObjectName(QStringLiteral("SaveDatabaseBtn"));
    MarkAwaitingAction(send, true);
    // A menu item without its command waits as well.
    w.databaseMenu()->setReloadAllFromInternet({});
    // The user has the right to send exam results, which would enable SaveDatabaseBtn, so its
    // disabled state below can come only from the waiting mark.
    User user = MakeUser(8, 1, 0, 0, 0, 1, 0);
    w.loggedInUser = &user;
    w.ApplyUserRights();
    EXPECT_FALSE(send->isEnabled());
    EXPECT_FALSE(w.findChild<QAction*>(QStringLiteral("ReloadFromInternet"))->isEnabled());
    MarkAwaitingAction(send, false);
    // Once the mark is gone, applying the stored rights again gives the button the state it was
    // granted, without a new login.
    w.ApplyStoredRights();
    EXPECT_TRUE(send->isEnabled());
}

TEST_F(RightsOnWindow, ATeacherBecomesCurrentWhenFoundAndTheMaskSelectorIsRefilled)
{
    Teacher* t = NewTeacher();
    t->TcID = 12;
    AppendTeacher(Lists(), t);
    MainWin w(dir.path());
    auto* teachers = new QComboBox(&w);
    teachers->setObjectName(QStringLiteral("TeacherSelect"));
    // "all" stands before the teachers, so combo positions are one higher than positions in the id
    // list. UserID 12 is at position 1 of {5, 12} and selects combo index 2.
    teachers->addItems({QStringLiteral("all"), QStringLiteral("a"), QStringLiteral("b")});
    // The our-forms tab's own mask list.
    QComboBox* masks = w.ourFormsTab().OurMaskSelect;
    masks->clear();
    masks->addItem(QStringLiteral("old"));
    std::vector<std::string> calls;
    w.listHooks.FillSchoolSelectors = [&] { calls.push_back("selectors"); };
    w.listHooks.TeacherItemIds = [&] {
        calls.push_back("teachers");
        return std::vector<int>{5, 12};
    };
    w.listHooks.FillExamListGrid = [&] { calls.push_back("exams"); };
    w.listHooks.FillMyExamListGrid = [&] { calls.push_back("myexams"); };

    User user = MakeUser(3, 1, 0, 0, 0);
    user.UserID = 12;
    w.loggedInUser = &user;
    w.ApplyUserRights();
    // The selectors must be filled before the teacher ids are read from them, and the exam grids
    // come after the teacher has been chosen.
    EXPECT_EQ(calls, (std::vector<std::string>{"selectors", "teachers", "exams", "myexams"}));
    EXPECT_EQ(w.state.current.CurrentTeacher, t);
    EXPECT_EQ(teachers->currentIndex(), 2);
    // SetUp cleared the form masks, so the refill removes "old" and leaves just the "--" entry.
    ASSERT_EQ(masks->count(), 1);
    EXPECT_EQ(masks->itemText(0), QStringLiteral("--"));

    // Not in the selector: nothing changes.
    w.state.current.CurrentTeacher = nullptr;
    // 99 is not in {5, 12}. The current teacher was set to null by hand to show that it is not
    // assigned again, and the combo keeps the index from the first call.
    user.UserID = 99;
    w.ApplyUserRights();
    EXPECT_EQ(w.state.current.CurrentTeacher, nullptr);
    EXPECT_EQ(teachers->currentIndex(), 2);
}

TEST_F(RightsOnWindow, LogoutLeavesNoSelectionNoRowsAndDisablesReadingAndReports)
{
    Exam* e = NewExam();
    e->EID = 3;
    AppendExam(Lists(), e);
    MainWin w(dir.path());
    User user = MakeUser(8, 1, 1, 1, 1, 1, 1);
    w.loggedInUser = &user;
    w.ApplyUserRights();
    auto* school = new QComboBox(&w);
    school->setObjectName(QStringLiteral("SchoolSelect"));
    school->addItem(QStringLiteral("Okul"));
    auto* sort = new QComboBox(&w);
    sort->setObjectName(QStringLiteral("SortSelect"));
    sort->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    int sortChanges = 0;
    // Connected after the items were added, because adding the first item to an empty combo
    // already changes its index and would be counted.
    QObject::connect(sort, &QComboBox::currentIndexChanged, [&] { ++sortChanges; });
    w.grid("ExamListGrid")->model().setRowCount(4);
    w.grid("StudentList1")->model().setRowCount(9);
    w.state.current.CurrentExam = e;
    w.state.current.CurrentMyInstance = reinterpret_cast<ExamInstance*>(e); // any non-null value
    w.state.current.CurrentMyStudent = reinterpret_cast<Student*>(e);
    w.state.ReportPending = true;
    std::vector<std::string> calls;
    w.listHooks.ClearListViews = [&] { calls.push_back("views"); };
    // This frees the exam that e points to, so nothing after ResetForLogout may read through e.
    w.listHooks.ClearDatabaseLists = [&] {
        calls.push_back("lists");
        FreeDatabase(Lists());
    };
    w.listHooks.CloseSecondaryWindows = [&] { calls.push_back("windows"); };
    w.listHooks.ClearAnswerView = [&] { calls.push_back("answers"); };

    w.ResetForLogout();
    EXPECT_TRUE(w.state.current.empty());
    EXPECT_FALSE(w.state.ReportPending);
    EXPECT_EQ(Lists().Exams.count, 0);
    EXPECT_EQ(school->count(), 0);
    // The sort combo keeps its three items and moves to index 2, unlike the school combo, which is
    // emptied.
    EXPECT_EQ(sort->currentIndex(), 2);
    EXPECT_EQ(sortChanges, 0) << "set from code, its handler does not run";
    // The grids go from 4 and 9 rows down to one row, not to zero.
    EXPECT_EQ(w.grid("ExamListGrid")->model().rowCount(), 1);
    EXPECT_EQ(w.grid("StudentList1")->model().rowCount(), 1);
    // The views are cleared before the lists they show are freed; secondary windows and the answer
    // view follow.
    EXPECT_EQ(calls, (std::vector<std::string>{"views", "lists", "windows", "answers"}));
    QTabWidget* tabs = w.tabs();
    // The rights enable these two tabs for every user in the table test, so it is the logout that
    // has to disable them.
    EXPECT_FALSE(tabs->isTabEnabled(TabIndex(w, "ScansTab")));
    EXPECT_FALSE(tabs->isTabEnabled(TabIndex(w, "ReportsTab")));
}

} // namespace
} // namespace zembrik
