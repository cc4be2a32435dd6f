/*
 * Turns in-memory records into the XML replies of the service by walking the linked lists and
 * appending to one string. Each reply function owns an Xml writer and passes it down to the
 * helpers, so elements appear exactly in call order. The exam model keeps one key per booklet for
 * the whole exam, while the reply wants one entry per section; the helpers therefore carry a
 * running question offset through the section list, and the order of that list decides which
 * answers belong to which section. The records are only read.
 */
#include "datagen/service_replies.h"

#include "model/utf.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace zembrik::datagen {

namespace {

// Works on UTF-8 bytes one at a time, which is sound because the bytes of a multi-byte character
// never equal an ASCII one. Quotes stay as they are: the writer puts text between tags and has no
// attributes.
std::string Escaped(std::u16string_view text)
{
    std::string out;
    for (char c : Utf16ToUtf8(text)) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// std::to_chars gives the shortest text that reads back as the same double and ignores the locale,
// so 1.0 becomes "1" and 0.5 keeps its point where a locale would print a comma.
std::string Number(double v)
{
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : "0";
}

// Keeps no stack of open elements, so callers must pair each open with a close of the same name.
// Names and raw values go out unescaped; free text has to go through text().
class Xml {
public:
    void open(const char* name) { (out += '<') += name, out += '>'; }
    void close(const char* name) { (out += "</") += name, out += '>'; }
    void value(const char* name, long long v) { raw(name, std::to_string(v)); }
    void text(const char* name, std::u16string_view v) { raw(name, Escaped(v)); }
    void raw(const char* name, const std::string& v)
    {
        open(name);
        out += v;
        close(name);
    }
    std::string out;
};

// Calls value with the absolute indexes first to first + count - 1, so callers can index
// whole-exam arrays directly; a count of 0 gives an empty string.
template <class T, class F>
std::string Joined(int first, int count, F value)
{
    std::string s;
    for (int i = first; i < first + count; ++i) {
        if (i > first) s += ',';
        s += value(i);
    }
    return s;
}

// Serves both fill-in and open-ended items, of exams as well as sheets. An empty list writes
// nothing at all, not even the enclosing element.
void WriteItems(Xml& x, const char* list, const char* item, const char* countName, const auto& head)
{
    if (head == nullptr) return;
    x.open(list);
    for (auto* r = head; r != nullptr; r = r->next) {
        x.open(item);
        x.text("Answer", r->Answer.view());
        x.value("Index", r->Index);
        x.value("Section", r->Section);
        // The member the record type has picks the branch at compile time, and the other branch is
        // discarded, so neither type needs both counts. The caller's countName must suit the
        // record.
        if constexpr (requires { r->Numblanks; })
            x.value(countName, r->Numblanks);
        else
            x.value(countName, r->NumRubrikItems);
        x.value("Set", r->Set);
        x.value("Type", r->Type);
        x.close(item);
    }
    x.close(list);
}

// One booklet key cut into one entry per section.
void WriteAnswers(Xml& x, const Exam& exam, const AnswerKey& key)
{
    const std::u16string_view letters = key.Answers.view();
    int offset = 0;
    for (const Section* s = exam.sections.head; s != nullptr; s = s->next) {
        // Limits the section to the slots left in the key arrays, so the indexed reads below stay
        // within kMaxKeyQuestions.
        const int n = std::min(s->NumQS, kMaxKeyQuestions - offset);
        if (n <= 0) break;
        x.open("Answers");
        x.value("Section", s->SectionID);
        x.value("Set", key.Set);
        x.value("Length", n);
        // substr throws when the offset lies past the end, hence the test. A key text that is too
        // short gives a shorter or empty Key, while Length still states n.
        x.text("Key", offset < static_cast<int>(letters.size()) ? letters.substr(offset, n) : std::u16string_view());
        // Name and weight come from the section and not from the booklet, so they go out with
        // booklet 1 alone.
        if (key.Set == 1) {
            x.text("Name", s->Name.view());
            x.raw("SectionWeight", Number(s->Weight));
        }
        // The stored order counts from 0 over the whole exam, the reply from 1 within the section:
        // with offset 20, a stored 25 goes out as 6.
        if (key.OEs != 0)
            x.raw("Order", Joined<int>(offset, n, [&](int i) { return std::to_string(key.Order[i] - offset + 1); }));
        if (key.TEs != 0) x.raw("Topics", Joined<int>(offset, n, [&](int i) { return std::to_string(key.Topics[i]); }));
        if (key.QWs != 0) x.raw("Qweights", Joined<int>(offset, n, [&](int i) { return Number(key.Qweights[i]); }));
        x.close("Answers");
        offset += n;
    }
}

// A subsection goes out as the run of its section's questions that booklet
// A links to it: its count leaves out cancelled questions, which the run
// still spans.
void WriteSubsections(Xml& x, const Exam& exam)
{
    const AnswerKey* a = exam.answerKeys.head;
    x.open("Subsections");
    int start = 0;
    for (const Section* s = exam.sections.head; s != nullptr; s = s->next) {
        // std::clamp needs its lower bound not above the upper one; that holds because start is 0
        // or an earlier end, which was itself capped at kMaxKeyQuestions.
        const int end = std::clamp(start + s->NumQS, start, kMaxKeyQuestions);
        int offset = 0;
        for (const SubSect* sub = s->subsections.head; sub != nullptr; sub = sub->next) {
            int first = -1, last = -1;
            // Without a first booklet, or with its SEs at 0, no question is examined and first
            // stays -1, which selects the fallback below.
            for (int i = start; a != nullptr && a->SEs != 0 && i < end; ++i) {
                if (a->Subsects[i] != sub->ID) continue;
                if (first < 0) first = i;
                last = i;
            }
            // With start 20 and links at 22, 23 and 25, the run has offset 2 and length 4,
            // question 24 included. A subsection without links is placed right after the previous
            // one, with its own NumQS as length.
            const int runOffset = first < 0 ? offset : first - start;
            const int runLength = first < 0 ? sub->NumQS : last - first + 1;
            x.open("Subsection");
            x.text("Name", sub->Name.view());
            x.value("NumQs", runLength);
            x.value("Section", s->SectionID);
            x.value("Subsection", sub->ID);
            x.value("Offset", runOffset);
            x.close("Subsection");
            offset = runOffset + runLength;
        }
        start = end;
    }
    x.close("Subsections");
}

// The id is a parameter because copies of one exam may go out under different EIDs; exam.EID is
// not read here.
void WriteExam(Xml& x, const Exam& exam, int eid, const ExamsReplyOptions& o)
{
    x.open("Exam");
    x.value("EID", eid);
    x.value("IID", exam.IID);
    x.text("Name", exam.ExamName.view());
    x.text("Info", exam.Info.view());
    x.value("GradeID", exam.GradeID);
    x.value("CourseID", exam.CrsID);
    x.value("Type", exam.Type);
    x.value("Evaluation", exam.Evaluation);
    x.value("SUC", exam.SUC);
    x.value("GlobalID", exam.GlobalID);
    x.value("WCRatio", exam.NumWPT);
    if (o.details) {
        x.value("Published", exam.Published);
        x.value("ATTID", exam.ATTID);
    }
    if (!exam.sessions.empty()) {
        x.open("Sessions");
        for (const SsnInfo* s = exam.sessions.head; s != nullptr; s = s->next) {
            x.open("SsnInfo");
            x.value("SsnCnt", s->SsnCnt);
            x.value("SsnGrp", s->SsnGrp);
            x.raw("Sections",
                  Joined<int>(0, kSessionSectionSlots, [&](int i) { return std::to_string(s->Sections[i]); }));
            x.close("SsnInfo");
        }
        x.close("Sessions");
    }
    x.open("AnswerKey");
    for (const AnswerKey* k = exam.answerKeys.head; k != nullptr; k = k->next) WriteAnswers(x, exam, *k);
    x.close("AnswerKey");
    WriteSubsections(x, exam);
    WriteItems(x, "Fibs", "Fib", "Numblanks", exam.fibs.head);
    WriteItems(x, "Essays", "Essay", "NumRubrikItems", exam.essays.head);
    if (o.details) {
        for (const ExamInstance* in = exam.instances.head; in != nullptr; in = in->next) {
            x.open("Instance");
            x.value("IID", in->InstanceID);
            x.value("Timestamp", in->CTS);
            x.value("Published", exam.Published);
            int n = 0;
            // A negative maxSheets means no limit, while 0 still writes each instance but without
            // sheets.
            for (const Scan* s = in->scans.head; s != nullptr && (o.maxSheets < 0 || n < o.maxSheets);
                 s = s->next, ++n) {
                x.open("Scan");
                x.value("UID", s->SID);
                x.value("Set", s->Set);
                x.text("Answers", s->Answers.view());
                WriteItems(x, "Fibs", "Fib", "Numblanks", s->fibs.head);
                WriteItems(x, "Essays", "Essay", "NumRubrikItems", s->essays.head);
                x.close("Scan");
            }
            x.close("Instance");
        }
    }
    x.close("Exam");
}

} // namespace

std::string SchoolsReply(const ListRegistry& lists)
{
    Xml x;
    x.open("ZembrikSchools");
    x.open("Schools");
    for (const School* s = lists.Schools.head; s != nullptr; s = s->next) {
        x.open("School");
        x.value("SchoolID", s->ScID);
        x.text("Name", s->Name.view());
        x.value("Type", s->Type);
        x.close("School");
    }
    x.close("Schools");
    x.open("Classes");
    for (const Class* c = lists.Classes.head; c != nullptr; c = c->next) {
        x.open("Class");
        x.value("ClassID", c->CID);
        x.text("ClassName", c->ClassName.view());
        x.value("SchoolID", c->ScID);
        x.value("TeacherID", c->TcID);
        x.value("GradeID", c->GradeID);
        x.close("Class");
    }
    x.close("Classes");
    x.open("Students");
    for (const Student* s = lists.Students.head; s != nullptr; s = s->next) {
        x.open("Student");
        x.value("StudentID", s->SID);
        x.value("ParentID", s->PUID);
        x.text("FirstName", s->Name.view());
        x.text("LastName", s->Last.view());
        x.value("SchoolID", s->ScID);
        x.value("ClassID", s->CID);
        x.value("StudentNo", s->ZembrikID);
        x.text("NationalID", s->NatID.view());
        x.text("Username", s->Username.view());
        x.value("MyExamNotAuthorized", s->MyENA);
        if (!s->includes.empty())
            x.raw("Include", [&] {
                // The comma goes in before every entry but the first, so exam ids 7 and 9 give
                // "7,9".
                std::string t;
                for (const IncludeEntry* e = s->includes.head; e != nullptr; e = e->next)
                    (t += t.empty() ? "" : ",") += std::to_string(e->ExamID);
                return t;
            }());
        x.close("Student");
    }
    x.close("Students");
    x.open("Teachers");
    for (const Teacher* t = lists.Teachers.head; t != nullptr; t = t->next) {
        x.open("Teacher");
        x.value("TeacherID", t->TcID);
        x.text("FirstName", t->Name.view());
        x.text("LastName", t->Last.view());
        x.value("SchoolID", t->ScID);
        x.value("ClassID", t->CID);
        x.text("DisplayName", t->DName.view());
        x.text("Username", t->Username.view());
        x.close("Teacher");
    }
    x.close("Teachers");
    x.value("Result", 1);
    x.close("ZembrikSchools");
    return x.out;
}

std::string ExamsReply(const ListRegistry& lists, const ExamsReplyOptions& options)
{
    Xml x;
    x.open("ZembrikExams");
    x.value("Result", 1);
    x.open("Exams");
    // The counter runs on across copies: two exams, two copies and firstEid 100 give EIDs 100 to
    // 103. With firstEid 0 each exam keeps its own EID, so further copies repeat the same ids.
    int eid = options.firstEid;
    for (int copy = 0; copy < std::max(options.copies, 1); ++copy)
        for (const Exam* e = lists.Exams.head; e != nullptr; e = e->next)
            WriteExam(x, *e, options.firstEid > 0 ? eid++ : e->EID, options);
    x.close("Exams");
    x.close("ZembrikExams");
    return x.out;
}

} // namespace zembrik::datagen
