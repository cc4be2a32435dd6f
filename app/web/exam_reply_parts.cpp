/*
 * Reads one sitting element of a reply, with its sheets and their fill-in and open-ended items,
 * into records hung on an exam, and finds or makes the exam's session of a group. ReadInstance
 * passes each sheet element to ReadSheet, which passes the items to ReadItem. Sittings and sheets
 * stay in an owning pointer until their fields are read and join their parent only with an id of
 * at least 1, so a number that throws midway leaves no half-read record attached.
 */
#include "web/exam_reply_parts.h"

#include "model/exam_lookups.h"

namespace zembrik::exam_reply {

namespace {

using Element = tinyxml2::XMLElement;

void ReadSheet(const Element& item, ExamInstance& instance)
{
    Owned<Scan> scan(NewScan(), FreeScan);
    for (const Element* e = item.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name(), v = ReplyValue(*e);
        if (name == "UID")
            scan->SID = ReplyNumber(v, name);
        else if (name == "Set")
            scan->Set = ReplyBooklet(v, name);
        else if (name == "Answers")
            scan->Answers.setUtf8(v);
        else if (name == "Fibs")
            ForChildren(*e, "Fib", [&](const Element& f) {
                // ReadItem gives null for an item lacking an index or a section of at least 1, and
                // the sheet then goes on without it.
                if (Fib* fib = ReadItem<Fib>(f, "Numblanks", &Fib::Numblanks)) AppendScanFib(scan.get(), fib);
            });
        else if (name == "Essays")
            ForChildren(*e, "Essay", [&](const Element& f) {
                if (Essay* essay = ReadItem<Essay>(f, "NumRubrikItems", &Essay::NumRubrikItems))
                    AppendScanEssay(scan.get(), essay);
            });
    }
    if (scan->SID >= 1) AppendScan(&instance, scan.release());
}

} // namespace

SsnInfo* SessionOfGroup(Exam& exam, int group)
{
    // Looking first keeps one record per group: a second call with the same group returns the
    // session the first one appended.
    if (SsnInfo* s = FindSession(&exam, group)) return s;
    SsnInfo* s = NewSession();
    s->SsnGrp = group;
    AppendSession(&exam, s);
    return s;
}

void ReadInstance(const Element& item, Exam& exam, PublishedFlag published)
{
    Owned<ExamInstance> instance(NewExamInstance(), FreeExamInstance);
    for (const Element* e = item.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name(), v = ReplyValue(*e);
        if (name == "IID")
            instance->InstanceID = ReplyNumber(v, name);
        else if (name == "Timestamp")
            instance->CTS = static_cast<std::uint32_t>(ReplyNumber(v, name));
        else if (name == "Published" && published == PublishedFlag::Read)
            exam.Published = ReplyNumber(v, name);
        else if (name == "Scan")
            ReadSheet(*e, *instance);
    }
    // release() gives up ownership at the moment of appending; a sitting whose id stayed below 1
    // is freed on return instead.
    if (instance->InstanceID >= 1) AppendExamInstance(&exam, instance.release());
}

} // namespace zembrik::exam_reply
