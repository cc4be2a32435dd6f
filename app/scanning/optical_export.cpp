/*
 * Writes the sheets of an exam sitting as fixed-column text lines and names the file they go to.
 * Both builders walk the sitting's scans, pass over sheets that CountedSheets rejects or whose
 * student is not found, and append one answer line followed by the sheet's fill-in and open-ended
 * records. The catalogue layout takes its columns from CatalogueLineLayoutOf, while the own-exam
 * layout runs the answers on without gaps. Field widths and order must match what the optical
 * readers expect, because a line has no separators.
 */
#include "scanning/optical_export.h"

#include "model/file_names.h"
#include "model/list_registry.h"
#include "model/sitting_sheets.h"
#include "model/utf.h"
#include "scanning/optical_line_layout.h"
#include "scoring/scanner_sheet.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace zembrik {
namespace {

// Widens char by char without decoding, which is right for ASCII text only.
std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

std::u16string Format(const char* format, auto... values)
{
    char buffer[128];
    // snprintf cuts the text at 127 characters, so a longer format would need a larger buffer.
    std::snprintf(buffer, sizeof buffer, format, values...);
    return Ascii(buffer);
}

// Sets 1 to 4 become A to D; another number, such as 0 for an unknown booklet, goes out as a
// blank.
char16_t BookletLetter(int set) { return set >= 1 && set <= 4 ? static_cast<char16_t>(u'A' + set - 1) : u' '; }

// A line break or other control character in a field would split its line
// and could forge a line of another sitting: it goes out as a blank.
char16_t OnLine(char16_t c) { return c < u' ' || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ? u' ' : c; }

std::u16string OnLine(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out) c = OnLine(c);
    return out;
}

std::u16string NameField(std::u16string_view name)
{
    // Starts as 14 blanks, so a short name is padded and a long one cut: "Ada" is followed by
    // eleven blanks. The columns after it depend on this width.
    std::u16string field(14, u' ');
    std::transform(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(14, name.size())),
                   field.begin(), [](char16_t c) { return OnLine(c); });
    return field;
}

char16_t AnswerAt(std::u16string_view answers, std::size_t i)
{
    // A blank answer is stored as '_' and written as a space. A position past the stored answers
    // is written the same way, so the column count holds.
    if (i >= answers.size() || answers[i] == u'_') return u' ';
    return OnLine(answers[i]);
}

// The part column of the answer-record lines: 1 for a sheet without a part.
int PartNumber() { return 1; }

template <class Record>
void AnswerRecordLines(std::u16string& text, const ChildList<Record>& records, const std::u16string& head)
{
    // Section 2, index 5, type 1 gives "12051" after the head: part, section, two digits of index,
    // type. The answer follows at its own length, as it is the last field.
    for (const Record* r = records.head; r != nullptr; r = r->next)
        text += head + Format("%d%d%02d%d", PartNumber(), r->Section, r->Index, r->Type) + OnLine(r->Answer.view()) +
                u"\r\n";
}

// The answer fields of a whole-exam line and, after the names, the answers
// they have no room for.
struct CatalogueAnswers {
    std::u16string fields;
    std::u16string tail;
};

CatalogueAnswers CatalogueAnswerFields(const Exam* exam, std::u16string_view answers)
{
    int first = 1, last = exam->sections.count;
    // Starts from the whole exam; the call sets the section range for part 0.
    GetSessionSectionRange(exam, 0, 1, first, last);
    const CatalogueLineLayout layout = CatalogueLineLayoutOf(exam, first, last);
    // Both strings begin as blanks, so columns that no section fills still keep their place in the
    // line.
    CatalogueAnswers out{std::u16string(layout.fieldsEnd - kOpticalFieldsStart, u' '),
                         std::u16string(layout.tailLength, u' ')};
    for (const OpticalSectionPlace& place : layout.sections)
        for (int p = 0; p < place.count; ++p) {
            const char16_t c = AnswerAt(answers, static_cast<std::size_t>(place.offset) + static_cast<std::size_t>(p));
            // Layout columns count from the start of the line but `fields` begins at column 20,
            // hence the subtraction. Question p goes to the field while p is below inField; with
            // inField 20, question 20 is the first in the tail.
            if (p < place.inField)
                out.fields[place.start - kOpticalFieldsStart + static_cast<std::size_t>(p)] = c;
            else
                out.tail[place.tailAt + static_cast<std::size_t>(p - place.inField)] = c;
        }
    return out;
}

} // namespace

std::u16string BuildOpticalExportText(const ListRegistry& lists, std::u16string text, const School* school,
                                      const Exam* exam, const ExamInstance* instance, int& count)
{
    // Reset before the checks, so a missing exam or sitting gives a count of 0 and leaves the text
    // as it came.
    count = 0;
    if (exam == nullptr || instance == nullptr) return text;
    const CountedSheets counted(exam, instance);
    for (const Scan* sheet = instance->scans.head; sheet != nullptr; sheet = sheet->next) {
        if (!counted.counts(sheet)) continue;
        const Student* student = FindStudent(lists, sheet->SID);
        if (student == nullptr) continue;
        if (school != nullptr && student->ScID != school->ScID) continue;
        ++count;
        // The four numbers fill 6 + 6 + 2 + 4 = 18 columns. With the blank and the booklet letter
        // that makes 20, where the answer fields begin. The widths are minimums, so a longer
        // number would push the rest of the line to the right.
        const std::u16string id = Format("%06d%06d%02d%04d", student->ScID, exam->IID, 0, student->ZembrikID);
        const CatalogueAnswers answers = CatalogueAnswerFields(exam, sheet->Answers.view());
        text += id + u' ' + BookletLetter(sheet->Set) + answers.fields + NameField(student->Name.view()) +
                NameField(student->Last.view()) + answers.tail + u"\r\n";
        AnswerRecordLines(text, sheet->fibs, id);
        AnswerRecordLines(text, sheet->essays, id);
    }
    return text;
}

std::u16string BuildMyExamOpticalExportText(const ListRegistry& lists, std::u16string text, const School* school,
                                            const Exam* exam, const ExamInstance* instance, int& count)
{
    count = 0;
    if (exam == nullptr || instance == nullptr) return text;
    // Without a key the answers run over the exam's sections.
    int length = 0;
    // The first answer key sets the length, which is the same for the whole file, so the names
    // stand in one column on each line.
    if (exam->answerKeys.head != nullptr) {
        length = exam->answerKeys.head->Len;
    } else {
        for (const Section* s = exam->sections.head; s != nullptr; s = s->next) length += s->NumQS;
    }
    const CountedSheets counted(exam, instance);
    for (const Scan* sheet = instance->scans.head; sheet != nullptr; sheet = sheet->next) {
        if (!counted.counts(sheet)) continue;
        const Student* student = FindStudent(lists, sheet->SID);
        if (student == nullptr) continue;
        int schoolId = 0;
        if (school != nullptr) {
            if (student->ScID != school->ScID) continue;
            schoolId = school->ScID;
        } else {
            // With no school given, a student whose school is not in the lists is left out, since
            // the line needs a school id.
            const School* own = FindSchool(lists, student->ScID);
            if (own == nullptr) continue;
            schoolId = own->ScID;
        }
        ++count;
        // Eleven zeros stand in for a missing national id, because the reader looks for the school
        // at column 11.
        const std::u16string prefix = student->NatID.view().empty() ? u"00000000000" : OnLine(student->NatID.view());
        const std::u16string id = prefix + Format("%05d%04d", schoolId, student->ZembrikID);
        std::u16string answers;
        for (int i = 0; i < length; ++i) answers += AnswerAt(sheet->Answers.view(), static_cast<std::size_t>(i));
        text += id;
        text += BookletLetter(sheet->Set);
        text += answers;
        text += NameField(student->Name.view());
        text += NameField(student->Last.view());
        text += u"\r\n";
        AnswerRecordLines(text, sheet->fibs, id);
        // Open-ended records get a head of their own: school, exam and number, 14 columns without
        // the national id. The reader tells them from the other lines by this shape.
        AnswerRecordLines(text, sheet->essays, Format("%05d%05d%04d", schoolId, exam->IID, student->ZembrikID));
    }
    return text;
}

std::filesystem::path OpticalExportFileName(std::u16string_view prefix, int schoolId, int examId, const std::tm& t)
{
    // Own and catalogue files alike carry the moment, so a second sitting's
    // export never replaces the first one's.
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d%02d%02d%02d.txt", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    char tail[96];
    // School 12 and exam 345 give "0001200345" before the stamp. School 0 is still written; only a
    // negative id is left out.
    if (schoolId >= 0)
        std::snprintf(tail, sizeof tail, "%05d%05d%s", schoolId, examId, stamp);
    else
        std::snprintf(tail, sizeof tail, "%05d%s", examId, stamp);
    const std::string name = CleanFileNamePart(Utf16ToUtf8(prefix)) + tail;
    // Going through u8string makes the path read the bytes as UTF-8 and not in the platform's
    // narrow encoding.
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

} // namespace zembrik
