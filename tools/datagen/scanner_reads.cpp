/*
 * Rebuilds the text a scanner delivers for a range of sections: each section's answers are copied
 * from the sheet into a space-filled field whose width follows from the exam's evaluation kind.
 */
#include "datagen/scanner_reads.h"

#include <algorithm>

namespace zembrik::datagen {

int FormFieldWidth(int evaluation, int sectionId)
{
    struct Form {
        int kind;
        int widths[6];
    };
    static constexpr Form kForms[] = {
        {2, {40, 40, 40, 40, 0, 0}}, {3, {80, 40, 0, 0, 0, 0}},    {4, {40, 40, 40, 0, 0, 0}},
        {5, {80, 40, 0, 0, 0, 0}},   {6, {60, 20, 40, 0, 0, 0}},   {7, {120, 0, 0, 0, 0, 0}},
        {9, {40, 40, 40, 40, 0, 0}}, {10, {40, 40, 40, 40, 0, 0}}, {11, {80, 0, 0, 0, 0, 0}},
    };
    // Kind 3 gives 80 for section 1, 40 for section 2 and 0 beyond; a kind without a row gives 20
    // whatever the section.
    for (const Form& f : kForms)
        if (f.kind == evaluation) return sectionId >= 1 && sectionId <= 6 ? f.widths[sectionId - 1] : 0;
    return 20;
}

std::u16string ScannerReadText(const Exam* exam, const Scan* sheet, int first, int last)
{
    std::u16string text;
    int start = 0;
    // The start offset advances in the loop header so that skipped sections count too: with 20
    // questions each, reading section 2 alone starts at answer index 20.
    for (const Section* s = exam->sections.head; s != nullptr; start += s->NumQS, s = s->next) {
        if (s->SectionID < first || s->SectionID > last) continue;
        const int width = FormFieldWidth(exam->Evaluation, s->SectionID);
        std::u16string field(static_cast<std::size_t>(width), u' ');
        for (int e = 0; e < std::min(width, s->NumQS); ++e) {
            const char16_t c = sheet->Answers.buf[start + e];
            field[static_cast<std::size_t>(e)] = c == u'_' || c == u'\0' ? u' ' : c;
        }
        text += field;
    }
    return text;
}

} // namespace zembrik::datagen
