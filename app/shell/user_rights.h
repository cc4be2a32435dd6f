#pragma once
// What the logged-in user may use in the main window: a plain function from
// the user and DebugMode to the enabled and visible state of each control,
// named by objectName, and its application to a window. Controls that are
// not placed yet are skipped; applying the same rights again once they are
// placed gives them their state.

#include "model/list_registry.h"
#include "model/roster_records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QObject;
class QWidget;

namespace zembrik {

struct ControlRight {
    std::string name;
    bool enabled = false;
    // Unset: the visibility stays as it is.
    std::optional<bool> visible;
    // The name is a popup menu: the state goes to each of its items.
    bool menuItems = false;
};

enum class RightsPage { Keep, ExamsTab, MyExamsTab };

struct UserRights {
    // In the order they are applied; for a name listed twice the later wins.
    std::vector<ControlRight> controls;
    RightsPage activePage = RightsPage::Keep;

    // The state a control ends with, or null when the rights leave it alone.
    const ControlRight* find(std::string_view name) const;
};

// `developerBuild` decides whether DebugMode's developer value counts.
UserRights ComputeUserRights(const User& user, std::int32_t debugMode, bool developerBuild);
// The program's own: its build and Adjustments.DebugMode.
UserRights ComputeUserRights(const User& user);

// What a logout disables: the reading and report tabs and the upload and
// export buttons, until the next login's rights.
std::vector<ControlRight> LogoutRights();

// OurMaskSelect's items: "--", then each mask id that differs from the one
// before it in list order (a first id of 0 is never added).
std::vector<std::u16string> MaskSelectItems(const ListRegistry& lists);

// The position of `userId` in TeacherSelect's teacher ids (the items after
// the first), scanning in item order; -1 when it is not there.
int TeacherItemPosition(const std::vector<int>& teacherItemIds, int userId);

// Marks a control whose action is not built yet: it stays disabled
// whatever the rights say (they still set its visibility).
void MarkAwaitingAction(QObject* control, bool awaiting);
bool AwaitsAction(const QObject* control);

// Applies each right to the child of `window` of that name: a tab page
// through its tab, a menu item through its action, any other widget as
// itself. Names that match nothing are skipped.
void ApplyControlRights(QWidget* window, const std::vector<ControlRight>& rights);
// The same with the active page.
void ApplyUserRightsTo(QWidget* window, const UserRights& rights);

} // namespace zembrik
