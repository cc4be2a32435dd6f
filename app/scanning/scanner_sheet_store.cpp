/*
 * Turns the parsed fields of one read into a change of the in-memory lists and reports what
 * happened in a result record. StoreScannerRead looks up the school first, then the exam, the
 * sitting and the student, and returns early with `missing` set when the school, exam or student
 * cannot be found. BuildSheetFromScannerRead then merges the answers into the student's sheet; the
 * helpers here decide whether the sheet keeps its booklet and whether it stays in the sitting.
 */
#include "scanning/scanner_sheet_store.h"

#include "model/list_registry.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "scoring/scanner_sheet.h"

#include <algorithm>

namespace zembrik {
namespace {

constexpr UiTextRef kFieldCutText{"NoForm", "ScannerFieldTexts", 0, "dsdd"};

// The limit counts UTF-16 units after conversion, not bytes of the UTF-8 text, so a letter of two
// bytes takes one place.
std::u16string Bounded(const std::string& utf8, std::size_t most)
{
    std::u16string text = Utf8ToUtf16(utf8);
    if (text.size() > most) text.resize(most);
    return text;
}

bool AllBlankAnswers(const Scan* sheet)
{
    for (char16_t c : sheet->Answers.view())
        if (c != u'_') return false;
    return true;
}

// Walks the sections in list order with a running offset into the one answer string: with sections
// of 40 and 30 questions, the first covers places 0 to 39 and the second 40 to 69. Ends are
// clamped to the stored length, so a short or empty string is not read past its end. One place
// other than '_' in a section the read does not write is enough for true.
bool HoldsAnswersOutsideRead(const Exam* exam, const Scan* sheet, char16_t part, const ReadSections& chosen)
{
    int first = 0;
    int last = 0;
    GetSessionSectionRange(exam, SessionOfPartCharacter(part), 1, first, last);
    const std::u16string_view held = sheet->Answers.view();
    std::size_t start = 0;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
        const std::size_t end = std::min(held.size(), start + static_cast<std::size_t>(std::max(0, s->NumQS)));
        const bool outside = !ReadWritesSection(exam, first, last, chosen, s->SectionID);
        for (std::size_t p = start; outside && p < end; ++p)
            if (held[p] != u'_') return true;
        start = end;
    }
    return false;
}

} // namespace

std::u16string ScannerFieldCutText(const ScannerFieldCut& cut)
{
    const Section& s = *cut.section;
    return FormatUiText(GetText(kFieldCutText),
                        {std::int64_t{cut.read}, s.Name.str(), std::int64_t{cut.read + 1}, std::int64_t{s.NumQS}});
}

int BookletOfLetter(char letter) { return letter >= 'A' && letter <= 'D' ? letter - 'A' + 1 : 0; }

ScannerStoreResult StoreScannerRead(ListRegistry& lists, const ScannerParsedRead& read,
                                    const ScannerStoreContext& context)
{
    ScannerStoreResult result;
    const std::u16string answers = Bounded(read.answers, 200);
    const std::u16string examCode = Bounded(read.examCode, 30);
    const char16_t part = static_cast<char16_t>(u'0' + read.session);

    Exam* exam = FindExamByInstanceId(lists, read.instanceId);
    School* school = FindSchool(lists, read.schoolId);
    if (school == nullptr) {
        result.missing = ScannerStoreResult::Missing::School;
        return result;
    }
    if (exam == nullptr && context.currentMyExam != nullptr) {
        exam = context.currentMyExam;
        result.ownExam = true;
    }
    if (exam == nullptr) {
        result.missing = ScannerStoreResult::Missing::Exam;
        return result;
    }
    result.exam = exam;

    ExamInstance* selected = result.ownExam ? context.currentMyInstance : context.currentInstance;
    ExamInstance* instance = SittingForRead(exam, selected, context.now, context.instanceTimeText);
    result.instance = instance;

    Student* student = FindStudentByNumber(lists, read.studentNumber, read.schoolId);
    if (student == nullptr) {
        result.missing = ScannerStoreResult::Missing::Student;
        return result;
    }
    result.student = student;

    Scan* sheet = FindScan(instance, student->SID);
    const bool existed = sheet != nullptr;
    // Checked before a sheet is made, so this way out adds no sheet and does not stamp
    // LastModified.
    if (BlankReadKeepsSheet(sheet, answers)) {
        result.sheet = sheet;
        return result;
    }
    if (!existed) {
        sheet = NewScan();
        AppendScan(instance, sheet);
    }
    sheet->SID = student->SID;
    sheet->ECode.assign(examCode);
    // A sheet that holds answers of other parts keeps its booklet, and a part
    // read in another booklet is turned into its order; a read that leaves
    // nothing of the stored answers, or a sheet still unsettled, takes the
    // read's booklet.
    const bool keepBooklet = existed && sheet->Set != 0 && HoldsAnswersOutsideRead(exam, sheet, part, context.sections);
    sheet = BuildSheetFromScannerRead(exam, sheet, static_cast<char16_t>(read.set), part, 1, keepBooklet, answers,
                                      context.sections);
    result.cuts = ScannerFieldCuts(exam, part, 1, answers.size());

    instance->LastModified = context.now;
    MarkSheetsChanged(instance);
    // Tested after the merge, because answers of other parts may remain on the sheet. A sheet
    // appended above can go again here, before the unsent mark is set.
    if (AllBlankAnswers(sheet)) {
        RemoveScan(instance, sheet);
        result.removed = true;
        return result;
    }
    result.sheet = sheet;
    result.newSheet = !existed;
    if (!existed) {
        instance->SendStatus = 0;
        instance->STS.clear();
    }
    return result;
}

} // namespace zembrik
