/*
 * Reads exams out of a service reply in two steps. WalkExamsReply builds Exam objects apart from
 * the lists and queues them, with the ids to remove, as effects; ApplyExamsWalk then carries the
 * queue out on the registry. An exception while reading therefore leaves the lists as they were.
 * Child elements are handled in document order, and some need values from earlier ones: Order
 * needs Length, and a subsection needs its section.
 */
#include "web/exam_reply.h"

#include "web/exam_reply_parts.h"
#include "web/reply_values.h"
#include "web/service_endpoint.h"

#include "model/exam_lookups.h"

#include <algorithm>
#include <string>
#include <utility>

namespace zembrik {

// Frees the exams still staged, as after a walk that threw or was never applied; ApplyExamsWalk
// nulls the pointers it hands over.
ExamsWalk::~ExamsWalk()
{
    for (ExamReplyEffect& e : effects)
        if (e.staged != nullptr) FreeExam(e.staged);
}

namespace {

using Element = tinyxml2::XMLElement;
using exam_reply::ForChildren;
using exam_reply::PublishedFlag;
using exam_reply::ReadInstance;
using exam_reply::ReadItem;
using exam_reply::SessionOfGroup;

// Narrows without a range check: 200 comes out as -56.
std::int8_t ByteOf(int value) { return static_cast<std::int8_t>(value); }

// Collects the values first, since the group that selects the record may come after the count or
// the sections.
void ReadSessionInfo(const Element& info, Exam& exam)
{
    int count = 0, group = 0;
    std::string_view sections;
    for (const Element* e = info.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name(), v = ReplyValue(*e);
        if (name == "SsnCnt")
            count = ReplyNumber(v, name);
        else if (name == "SsnGrp")
            group = ReplyNumber(v, name);
        else if (name == "Sections")
            sections = v;
    }
    // A missing SsnGrp leaves the group at 0, so such an entry is dropped too.
    if (group < 1) return;
    SsnInfo* s = SessionOfGroup(exam, group);
    s->SsnCnt = ByteOf(count);
    s->SsnGrp = group;
    ReplyInts(s->Sections, sections);
}

// One entry describes both a booklet's answer key and the section it belongs to, so both are
// filled side by side. The Owned holders free whatever is not released at the end, also when an
// entry of Order throws.
void ReadAnswers(const Element& entry, Exam& exam)
{
    Owned<AnswerKey> key(NewAnswerKey(), [](AnswerKey* k) { delete k; });
    Owned<Section> section(NewSection(), FreeSection);
    for (const Element* e = entry.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name(), v = ReplyValue(*e);
        if (name == "Key") {
            key->Answers.setUtf8(v);
        } else if (name == "Length") {
            key->Len = ReplyNumber(v, name);
            section->NumQS = key->Len;
        } else if (name == "Section") {
            key->Section = ReplyNumber(v, name);
            section->SectionID = key->Section;
        } else if (name == "SectionWeight") {
            section->Weight = LenientDouble(v);
        } else if (name == "Name") {
            section->Name.setUtf8(v);
        } else if (name == "Set") {
            key->Set = ReplyBooklet(v, name);
        } else if (name == "Order") {
            // Only the questions known so far take a value.
            int values[kMaxKeyQuestions] = {};
            const int n = ReplyInts(values, v);
            // Len is capped only at the end of the function, so it may still be negative or too
            // large for the arrays here.
            const int len = std::clamp(key->Len, 0, kMaxKeyQuestions);
            for (int i = 0; i < len && i < n; ++i) {
                // Stored, an entry outside the key would make the database
                // file refuse to load.
                if (values[i] < 1 || values[i] > len)
                    throw WebError("element Order names question " + std::to_string(values[i]) +
                                   ", outside the key's " + std::to_string(len));
                // The reply counts questions from 1, the key from 0: entries 3, 1, 2 under a
                // Length of 3 are stored as 2, 0, 1.
                key->Order[i] = values[i] - 1;
            }
            // Marks that the element was present, even if it held fewer values than Length; TEs
            // and QWs are set the same way.
            key->OEs = 1;
        } else if (name == "Topics") {
            ReplyInts(key->Topics, v);
            key->TEs = 1;
        } else if (name == "Qweights") {
            ReplyDoubles(key->Qweights, v);
            key->QWs = 1;
        }
    }
    // Only booklet 1 brings the section along; the other booklets of that section would otherwise
    // append it again.
    if (key->Set == 1 && section->SectionID >= 1 && section->NumQS >= 1) AppendSection(&exam, section.release());
    if (key->Set >= 1 && key->Len >= 1) {
        key->Len = std::min(key->Len, kMaxKeyQuestions);
        AppendAnswerKey(&exam, key.release());
    }
}

// Looks the section up among those already in the exam, so the AnswerKey element must come before
// Subsections; a subsection whose section is not found is dropped.
void ReadSubsection(const Element& item, Exam& exam)
{
    Owned<SubSect> sub(NewSubSect(), [](SubSect* s) { delete s; });
    Section* section = nullptr;
    for (const Element* e = item.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name(), v = ReplyValue(*e);
        if (name == "Name")
            sub->Name.setUtf8(v);
        else if (name == "NumQs")
            sub->NumQS = ReplyNumber(v, name);
        else if (name == "Section")
            section = FindSectionById(&exam, ReplyNumber(v, name));
        else if (name == "Subsection")
            sub->ID = ReplyNumber(v, name);
        else if (name == "Offset")
            sub->Offset = ReplyNumber(v, name);
    }
    if (section == nullptr || sub->ID < 1) return;
    // Only the key's positions take an id, whatever the offset says.
    const long long first = std::max<long long>(sub->Offset, 0);
    // Added in 64 bits so that a huge offset cannot overflow. Offset -2 with NumQS 5 gives first 0
    // and last 3, so positions 0 to 2 take the id.
    const long long last = std::min<long long>(static_cast<long long>(sub->Offset) + sub->NumQS, kMaxKeyQuestions);
    for (AnswerKey* k = exam.answerKeys.head; k != nullptr; k = k->next) {
        if (k->Section == section->SectionID)
            for (long long i = first; i < last; ++i) k->Subsects[i] = sub->ID;
        k->SEs = 1;
    }
    AppendSubSect(section, sub.release());
}

// One exam element; the removal mark goes to `remove`.
void ReadExam(const Element& item, ExamsReader reader, Exam& exam, int& remove)
{
    // Gates the tail of the chain below: with another reader, the elements from Published on are
    // skipped.
    const bool details = reader == ExamsReader::Details;
    for (const Element* e = item.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name(), v = ReplyValue(*e);
        // Parses on demand, so text elements such as Name never go through ReplyNumber.
        auto number = [&] { return ReplyNumber(v, name); };
        if (name == "EID")
            exam.EID = number();
        else if (name == "IID")
            exam.IID = number();
        else if (name == "Name")
            exam.ExamName.setUtf8(v);
        else if (name == "Info")
            exam.Info.setUtf8(v);
        else if (name == "GradeID")
            exam.GradeID = ByteOf(number());
        else if (name == "CourseID")
            exam.CrsID = ByteOf(number());
        else if (name == "Type")
            exam.Type = ByteOf(number());
        else if (name == "Evaluation")
            exam.Evaluation = ByteOf(number());
        else if (name == "SUC")
            exam.SUC = number();
        else if (name == "GlobalID")
            exam.GlobalID = number();
        else if (name == "MHavremontEID")
            exam.MHavremontEID = number();
        else if (name == "MHavremontIID")
            exam.MHavremontIID = number();
        else if (name == "WCRatio")
            exam.NumWPT = number();
        else if (name == "DeleteThis")
            remove = number();
        else if (name == "SsnCnt") {
            // A count given directly on the exam goes to group 1, the group that an SsnInfo with
            // SsnGrp 1 also addresses.
            const int count = number();
            SsnInfo* s = SessionOfGroup(exam, 1);
            s->SsnCnt = ByteOf(count);
        } else if (name == "Sessions")
            ForChildren(*e, "SsnInfo", [&](const Element& s) { ReadSessionInfo(s, exam); });
        else if (name == "AnswerKey")
            ForChildren(*e, "Answers", [&](const Element& a) { ReadAnswers(a, exam); });
        else if (name == "Subsections")
            ForChildren(*e, "Subsection", [&](const Element& s) { ReadSubsection(s, exam); });
        else if (name == "Fibs")
            ForChildren(*e, "Fib", [&](const Element& f) {
                if (Fib* fib = ReadItem<Fib>(f, "Numblanks", &Fib::Numblanks)) AppendFibQuestion(&exam, fib);
            });
        else if (name == "Essays")
            ForChildren(*e, "Essay", [&](const Element& f) {
                if (Essay* essay = ReadItem<Essay>(f, "NumRubrikItems", &Essay::NumRubrikItems))
                    AppendEssayQuestion(&exam, essay);
            });
        else if (!details)
            continue;
        else if (name == "Published")
            exam.Published = number();
        else if (name == "CreatedBy")
            exam.CreatedBy = number();
        else if (name == "CreatedName")
            exam.CreatedName.setUtf8(v);
        else if (name == "CreatedLastName")
            exam.CreatedLastName.setUtf8(v);
        else if (name == "CreatedSchoolId")
            exam.CreatedSchoolId = number();
        else if (name == "DeletedFromInternet")
            exam.DeletedFromInternet = number();
        else if (name == "Locked")
            exam.Locked = number();
        else if (name == "ATTID")
            exam.ATTID = number();
        else if (name == "Instance" || name == "HavremontInstance")
            ReadInstance(*e, exam, PublishedFlag::Read);
    }
}

} // namespace

// Appends to out.effects in reply order. A Result of 0 sets refused and ends the walk at once, but
// effects queued before it stay in out.
void WalkExamsReply(const tinyxml2::XMLElement& root, ExamsReader reader, ExamsWalk& out)
{
    for (const Element* e = root.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name();
        if (name == "Result") {
            if (ReplyNumber(ReplyValue(*e), name) == 0) {
                out.refused = true;
                return;
            }
            // Set for the Details reader alone; with another reader, a false succeeded says
            // nothing about the reply.
            if (reader == ExamsReader::Details) out.succeeded = true;
        } else if (name == "Exams") {
            for (const Element* item = e->FirstChildElement("Exam"); item; item = item->NextSiblingElement("Exam")) {
                Owned<Exam> exam(NewExam(), FreeExam);
                int remove = 0;
                ReadExam(*item, reader, *exam, remove);
                // A removal needs just the id: EID 12 with DeleteThis 1 queues {nullptr, 12}, and
                // the holder frees the exam that was read. Without the mark the exam itself is
                // queued with removeEID 0. An EID below 1 queues nothing either way.
                if (remove != 0) {
                    if (exam->EID >= 1) out.effects.push_back({nullptr, exam->EID});
                } else if (exam->EID >= 1)
                    out.effects.push_back({exam.release(), 0});
            }
        }
    }
}

// Returns how many effects changed the lists. A new exam, a removal of a known id and a removal of
// an unknown one give 2.
int ApplyExamsWalk(ListRegistry& lists, ExamsWalk& walk, const std::function<void(Exam*)>& beforeRemove)
{
    int changes = 0;
    for (ExamReplyEffect& e : walk.effects) {
        if (e.staged != nullptr) {
            // The pointer is nulled before the call, so the walk's destructor cannot free an exam
            // that has been handed over.
            AppendDownloadedExam(lists, std::exchange(e.staged, nullptr));
            ++changes;
        } else if (Exam* local = FindExam(lists, e.removeEID)) {
            // Runs while the exam is still in the lists, so the callback can drop its references
            // to it.
            if (beforeRemove) beforeRemove(local);
            RemoveExam(lists, local);
            ++changes;
        }
    }
    // Makes a second call on the same walk a no-op that returns 0.
    walk.effects.clear();
    return changes;
}

} // namespace zembrik
