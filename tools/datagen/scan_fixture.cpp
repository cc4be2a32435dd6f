/*
 * Builds a small repeatable data set for reading scans: one generator, seeded from the request,
 * feeds in turn the filler student numbers, the first names and the answer keys of both exams.
 * Records are linked into the caller's registry once filled, and the returned fixture holds plain
 * pointers to those same records. Because the draws share one stream, adding or moving a draw
 * changes everything drawn after it.
 */
#include "datagen/scan_fixture.h"

#include "datagen/turkish_names.h"

#include <random>
#include <set>
#include <stdexcept>

namespace zembrik::datagen {
namespace {

// Four booklets (A-D) in one question order, with random keys.
Exam* MakeExam(int eid, int iid, int questions, int grade, std::mt19937_64& rng)
{
    Exam* exam = NewExam();
    exam->EID = eid;
    exam->IID = iid;
    exam->GradeID = static_cast<std::int8_t>(grade);
    exam->ExamName.assign(u"Tarama Denemesi");
    for (int s = 1; s * 20 <= questions; ++s) {
        Section* section = NewSection();
        section->SectionID = s;
        section->NumQS = 20;
        section->ValidQS = 20;
        section->Weight = 1.0;
        section->Name.assign(u"Bölüm " + std::u16string(1, static_cast<char16_t>(u'0' + s)));
        AppendSection(exam, section);
    }
    for (int set = 1; set <= 4; ++set) {
        AnswerKey* key = NewAnswerKey();
        key->Set = set;
        // One key spans the whole exam although it names section 1: Len is the full question count
        // and the letters run on through the sections, so with 60 questions the 21st letter
        // belongs to section 2.
        key->Section = 1;
        key->Len = questions;
        std::u16string answers;
        for (int q = 0; q < questions; ++q) answers += static_cast<char16_t>(u'A' + rng() % 5);
        key->Answers.assign(answers);
        AppendAnswerKey(exam, key);
    }
    return exam;
}

} // namespace

ScanFixture MakeScanFixture(ListRegistry& lists, const ScanFixtureRequest& request)
{
    if (request.questions <= 0 || request.questions % 20 != 0)
        throw std::invalid_argument("questions: a positive multiple of 20");
    std::mt19937_64 rng(request.seed);
    ScanFixture f;
    f.school = NewSchool();
    f.school->ScID = request.schoolId;
    f.school->Name.assign(u"Tarama Koleji");
    AppendSchool(lists, f.school);
    f.cls = NewClass();
    f.cls->CID = request.schoolId * 100 + 1;
    f.cls->ScID = request.schoolId;
    f.cls->GradeID = 12;
    f.cls->ClassName.assign(u"9A");
    AppendClass(lists, f.cls);

    std::set<int> numbers;
    // Numbers are compared as integers, so "007" and "7" give one student; text that does not
    // start with a number makes std::stoi throw.
    for (const std::string& n : request.numbers) numbers.insert(std::stoi(n));
    // A repeated draw leaves the set unchanged, so filling goes on until there are classSize
    // distinct numbers; if the request already brings that many, nothing is drawn.
    std::uniform_int_distribution<int> draw(1, 9999);
    while (static_cast<int>(numbers.size()) < request.classSize) numbers.insert(draw(rng));
    const auto first = FirstNames();
    int sid = request.schoolId * 10000;
    for (int number : numbers) {
        Student* s = NewStudent();
        s->SID = ++sid;
        s->ZembrikID = number;
        s->ScID = request.schoolId;
        s->CID = f.cls->CID;
        s->Name.setUtf8(std::string(first[rng() % first.size()]));
        s->Last.assign(u"Yılmaz");
        AppendStudent(lists, s);
    }

    f.exam = MakeExam(request.instanceId + 500000, request.instanceId, request.questions, 12, rng);
    if (request.withInstance) {
        ExamInstance* instance = NewExamInstance();
        instance->InstanceID = 1;
        instance->ITS.assign(u"01.09.2026 09:00:00");
        instance->CTS = 1788253200;
        instance->SendStatus = 1;
        instance->STS.assign(u"01.09.2026 10:00:00");
        AppendExamInstance(f.exam, instance);
    }
    AppendExam(lists, f.exam);
    f.ownExam = MakeExam(request.instanceId + 600000, 0, request.questions, 12, rng);
    AppendMyExam(lists, f.ownExam);
    return f;
}

} // namespace zembrik::datagen
