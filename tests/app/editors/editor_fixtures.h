#pragma once
// Exams for the editor tests, built in code.

#include "editors/answer_key_rules.h"
#include "model/exam_ptr.h"
#include "model/exam_records.h"

#include <initializer_list>
#include <string>

namespace zembrik::test {

// Sections "S1".. with the given counts, booklet A's key `letters`.
inline ExamPtr MakeExam(std::initializer_list<int> counts, std::u16string_view letters, int suc = 0)
{
    ExamPtr exam(NewExam());
    int id = 0;
    for (int n : counts) {
        Section* s = NewSection();
        s->SectionID = ++id;
        std::u16string name = u"S";
        name.push_back(static_cast<char16_t>(u'0' + id));
        s->Name = name;
        s->NumQS = n;
        AppendSection(exam.get(), s);
    }
    exam->SUC = suc;
    if (!letters.empty()) WriteBookletAKey(exam.get(), letters);
    return exam;
}

} // namespace zembrik::test
