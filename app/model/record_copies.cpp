/*
 * Matches answer sheets to answer keys, copies exams and roster records field by field, and
 * decides whether a student takes an own exam. Both detectors count equal answers per key and
 * leave the choice to BestKey; BookletOfSheet runs detection only for a sheet with no booklet of
 * its own. Child lists are rebuilt from new nodes. CopyExam and CopyStudentValues empty the
 * target's lists before reading the source's, so the two must be different records.
 */
#include "model/record_copies.h"

#include "model/list_registry.h"
#include "model/topic_maps.h"

#include "model/developer_mode.h"
#include "model/settings_records.h"

#include <algorithm>

namespace zembrik {

namespace {

constexpr int kCountedKeys = 6;

// Only a strictly higher count replaces the leader, so the first of equals stays: counts 3, 7, 7
// give 2. With no keys the loop does not run and 1 comes back.
int BestKey(const int (&counters)[kCountedKeys], int keys)
{
    int best = -1;
    int result = 1;
    for (int i = 0; i < keys; ++i) {
        if (counters[i] > best) {
            best = counters[i];
            result = i + 1;
        }
    }
    return result;
}

} // namespace

int DetectBookletSet(const Exam* exam, const Scan* scan)
{
    int counters[kCountedKeys] = {};
    int keys = 0;
    // The bound on keys stops counters from being overrun; keys moves together with key, so each
    // count belongs to the key at that position.
    for (const AnswerKey* key = exam->answerKeys.head; key != nullptr && keys < kCountedKeys; key = key->next, ++keys) {
        int n = std::min<int>(KeyLength(*key), static_cast<int>(key->Answers.capacity));
        for (int p = 0; p < n; ++p)
            if (scan->Answers.buf[p] == key->Answers.buf[p]) ++counters[keys];
    }
    return BestKey(counters, keys);
}

SheetBookletKey BookletOfSheet(const Exam* exam, const Scan* sheet)
{
    SheetBookletKey b;
    // Detection returns a position in the key list, which is then looked up as a Set number; the
    // two agree when the keys are numbered 1, 2, 3 in list order.
    b.set = sheet->Set != 0 ? sheet->Set : DetectBookletSet(exam, sheet);
    for (const AnswerKey* key = exam->answerKeys.head; key != nullptr && b.key == nullptr; key = key->next)
        if (key->Set == b.set) b.key = key;
    return b;
}

// Key positions run over the whole exam, sheet positions start at the first section asked for.
// With sections 1 to 3 of 20, 10 and 15 questions and the range 2 to 3, start is 20 and stop 45,
// so key position 25 is compared with sheet position 5. A last section that is not found leaves
// stop at 0, nothing is counted and the result is 1.
int DetectBookletSetInRange(const Exam* exam, const Scan* scan, int firstSectionId, int lastSectionId)
{
    int start = 0;
    int stop = 0;
    int first = 0;
    bool startFound = false;
    bool stopFound = false;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
        if (!startFound && s->SectionID == firstSectionId) {
            start = first;
            startFound = true;
        }
        if (!stopFound && s->SectionID == lastSectionId) {
            stop = first + s->NumQS;
            stopFound = true;
        }
        first += s->NumQS;
    }

    int counters[kCountedKeys] = {};
    int keys = 0;
    const int sheetLength = static_cast<int>(scan->Answers.capacity);
    for (const AnswerKey* key = exam->answerKeys.head; key != nullptr && keys < kCountedKeys; key = key->next, ++keys) {
        int n = std::min<int>(KeyLength(*key), static_cast<int>(key->Answers.capacity));
        for (int p = std::max(start, 0); p < n && p < stop; ++p) {
            int q = p - start;
            // A sheet shorter than the range is compared only as far as it reaches.
            if (q >= sheetLength) break;
            if (scan->Answers.buf[q] == key->Answers.buf[p]) ++counters[keys];
        }
    }
    return BestKey(counters, keys);
}

// Works in place on an existing exam: the plain fields are overwritten first, then each child list
// is freed and refilled, and the two maps are replaced last.
void CopyExam(Exam* t, Exam* s, const TopicMapBuilder& buildTopicMap)
{
    t->EID = s->EID;
    t->IID = s->IID;
    t->GlobalID = s->GlobalID;
    t->MHavremontEID = s->MHavremontEID;
    t->MHavremontIID = s->MHavremontIID;
    t->ETS = s->ETS;
    t->ExamName = s->ExamName;
    t->Info = s->Info;
    t->GradeID = s->GradeID;
    t->Type = s->Type;
    t->MyType = s->MyType;
    t->NumWPT = s->NumWPT;
    t->Evaluation = s->Evaluation;
    t->SUC = s->SUC;
    t->ATTID = s->ATTID;
    t->Published = s->Published;
    t->DeletedFromInternet = s->DeletedFromInternet;
    t->Locked = s->Locked;
    t->CreatedBy = s->CreatedBy;
    t->CreatedName = s->CreatedName;
    t->CreatedLastName = s->CreatedLastName;
    t->CreatedSchoolId = s->CreatedSchoolId;

    if (t->Type == 1 || t->Type == 2 || t->Type == 3 || t->Type == 6) {
        static constexpr struct {
            std::u16string_view code;
            std::int8_t kind;
        } kCourses[] = {{u"TRK", 1}, {u"MAT", 2}, {u"FEN", 3}, {u"SOS", 4}, {u"ING", 5}, {u"HAY", 7}, {u"DIN", 6}};
        // No break follows a match, so a later table entry overrides an earlier one: a name
        // holding both MAT and FEN ends with 3.
        for (const auto& course : kCourses)
            if (t->ExamName.view().find(course.code) != std::u16string_view::npos) t->CrsID = course.kind;
    } else {
        t->CrsID = 0;
    }

    FreeAll(t->sections, FreeSection);
    for (const Section* src = s->sections.head; src != nullptr; src = src->next) {
        Section* section = NewSection();
        section->SectionID = src->SectionID;
        section->Session = src->Session;
        section->Name = src->Name;
        section->NumQS = src->NumQS;
        section->ValidQS = src->ValidQS;
        section->Weight = src->Weight;
        section->ScholarshipWeight = src->ScholarshipWeight;
        for (const SubSect* sub = src->subsections.head; sub != nullptr; sub = sub->next) {
            SubSect* copy = NewSubSect();
            copy->ID = sub->ID;
            copy->Name = sub->Name;
            copy->NumQS = sub->NumQS;
            AppendSubSect(section, copy);
        }
        AppendSection(t, section);
    }

    FreeAll(t->sessions, [](SsnInfo* r) { delete r; });
    for (const SsnInfo* src = s->sessions.head; src != nullptr; src = src->next) {
        SsnInfo* session = NewSession();
        session->SsnCnt = src->SsnCnt;
        session->SsnGrp = src->SsnGrp;
        std::copy(std::begin(src->Sections), std::end(src->Sections), session->Sections);
        AppendSession(t, session);
    }

    FreeAll(t->fibs, [](Fib* r) { delete r; });
    for (const Fib* src = s->fibs.head; src != nullptr; src = src->next) {
        Fib* fib = NewFib();
        fib->Section = src->Section;
        fib->Index = src->Index;
        fib->Numblanks = src->Numblanks;
        fib->Set = src->Set;
        fib->Type = src->Type;
        fib->Answer = src->Answer;
        AppendFibQuestion(t, fib);
    }
    FreeAll(t->essays, [](Essay* r) { delete r; });
    for (const Essay* src = s->essays.head; src != nullptr; src = src->next) {
        Essay* essay = NewEssay();
        essay->Section = src->Section;
        essay->Index = src->Index;
        essay->NumRubrikItems = src->NumRubrikItems;
        essay->Set = src->Set;
        essay->Type = src->Type;
        essay->Answer = src->Answer;
        AppendEssayQuestion(t, essay);
    }

    FreeAll(t->answerKeys, [](AnswerKey* r) { delete r; });
    for (const AnswerKey* src = s->answerKeys.head; src != nullptr; src = src->next) {
        AnswerKey* key = NewAnswerKey();
        key->Section = src->Section;
        key->Set = src->Set;
        key->Len = src->Len;
        key->Answers = src->Answers;
        key->OEs = src->OEs;
        key->TEs = src->TEs;
        key->SEs = src->SEs;
        key->QWs = src->QWs;
        // Only the entries in use are copied; the rest stay as NewAnswerKey left them.
        int n = KeyLength(*src);
        std::copy_n(src->Order, n, key->Order);
        std::copy_n(src->Topics, n, key->Topics);
        std::copy_n(src->Subsects, n, key->Subsects);
        std::copy_n(src->Qweights, n, key->Qweights);
        AppendAnswerKey(t, key);
    }

    // The old map is freed before its pointer is overwritten, or it would leak. Both maps are
    // built from the source, not from the lists just copied.
    if (t->topicMap != nullptr) FreeExamTreeMap(t->topicMap);
    t->topicMap = buildTopicMap ? buildTopicMap(s) : BuildExamTopicMap(Lists(), s);
    if (t->sectionMap != nullptr) FreeExamTreeMap(t->sectionMap);
    t->sectionMap = BuildSubsectionMap(s);
    MarkExamChanged(t);
}

// GbID and the list links are not assigned, so the target keeps its place in its list. The new
// roster revision tells holders of derived data that theirs is out of date.
void CopyClass(Class* target, const Class* source)
{
    target->CID = source->CID;
    target->GradeID = source->GradeID;
    target->ScID = source->ScID;
    target->ClassName = source->ClassName;
    target->TcID = source->TcID;
    MarkRosterChanged();
}

// Renews no roster revision, which stands for schools, classes and pupils, not teachers.
void CopyTeacher(Teacher* target, const Teacher* source)
{
    target->TcID = source->TcID;
    target->CID = source->CID;
    target->ScID = source->ScID;
    target->Name = source->Name;
    target->Last = source->Last;
    target->DName = source->DName;
    target->Username = source->Username;
}

// The copy is linked into no list, so it belongs to the caller, to be released with FreeStudent.
// Username and the include entries are not carried over, unlike in CopyStudentValues.
Student* CopyStudent(const ListRegistry& r, int studentId)
{
    const Student* s = FindStudent(r, studentId);
    if (s == nullptr) return nullptr;
    Student* copy = NewStudent();
    copy->SID = s->SID;
    copy->CID = s->CID;
    copy->ScID = s->ScID;
    copy->ZembrikID = s->ZembrikID;
    copy->PUID = s->PUID;
    copy->Name = s->Name;
    copy->Last = s->Last;
    copy->NatID = s->NatID;
    copy->SMSID = s->SMSID;
    copy->PName = s->PName;
    copy->PLast = s->PLast;
    copy->PSMSID = s->PSMSID;
    copy->MyENA = s->MyENA;
    return copy;
}

void CopyStudentValues(Student* t, const Student* s)
{
    t->SID = s->SID;
    t->CID = s->CID;
    t->ScID = s->ScID;
    t->ZembrikID = s->ZembrikID;
    t->PUID = s->PUID;
    t->MyENA = s->MyENA;
    t->Name = s->Name;
    t->Last = s->Last;
    t->NatID = s->NatID;
    t->SMSID = s->SMSID;
    t->PName = s->PName;
    t->PLast = s->PLast;
    t->PSMSID = s->PSMSID;
    t->Username = s->Username;
    FreeAll(t->includes, [](IncludeEntry* e) { delete e; });
    for (const IncludeEntry* e = s->includes.head; e != nullptr; e = e->next) {
        IncludeEntry* copy = NewIncludeEntry();
        copy->ExamID = e->ExamID;
        AppendIncludeEntry(t, copy);
    }
    MarkRosterChanged();
}

// An empty list means every own exam, a first entry of -1 means none, otherwise the id must be
// listed: with entries 4 and 9, exam 9 gives true and exam 7 false. Developer mode is tested first
// and overrides even the -1.
bool StudentTakesExam(const Student* student, int myExamId)
{
    if (DeveloperModeActive()) return true;
    if (student->includes.head == nullptr) return true;
    if (student->includes.head->ExamID == -1) return false;
    for (const IncludeEntry* e = student->includes.head; e != nullptr; e = e->next)
        if (e->ExamID == myExamId) return true;
    return false;
}

} // namespace zembrik
