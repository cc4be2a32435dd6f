/*
 * Allocates and frees roster records one at a time; linking them into lists and out again is left
 * to the caller, except for a student's include entries.
 */
#include "model/roster_records.h"

namespace zembrik {

School* NewSchool() { return new School{}; }
Class* NewClass() { return new Class{}; }
Student* NewStudent() { return new Student{}; }
Teacher* NewTeacher() { return new Teacher{}; }
User* NewUser() { return new User{}; }
IncludeEntry* NewIncludeEntry() { return new IncludeEntry{}; }
InternetSettings* NewInternetSettings() { return new InternetSettings{}; }

void FreeSchool(School* school) { delete school; }
void FreeClass(Class* cls) { delete cls; }
void FreeStudent(Student* student)
{
    // ChildList has no destructor that frees its nodes, so they must go before the student does.
    FreeAll(student->includes, [](IncludeEntry* e) { delete e; });
    delete student;
}
void FreeTeacher(Teacher* teacher) { delete teacher; }
void FreeUser(User* user) { delete user; }

void AppendIncludeEntry(Student* student, IncludeEntry* entry) { LinkAtTail(student->includes, entry); }
// The entry must be in this student's list; it is unlinked before the delete so that no neighbour
// points at freed memory.
void RemoveIncludeEntry(Student* student, IncludeEntry* entry)
{
    Unlink(student->includes, entry);
    delete entry;
}

} // namespace zembrik
