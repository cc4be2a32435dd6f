/*
 * Builds exams and sheets by hand from a few values, for tests that need no generated data.
 * MakeExam comes first and returns the owner of the exam; the Add functions then append instances,
 * sheets and items to what they are given. Nothing is checked for agreement, so section lengths,
 * key texts and item indexes must fit together in the caller.
 */
#include "app/support/lists_fixture.h"

namespace zembrik::test {

ExamPtr MakeExam(int evaluation, int numWpt, const std::vector<int>& sections, const std::vector<std::u16string>& keys)
{
    ExamPtr exam(NewExam());
    exam->EID = 1;
    exam->Evaluation = static_cast<std::int8_t>(evaluation);
    exam->NumWPT = numWpt;
    exam->GradeID = 10;
    int id = 1;
    for (int n : sections) {
        Section* s = NewSection();
        s->SectionID = id;
        // The id is added as one character, so names read as numbers for ids 1 to 9.
        s->Name.assign(u"Bölüm " + std::u16string(1, static_cast<char16_t>(u'0' + id)));
        s->NumQS = n;
        AppendSection(exam.get(), s);
        ++id;
    }
    int set = 1;
    for (const std::u16string& text : keys) {
        AnswerKey* key = NewAnswerKey();
        key->Set = set++;
        // The key's length comes from its text alone, not from the section lengths: u"***A" gives
        // 4.
        key->Len = static_cast<int>(text.size());
        key->Answers.assign(text);
        AppendAnswerKey(exam.get(), key);
    }
    return exam;
}

ExamInstance* AddInstance(Exam* exam, int instanceId)
{
    ExamInstance* i = NewExamInstance();
    i->InstanceID = instanceId;
    AppendExamInstance(exam, i);
    return i;
}

Scan* AddSheet(ExamInstance* instance, int sid, int set, std::u16string_view answers)
{
    Scan* s = NewScan();
    s->SID = sid;
    s->Set = set;
    s->Answers.assign(answers);
    AppendScan(instance, s);
    return s;
}

void AddEssay(Exam* exam, int section, int index, const char* credits)
{
    Essay* e = NewEssay();
    e->Section = section;
    e->Index = index;
    e->Answer.setUtf8(credits);
    AppendEssayQuestion(exam, e);
}

void AddFib(Exam* exam, int section, int index, const char* answer)
{
    Fib* f = NewFib();
    f->Section = section;
    f->Index = index;
    f->Numblanks = 3;
    f->Type = 1;
    f->Answer.setUtf8(answer);
    AppendFibQuestion(exam, f);
}

// Builds the same shape of item as AddFib, but appends it to the sheet, as the student's answer
// and not the key's.
void AddSheetFib(Scan* sheet, int section, int index, const char* answer)
{
    Fib* f = NewFib();
    f->Section = section;
    f->Index = index;
    f->Numblanks = 3;
    f->Type = 1;
    f->Answer.setUtf8(answer);
    AppendScanFib(sheet, f);
}

} // namespace zembrik::test
