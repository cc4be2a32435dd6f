/*
 * Turns four linked record lists into XML texts that each hold a bounded number of records. The
 * lists count as one sequence, schools first, then classes, teachers and students, and a chunk is
 * a half-open window of positions over it. BuildSchoolDataChunks counts the records, derives the
 * number of chunks and hands CopyUploadChunks a callback that builds a chunk from its number. Each
 * chunk walks the lists again from their heads, so the lists must stay unchanged until the last
 * one is built.
 */
#include "model/school_upload.h"

#include "model/exam_results_upload.h"
#include "model/number_text.h"
#include "model/upload_copies.h"
#include "model/xml_line_writer.h"

namespace zembrik {

namespace {

// The school's code is the part of its name field past the 100 characters
// of the name.
constexpr std::size_t kSchoolNameLength = 100;

void WriteSchool(XmlLineWriter& out, const School& s)
{
    const std::u16string_view all = s.Name.view();
    out.open("School", 1);
    out.integer("SchoolID", 2, s.ScID);
    out.integer("GlobalID", 2, s.GbID);
    out.text("Name", 2, all.substr(0, kSchoolNameLength));
    // substr throws when its start lies past the end, so the length is tested first. A field of
    // 104 characters gives 100 of name and 4 of code; one of 40 gives an empty Code element.
    out.text("Code", 2, all.size() > kSchoolNameLength ? all.substr(kSchoolNameLength) : std::u16string_view());
    out.integer("Type", 2, s.Type);
    out.close("School", 1);
}

void WriteClass(XmlLineWriter& out, const Class& c)
{
    out.open("Class", 1);
    out.integer("ClassID", 2, c.CID);
    out.integer("GlobalID", 2, c.GbID);
    out.text("Desig", 2, c.ClassName.view());
    out.integer("GradeID", 2, c.GradeID);
    out.integer("SchoolID", 2, c.ScID);
    out.integer("TeacherID", 2, c.TcID);
    out.close("Class", 1);
}

void WriteTeacher(XmlLineWriter& out, const Teacher& t)
{
    out.open("Teacher", 1);
    out.integer("TeacherID", 2, t.TcID);
    out.integer("GlobalID", 2, t.GbID);
    out.text("Name", 2, t.Name.view());
    out.text("LastName", 2, t.Last.view());
    out.integer("ClassID", 2, t.CID);
    out.integer("SchoolID", 2, t.ScID);
    out.close("Teacher", 1);
}

void WriteStudent(XmlLineWriter& out, const Student& s)
{
    out.open("Student", 1);
    out.integer("StudentID", 2, s.SID);
    out.integer("GlobalID", 2, s.GbID);
    out.text("Name", 2, s.Name.view());
    out.text("LastName", 2, s.Last.view());
    out.integer("ClassID", 2, s.CID);
    out.integer("SchoolID", 2, s.ScID);
    out.integer("ZembrikID", 2, s.ZembrikID);
    out.close("Student", 1);
}

// A null list counts as empty. The stored count is used here while WriteWindow follows the next
// links, so the two must agree or the positions of the later kinds shift.
template <class T>
int Count(const RecordList<T>* list)
{
    return list != nullptr ? list->count : 0;
}

// Walks one list while counting the running position, writes the records inside [first, end) and
// stops at `end`. `written` adds up across the calls for one chunk, so the caller zeroes it
// beforehand.
template <class T, class W>
void WriteWindow(XmlLineWriter& out, const RecordList<T>* list, long long& position, long long first, long long end,
                 int& written, W write)
{
    if (list == nullptr) return;
    for (const T* r = list->head; r != nullptr && position < end; r = r->next, ++position) {
        if (position < first) continue;
        write(out, *r);
        ++written;
    }
}

} // namespace

SchoolDataLists MySchoolDataLists(const ListRegistry& r)
{
    return SchoolDataLists{&r.MySchools, &r.MyClasses, &r.MyTeachers, &r.MyStudents};
}

std::string BuildSchoolDataChunk(const SchoolDataLists& lists, int chunkSize, int total, int seq, int& written)
{
    XmlLineWriter out;
    out.declaration();
    out.open("SchoolData", 0);
    out.integer("TotalSeqNum", 1, total);
    out.integer("SeqNum", 1, seq);
    // `seq` starts at 1: with size 150, chunk 2 covers positions 150 to 299. The cast comes before
    // the product so that it is computed in 64 bits.
    const long long first = static_cast<long long>(chunkSize) * (seq - 1);
    const long long end = first + chunkSize;
    written = 0;
    long long position = 0;
    // Each kind starts at the running position its predecessors leave.
    WriteWindow(out, lists.schools, position, first, end, written, WriteSchool);
    position = Count(lists.schools);
    WriteWindow(out, lists.classes, position, first, end, written, WriteClass);
    position = Count(lists.schools) + static_cast<long long>(Count(lists.classes));
    WriteWindow(out, lists.teachers, position, first, end, written, WriteTeacher);
    // With 1 school, 12 classes and 20 teachers the first student stands at position 33.
    position = Count(lists.schools) + static_cast<long long>(Count(lists.classes)) + Count(lists.teachers);
    WriteWindow(out, lists.students, position, first, end, written, WriteStudent);
    out.close("SchoolData", 0);
    return out.take();
}

SchoolDataUpload BuildSchoolDataChunks(const SchoolDataLists& lists, int& chunkSize,
                                       const std::filesystem::path& logFolder)
{
    SchoolDataUpload upload;
    const long long n = static_cast<long long>(Count(lists.schools)) + Count(lists.classes) + Count(lists.teachers) +
                        Count(lists.students);
    upload.recordCount = static_cast<int>(n);
    // Must come before the division below, which a size of 0 would break. The reference hands the
    // corrected size back to the caller.
    if (chunkSize <= 0) chunkSize = kDefaultUploadChunkSize;
    // Rounds up: 301 records at size 150 give 450 / 150 = 3 chunks, and no records give 149 / 150
    // = 0.
    const long long total = (n + chunkSize - 1) / chunkSize;
    upload.result = CopyUploadChunks(
        static_cast<int>(total), logFolder, "SchoolData",
        [&](int seq) {
            // The callback has no use for the number of records written; BuildSchoolDataChunk
            // merely needs a place to put it.
            int written = 0;
            return BuildSchoolDataChunk(lists, chunkSize, static_cast<int>(total), seq, written);
        },
        upload.texts);
    return upload;
}

} // namespace zembrik
