/*
 * Works out what a user may use as a list of named control states, and puts such a list onto the
 * widgets and actions of a window. ComputeUserRights fills the list from the user record and the
 * developer setting; ApplyUserRightsTo walks it in order, finds controls by object name and then
 * selects the start page. Computing touches no widget, so one result can be applied repeatedly. A
 * mark stored on a control itself overrides the enabled state whenever rights are applied.
 */
#include "shell/user_rights.h"

#include "model/developer_mode.h"

#include <QAction>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <string>

namespace zembrik {
namespace {

// Appends without looking for an earlier entry of the same name, so the order of the calls decides
// the outcome.
void Set(UserRights& r, std::string_view name, bool on, std::optional<bool> visible = std::nullopt,
         bool menuItems = false)
{
    r.controls.push_back({std::string(name), on, visible, menuItems});
}

// Shown and enabled, or hidden and disabled.
void ShowIf(UserRights& r, std::string_view name, bool on) { Set(r, name, on, on); }

// A QTabWidget keeps its pages in an inner QStackedWidget, so a page's grandparent is the tab
// widget. Null means the widget is not a tab page.
QTabWidget* TabsOf(QWidget* page)
{
    QWidget* stack = page->parentWidget();
    if (qobject_cast<QStackedWidget*>(stack) == nullptr) return nullptr;
    return qobject_cast<QTabWidget*>(stack->parentWidget());
}

constexpr const char* kAwaitingAction = "awaitingAction";

void ApplyToAction(QAction* action, const ControlRight& right)
{
    action->setEnabled(right.enabled && !AwaitsAction(action));
    if (right.visible) action->setVisible(*right.visible);
}

void ApplyOne(QWidget* window, const ControlRight& right)
{
    const QString name = QString::fromStdString(right.name);
    // QMenu is a QWidget too, so without the early return the widget search below would also
    // change the popup itself.
    if (right.menuItems) {
        for (QMenu* menu : window->findChildren<QMenu*>(name))
            for (QAction* action : menu->actions()) ApplyToAction(action, right);
        return;
    }
    for (QAction* action : window->findChildren<QAction*>(name)) ApplyToAction(action, right);
    for (QWidget* widget : window->findChildren<QWidget*>(name)) {
        // The inner stack shows and hides its pages itself, so the state has to go to the tab
        // instead of the page widget.
        if (QTabWidget* tabs = TabsOf(widget)) {
            const int index = tabs->indexOf(widget);
            tabs->setTabEnabled(index, right.enabled && !AwaitsAction(widget));
            if (right.visible) tabs->setTabVisible(index, *right.visible);
            continue;
        }
        widget->setEnabled(right.enabled && !AwaitsAction(widget));
        if (right.visible) widget->setVisible(*right.visible);
    }
}

} // namespace

// Clearing the mark enables the control at once without asking the rights, so they have to be
// applied again where they may forbid it.
void MarkAwaitingAction(QObject* control, bool awaiting)
{
    if (control == nullptr) return;
    control->setProperty(kAwaitingAction, awaiting);
    if (auto* action = qobject_cast<QAction*>(control))
        action->setEnabled(!awaiting);
    else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setEnabled(!awaiting);
}

// A property that was never set reads as false, so unmarked controls simply follow the rights.
// `control` must not be null.
bool AwaitsAction(const QObject* control) { return control->property(kAwaitingAction).toBool(); }

const ControlRight* UserRights::find(std::string_view name) const
{
    const ControlRight* found = nullptr;
    // Runs to the end so that the last match is returned, the entry that wins on applying. The
    // pointer leads into `controls` and is valid until that vector changes.
    for (const ControlRight& c : controls)
        if (c.name == name) found = &c;
    return found;
}

UserRights ComputeUserRights(const User& user, std::int32_t debugMode, bool developerBuild)
{
    UserRights r;
    const bool developer = DeveloperModeGranted(debugMode, developerBuild);
    Set(r, "ScansTab", true);
    Set(r, "ReportsTab", true);
    const bool sendExams = user.SendExamResultsAuthorized != 0;
    Set(r, "SaveDatabaseBtn", sendExams);
    Set(r, "SaveAllBtn", sendExams);
    Set(r, "SaveMyDatabaseBtn", user.SendMyExamResultsAuthorized != 0);
    Set(r, "ExportOpticalBtn", true);
    Set(r, "ExportMyExamOpticalBtn", true);
    const bool exams = user.ExamAuthorized != 0;
    const bool myExams = user.MyExamAuthorized != 0;
    Set(r, "ExamsTab", exams);
    Set(r, "MyExamsTab", myExams);
    // ExamsTab is preferred when both are allowed; with neither, activePage stays Keep and the
    // current tab is left alone.
    if (exams)
        r.activePage = RightsPage::ExamsTab;
    else if (myExams)
        r.activePage = RightsPage::MyExamsTab;
    // Each grant includes the next: a developer counts as advanced, and an advanced user gets the
    // scanner tabs even with ScannerAuthorized at 0.
    const bool advanced = user.IsAdvancedUser != 0 || developer;
    const bool scanner = user.ScannerAuthorized != 0 || advanced;
    for (std::string_view tab : {"ScannersTab", "OurFormsTab", "HavremontFormsTab"}) ShowIf(r, tab, scanner);
    ShowIf(r, "MyFormsTab", advanced);
    Set(r, "ZeroizeMyExamsBtn", false, false);
    if (user.UserType == 4 || user.UserType == 5) {
        for (std::string_view name :
             {"SendMyExamsToInternet", "SendSchoolDataToInternet", "LoadExamsFromExcelBtn", "ExportExamsToExcel",
              "CreateFromExcelFile", "CreateFromCSV", "NewMyExamBtn", "EditMyExamBtn", "DeleteMyExamBtn",
              "PublishExamToStudentsBtn", "PublishMyExamToStudentsBtn", "DeleteMyExamFromInternetBtn",
              "LockMyExamFromInternetBtn"})
            Set(r, name, false, false);
        Set(r, "MyExamsPopupMenu", false, false, true);
    }
    // Fixed for every user and added last, so these override earlier entries, such as
    // CreateFromCSV for user types 4 and 5.
    ShowIf(r, "MySchoolTab", false);
    ShowIf(r, "OnlineTab", false);
    ShowIf(r, "TopicsTab", true);
    ShowIf(r, "LoadMySchool", false);
    ShowIf(r, "CreateFromCSV", false);
    return r;
}

UserRights ComputeUserRights(const User& user)
{
    return ComputeUserRights(user, Adjustments.DebugMode, DeveloperBuild());
}

std::vector<ControlRight> LogoutRights()
{
    std::vector<ControlRight> off;
    for (const char* name : {"ScansTab", "ReportsTab", "SaveDatabaseBtn", "SaveMyDatabaseBtn", "SaveAllBtn",
                             "ExportOpticalBtn", "DeleteSelectedBtn", "ExportMyExamOpticalBtn", "NewExamInstBtn"})
        off.push_back({name, false, std::nullopt, false});
    return off;
}

std::vector<std::u16string> MaskSelectItems(const ListRegistry& lists)
{
    std::vector<std::u16string> items{u"--"};
    int remembered = 0;
    for (const FormMask* m = lists.FormMasks.head; m != nullptr; m = m->next) {
        // Only neighbours are compared: ids 3, 3, 5, 3 give "--", "3", "5", "3".
        if (m->MID == remembered) continue;
        const std::string digits = std::to_string(m->MID);
        items.emplace_back(digits.begin(), digits.end());
        remembered = m->MID;
    }
    return items;
}

int TeacherItemPosition(const std::vector<int>& teacherItemIds, int userId)
{
    for (std::size_t i = 0; i < teacherItemIds.size(); ++i)
        if (teacherItemIds[i] == userId) return static_cast<int>(i);
    return -1;
}

void ApplyControlRights(QWidget* window, const std::vector<ControlRight>& rights)
{
    for (const ControlRight& right : rights) ApplyOne(window, right);
}

void ApplyUserRightsTo(QWidget* window, const UserRights& rights)
{
    // The rights go first, so the page's tab already has its state when it is made current.
    ApplyControlRights(window, rights.controls);
    if (rights.activePage == RightsPage::Keep) return;
    const QString page = QString::fromLatin1(rights.activePage == RightsPage::ExamsTab ? "ExamsTab" : "MyExamsTab");
    if (auto* widget = window->findChild<QWidget*>(page))
        if (QTabWidget* tabs = TabsOf(widget)) tabs->setCurrentWidget(widget);
}

} // namespace zembrik
