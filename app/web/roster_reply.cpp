/*
 * Turns the children of a reply's root into school, class, student and teacher records and later
 * moves them to the staging lists. WalkSchoolsReply hands each known section to ReadItems, which
 * calls a reader per item and links what it returns into a SchoolsWalk. A reader gives null when
 * the record's own id is below 1, and that item is dropped. StageSchoolsWalk then splices the four
 * lists behind the Downloaded lists without copying a record. Until that splice the walk owns the
 * records, so one that is thrown away unstaged frees them.
 */
#include "web/roster_reply.h"

#include "web/reply_values.h"

#include "model/text_helpers.h"
#include "model/utf.h"

namespace zembrik {

// MoveBehind leaves its source lists empty, so after staging nothing is freed here twice.
SchoolsWalk::~SchoolsWalk()
{
    FreeAll(schools, FreeSchool);
    FreeAll(classes, FreeClass);
    FreeAll(students, FreeStudent);
    FreeAll(teachers, FreeTeacher);
}

namespace {

// An Include text holds at most this many exam ids.
constexpr std::size_t kMaxIncludeValues = 5000;

// Each comma ends a field and an empty field still makes an entry: "3,5," gives three entries, the
// last from empty text. Entries are appended, so a second Include element of the same student adds
// to the first one's, and the limit applies to each text separately.
void AddIncludes(Student& student, std::string_view text)
{
    if (text.empty()) return;
    std::size_t added = 0;
    std::size_t start = 0;
    // Fields past the limit are dropped without an error; the student keeps the entries made so
    // far.
    while (added < kMaxIncludeValues) {
        const std::size_t comma = text.find(',', start);
        const std::string_view field = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        IncludeEntry* entry = NewIncludeEntry();
        entry->ExamID = LenientNumber(field);
        AppendIncludeEntry(&student, entry);
        ++added;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
}

School* ReadSchool(const tinyxml2::XMLElement& item)
{
    // Holds the half-filled record, so that it is freed when ReplyNumber throws or the id test at
    // the end drops it.
    Owned<School> s(NewSchool(), FreeSchool);
    for (const tinyxml2::XMLElement* e = item.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name(), v = ReplyValue(*e);
        if (name == "SchoolID")
            s->ScID = ReplyNumber(v, name);
        else if (name == "Name")
            s->Name.setUtf8(v);
        else if (name == "Type")
            s->Type = static_cast<std::int8_t>(ReplyNumber(v, name));
    }
    return s->ScID >= 1 ? s.release() : nullptr;
}

Class* ReadClass(const tinyxml2::XMLElement& item)
{
    Owned<Class> c(NewClass(), FreeClass);
    for (const tinyxml2::XMLElement* e = item.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name(), v = ReplyValue(*e);
        if (name == "ClassID")
            c->CID = ReplyNumber(v, name);
        else if (name == "ClassName")
            c->ClassName.setUtf8(v);
        else if (name == "SchoolID")
            c->ScID = ReplyNumber(v, name);
        else if (name == "TeacherID")
            c->TcID = ReplyNumber(v, name);
        else if (name == "GradeID")
            c->GradeID = ReplyNumber(v, name);
    }
    return c->CID >= 1 ? c.release() : nullptr;
}

// Element and field names do not always match: StudentID fills SID, StudentNo fills ZembrikID. An
// element given twice overwrites the earlier value, except Include, which accumulates.
Student* ReadStudent(const tinyxml2::XMLElement& item, SchoolsReader reader)
{
    Owned<Student> s(NewStudent(), FreeStudent);
    const bool login = reader == SchoolsReader::Login;
    // Turkish names: the dotted and dotless i keep their dot ("İSMAİL" gives
    // "İsmail", "ÇAĞRI" "Çağrı").
    auto name16 = [login](std::string_view v) {
        return login ? CapitalizeNameParts(Trimmed(Utf8ToUtf16(v))) : Utf8ToUtf16(v);
    };
    for (const tinyxml2::XMLElement* e = item.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name(), v = ReplyValue(*e);
        if (name == "StudentID")
            s->SID = ReplyNumber(v, name);
        else if (name == "ParentID") {
            // The reader is tested inside the branch, so on a reload the element is recognised but
            // its text is never converted and cannot fail the walk.
            if (login) s->PUID = LenientNumber(v);
        } else if (name == "FirstName")
            s->Name = name16(v);
        else if (name == "LastName")
            s->Last = name16(v);
        else if (name == "SchoolID")
            s->ScID = ReplyNumber(v, name);
        else if (name == "ClassID")
            s->CID = ReplyNumber(v, name);
        else if (name == "StudentNo")
            s->ZembrikID = ReplyNumber(v, name);
        else if (name == "NationalID")
            s->NatID.setUtf8(v);
        else if (name == "SMSID")
            s->SMSID.setUtf8(v);
        else if (name == "PName")
            s->PName.setUtf8(v);
        else if (name == "PLast")
            s->PLast.setUtf8(v);
        else if (name == "PSMSID")
            s->PSMSID.setUtf8(v);
        else if (name == "Username")
            s->Username.setUtf8(v);
        else if (name == "MyExamNotAuthorized")
            s->MyENA = ReplyNumber(v, name);
        else if (name == "Include")
            AddIncludes(*s, v);
    }
    return s->SID >= 1 ? s.release() : nullptr;
}

Teacher* ReadTeacher(const tinyxml2::XMLElement& item)
{
    Owned<Teacher> t(NewTeacher(), FreeTeacher);
    for (const tinyxml2::XMLElement* e = item.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name(), v = ReplyValue(*e);
        if (name == "TeacherID")
            t->TcID = ReplyNumber(v, name);
        else if (name == "FirstName")
            t->Name.setUtf8(v);
        else if (name == "LastName")
            t->Last.setUtf8(v);
        else if (name == "SchoolID")
            t->ScID = ReplyNumber(v, name);
        else if (name == "ClassID")
            t->CID = ReplyNumber(v, name);
        else if (name == "DisplayName")
            t->DName.setUtf8(v);
        else if (name == "Username")
            t->Username.setUtf8(v);
    }
    return t->TcID >= 1 ? t.release() : nullptr;
}

template <class T, class Read>
void ReadItems(const tinyxml2::XMLElement& list, const char* itemName, RecordList<T>& out, Read read)
{
    // A record is linked as soon as it is read, so when a later item throws, the earlier ones are
    // already in `out` and stay there.
    for (const tinyxml2::XMLElement* item = list.FirstChildElement(itemName); item;
         item = item->NextSiblingElement(itemName))
        if (T* record = read(*item)) LinkAtTail(out, record);
}

// Joins the lists by relinking their ends, so the cost does not depend on their length and record
// addresses stay valid. With 3 records in `into` and 2 in `from`, `into` ends with 5 and `from`
// with none.
template <class T>
void MoveBehind(RecordList<T>& into, RecordList<T>& from)
{
    // Without this return an empty `from` would set into.tail to null below while into.head still
    // pointed at records.
    if (from.head == nullptr) return;
    if (into.head == nullptr) {
        into.head = from.head;
    } else {
        into.tail->next = from.head;
        from.head->prev = into.tail;
    }
    into.tail = from.tail;
    into.count += from.count;
    // Gives up ownership: a walk that kept these pointers would free records the staging lists now
    // hold.
    from = RecordList<T>{};
}

} // namespace

// Sections may come in any order and more than once, as each adds to its list. Only Result depends
// on position: once a school has been kept it is ignored, while a Schools section whose items were
// all dropped still counts as no school.
void WalkSchoolsReply(const tinyxml2::XMLElement& root, SchoolsReader reader, SchoolsWalk& out)
{
    for (const tinyxml2::XMLElement* e = root.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name();
        if (name == "Schools")
            ReadItems(*e, "School", out.schools, ReadSchool);
        else if (name == "Classes")
            ReadItems(*e, "Class", out.classes, ReadClass);
        else if (name == "Students")
            ReadItems(*e, "Student", out.students, [reader](const auto& item) { return ReadStudent(item, reader); });
        else if (name == "Teachers")
            ReadItems(*e, "Teacher", out.teachers, ReadTeacher);
        else if (name == "Result" && out.schools.empty()) {
            out.refused = true;
            return;
        }
    }
    // Runs after the loop because a repeated id may sit in two different Students sections.
    RefuseRepeatedStudentIds(out);
}

int StageSchoolsWalk(ListRegistry& lists, SchoolsWalk& walk)
{
    // Read before the moves, since MoveBehind resets the walk's count to 0.
    const int schools = walk.schools.count;
    MoveBehind(lists.DownloadedSchools, walk.schools);
    MoveBehind(lists.DownloadedClasses, walk.classes);
    MoveBehind(lists.DownloadedStudents, walk.students);
    MoveBehind(lists.DownloadedTeachers, walk.teachers);
    return schools;
}

} // namespace zembrik
