/*
 * Generates an exam with answer sheets and turns registry records into the XML texts of service
 * replies. An exam made here can be linked into a list and passed to the exams reply, which joins
 * one element per exam; the school and topic tree replies read their own record lists, and the
 * course tree is generated straight from a seed. All XML is appended in document order to one
 * growing string, so the order of the calls is the order of the elements. Each reply closes with a
 * Result of 1 inside its root element.
 */
#include "datagen/own_service_replies.h"

#include "datagen/draws.h"
#include "datagen/turkish_names.h"
#include "model/topic_tree_upload.h"
#include "model/utf.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <type_traits>

namespace zembrik::datagen {

namespace {

// Works on UTF-8 bytes. The three characters replaced are ASCII and cannot occur inside a
// multi-byte sequence, so Turkish letters pass through whole. Quotes are left alone because the
// text goes into element content, not attributes.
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

// Without a precision, to_chars gives the shortest text that reads back as the same double, with a
// point in every locale: 0.05 stays "0.05" and 1.0 becomes "1".
std::string Number(double v)
{
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : "0";
}

// Appends to one string and keeps no record of open elements, so each open() needs its matching
// close() in the right place.
class Xml {
public:
    void open(const char* name) { (out += '<') += name, out += '>'; }
    void close(const char* name) { (out += "</") += name, out += '>'; }
    void value(const char* name, long long v) { raw(name, std::to_string(v)); }
    void text(const char* name, std::u16string_view v) { raw(name, Escaped(v)); }
    // Writes the value unescaped. It fits numbers, joined number lists and text that is already
    // encoded; names and other free text go through text().
    void raw(const char* name, const std::string& v)
    {
        open(name);
        out += v;
        close(name);
    }
    std::string out;
};

// Joins the first n values with commas and gives an empty string for n = 0. Floating-point values
// go through Number, because std::to_string would cut them to six decimals.
template <class T>
std::string Joined(const T* values, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i > 0) s += ',';
        if constexpr (std::is_floating_point_v<T>)
            s += Number(values[i]);
        else
            s += std::to_string(values[i]);
    }
    return s;
}

// Serves both Fib and Essay. The requires test is settled at compile time: a record with a
// Numblanks member writes that, another must have NumRubrikItems or the call does not compile.
template <class T>
void WriteItem(Xml& x, const char* item, const T& r)
{
    x.open(item);
    x.value("Section", r.Section);
    x.value("Index", r.Index);
    if constexpr (requires { r.Numblanks; })
        x.value("Numblanks", r.Numblanks);
    else
        x.value("NumRubrikItems", r.NumRubrikItems);
    x.value("Set", r.Set);
    x.value("Type", r.Type);
    x.text("Answer", r.Answer.view());
    x.close(item);
}

} // namespace

// Returns an exam that is not linked into any list, so the caller has to place it. The students
// are appended to the registry here, with ids from firstStudent to firstStudent + sheets - 1 and
// no check for ids already present. The answer keys are drawn before the sheets, so a different
// sheet count leaves the keys and the earlier sheets unchanged.
Exam* SharedOwnExam(ListRegistry& lists, std::uint64_t seed, int globalId, int questions, int sheets, int firstStudent)
{
    Draws d(seed);
    Exam* exam = NewExam();
    exam->EID = globalId;
    exam->GlobalID = globalId;
    exam->MHavremontEID = 7000 + globalId;
    // The ampersand here and the angle brackets in the next text reach the XML escaped, since both
    // fields are written with text().
    exam->ExamName.assign(u"Ortak Deneme & Tekrar");
    exam->Info.assign(u"Paylaşılan <sınav> " + Utf8ToUtf16(std::to_string(globalId)));
    exam->GradeID = 11;
    exam->MyType = 2;
    exam->Evaluation = 1;
    exam->NumWPT = 4;
    exam->ATTID = 1;
    exam->CreatedBy = 42;
    exam->CreatedName.assign(u"Ayşe");
    exam->CreatedLastName.assign(u"Kaya");
    exam->CreatedSchoolId = 3;
    // Must come before the count is used: it limits the indexes into the key's arrays below, and a
    // count of 0 would make the remainder in Order divide by zero.
    questions = std::clamp(questions, 1, kMaxKeyQuestions);
    // Rounds up to sections of 50: 120 questions give (120 + 49) / 50 = 3 sections, with 50, 50
    // and 20 questions.
    const int sections = (questions + 49) / 50;
    for (int s = 0; s < sections; ++s) {
        Section* section = NewSection();
        section->SectionID = s + 1;
        section->Session = 1;
        section->NumQS = std::min(50, questions - 50 * s);
        section->Name.assign(std::u16string(u"Bölüm ") + static_cast<char16_t>(u'1' + s));
        section->Weight = 1.0 / sections;
        SubSect* sub = NewSubSect();
        // Section 1 gets subsection 101, section 2 gets 201. The key's Subsects below work out the
        // same ids from the question index, so the two formulas have to change together.
        sub->ID = section->SectionID * 100 + 1;
        sub->NumQS = section->NumQS;
        sub->Name.assign(u"Alt");
        AppendSubSect(section, sub);
        AppendSection(exam, section);
    }
    SsnInfo* session = NewSession();
    session->SsnGrp = 1;
    session->SsnCnt = 1;
    // Sections beyond the session's slots are not listed, and unused slots keep what NewSession
    // gave them.
    for (int s = 0; s < sections && s < kSessionSectionSlots; ++s) session->Sections[s] = s + 1;
    AppendSession(exam, session);
    for (int b = 1; b <= 4; ++b) {
        AnswerKey* key = NewAnswerKey();
        key->Set = b;
        key->Len = questions;
        std::u16string letters;
        for (int i = 0; i < questions; ++i) letters += static_cast<char16_t>(u'A' + d.below(5));
        key->Answers.assign(letters);
        // These four values switch on the Order, Topics, Subsects and Qweights lists in
        // MyExamElement, which leaves out a list whose value is 0.
        key->OEs = 1;
        key->TEs = 1;
        key->SEs = 1;
        key->QWs = 1;
        for (int i = 0; i < questions; ++i) {
            // Set 1 keeps the plain order and the others are shuffled by a formula without draws.
            // With 10 questions, set 2 starts 2, 9, 6, 3, 0. Steps of 7 reach each position once
            // as long as the count is not a multiple of 7.
            key->Order[i] = b == 1 ? i : (i * 7 + b) % questions;
            key->Topics[i] = 1000 + i % 37;
            key->Subsects[i] = (i / 50 + 1) * 100 + 1;
            // One divided by the size of the question's own section, so each section adds up to 1.
            // With 120 questions, index 110 is in the third section of 20 and weighs 0.05.
            key->Qweights[i] = 1.0 / std::min(50, questions - 50 * (i / 50));
        }
        AppendAnswerKey(exam, key);
    }
    Fib* fib = NewFib();
    fib->Section = 1;
    fib->Index = 2;
    fib->Numblanks = 3;
    fib->Type = 1;
    fib->Answer.assign(u"42");
    AppendFibQuestion(exam, fib);
    Essay* essay = NewEssay();
    essay->Section = 1;
    essay->Index = 3;
    essay->NumRubrikItems = 5;
    essay->Answer.assign(u"100,75,50,25,0");
    AppendEssayQuestion(exam, essay);

    ExamInstance* instance = NewExamInstance();
    instance->InstanceID = 1;
    instance->CTS = 1765000000u + static_cast<std::uint32_t>(globalId);
    for (int k = 0; k < sheets; ++k) {
        Student* student = NewStudent();
        student->SID = firstStudent + k;
        student->ZembrikID = 1000 + k;
        student->Name.setUtf8(FirstNames()[static_cast<std::size_t>(d.below(static_cast<int>(FirstNames().size())))]);
        student->Last.setUtf8(LastNames()[static_cast<std::size_t>(d.below(static_cast<int>(LastNames().size())))]);
        AppendStudent(lists, student);
        Scan* scan = NewScan();
        scan->SID = student->SID;
        scan->Set = 1 + d.below(4);
        std::u16string answers;
        // About one answer in ten is blank. A blank uses one draw and a letter two, and the text
        // is as long as the key.
        for (int i = 0; i < questions; ++i) answers += d.chance(0.1) ? u' ' : static_cast<char16_t>(u'A' + d.below(5));
        scan->Answers.assign(answers);
        Fib* f = NewFib();
        // Section 1 and index 2 match the exam's own Fib above, which ties the sheet's answer to
        // that question.
        f->Section = 1;
        f->Index = 2;
        f->Numblanks = 3;
        f->Type = 1;
        f->Answer.assign(Utf8ToUtf16(std::to_string(d.below(100))));
        AppendScanFib(scan, f);
        AppendScan(instance, scan);
    }
    AppendExamInstance(exam, instance);
    return exam;
}

// Writes one exam as a complete element and changes nothing in it. Several element names differ
// from the fields behind them: CourseID comes from CrsID, Type from MyType, a scan's UID from SID
// and an instance's Timestamp from CTS.
std::string MyExamElement(const Exam& exam)
{
    Xml x;
    x.open("MyExam");
    x.value("EID", exam.EID);
    x.value("IID", exam.IID);
    x.text("Name", exam.ExamName.view());
    x.text("Info", exam.Info.view());
    x.value("GradeID", exam.GradeID);
    x.value("CourseID", exam.CrsID);
    x.value("Evaluation", exam.Evaluation);
    x.value("SUC", exam.SUC);
    x.value("Published", exam.Published);
    x.value("DeletedFromInternet", exam.DeletedFromInternet);
    x.value("Locked", exam.Locked);
    x.open("Sessions");
    for (const SsnInfo* s = exam.sessions.head; s != nullptr; s = s->next) {
        x.open("SsnInfo");
        x.value("SsnCnt", s->SsnCnt);
        x.value("SsnGrp", s->SsnGrp);
        // Writes all slots, including unused ones, so the list has the same length for every
        // session.
        x.raw("Sections", Joined(s->Sections, kSessionSectionSlots));
        x.close("SsnInfo");
    }
    x.close("Sessions");
    x.value("CreatedBy", exam.CreatedBy);
    x.text("CreatedName", exam.CreatedName.view());
    x.text("CreatedLastName", exam.CreatedLastName.view());
    x.value("CreatedSchoolId", exam.CreatedSchoolId);
    x.value("ATTID", exam.ATTID);
    x.value("GlobalID", exam.GlobalID);
    x.value("MHavremontEID", exam.MHavremontEID);
    x.value("MHavremontIID", exam.MHavremontIID);
    x.value("NumWPT", exam.NumWPT);
    x.value("Type", exam.MyType);
    for (const Section* s = exam.sections.head; s != nullptr; s = s->next) {
        x.open("Section");
        x.value("SectionID", s->SectionID);
        x.value("Session", s->Session);
        x.value("NumQS", s->NumQS);
        x.text("Name", s->Name.view());
        x.raw("Weight", Number(s->Weight));
        x.value("ScholarshipWeight", s->ScholarshipWeight);
        for (const SubSect* sub = s->subsections.head; sub != nullptr; sub = sub->next) {
            x.open("SubSect");
            x.value("ID", sub->ID);
            x.value("NumQS", sub->NumQS);
            x.text("Name", sub->Name.view());
            x.close("SubSect");
        }
        x.close("Section");
    }
    for (const Fib* f = exam.fibs.head; f != nullptr; f = f->next) WriteItem(x, "Fib", *f);
    for (const Essay* e = exam.essays.head; e != nullptr; e = e->next) WriteItem(x, "Essay", *e);
    for (const AnswerKey* k = exam.answerKeys.head; k != nullptr; k = k->next) {
        // The lists below are cut at KeyLength(), while the Len element carries the stored field
        // as it is.
        const int len = KeyLength(*k);
        x.open("AnswerKey");
        x.value("Set", k->Set);
        x.value("Len", k->Len);
        x.text("Answers", k->Answers.view());
        if (k->OEs != 0) x.raw("Order", Joined(k->Order, len));
        x.value("OEs", k->OEs);
        if (k->TEs != 0) x.raw("Topics", Joined(k->Topics, len));
        x.value("TEs", k->TEs);
        if (k->SEs != 0) x.raw("Subsects", Joined(k->Subsects, len));
        x.value("SEs", k->SEs);
        if (k->QWs != 0) x.raw("Qweights", Joined(k->Qweights, len));
        x.value("QWs", k->QWs);
        x.close("AnswerKey");
    }
    for (const ExamInstance* i = exam.instances.head; i != nullptr; i = i->next) {
        x.open("MyInstance");
        x.value("IID", i->InstanceID);
        x.value("Timestamp", i->CTS);
        for (const Scan* s = i->scans.head; s != nullptr; s = s->next) {
            x.open("Scan");
            x.value("UID", s->SID);
            x.value("Set", s->Set);
            x.text("Answers", s->Answers.view());
            // The wrapper element is written only when the scan has such answers; Essays below
            // works the same way.
            if (!s->fibs.empty()) {
                x.open("Fibs");
                for (const Fib* f = s->fibs.head; f != nullptr; f = f->next) WriteItem(x, "Fib", *f);
                x.close("Fibs");
            }
            if (!s->essays.empty()) {
                x.open("Essays");
                for (const Essay* e = s->essays.head; e != nullptr; e = e->next) WriteItem(x, "Essay", *e);
                x.close("Essays");
            }
            x.close("Scan");
        }
        x.close("MyInstance");
    }
    x.close("MyExam");
    return x.out;
}

// The elements arrive finished and escaped, so they are joined as they are. An empty list gives a
// root with just the Result.
std::string MyExamsReply(const RecordList<Exam>& exams)
{
    std::string out = "<MyExams>";
    for (const Exam* e = exams.head; e != nullptr; e = e->next) out += MyExamElement(*e);
    return out + "<Result>1</Result></MyExams>";
}

// Reads the registry's own-school lists, the My... ones, and writes all schools first, then
// classes, teachers and students. Records refer to each other by local id.
std::string MySchoolReply(const ListRegistry& lists)
{
    Xml x;
    x.open("SchoolData");
    // Keeps a positive global id and makes one up otherwise: a student with id 12 and none stored
    // gets 5012. The made-up ids are per kind of record, so school 1 and class 1 can both be 5001.
    const auto gb = [](int gbId, int id) { return gbId > 0 ? gbId : 5000 + id; };
    for (const School* s = lists.MySchools.head; s != nullptr; s = s->next) {
        x.open("School");
        x.value("SchoolID", s->ScID);
        x.value("GlobalID", gb(s->GbID, s->ScID));
        x.text("Name", s->Name.view());
        x.value("Type", s->Type);
        x.close("School");
    }
    for (const Class* c = lists.MyClasses.head; c != nullptr; c = c->next) {
        x.open("Class");
        x.value("ClassID", c->CID);
        x.value("GlobalID", gb(c->GbID, c->CID));
        x.text("Desig", c->ClassName.view());
        x.value("GradeID", c->GradeID);
        x.value("SchoolID", c->ScID);
        x.value("TeacherID", c->TcID);
        x.close("Class");
    }
    for (const Teacher* t = lists.MyTeachers.head; t != nullptr; t = t->next) {
        x.open("Teacher");
        x.value("TeacherID", t->TcID);
        x.value("GlobalID", gb(t->GbID, t->TcID));
        x.text("Name", t->Name.view());
        x.text("LastName", t->Last.view());
        x.value("ClassID", t->CID);
        x.value("SchoolID", t->ScID);
        x.close("Teacher");
    }
    for (const Student* s = lists.MyStudents.head; s != nullptr; s = s->next) {
        x.open("Student");
        x.value("StudentID", s->SID);
        x.value("GlobalID", gb(s->GbID, s->SID));
        x.text("Name", s->Name.view());
        x.text("LastName", s->Last.view());
        x.value("ClassID", s->CID);
        x.value("SchoolID", s->ScID);
        x.value("ZembrikID", s->ZembrikID);
        x.close("Student");
    }
    x.raw("Result", "1");
    x.close("SchoolData");
    return x.out;
}

// Sends each tree's text in numbered pieces of at most chunkUnits UTF-16 units, and chunkUnits
// must be above 0. Every piece repeats the tree's ids and flags along with the total.
std::string TopicTreeReply(const RecordList<TopicTree>& trees, std::u16string_view keyText, std::size_t chunkUnits)
{
    Xml x;
    x.open("TopicTreeData");
    for (const TopicTree* t = trees.head; t != nullptr; t = t->next) {
        const std::u16string text = TopicTreeText(*t, false);
        // There is always at least one piece. With 4 units a piece, 10 units give 4, 4 and 2; 8
        // units give 4, 4 and an empty last one. The last start is never past the end of the text,
        // so substr does not throw.
        const std::size_t n = text.size() / chunkUnits + 1;
        for (std::size_t k = 0; k < n; ++k) {
            x.open("TopicListItem");
            x.value("ItemId", t->ItemID);
            x.value("TotalSeqNum", static_cast<long long>(n));
            x.value("SeqNum", static_cast<long long>(k) + 1);
            x.value("Locked", t->Locked);
            x.value("GlobalID", t->GlobalID);
            x.value("Deleted", t->Deleted);
            // Each piece is enciphered on its own and written without escaping.
            x.raw("ChunkData",
                  EncipherTopicChunk(std::u16string_view(text).substr(k * chunkUnits, chunkUnits), keyText));
            x.close("TopicListItem");
        }
    }
    x.raw("Result", "1");
    x.close("TopicTreeData");
    return x.out;
}

// Builds the whole tree from its counts. The seed affects just the item types; names and ids come
// from the counters.
std::string CourseTreeReply(std::uint64_t seed, int grades, int courses, int items)
{
    Draws d(seed);
    Xml x;
    x.open("HavremontCourseTreeData");
    int topicId = 1;
    for (int g = 0; g < grades; ++g) {
        x.open("Grade");
        x.text("Grade", Utf8ToUtf16(std::to_string(g + 5) + ". Sınıf"));
        x.value("GradeID", g + 8);
        x.open("Courses");
        for (int c = 0; c < courses; ++c) {
            x.open("Course");
            // Grade index 0 has courses 101, 102 and so on, the next grade 201, 202. Ids stay
            // distinct up to 100 courses a grade.
            x.value("CourseID", (g + 1) * 100 + c + 1);
            x.text("Name", Utf8ToUtf16("Ders " + std::to_string(c + 1)));
            x.open("Topics");
            for (int i = 0; i < items; ++i) {
                // A type 1 item opens each course's list; later ones go down or back up.
                const int type = i == 0 ? 1 : 1 + d.below(4);
                x.open("Topic");
                x.value("Deleted", 0);
                x.text("Desc", Utf8ToUtf16("Konu " + std::to_string(topicId)));
                x.value("ItemType", type);
                // Raised after the description above has used it, so "Konu 7" has id 7. The
                // counter runs on across courses and grades, which keeps topic ids unique in the
                // whole reply.
                x.value("TopicId", topicId++);
                x.close("Topic");
            }
            x.close("Topics");
            x.close("Course");
        }
        x.close("Courses");
        x.close("Grade");
    }
    x.raw("Result", "1");
    x.close("HavremontCourseTreeData");
    return x.out;
}

} // namespace zembrik::datagen
