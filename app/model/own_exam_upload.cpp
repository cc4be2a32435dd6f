/*
 * Writes an own exam as XML texts and compares it with the staged copy. BuildMyExamChunks selects
 * the sheets, settles chunk size and number of chunks, and has CopyUploadChunks call
 * BuildMyExamChunk for the chunk numbers; each text repeats the definition and adds its slice of
 * the sheets. Without an instance there is one text that holds the definition alone.
 * MyExamDiffersFromDownload stands apart from the writing: it runs Differ over chosen fields, and
 * the first unequal one settles the answer.
 */
#include "model/own_exam_upload.h"

#include "model/exam_results_upload.h"
#include "model/number_text.h"
#include "model/upload_copies.h"
#include "model/xml_line_writer.h"

#include <algorithm>
#include <cmath>

namespace zembrik {

namespace {

// A comma goes before each value but the first, so 4, 0, 7 gives "4,0,7" and n of 0 gives an empty
// text.
std::string JoinInts(const int* values, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (i > 0) out += ',';
        out += FormatInt(values[i]);
    }
    return out;
}

// Eight decimals each, with a point whatever the locale: 1.5 and 0.25 give
// "1.50000000,0.25000000". The comma can part the values just because none is written with a
// decimal comma.
std::string JoinDoubles(const double* values, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (i > 0) out += ',';
        out += FormatFixed(values[i], 8);
    }
    return out;
}

void WriteSection(XmlLineWriter& out, const Section& s)
{
    out.open("Section", 2);
    out.integer("SectionID", 3, s.SectionID);
    out.integer("Session", 3, s.Session);
    out.integer("NumQS", 3, s.NumQS);
    out.text("Name", 3, s.Name.view());
    // Weights of zero or below are left out instead of written as 0; a NaN fails the test too and
    // is left out.
    if (s.Weight > 0.0) out.real("Weight", 3, s.Weight);
    if (s.ScholarshipWeight > 0) out.integer("ScholarshipWeight", 3, s.ScholarshipWeight);
    for (const SubSect* sub = s.subsections.head; sub != nullptr; sub = sub->next) {
        out.open("SubSect", 4);
        out.integer("ID", 5, sub->ID);
        out.integer("NumQS", 5, sub->NumQS);
        out.text("Name", 5, sub->Name.view());
        out.close("SubSect", 4);
    }
    out.close("Section", 2);
}

// Fib and Essay share this layout except for the name of their count, so the caller passes that
// name and the value.
template <class T>
void WriteItem(XmlLineWriter& out, const char* element, const char* countName, const T& item, int count)
{
    out.open(element, 2);
    out.integer("Section", 3, item.Section);
    out.integer("Index", 3, item.Index);
    out.integer(countName, 3, count);
    out.integer("Set", 3, item.Set);
    out.integer("Type", 3, item.Type);
    out.text("Answer", 3, item.Answer.view());
    out.close(element, 2);
}

void WriteKey(XmlLineWriter& out, const AnswerKey& k, int attid)
{
    // KeyLength bounds how many entries are read from the key's arrays, while the Len element
    // carries the stored field.
    const int len = KeyLength(k);
    out.open("AnswerKey", 2);
    out.plain("Section", 3, "*");
    out.integer("Set", 3, k.Set);
    out.integer("Len", 3, k.Len);
    out.text("Answers", 3, k.Answers.view());
    out.integer("OEs", 3, k.OEs);
    // Each list follows its own switch: the number goes out in any case, the list just when the
    // number is not 0. With OEs 1 and a length of 3, an Order starting 2, 1, 3 is written as
    // "2,1,3".
    if (k.OEs != 0) out.plain("Order", 3, JoinInts(k.Order, len));
    out.integer("TEs", 3, k.TEs);
    if (k.TEs != 0) {
        const std::string topics = JoinInts(k.Topics, len);
        out.plain("Topics", 3, topics);
        if (attid == 1) out.plain("AltTopics", 3, topics);
    }
    out.integer("SEs", 3, k.SEs);
    if (k.SEs != 0) out.plain("Subsects", 3, JoinInts(k.Subsects, len));
    out.integer("QWs", 3, k.QWs);
    if (k.QWs != 0) out.plain("Qweights", 3, JoinDoubles(k.Qweights, len));
    out.close("AnswerKey", 2);
}

// A real that is no number differs from everything, itself included.
bool SameReal(double a, double b) { return !std::isnan(a) && !std::isnan(b) && a == b; }

// The member pointer lets one template compare Numblanks for fibs and NumRubrikItems for essays.
// Items are paired by position, so swapping two unlike items counts as a difference.
template <class T>
bool SameItems(const ChildList<T>& a, const ChildList<T>& b, int T::*count)
{
    for (const T *x = a.head, *y = b.head; x != nullptr && y != nullptr; x = x->next, y = y->next)
        if (x->Answer.view() != y->Answer.view() || x->Section != y->Section || x->Index != y->Index ||
            x->*count != y->*count || x->Set != y->Set || x->Type != y->Type)
            return false;
    return true;
}

bool Differ(const Exam& x, const Exam& d)
{
    // The counts of keys and sections are compared before the lists are walked, so the pairwise
    // loops over them below meet lists of equal length.
    if (x.ExamName.view() != d.ExamName.view() || x.Info.view() != d.Info.view() || x.GradeID != d.GradeID ||
        x.CrsID != d.CrsID || x.Type != d.Type || x.MyType != d.MyType || x.Evaluation != d.Evaluation ||
        x.answerKeys.count != d.answerKeys.count || x.sections.count != d.sections.count || x.NumWPT != d.NumWPT ||
        x.SUC != d.SUC || x.Published != d.Published || x.Locked != d.Locked)
        return true;
    if (x.sessions.empty() != d.sessions.empty()) return true;
    // Both heads exist here, since the line above has returned when just one of the lists is
    // empty.
    if (!x.sessions.empty() && x.sessions.head->SsnCnt != d.sessions.head->SsnCnt) return true;
    if (x.DeletedFromInternet != d.DeletedFromInternet || x.ATTID != d.ATTID) return true;
    for (const AnswerKey *a = x.answerKeys.head, *b = d.answerKeys.head; a != nullptr && b != nullptr;
         a = a->next, b = b->next)
        if (a->Answers.view() != b->Answers.view() || a->Section != b->Section || a->Set != b->Set ||
            a->OEs != b->OEs || a->TEs != b->TEs || a->SEs != b->SEs)
            return true;
    for (const Section *a = x.sections.head, *b = d.sections.head; a != nullptr && b != nullptr;
         a = a->next, b = b->next)
        if (a->Name.view() != b->Name.view() || a->SectionID != b->SectionID || a->NumQS != b->NumQS ||
            a->subsections.count != b->subsections.count || !SameReal(a->Weight, b->Weight))
            return true;
    return !SameItems(x.fibs, d.fibs, &Fib::Numblanks) || !SameItems(x.essays, d.essays, &Essay::NumRubrikItems);
}

} // namespace

std::string BuildMyExamChunk(const Exam& exam, bool forceUnlock, int chunkSize, int total, int seq,
                             const ExamInstance* instance, const std::vector<const Scan*>& sheets)
{
    XmlLineWriter out;
    out.declaration();
    out.open("ExamResults", 0);
    out.open("MyExam", 1);
    out.integer("EID", 2, exam.EID);
    out.integer("TotalSeqNum", 2, total);
    out.integer("SeqNum", 2, seq);
    out.integer("GlobalID", 2, exam.GlobalID);
    out.integer("MHavremontEID", 2, exam.MHavremontEID);
    out.integer("MHavremontIID", 2, exam.MHavremontIID);
    out.integer("Type", 2, exam.MyType);
    out.integer("Evaluation", 2, exam.Evaluation);
    out.text("Name", 2, exam.ExamName.view());
    out.text("Info", 2, exam.Info.view());
    out.integer("GradeID", 2, exam.GradeID);
    out.integer("NumWPT", 2, exam.NumWPT);
    out.integer("Published", 2, exam.Published);
    out.integer("DeletedFromInternet", 2, exam.DeletedFromInternet);
    out.integer("Locked", 2, exam.Locked);
    out.open("Sessions", 3);
    for (const SsnInfo* s = exam.sessions.head; s != nullptr; s = s->next) {
        out.open("SsnInfo", 4);
        out.integer("SsnCnt", 5, s->SsnCnt);
        out.integer("SsnGrp", 5, s->SsnGrp);
        out.plain("Sections", 5, JoinInts(s->Sections, kSessionSectionSlots));
        out.close("SsnInfo", 4);
    }
    out.close("Sessions", 3);
    // Left out entirely when not asked for, rather than written as 0.
    if (forceUnlock) out.plain("ForceUnlock", 2, "1");
    out.integer("CreatedBy", 3, exam.CreatedBy);
    out.text("CreatedName", 3, exam.CreatedName.view());
    out.text("CreatedLastName", 3, exam.CreatedLastName.view());
    out.integer("CreatedSchoolId", 3, exam.CreatedSchoolId);
    out.integer("SUC", 2, exam.SUC);
    out.integer("ATTID", 3, exam.ATTID);
    for (const Section* s = exam.sections.head; s != nullptr; s = s->next) WriteSection(out, *s);
    for (const Fib* f = exam.fibs.head; f != nullptr; f = f->next) WriteItem(out, "Fib", "Numblanks", *f, f->Numblanks);
    for (const Essay* e = exam.essays.head; e != nullptr; e = e->next)
        WriteItem(out, "Essay", "NumRubrikItems", *e, e->NumRubrikItems);
    for (const AnswerKey* k = exam.answerKeys.head; k != nullptr; k = k->next) WriteKey(out, *k, exam.ATTID);
    if (instance != nullptr) {
        out.open("MyInstance", 2);
        out.integer("IID", 3, instance->InstanceID);
        out.unsignedInteger("Timestamp", 3, instance->CTS);
        const std::size_t size = static_cast<std::size_t>(chunkSize);
        // seq counts from 1; 0 would wrap around in the unsigned product. With 320 sheets and size
        // 150, chunk 3 runs from 300 to min(320, 450), so it holds the last 20.
        const std::size_t first = size * static_cast<std::size_t>(seq - 1);
        const std::size_t end = std::min(sheets.size(), first + size);
        for (std::size_t i = first; i < end; ++i) WriteScanElement(out, *sheets[i]);
        out.close("MyInstance", 2);
    }
    out.close("MyExam", 1);
    out.close("ExamResults", 0);
    return out.take();
}

OwnExamUpload BuildMyExamChunks(const ListRegistry& r, const Exam& exam, bool forceUnlock, const ExamInstance* instance,
                                int& chunkSize, const std::filesystem::path& logFolder)
{
    OwnExamUpload upload;
    std::vector<const Scan*> sheets;
    int size = kDefaultUploadChunkSize;
    int total = 1;
    if (instance != nullptr) {
        if (chunkSize <= 0) chunkSize = kDefaultUploadChunkSize;
        size = chunkSize;
        sheets = UploadingScans(r, nullptr, exam, *instance);
        const std::size_t n = sheets.size(), c = static_cast<std::size_t>(size);
        // Rounds up: 301 sheets at 150 give 450 / 150 = 3 chunks, 300 give 449 / 150 = 2. No
        // sheets still give one chunk, because the exam itself has to go.
        total = n == 0 ? 1 : static_cast<int>((n + c - 1) / c);
        upload.itemCount = static_cast<int>(n) + 1;
    }
    // The lambda refers to locals, so it may be called only while this function runs. A failure
    // comes back in upload.result.
    upload.result = CopyUploadChunks(
        total, logFolder, "ExamResults",
        [&](int seq) { return BuildMyExamChunk(exam, forceUnlock, size, total, seq, instance, sheets); }, upload.texts);
    return upload;
}

bool MyExamDiffersFromDownload(const ListRegistry& r, const Exam& exam)
{
    const Exam* staged = r.DownloadedExams.head;
    // False also covers the case that nothing comparable is staged, so it does not prove that the
    // service's copy is equal.
    if (staged == nullptr || staged->GlobalID != exam.GlobalID) return false;
    return Differ(exam, *staged);
}

} // namespace zembrik
