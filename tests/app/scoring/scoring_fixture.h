/*
 * Assembles the objects an engine call needs, already wired together: the instance hangs on the
 * exam, and the context points at the fixture's own lists and tables. The helpers append straight
 * to these, so the order of calls is the order in the lists. Copying is disabled because the
 * context and the clock's lambda hold addresses inside the fixture, and a copy would free the same
 * exam again.
 */
#pragma once
// A small exam, roster and instance for the engine tests, with a clock the
// tests set.

#include "model/list_registry.h"
#include "scoring/scoring_context.h"

#include <string>

namespace zembrik::testing {

struct ScoringFixture {
    ListRegistry lists;
    CoefficientTables tables;
    Exam* exam = NewExam();
    ExamInstance* instance = NewExamInstance();
    ScoringContext context;
    std::int64_t clockValue = 1'700'000'000;

    ScoringFixture()
    {
        lists.followsUseMySchoolInfo = false;
        AppendExamInstance(exam, instance);
        exam->GradeID = 10;
        context.lists = &lists;
        context.tables = &tables;
        context.defaultSectionText = u"Bölüm";
        context.clock = [this] { return clockValue; };
    }
    // Frees the exam alone, since the instance was appended to it in the constructor.
    ~ScoringFixture() { FreeExam(exam); }
    ScoringFixture(const ScoringFixture&) = delete;
    ScoringFixture& operator=(const ScoringFixture&) = delete;

    Section* section(int id, int questions, double weight = 0.0)
    {
        Section* s = NewSection();
        s->SectionID = id;
        s->NumQS = questions;
        s->ValidQS = questions;
        s->Weight = weight;
        return AppendSection(exam, s);
    }

    // Without a set the key takes the next number, so the first is booklet 1 and the second
    // booklet 2. Len is measured on the stored text, after setUtf8.
    AnswerKey* key(const std::string& answers, int set = 0)
    {
        AnswerKey* k = NewAnswerKey();
        k->Answers.setUtf8(answers);
        k->Len = static_cast<int>(k->Answers.size());
        k->Set = set != 0 ? set : exam->answerKeys.count + 1;
        k->Section = 1;
        AppendAnswerKey(exam, k);
        return k;
    }

    Class* addClass(int cid, int scid, int grade = 10)
    {
        Class* c = NewClass();
        c->CID = cid;
        c->ScID = scid;
        c->GradeID = grade;
        AppendClass(lists, c);
        return c;
    }

    // ScID is taken from the class, so addClass has to come first; without a matching class it
    // stays as NewStudent left it.
    Student* student(int sid, int cid)
    {
        Student* s = NewStudent();
        s->SID = sid;
        s->CID = cid;
        for (const Class* c = lists.Classes.head; c != nullptr; c = c->next)
            if (c->CID == cid) s->ScID = c->ScID;
        AppendStudent(lists, s);
        return s;
    }

    Scan* sheet(int sid, const std::string& answers, int set = 1)
    {
        Scan* s = NewScan();
        s->SID = sid;
        s->Set = set;
        s->Answers.setUtf8(answers);
        AppendScan(instance, s);
        return s;
    }

    // A student of class `cid` with one sheet.
    Scan* sitter(int sid, int cid, const std::string& answers)
    {
        student(sid, cid);
        return sheet(sid, answers);
    }
};

// "A" x right + "B" x wrong + "_" x blank against a key of "A"s.
inline std::string Answers(int right, int wrong, int blank)
{
    return std::string(right, 'A') + std::string(wrong, 'B') + std::string(blank, '_');
}

} // namespace zembrik::testing
