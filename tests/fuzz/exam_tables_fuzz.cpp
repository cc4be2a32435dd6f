// Any bytes as an own-exam text table and as a semicolon exam file: both are
// read from UTF-16 lines; every exam built must stay within its fields.

#include "imports/exam_import.h"
#include "imports/semicolon_exams.h"
#include "imports/utf16_lines.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Builds column titles that are all different, so a title stands for one column only.
zembrik::ExamTableTexts Texts()
{
    zembrik::ExamTableTexts t;
    for (int n = 0; n < zembrik::kExamSheetColumns; ++n) {
        std::u16string& title = t.titles[static_cast<std::size_t>(n)];
        title = u"T";
        // The two letters count in base 26, the low one first: n = 0 gives "Taa", n = 1 "Tba" and
        // n = 27 "Tbb".
        title += static_cast<char16_t>(u'a' + n % 26);
        title += static_cast<char16_t>(u'a' + n / 26);
    }
    t.words = {u"Hz", u"Pre", u"U"};
    t.unnamedExam = u"Exam";
    t.sectionWord = u"Section";
    return t;
}

void Check(const zembrik::Exam& e)
{
    for (const zembrik::AnswerKey* k = e.answerKeys.head; k != nullptr; k = k->next) {
        // Bounds Len before the loop below uses it to index Order. The head key comes first, so
        // its own Len is proved before it serves as a limit.
        if (k->Len < 0 || k->Len > zembrik::kMaxKeyQuestions) std::abort();
        // Order entries point into the questions of the first key: if that has 20, each must be 0
        // to 19. Keys with OEs of 0 or a Set of 1 or less are not checked.
        for (int i = 0; i < k->Len && k->OEs != 0 && k->Set > 1; ++i)
            if (k->Order[i] < 0 || k->Order[i] >= e.answerKeys.head->Len) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const zembrik::ExamTableTexts texts = Texts();
    const auto lines = zembrik::SplitUtf16Lines(std::string_view(reinterpret_cast<const char*>(data), size));
    const zembrik::ExamImport table = zembrik::ReadExamTextLines(lines.lines, texts);
    for (const auto& e : table.exams) Check(*e);
    const zembrik::SemicolonImport simple = zembrik::ReadSemicolonLines(lines.lines, u"Section");
    for (const auto& e : simple.exams) Check(*e);
    return 0;
}
