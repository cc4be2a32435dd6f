/*
 * Turns a reply about own exams into a list of effects, then plays that list into the registry.
 * The walk touches no shared list: it builds detached exams and removal orders inside
 * OwnExamsWalk, and ApplyOwnExamsWalk later hands the exams over and carries out the removals. The
 * readers pick children by element name, skip names they do not know, and hold each section,
 * subsection, answer key and exam in an Owned pointer, so a WebError in the middle of one frees
 * it. RaiseNextId is also used by the own school reply.
 */
#include "web/own_exam_reply.h"

#include "web/exam_reply_parts.h"
#include "web/reply_values.h"
#include "web/service_endpoint.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <string>
#include <utility>

namespace zembrik {

// Frees the exams that no one took over, as after a refusal or a WebError. ApplyOwnExamsWalk sets
// each pointer to null as it hands the exam on, so an exam in the registry is not freed here.
OwnExamsWalk::~OwnExamsWalk()
{
    for (OwnExamEffect& e : effects)
        if (e.staged != nullptr) FreeExam(e.staged);
}

// The counter only grows: with next 5, id 9 gives 10 and id 3 leaves 5. At INT_MAX it stops there
// instead of wrapping.
void RaiseNextId(int& next, int id)
{
    if (id >= next) next = id < INT_MAX ? id + 1 : INT_MAX;
}

namespace {

using Element = tinyxml2::XMLElement;
using exam_reply::ForChildren;
using exam_reply::PublishedFlag;
using exam_reply::ReadInstance;
using exam_reply::ReadItem;
using exam_reply::SessionOfGroup;

// Narrows without a range check, so a number past the byte range wraps: 300 becomes 44.
std::int8_t ByteOf(int value) { return static_cast<std::int8_t>(value); }

// Strict reading of a real number. The whole text must convert, so "1.5x", " 1.5" and "1,5" throw;
// the separator is a point in every locale.
double ReplyReal(std::string_view text, std::string_view element)
{
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        throw WebError("element " + std::string(element) + " holds no number");
    return value;
}

// SsnCnt, SsnGrp and Sections may come in any order, while the slot to fill is known only once
// SsnGrp is read, so the values wait in locals. With SsnCnt 3 before SsnGrp 2, the first child
// writes nothing and the second stores count 3 in the session of group 2. Without a positive group
// nothing is stored.
void ReadSessionInfo(const Element& info, Exam& exam)
{
    int count = 0, group = 0;
    // Points into the document's own text, so it stays good for the whole loop without a copy.
    std::string_view sections;
    for (const Element* e = info.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name(), v = ReplyValue(*e);
        if (name == "SsnCnt")
            count = ReplyNumber(v, name);
        else if (name == "SsnGrp")
            group = ReplyNumber(v, name);
        else if (name == "Sections")
            sections = v;
        else
            continue;
        // Written after every child, so a later group moves the values on.
        if (group > 0) {
            SsnInfo* s = SessionOfGroup(exam, group);
            s->SsnCnt = ByteOf(count);
            s->SsnGrp = group;
            // ReplyInts writes only the fields the text has, so values of an earlier pass must go
            // first: "1,2" has to leave the rest at 0.
            std::fill(std::begin(s->Sections), std::end(s->Sections), 0);
            ReplyInts(s->Sections, sections);
        }
    }
}

void ReadSection(const Element& item, Exam& exam)
{
    Owned<Section> section(NewSection(), FreeSection);
    for (const Element* e = item.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name(), v = ReplyValue(*e);
        if (name == "SectionID")
            section->SectionID = ReplyNumber(v, name);
        else if (name == "Session")
            section->Session = ReplyNumber(v, name);
        else if (name == "NumQS")
            section->NumQS = ReplyNumber(v, name);
        else if (name == "Name")
            section->Name.setUtf8(v);
        else if (name == "Weight")
            section->Weight = ReplyReal(v, name);
        else if (name == "ScholarshipWeight") {
            const double w = ReplyReal(v, name);
            // The test is negated so that a NaN, which fails both comparisons, throws as well.
            // Converting a double that int cannot hold is undefined, so the range is checked
            // before the cast, which then cuts the fraction: 12.7 becomes 12.
            if (!(w > -2147483648.0 && w < 2147483648.0)) throw WebError("ScholarshipWeight out of range");
            section->ScholarshipWeight = static_cast<int>(w);
        } else if (name == "SubSect") {
            Owned<SubSect> sub(NewSubSect(), [](SubSect* s) { delete s; });
            for (const Element* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
                const std::string_view cn = c->Name(), cv = ReplyValue(*c);
                if (cn == "ID")
                    sub->ID = ReplyNumber(cv, cn);
                else if (cn == "NumQS")
                    sub->NumQS = ReplyNumber(cv, cn);
                else if (cn == "Name")
                    sub->Name.setUtf8(cv);
            }
            // release() runs only when the subsection is kept; otherwise its Owned pointer deletes
            // it at the end of this branch.
            if (sub->ID >= 1 && sub->NumQS >= 1) AppendSubSect(section.get(), sub.release());
        }
    }
    // A section without a positive id and question count is dropped silently, not treated as an
    // error.
    if (section->SectionID >= 1 && section->NumQS >= 1) AppendSection(&exam, section.release());
}

void ReadAnswerKey(const Element& item, Exam& exam)
{
    Owned<AnswerKey> key(NewAnswerKey(), [](AnswerKey* k) { delete k; });
    for (const Element* e = item.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name(), v = ReplyValue(*e);
        // Booklet 0 converts without an error, yet the test at the end of this method then drops
        // the key. A booklet past the last one throws and ends the walk.
        if (name == "Set")
            key->Set = ReplyBooklet(v, name);
        else if (name == "Len")
            key->Len = ReplyNumber(v, name);
        else if (name == "OEs")
            key->OEs = ReplyNumber(v, name);
        else if (name == "TEs")
            key->TEs = ReplyNumber(v, name);
        else if (name == "SEs")
            key->SEs = ReplyNumber(v, name);
        else if (name == "QWs")
            key->QWs = ReplyNumber(v, name);
        else if (name == "Answers")
            key->Answers.setUtf8(v);
        else if (name == "Order") {
            // For each of the four lists, its mere presence sets the matching flag to 1, whatever
            // a flag element said before. A flag element that follows the list overwrites it
            // again, so the order of the children counts.
            ReplyInts(key->Order, v);
            key->OEs = 1;
        } else if (name == "Topics") {
            ReplyInts(key->Topics, v);
            key->TEs = 1;
        } else if (name == "Subsects") {
            ReplyInts(key->Subsects, v);
            key->SEs = 1;
        } else if (name == "Qweights") {
            ReplyDoubles(key->Qweights, v);
            key->QWs = 1;
        }
    }
    if (key->Set >= 1 && key->Len >= 1) AppendAnswerKey(&exam, key.release());
}

// One exam element; the removal mark goes to `remove`, every EID to `maxEid`.
void ReadOwnExam(const Element& item, Exam& exam, int& remove, int& maxEid)
{
    for (const Element* e = item.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name(), v = ReplyValue(*e);
        // Converts only when called, so text elements such as Name never reach ReplyNumber and
        // cannot throw. CreatedSchoolId goes round it with LenientNumber: there a bad text gives 0
        // and the exam is still read.
        auto number = [&] { return ReplyNumber(v, name); };
        if (name == "EID") {
            exam.EID = number();
            // Stands before maxEid is raised, so maxEid + 1 always fits the counter. RaiseNextId
            // could only stop at this same number.
            if (exam.EID == INT_MAX) throw WebError("EID leaves no id after it");
            if (exam.EID > maxEid) maxEid = exam.EID;
        } else if (name == "IID")
            exam.IID = number();
        else if (name == "Name")
            exam.ExamName.setUtf8(v);
        else if (name == "Info")
            exam.Info.setUtf8(v);
        else if (name == "GradeID")
            exam.GradeID = ByteOf(number());
        else if (name == "CourseID")
            exam.CrsID = ByteOf(number());
        else if (name == "Evaluation")
            exam.Evaluation = ByteOf(number());
        else if (name == "SUC")
            exam.SUC = number();
        else if (name == "Published")
            exam.Published = number();
        else if (name == "DeletedFromInternet")
            exam.DeletedFromInternet = number();
        else if (name == "Locked")
            exam.Locked = number();
        else if (name == "SsnCnt") {
            // A count given directly on the exam belongs to session group 1. A later SsnInfo of
            // that group overwrites it.
            const int count = number();
            SessionOfGroup(exam, 1)->SsnCnt = ByteOf(count);
        } else if (name == "Sessions")
            ForChildren(*e, "SsnInfo", [&](const Element& s) { ReadSessionInfo(s, exam); });
        else if (name == "CreatedBy")
            exam.CreatedBy = number();
        else if (name == "CreatedName")
            exam.CreatedName.setUtf8(v);
        else if (name == "CreatedLastName")
            exam.CreatedLastName.setUtf8(v);
        else if (name == "CreatedSchoolId")
            exam.CreatedSchoolId = LenientNumber(v);
        else if (name == "ATTID")
            exam.ATTID = number();
        else if (name == "GlobalID")
            exam.GlobalID = number();
        else if (name == "MHavremontEID")
            exam.MHavremontEID = number();
        else if (name == "MHavremontIID")
            exam.MHavremontIID = number();
        else if (name == "NumWPT")
            exam.NumWPT = number();
        else if (name == "Type")
            exam.MyType = ByteOf(number());
        else if (name == "DeleteThis")
            remove = number();
        else if (name == "Section")
            ReadSection(*e, exam);
        else if (name == "Fib") {
            // ReadItem may return null, and then nothing is appended; otherwise the question is
            // handed to the exam. Essay follows the same rule.
            if (Fib* fib = ReadItem<Fib>(*e, "Numblanks", &Fib::Numblanks)) AppendFibQuestion(&exam, fib);
        } else if (name == "Essay") {
            if (Essay* essay = ReadItem<Essay>(*e, "NumRubrikItems", &Essay::NumRubrikItems))
                AppendEssayQuestion(&exam, essay);
        } else if (name == "AnswerKey")
            ReadAnswerKey(*e, exam);
        else if (name == "MyInstance")
            ReadInstance(*e, exam, PublishedFlag::Ignored);
    }
}

} // namespace

// A zero Result ends the walk at once, but effects of earlier elements stay in `out`, so `refused`
// and a filled list can occur together. A reply without any Result leaves both flags false.
void WalkOwnExamsReply(const tinyxml2::XMLElement& root, OwnExamsWalk& out)
{
    for (const Element* e = root.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name();
        if (name == "Result") {
            // An empty Result does not count as 0: ReplyNumber throws.
            if (ReplyNumber(ReplyValue(*e), name) == 0) {
                out.refused = true;
                return;
            }
            out.succeeded = true;
        } else if (name == "MyExam") {
            Owned<Exam> exam(NewExam(), FreeExam);
            // Stays 0 when the exam has no DeleteThis; any other value turns the exam into a
            // removal.
            int remove = 0;
            ReadOwnExam(*e, *exam, remove, out.maxEid);
            if (remove != 0) {
                // Own-exam EIDs are this computer's numbers: only the GlobalID names the exam.
                if (exam->GlobalID >= 1) out.effects.push_back({nullptr, exam->GlobalID});
            } else if (exam->EID >= 1)
                out.effects.push_back({exam.release(), 0});
        }
    }
}

int ApplyOwnExamsWalk(ListRegistry& lists, OwnExamsWalk& walk, const std::function<void(Exam*)>& beforeRemove)
{
    // Done before any exam is added or the callback runs, so an id taken from then on lies past
    // those in the reply. A maxEid of 0 leaves a positive counter alone.
    RaiseNextId(lists.NextMyExamId, walk.maxEid);
    int changes = 0;
    for (OwnExamEffect& e : walk.effects) {
        if (e.staged != nullptr) {
            // The pointer is nulled in the same step that passes the exam on, so the walk's
            // destructor cannot free it a second time.
            AppendDownloadedExam(lists, std::exchange(e.staged, nullptr));
            ++changes;
        } else if (Exam* local = FindMyExamByGlobalId(lists, e.removeGlobalId)) {
            // Must come before RemoveMyExam: the callback still gets a living exam, and the
            // pointer is dead afterwards. A GlobalID with no own exam is skipped and not counted,
            // so two staged exams and one such removal return 2.
            if (beforeRemove) beforeRemove(local);
            RemoveMyExam(lists, local);
            ++changes;
        }
    }
    // Makes a second call on the same walk change nothing and return 0.
    walk.effects.clear();
    return changes;
}

} // namespace zembrik
