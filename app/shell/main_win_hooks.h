#pragma once
// The main window's calls into its list grids and selectors, which the list
// code fills in. The rights, the logout and the database menu reach the
// lists only through these; an unset hook does nothing.

#include <functional>
#include <vector>

namespace zembrik {

struct MainWinListHooks {
    // Refills every selector and list from the database for the user.
    std::function<void()> FillSchoolSelectors;
    std::function<void()> FillExamListGrid;
    std::function<void()> FillMyExamListGrid;
    // The teacher id of each TeacherSelect item after the first, in order.
    std::function<std::vector<int>()> TeacherItemIds;
    // Frees every database list (logout and close); unset: the model's
    // FreeDatabase.
    std::function<void()> ClearDatabaseLists;
    // Empties every list view, selector and the record ids they hold, after
    // the records beneath them were freed or replaced.
    std::function<void()> ClearListViews;
    // Empties the answer view of the selected student.
    std::function<void()> ClearAnswerView;
    // Closes the secondary windows that are open (student view, section
    // dialog, exam, class, teacher and student editors) and clears their
    // open flags.
    std::function<void()> CloseSecondaryWindows;
};

} // namespace zembrik
