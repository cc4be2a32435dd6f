#pragma once
// The program's record lists, the next free ids of the own records, the
// own-school aliasing and the reading result queue.

#include "model/exam_records.h"
#include "model/form_masks.h"
#include "model/record_list.h"
#include "model/report_request.h"
#include "model/roster_records.h"
#include "model/topic_trees.h"

#include <string_view>

namespace zembrik {

struct ListRegistry {
    RecordList<Exam> Exams;
    RecordList<Exam> DownloadedExams;
    RecordList<Exam> MyExams;
    RecordList<School> Schools;
    RecordList<School> DownloadedSchools;
    RecordList<School> MySchools;
    RecordList<Class> Classes;
    RecordList<Class> DownloadedClasses;
    RecordList<Class> MyClasses;
    RecordList<Student> Students;
    RecordList<Student> DownloadedStudents;
    RecordList<Student> MyStudents;
    RecordList<Teacher> Teachers;
    RecordList<Teacher> DownloadedTeachers;
    RecordList<Teacher> MyTeachers;
    RecordList<User> Users;
    RecordList<ReportRequest> ReportHistory;
    RecordList<Scan> ScanResultQueue;

    // A new own record takes the value, then it goes up by one. Id 0 marks
    // no record for the file readers, so the first id handed out is 1.
    int NextMyExamId = 1;
    int NextMyClassId = 1;
    int NextMyStudentId = 1;
    int NextMyTeacherId = 1;

    InternetSettings* CurrentInternetSettings = nullptr;

    // Topic trees live beside the database (their own file), as do the
    // sheet masks and changes.
    RecordList<TopicTree> TopicTrees;
    RecordList<TopicTree> DownloadedTopicTrees;
    int NextTopicTreeId = 1;
    RecordList<FormMask> FormMasks;
    RecordList<FormChange> FormChanges;
    RecordList<ChangeLabel> ChangeLabels;
    RecordList<OnlineContact> OnlineContacts;

    // False for scratch registries (a file being read): they never alias,
    // whatever UseMySchoolInfo says.
    bool followsUseMySchoolInfo = true;

    // True while Schools, Classes, Students and Teachers are views of the own
    // lists: they then own nothing, their appends go to the own lists and
    // their clears free nothing. Set and cleared by the aliasing calls.
    bool plainRosterIsView = false;

    ListRegistry() = default;
    ListRegistry(const ListRegistry&) = delete;
    ListRegistry& operator=(const ListRegistry&) = delete;
    ~ListRegistry();
};

// The program's one registry.
ListRegistry& Lists();

// True when this registry's plain roster lists are to alias the own lists.
bool UsesMySchoolInfo(const ListRegistry& r);

void AppendExam(ListRegistry& r, Exam* exam);
void AppendDownloadedExam(ListRegistry& r, Exam* exam);
void AppendMyExam(ListRegistry& r, Exam* exam);
// While the plain roster lists are views of the own lists (see
// plainRosterIsView), AppendSchool, AppendClass, AppendStudent and
// AppendTeacher add to the own list (classes and teachers at their sorted
// place), and the four plain clears free nothing.
void AppendSchool(ListRegistry& r, School* school);
void AppendDownloadedSchool(ListRegistry& r, School* school);
void AppendMySchool(ListRegistry& r, School* school);
void AppendClass(ListRegistry& r, Class* cls);
void AppendDownloadedClass(ListRegistry& r, Class* cls);
// Where a record goes among records of an equal key: first (a new record),
// or last (records read from a file, which then keep the file's order, so a
// load and a save give the file back).
enum class EqualKeys { First, Last };
void InsertMyClassSorted(ListRegistry& r, Class* cls, EqualKeys equal = EqualKeys::First);
void AppendStudent(ListRegistry& r, Student* student);
void AppendDownloadedStudent(ListRegistry& r, Student* student);
void AppendMyStudent(ListRegistry& r, Student* student);
void AppendTeacher(ListRegistry& r, Teacher* teacher);
void AppendDownloadedTeacher(ListRegistry& r, Teacher* teacher);
void InsertMyTeacherSorted(ListRegistry& r, Teacher* teacher, EqualKeys equal = EqualKeys::First);
void AppendUser(ListRegistry& r, User* user);

void RemoveExam(ListRegistry& r, Exam* exam);
void RemoveMyExam(ListRegistry& r, Exam* exam);
void RemoveMyClass(ListRegistry& r, Class* cls);
void RemoveMyStudent(ListRegistry& r, Student* student);
void RemoveMyTeacher(ListRegistry& r, Teacher* teacher);

void ClearExams(ListRegistry& r);
void ClearDownloadedExams(ListRegistry& r);
void ClearMyExams(ListRegistry& r);
void ClearSchools(ListRegistry& r);
void ClearMySchools(ListRegistry& r);
void ClearClasses(ListRegistry& r);
void ClearMyClasses(ListRegistry& r);
void ClearStudents(ListRegistry& r);
void ClearMyStudents(ListRegistry& r);
void ClearTeachers(ListRegistry& r);
void ClearMyTeachers(ListRegistry& r);
void ClearUsers(ListRegistry& r);

// Frees the database lists as the shell does on close or reload: exams,
// report history, own exams, then the roster lists (a plain list that aliases
// its own list is only emptied).
void FreeDatabase(ListRegistry& r);

// With UseMySchoolInfo on, makes the plain roster lists views of the own
// lists; records the plain lists held of their own are freed first (they
// could not be reached any more).
void AliasMySchoolLists(ListRegistry& r);
// With UseMySchoolInfo on, empties the views without freeing anything.
void DetachMySchoolLists(ListRegistry& r);

void PushScanResult(ListRegistry& r, Scan* scan);
Scan* PopScanResult(ListRegistry& r);

Exam* FindExam(const ListRegistry& r, int id);
Exam* FindExamByInstanceId(const ListRegistry& r, int id);
Exam* FindMyExam(const ListRegistry& r, int id);
Exam* FindMyExamByGlobalId(const ListRegistry& r, int id);
School* FindSchool(const ListRegistry& r, int id);
School* FindMySchool(const ListRegistry& r, int id);
Class* FindClass(const ListRegistry& r, int id);
Class* FindMyClass(const ListRegistry& r, int id);
Class* FindMyClassByName(const ListRegistry& r, std::u16string_view name);
Student* FindStudent(const ListRegistry& r, int id);
Student* FindMyStudent(const ListRegistry& r, int id);
Student* FindStudentByNumber(const ListRegistry& r, int number, int schoolId);
Student* FindMyStudentByNumber(const ListRegistry& r, int number, int schoolId);
Teacher* FindTeacher(const ListRegistry& r, int id);
Teacher* FindMyTeacher(const ListRegistry& r, int id);
User* FindUser(const ListRegistry& r, int id);
User* FindUserByName(const ListRegistry& r, std::u16string_view name);

} // namespace zembrik
