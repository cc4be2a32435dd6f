/*
 * Turns one sitting's answer sheets into numbered XML texts for upload. BuildExamResultsChunks has
 * UploadingScans pick the sheets once, derives the chunk total from their number and hands
 * CopyUploadChunks a callback that makes the text for a given seq. BuildExamResultsText then
 * writes that chunk's slice of the picked sheets through WriteScanElement. The picked vector holds
 * plain pointers into the sitting's sheet list, so the sheets must stay in place until the texts
 * are built.
 */
#include "model/exam_results_upload.h"

#include "model/number_text.h"
#include "model/sitting_sheets.h"
#include "model/upload_copies.h"
#include "model/xml_line_writer.h"

#include <algorithm>
#include <unordered_map>

namespace zembrik {

void WriteScanElement(XmlLineWriter& out, const Scan& s)
{
    out.open("Scan", 3);
    out.plain("Section", 4, "*");
    out.integer("Set", 4, s.Set);
    out.integer("UID", 4, s.SID);
    // Birth date and code are left out when empty, while Answers is written even for a blank
    // sheet.
    if (!s.BDate.empty()) out.text("BDate", 4, s.BDate.view());
    if (!s.ECode.empty()) out.text("ECode", 4, s.ECode.view());
    out.text("Answers", 4, s.Answers.view());
    for (const Fib* f = s.fibs.head; f != nullptr; f = f->next) {
        out.open("Fib", 4);
        out.integer("Section", 5, f->Section);
        out.integer("Index", 5, f->Index);
        out.integer("Numblanks", 5, f->Numblanks);
        out.integer("Set", 5, f->Set);
        out.integer("Type", 5, f->Type);
        out.text("Answer", 5, f->Answer.view());
        out.close("Fib", 3);
    }
    for (const Essay* e = s.essays.head; e != nullptr; e = e->next) {
        out.open("Essay", 4);
        out.integer("Section", 5, e->Section);
        out.integer("Index", 5, e->Index);
        out.integer("NumRubrikItems", 5, e->NumRubrikItems);
        out.integer("Set", 5, e->Set);
        out.integer("Type", 5, e->Type);
        out.text("Answer", 5, e->Answer.view());
        out.close("Essay", 3);
    }
    out.close("Scan", 3);
}

std::vector<const Scan*> UploadingScans(const ListRegistry& r, const School* school, const Exam& exam,
                                        const ExamInstance& instance)
{
    // The school of the first student of each id, as FindStudent would find it.
    std::unordered_map<int, int> schoolOf;
    // A negative count cast to size_t would ask for an enormous reservation, hence the floor of 0.
    schoolOf.reserve(static_cast<std::size_t>(std::max(r.Students.count, 0)));
    // try_emplace keeps the entry already there, so with a duplicate SID the first student in the
    // list decides the school.
    for (const Student* s = r.Students.head; s != nullptr; s = s->next) schoolOf.try_emplace(s->SID, s->ScID);
    // A pupil's other sheets in the sitting were never scored: only the
    // counted one goes.
    const CountedSheets counted(&exam, &instance);
    std::vector<const Scan*> scans;
    for (const Scan* s = instance.scans.head; s != nullptr; s = s->next) {
        if (!counted.counts(s)) continue;
        auto student = schoolOf.find(s->SID);
        // A sheet whose SID is not on the roster is dropped even when no school is given.
        if (student == schoolOf.end()) continue;
        if (school != nullptr && student->second != school->ScID) continue;
        scans.push_back(s);
    }
    return scans;
}

std::string BuildExamResultsText(const Exam& exam, const ExamInstance* instance, const std::vector<const Scan*>& scans,
                                 int chunkSize, int total, int seq)
{
    XmlLineWriter out;
    out.declaration();
    out.open("ExamResults", 0);
    out.open("Exam", 1);
    out.integer("EID", 2, exam.EID);
    out.integer("TotalSeqNum", 2, total);
    out.integer("SeqNum", 2, seq);
    out.integer("Published", 2, exam.Published);
    out.integer("Evaluation", 2, exam.Evaluation);
    if (instance != nullptr) {
        out.open("Instance", 2);
        out.integer("IID", 3, instance->InstanceID);
        out.unsignedInteger("Timestamp", 3, instance->CTS);
        // seq counts from 1. With 320 sheets in chunks of 150, seq 2 covers indexes 150 to 299 and
        // seq 3 starts at 300, where the cap below ends it at 320.
        const std::size_t first = static_cast<std::size_t>(chunkSize) * static_cast<std::size_t>(seq - 1);
        const std::size_t end = std::min(scans.size(), first + static_cast<std::size_t>(chunkSize));
        for (std::size_t i = first; i < end; ++i) WriteScanElement(out, *scans[i]);
        out.close("Instance", 2);
    }
    out.close("Exam", 1);
    out.close("ExamResults", 0);
    return out.take();
}

ExamResultsUpload BuildExamResultsChunks(const ListRegistry& r, const School* school, const Exam& exam,
                                         const ExamInstance* instance, int& chunkSize,
                                         const std::filesystem::path& logFolder)
{
    ExamResultsUpload upload;
    std::vector<const Scan*> scans;
    int size = kDefaultUploadChunkSize;
    int total = 1;
    if (instance != nullptr) {
        // Besides being stored back for the caller, a positive size is needed as the divisor
        // below.
        if (chunkSize <= 0) chunkSize = kDefaultUploadChunkSize;
        size = chunkSize;
        scans = UploadingScans(r, school, exam, *instance);
        upload.count = static_cast<int>(scans.size());
        // Rounds up: 320 sheets at 150 give 469 / 150 = 3, and 300 give 449 / 150 = 2. A sitting
        // with no sheets to send gives 0, not the 1 used without an instance.
        total = static_cast<int>((scans.size() + static_cast<std::size_t>(size) - 1) / static_cast<std::size_t>(size));
    }
    // Each text carries the total, so it has to be known before the first one is built.
    upload.result = CopyUploadChunks(
        total, logFolder, "ExamResults",
        [&](int seq) { return BuildExamResultsText(exam, instance, scans, size, total, seq); }, upload.texts);
    return upload;
}

} // namespace zembrik
