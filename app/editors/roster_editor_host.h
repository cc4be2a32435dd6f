#pragma once
// What the class, teacher and student dialogs read and set of the window
// that opens them: the own-school lists, the class grade filter, the list
// refreshes and the open dialogs. The opener fills it; tests fill it by hand.

#include "model/list_registry.h"

#include <QPointer>

#include <functional>

class QWidget;

namespace zembrik {

class MyClassEditForm;
class MyTeacherEditForm;
class MyStudentEditForm;

struct RosterEditorHost {
    ListRegistry* lists = nullptr;
    // The class list's grade filter box when a class dialog opens: its item
    // (0: all grades) and whether the user may change it.
    int classGradeItem = 0;
    bool classGradeEnabled = true;

    // Make the record current, rebuild the lists that show it and select its
    // row when its list shows it.
    std::function<void(Class*)> showMyClass;
    std::function<void(Teacher*)> showMyTeacher;
    std::function<void(Student*)> showMyStudent;

    QPointer<MyClassEditForm> MyClassEditor;
    QPointer<MyTeacherEditForm> MyTeacherEditor;
    QPointer<MyStudentEditForm> MyStudentEditor;
    bool MyClassEditorOpen = false;
    bool MyTeacherEditorOpen = false;
    bool MyStudentEditorOpen = false;
};

// Each opens the dialog of its kind without waiting, on a copy of the record
// (none: a new one), and remembers it; an open dialog of the same kind
// closes first.
MyClassEditForm* OpenMyClassEditor(RosterEditorHost& host, QWidget* owner, const Class* cls);
MyTeacherEditForm* OpenMyTeacherEditor(RosterEditorHost& host, QWidget* owner, const Teacher* teacher);
MyStudentEditForm* OpenMyStudentEditor(RosterEditorHost& host, QWidget* owner, const Student* student);

// Closes every open roster dialog without changing the lists.
void CloseRosterEditors(RosterEditorHost& host);
// Deletes them at once, for a host that is going away.
void DeleteRosterEditors(RosterEditorHost& host);

} // namespace zembrik
