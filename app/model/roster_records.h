#pragma once
// Roster and user records: schools, classes, students (with the own exams
// they take), teachers, login users and the proxy settings.

#include "model/record_list.h"
#include "model/wtext.h"

#include <cstdint>

namespace zembrik {

struct School {
    int ScID = 0;
    int GbID = 0;
    std::int8_t Type = 0;
    WText<131> Name;
    School* next = nullptr;
    School* prev = nullptr;
};

struct Class {
    int CID = 0;
    int GbID = 0;
    WText<10> ClassName;
    int GradeID = 0;
    int ScID = 0;
    int TcID = 0;
    Class* next = nullptr;
    Class* prev = nullptr;
};

// ExamID -1 as the first entry: the student takes none of the own exams.
struct IncludeEntry {
    int ExamID = 0;
    IncludeEntry* next = nullptr;
    IncludeEntry* prev = nullptr;
};

// The ids and links first, then the name: a walk of a roll reads the first,
// a page's row the name too, and a large roll's records are out of the
// cache, so each line read serves as much as it can.
struct Student {
    int SID = 0;
    int CID = 0;
    int ScID = 0;
    int ZembrikID = 0;
    Student* next = nullptr;
    Student* prev = nullptr;
    WText<30> Name;
    WText<50> Last;
    int PUID = 0;
    int GbID = 0;
    int MyENA = 0;
    WText<20> Username;
    WText<20> NatID;
    WText<20> SMSID;
    WText<30> PName;
    WText<50> PLast;
    WText<20> PSMSID;
    ChildList<IncludeEntry> includes;
};

struct Teacher {
    int TcID = 0;
    int GbID = 0;
    WText<30> Name;
    WText<50> Last;
    WText<50> DName;
    WText<20> Username;
    int CID = 0;
    int ScID = 0;
    Teacher* next = nullptr;
    Teacher* prev = nullptr;
};

struct User {
    WText<60> Name;
    WText<50> Last;
    WText<64> UserName;
    // A password hash (see password_hash.h), or a clear value from an older file.
    WText<100> Password;
    int UserID = 0;
    std::int8_t UserType = 0;
    std::int8_t Position = 0;
    int CID = 0;
    int ScID = 0;
    int TownID = 0;
    int CityID = 0;
    WText<23> NatID;
    WText<70> SessionID;
    WText<20> City;
    WText<30> Town;
    int GradeID = 0;
    int LoginDuration = 0;
    int LoginTime = 0;
    std::int8_t SubjectArea = 0;
    int ExamAuthorized = 0;
    int ScreenAuthorized = 0;
    int MyExamAuthorized = 0;
    int ScannerAuthorized = 0;
    int IsAdvancedUser = 0;
    int IsMasterUser = 0;
    int SendExamResultsAuthorized = 0;
    int SendMyExamResultsAuthorized = 0;
    WText<15> SchoolNo;
    WText<151> School;
    // The service gave these rights, or their seal verified at the read, or
    // the store was never sealed on this installation: a save seals them
    // again (see user_rights_seal.h). Never stored as such.
    bool RightsTrusted = false;
    // The seal the store held for the record, written back as it was when
    // this run cannot seal, so that a run without a keyring drops none.
    WText<65> Seal;
    User* next = nullptr;
    User* prev = nullptr;
};

struct InternetSettings {
    int ProxyEnabled = 0;
    WText<100> ProxyServer;
    WText<10> ProxyPort;
    int ProxyAuthReq = 0;
    WText<100> ProxyUsername;
    WText<100> ProxyPassword;
};

School* NewSchool();
Class* NewClass();
Student* NewStudent();
Teacher* NewTeacher();
User* NewUser();
IncludeEntry* NewIncludeEntry();
InternetSettings* NewInternetSettings();

void FreeSchool(School* school);
void FreeClass(Class* cls);
void FreeStudent(Student* student);
void FreeTeacher(Teacher* teacher);
void FreeUser(User* user);

void AppendIncludeEntry(Student* student, IncludeEntry* entry);
void RemoveIncludeEntry(Student* student, IncludeEntry* entry);

} // namespace zembrik
