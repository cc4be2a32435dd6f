/*
 * Ends the three record dialogs from the program's side. Closing goes through reject, so unstored
 * changes are dropped without a question, and the open flags are cleared even where no dialog
 * exists. Deleting accepts null pointers.
 */
#include "editors/roster_editor_host.h"

#include "editors/my_class_edit_form.h"
#include "editors/my_student_edit_form.h"
#include "editors/my_teacher_edit_form.h"

namespace zembrik {

void CloseRosterEditors(RosterEditorHost& host)
{
    if (host.MyClassEditor) host.MyClassEditor->reject();
    if (host.MyTeacherEditor) host.MyTeacherEditor->reject();
    if (host.MyStudentEditor) host.MyStudentEditor->reject();
    host.MyClassEditorOpen = false;
    host.MyTeacherEditorOpen = false;
    host.MyStudentEditorOpen = false;
}

void DeleteRosterEditors(RosterEditorHost& host)
{
    delete host.MyClassEditor.data();
    delete host.MyTeacherEditor.data();
    delete host.MyStudentEditor.data();
}

} // namespace zembrik
