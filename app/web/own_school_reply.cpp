/*
 * Reads the own school reply into four detached lists and later moves them into the registry as
 * downloaded records. Each reader keeps a record only when its own number and its GlobalID are
 * both positive. WalkOwnSchoolReply fills the lists and ends with a check on student ids;
 * StageOwnSchoolWalk then raises the id counters and empties the lists. What was never staged is
 * freed with the walk.
 */
#include "web/own_school_reply.h"

#include "web/own_exam_reply.h"
#include "web/reply_values.h"
#include "web/roster_reply.h"
#include "web/service_endpoint.h"

#include "model/own_list_counts.h"
#include "model/roster_identity.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"

#include <climits>
#include <string>

namespace zembrik {

namespace {

using Element = tinyxml2::XMLElement;

constexpr UiTextRef kLostStudentsQuestionText{"NoForm", "RosterImportTexts", 1, "dss"};
constexpr UiTextRef kFewerRecordsQuestionText{"NoForm", "RosterImportTexts", 2, "s"};

template <class T>
void FreeList(RecordList<T>& list, void (*release)(T*))
{
    FreeAll(list, release);
}

// An id that a counter must step past.
int IdNumber(std::string_view v, std::string_view name, int& max)
{
    const int id = ReplyNumber(v, name);
    // Checked before `max` moves, so `max` is at most INT_MAX - 1 and the counter can still go one
    // past it.
    if (id == INT_MAX) throw WebError("element " + std::string(name) + " leaves no id after it");
    if (id > max) max = id;
    return id;
}

// SchoolID goes through ReplyNumber and not IdNumber, because StageOwnSchoolWalk raises no counter
// for schools.
void ReadSchool(const Element& item, OwnSchoolWalk& out)
{
    Owned<School> s(NewSchool(), FreeSchool);
    for (const Element* e = item.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name(), v = ReplyValue(*e);
        if (name == "SchoolID")
            s->ScID = ReplyNumber(v, name);
        else if (name == "GlobalID")
            s->GbID = ReplyNumber(v, name);
        else if (name == "Name")
            s->Name.setUtf8(v);
        else if (name == "Type")
            s->Type = static_cast<std::int8_t>(ReplyNumber(v, name));
    }
    // A record that lacks either number is dropped without an error and freed by its Owned
    // pointer; the other readers do the same.
    if (s->ScID >= 1 && s->GbID >= 1) LinkAtTail(out.schools, s.release());
}

// maxClassId rises as soon as ClassID is read. A class with ClassID 12 and no GlobalID is dropped,
// yet the next class id will be at least 13.
void ReadClass(const Element& item, OwnSchoolWalk& out)
{
    Owned<Class> c(NewClass(), FreeClass);
    for (const Element* e = item.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name(), v = ReplyValue(*e);
        if (name == "ClassID")
            c->CID = IdNumber(v, name, out.maxClassId);
        else if (name == "GlobalID")
            c->GbID = ReplyNumber(v, name);
        else if (name == "Desig")
            c->ClassName.setUtf8(v);
        else if (name == "GradeID")
            c->GradeID = ReplyNumber(v, name);
        else if (name == "SchoolID")
            c->ScID = ReplyNumber(v, name);
        else if (name == "TeacherID")
            c->TcID = ReplyNumber(v, name);
    }
    if (c->CID >= 1 && c->GbID >= 1) LinkAtTail(out.classes, c.release());
}

// ClassID and SchoolID are references here: they are stored as read, raise no maximum and are not
// compared with the classes or schools of the reply.
void ReadTeacher(const Element& item, OwnSchoolWalk& out)
{
    Owned<Teacher> t(NewTeacher(), FreeTeacher);
    for (const Element* e = item.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name(), v = ReplyValue(*e);
        if (name == "TeacherID")
            t->TcID = IdNumber(v, name, out.maxTeacherId);
        else if (name == "GlobalID")
            t->GbID = ReplyNumber(v, name);
        else if (name == "Name")
            t->Name.setUtf8(v);
        else if (name == "LastName")
            t->Last.setUtf8(v);
        else if (name == "ClassID")
            t->CID = ReplyNumber(v, name);
        else if (name == "SchoolID")
            t->ScID = ReplyNumber(v, name);
    }
    if (t->TcID >= 1 && t->GbID >= 1) LinkAtTail(out.teachers, t.release());
}

// A repeated StudentID is not noticed here, since a reader sees one element at a time;
// WalkOwnSchoolReply checks the list at its end.
void ReadStudent(const Element& item, OwnSchoolWalk& out)
{
    Owned<Student> s(NewStudent(), FreeStudent);
    for (const Element* e = item.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name(), v = ReplyValue(*e);
        if (name == "StudentID")
            s->SID = IdNumber(v, name, out.maxStudentId);
        else if (name == "GlobalID")
            s->GbID = ReplyNumber(v, name);
        else if (name == "Name")
            s->Name.setUtf8(v);
        else if (name == "LastName")
            s->Last.setUtf8(v);
        else if (name == "ClassID")
            s->CID = ReplyNumber(v, name);
        else if (name == "SchoolID")
            s->ScID = ReplyNumber(v, name);
        else if (name == "ZembrikID")
            s->ZembrikID = ReplyNumber(v, name);
    }
    if (s->SID >= 1 && s->GbID >= 1) LinkAtTail(out.students, s.release());
}

} // namespace

// Finds only the records that StageOwnSchoolWalk did not move: all of them after a refusal or an
// error, none after staging.
OwnSchoolWalk::~OwnSchoolWalk()
{
    FreeList(schools, FreeSchool);
    FreeList(classes, FreeClass);
    FreeList(students, FreeStudent);
    FreeList(teachers, FreeTeacher);
}

void WalkOwnSchoolReply(const tinyxml2::XMLElement& root, OwnSchoolWalk& out)
{
    for (const Element* e = root.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name();
        if (name == "Result") {
            if (ReplyNumber(ReplyValue(*e), name) == 0) {
                out.refused = true;
                // Leaves before the check on student ids. Records linked from earlier elements
                // stay in `out` beside the refused flag.
                return;
            }
            out.succeeded = true;
        } else if (name == "School")
            ReadSchool(*e, out);
        else if (name == "Class")
            ReadClass(*e, out);
        else if (name == "Teacher")
            ReadTeacher(*e, out);
        else if (name == "Student")
            ReadStudent(*e, out);
    }
    // Needs the complete student list, as two students with one id may stand anywhere in the
    // reply.
    RefuseRepeatedStudentIds(out);
}

int StageOwnSchoolWalk(ListRegistry& lists, OwnSchoolWalk& walk)
{
    // Keeps ids given out later clear of the downloaded ones: a counter at 12 and a largest id of
    // 40 give 41.
    RaiseNextId(lists.NextMyClassId, walk.maxClassId);
    RaiseNextId(lists.NextMyTeacherId, walk.maxTeacherId);
    RaiseNextId(lists.NextMyStudentId, walk.maxStudentId);
    // Taken now because the moves below leave the list empty.
    const int schools = walk.schools.count;
    // Takes the head each time, so records arrive in reply order. Each is unlinked before it is
    // appended, so it never stands in two lists and the walk's destructor cannot reach it.
    auto move = [](auto& from, auto append, ListRegistry& r) {
        while (auto* record = from.head) {
            Unlink(from, record);
            // The record must reach `append` without a link to its former neighbours.
            record->next = record->prev = nullptr;
            append(r, record);
        }
    };
    move(walk.schools, AppendDownloadedSchool, lists);
    move(walk.classes, AppendDownloadedClass, lists);
    move(walk.students, AppendDownloadedStudent, lists);
    move(walk.teachers, AppendDownloadedTeacher, lists);
    return schools;
}

// Lost students take precedence: their number, a shortened list of their numbers and the list
// counts go into one text. The other text, with the counts alone, serves only when no student is
// lost.
std::u16string OwnSchoolLossQuestion(const OwnSchoolLoss& loss)
{
    if (loss.lostNumbers.empty())
        return FormatUiText(GetText(kFewerRecordsQuestionText), {OwnListCountsText(loss.counts)});
    return FormatUiText(GetText(kLostStudentsQuestionText),
                        {static_cast<std::int64_t>(loss.lostNumbers.size()), ShortNumberList(loss.lostNumbers),
                         OwnListCountsText(loss.counts)});
}

} // namespace zembrik
