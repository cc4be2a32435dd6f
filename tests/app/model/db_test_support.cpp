/*
 * Builds a database in memory for tests and sums a database up as one line of counts. Local
 * helpers assemble exam trees by hand: a node comes from a New function, gets its fields, and is
 * handed to an Append or sorted Insert function that links it to its parent. BuildFullDatabase
 * hangs those exams into the registry next to schools, classes, teachers and students, then sets
 * the next-id counters. The records refer to one another by number, so an ID changed in one place
 * must be changed where it is repeated. DescribeCounts only reads, so its text can be taken before
 * and after an operation and compared.
 */
#include "db_test_support.h"

#include "model/number_text.h"

#include <algorithm>
#include <iterator>

namespace zembrik::test {

namespace {

// Fills the fields that can be derived: altID is ten times the ID, so node 102 gets 1020, and
// level 1 gets "ders" where deeper levels get "konu". Grade and the link to a parent are left to
// the caller.
Topic* Node(int id, int level, const char* desc)
{
    Topic* t = NewTopicNode();
    t->ID = id;
    t->Level = level;
    t->altID = id * 10;
    t->Desc.setUtf8(desc);
    t->altType.setUtf8(level == 1 ? "ders" : "konu");
    return t;
}

// The sections hold 3 and 1 questions, which together make the four positions of the booklet keys
// below. The exam is returned unattached, so the caller has to append it to a list or free it.
Exam* CatalogueExam()
{
    Exam* e = NewExam();
    e->EID = 41;
    e->IID = 901;
    e->ExamName.setUtf8("Deneme MAT-FEN 1");
    e->Info.setUtf8("Genel deneme");
    e->ETS.setUtf8("2024-03-01 10:00");
    e->GradeID = 12;
    e->CrsID = 3;
    e->Type = 2;
    e->NumWPT = 4;
    e->Published = 1;
    e->Evaluation = 2;
    e->SUC = 0;
    e->ATTID = 1;
    e->MHavremontEID = 7001;
    e->MHavremontIID = 7002;

    SsnInfo* s = NewSession();
    s->SsnCnt = 2;
    s->SsnGrp = 1;
    s->Sections[0] = 3;
    s->Sections[1] = 4;
    AppendSession(e, s);

    Section* a = NewSection();
    a->SectionID = 3;
    a->Session = 1;
    a->NumQS = 3;
    a->Name.setUtf8("Matematik");
    a->Weight = 1.5;
    a->ScholarshipWeight = 2;
    // The subsections hold 2 and 1 questions, adding up to the section's 3. Booklet A's links
    // below agree: 31, 31, 32.
    SubSect* sa = NewSubSect();
    sa->ID = 31;
    sa->NumQS = 2;
    sa->Name.setUtf8("Sayılar");
    AppendSubSect(a, sa);
    SubSect* sb = NewSubSect();
    sb->ID = 32;
    sb->NumQS = 1;
    sb->Name.setUtf8("Geometri");
    AppendSubSect(a, sb);
    AppendSection(e, a);
    Section* b = NewSection();
    b->SectionID = 4;
    b->Session = 2;
    b->NumQS = 1;
    b->Name.setUtf8("Fen");
    AppendSection(e, b);

    Fib* f = NewFib();
    f->Section = 3;
    f->Index = 1;
    f->Numblanks = 2;
    f->Set = 1;
    f->Type = 5;
    f->Answer.setUtf8("iki & üç");
    AppendFibQuestion(e, f);
    Fib* f2 = NewFib();
    f2->Section = 4;
    f2->Index = 1;
    AppendFibQuestion(e, f2);
    Essay* q = NewEssay();
    q->Section = 3;
    q->Index = 2;
    q->NumRubrikItems = 4;
    q->Set = 1;
    q->Type = 1;
    q->Answer.setUtf8("Kanıtlayınız");
    AppendEssayQuestion(e, q);
    Essay* q2 = NewEssay();
    q2->Section = 4;
    q2->Index = 1;
    AppendEssayQuestion(e, q2);

    AnswerKey* ka = NewAnswerKey();
    ka->Section = 1;
    ka->Set = 1;
    ka->Len = 4;
    ka->Answers.setUtf8("AB*D");
    ka->OEs = 1;
    for (int i = 0; i < 4; ++i) ka->Order[i] = i;
    ka->TEs = 1;
    ka->Topics[0] = 101;
    ka->Topics[1] = 102;
    // Topics[2] is left out because letter 2 of "AB*D" is the cancelled one.
    ka->Topics[3] = 104;
    ka->SEs = 1;
    ka->Subsects[0] = 31;
    ka->Subsects[1] = 31;
    ka->Subsects[2] = 32;
    ka->QWs = 1;
    ka->Qweights[0] = 1.0;
    ka->Qweights[1] = 2.5;
    ka->Qweights[2] = 1.0;
    ka->Qweights[3] = 0.25;
    AppendAnswerKey(e, ka);
    AnswerKey* kb = NewAnswerKey();
    kb->Section = 1;
    kb->Set = 2;
    kb->Len = 4;
    kb->Answers.setUtf8("DBA*");
    kb->OEs = 4;
    // Order gives, for each position in booklet B, the position of the same question in A. With 3,
    // 1, 0, 2 the letters "AB*D" become D, B, A, *, which is the Answers text above. The two must
    // be changed together.
    kb->Order[0] = 3;
    kb->Order[1] = 1;
    kb->Order[2] = 0;
    kb->Order[3] = 2;
    // Booklet A's links and weights through the order map, cancelled topics
    // cleared: as a load leaves them.
    kb->TEs = 1;
    // A's topics are 101, 102, none, 104. Read through the order 3, 1, 0, 2 they give 104, 102,
    // 101 and nothing for the cancelled last question.
    kb->Topics[0] = 104;
    kb->Topics[1] = 102;
    kb->Topics[2] = 101;
    kb->Topics[3] = 0;
    // A's subsections 31, 31, 32, 0 and weights 1, 2.5, 1, 0.25 read through the same order.
    // Unlike the topic, the cancelled last question keeps its link 32 and its weight 1.
    const int subsectsB[] = {0, 31, 31, 32};
    const double weightsB[] = {0.25, 2.5, 1.0, 1.0};
    kb->SEs = 1;
    std::copy(std::begin(subsectsB), std::end(subsectsB), kb->Subsects);
    kb->QWs = 1;
    std::copy(std::begin(weightsB), std::end(weightsB), kb->Qweights);
    AppendAnswerKey(e, kb);
    // A key with a Len of 2 but no letters set, for a section 9 that is not among the exam's
    // sections.
    AnswerKey* kc = NewAnswerKey();
    kc->Section = 9;
    kc->Set = 3;
    kc->Len = 2;
    AppendAnswerKey(e, kc);

    ExamInstance* i = NewExamInstance();
    i->InstanceID = 5;
    i->ITS.setUtf8("1. oturum");
    i->CTS = 1700000000u;
    i->STS.setUtf8("gönderildi");
    i->SendStatus = 1;
    // Above 2147483647, so a trip through a signed 32-bit integer would not keep it.
    i->LastModified = 3000000000u;
    Scan* s1 = NewScan();
    // The sheets belong to 1001 and 1002, the SIDs of the two students BuildFullDatabase appends.
    s1->SID = 1001;
    s1->Set = 2;
    s1->Answers.setUtf8("AB_D");
    s1->BDate.setUtf8("1.2.2008");
    // The leading zeros survive only while the code is handled as text.
    s1->ECode.setUtf8("00000000000000000003");
    Fib* sf = NewFib();
    sf->Section = 3;
    sf->Index = 1;
    sf->Numblanks = 2;
    sf->Set = 2;
    sf->Answer.setUtf8("iki");
    AppendScanFib(s1, sf);
    Essay* se = NewEssay();
    se->Section = 3;
    se->Index = 2;
    se->NumRubrikItems = 4;
    se->Set = 2;
    se->Answer.setUtf8("3/4");
    AppendScanEssay(s1, se);
    AppendScan(i, s1);
    Scan* s2 = NewScan();
    s2->SID = 1002;
    s2->Set = 0;
    s2->Answers.setUtf8("____");
    AppendScan(i, s2);
    AppendExamInstance(e, i);
    return e;
}

Exam* OwnExam()
{
    Exam* e = NewExam();
    e->EID = 3;
    e->IID = 0;
    // Angle brackets have to be escaped in XML, so the name comes back whole only if writer and
    // reader agree.
    e->ExamName.setUtf8("Benim <sınavım>");
    e->GradeID = -56;
    e->MyType = 4;
    e->Evaluation = 12;
    e->SUC = 1;
    e->Published = 1;
    e->DeletedFromInternet = 1;
    e->Locked = 1;
    e->CreatedBy = 77;
    e->CreatedName.setUtf8("Ayşe");
    e->CreatedLastName.setUtf8("Yılmaz");
    e->CreatedSchoolId = 12;
    e->ATTID = 2;
    e->GlobalID = 555;
    // 41 and 901 are the EID and IID of CatalogueExam, so the two exams are tied by these numbers.
    e->MHavremontEID = 41;
    e->MHavremontIID = 901;
    e->NumWPT = 0;

    Section* a = NewSection();
    a->SectionID = 1;
    a->NumQS = 2;
    a->Name.setUtf8("Türkçe");
    a->Weight = -1.0;
    AppendSection(e, a);

    AnswerKey* k = NewAnswerKey();
    k->Section = 1;
    k->Set = 1;
    k->Len = 2;
    k->TEs = 1;
    // Both questions link topic 7, which has no node in the map below: its IDs are 1, 2 and 102 to
    // 107.
    k->Topics[0] = 7;
    k->Topics[1] = 7;
    AppendAnswerKey(e, k);

    // Seven levels; the map is cut there.
    e->topicMap = NewExamTreeMap();
    Topic* root2 = Node(2, 1, "İkinci ders");
    root2->Grade = 9;
    Topic* root1 = Node(1, 1, "Birinci ders");
    root1->Grade = 9;
    // The higher ID goes in first, so the final order has to come from the sorted insert and not
    // from the order of the calls.
    InsertExamTreeMapRootSorted(e->topicMap, root2);
    InsertExamTreeMapRootSorted(e->topicMap, root1);
    Topic* parent = root1;
    // Each new node becomes the next parent, giving one chain from root 1 through 102 to 107
    // rather than six siblings.
    for (int level = 2; level <= 7; ++level) {
        Topic* child = Node(100 + level, level, "alt konu");
        child->Grade = 9;
        AppendTopicChild(parent, child);
        parent = child;
    }

    ExamInstance* i = NewExamInstance();
    i->InstanceID = 1;
    // The largest unsigned 32-bit value.
    i->CTS = 4294967295u;
    Scan* s = NewScan();
    s->SID = 2001;
    s->Set = 1;
    s->Answers.setUtf8("AC");
    AppendScan(i, s);
    AppendExamInstance(e, i);
    return e;
}

// Its map exists but has no roots, which is a different state from an exam whose topicMap is null.
Exam* BareOwnExam()
{
    Exam* e = NewExam();
    e->EID = 8;
    e->ExamName.setUtf8("Boş");
    e->topicMap = NewExamTreeMap();
    return e;
}

} // namespace

// Adds to whatever r already holds and does not clear it, so the expected counts hold only for a
// registry that starts empty.
void BuildFullDatabase(ListRegistry& r)
{
    School* s1 = NewSchool();
    s1->ScID = 12;
    // 200 does not fit a signed byte and is stored as 200 - 256 = -56.
    s1->Type = static_cast<std::int8_t>(200);
    s1->Name.setUtf8("Ali & Veli <A> Lisesi");
    AppendSchool(r, s1);
    School* s2 = NewSchool();
    s2->ScID = 13;
    // The outer blanks are part of the value; a reader that trims text would change it.
    s2->Name.setUtf8("  Boşluklu  ");
    AppendSchool(r, s2);

    Teacher* t = NewTeacher();
    t->TcID = 21;
    t->Name.setUtf8("Mehmet");
    t->Last.setUtf8("Öz");
    t->DName.setUtf8("   ");
    t->CID = 31;
    t->ScID = 12;
    AppendTeacher(r, t);

    Class* c = NewClass();
    c->CID = 31;
    c->ClassName.setUtf8("9-A");
    c->ScID = 12;
    c->TcID = 21;
    c->GradeID = 9;
    AppendClass(r, c);

    Student* st = NewStudent();
    st->SID = 1001;
    st->PUID = -1;
    st->Name.setUtf8("Zeynep");
    st->Last.setUtf8("Kaya");
    st->NatID.setUtf8("12345678901");
    st->SMSID.setUtf8("5551112233");
    st->PName.setUtf8("Hasan");
    st->PLast.setUtf8("Kaya");
    st->PSMSID.setUtf8("5554445566");
    st->ScID = 12;
    st->CID = 31;
    st->ZembrikID = 1234;
    st->MyENA = 1;
    // Deliberately not ascending, so a list that got sorted on the way would show.
    for (int id : {12, 7}) {
        IncludeEntry* e = NewIncludeEntry();
        e->ExamID = id;
        AppendIncludeEntry(st, e);
    }
    AppendStudent(r, st);
    Student* st2 = NewStudent();
    st2->SID = 1002;
    st2->Name.setUtf8("Can");
    st2->ScID = 12;
    st2->CID = 31;
    st2->ZembrikID = 1235;
    AppendStudent(r, st2);

    AppendExam(r, CatalogueExam());
    AppendMyExam(r, OwnExam());
    AppendMyExam(r, BareOwnExam());

    School* ms = NewSchool();
    ms->ScID = 50;
    ms->GbID = 5000;
    // XML parsers normalise a raw carriage return and line feed to a single line feed, so this
    // name returns unchanged only if the writer escapes the control characters.
    ms->Name.setUtf8("Benim Okulum\r\nKampüs\t2");
    AppendMySchool(r, ms);
    // Given with the higher ID and grade first, while plain text order would put "10-A" before
    // "9-B".
    for (auto [id, grade, name] : {std::tuple{2, 10, "10-A"}, std::tuple{1, 9, "9-B"}}) {
        Class* k = NewClass();
        k->CID = id;
        k->GbID = id * 100;
        k->GradeID = grade;
        k->ClassName.setUtf8(name);
        k->ScID = 50;
        InsertMyClassSorted(r, k);
    }
    for (auto [id, name] : {std::tuple{4, "Zehra"}, std::tuple{3, "Ahmet"}}) {
        Teacher* k = NewTeacher();
        k->TcID = id;
        k->GbID = id * 100;
        k->Name.setUtf8(name);
        k->ScID = 50;
        InsertMyTeacherSorted(r, k);
    }
    Student* ms1 = NewStudent();
    ms1->SID = 2001;
    ms1->GbID = 9001;
    ms1->Name.setUtf8("Deniz");
    ms1->ScID = 50;
    ms1->CID = 1;
    ms1->ZembrikID = 17;
    ms1->MyENA = 1;
    // 3 is the EID of OwnExam; -1 matches no exam built here.
    for (int id : {-1, 3}) {
        IncludeEntry* e = NewIncludeEntry();
        e->ExamID = id;
        AppendIncludeEntry(ms1, e);
    }
    AppendMyStudent(r, ms1);
    Student* ms2 = NewStudent();
    ms2->SID = 2002;
    ms2->Name.setUtf8("Ece");
    ms2->ScID = 50;
    ms2->CID = 2;
    AppendMyStudent(r, ms2);

    // Each counter is one above the highest ID used in its own list: exams 3 and 8 give 9, classes
    // 1 and 2 give 3.
    r.NextMyExamId = 9;
    r.NextMyClassId = 3;
    r.NextMyStudentId = 2003;
    r.NextMyTeacherId = 5;
}

// Yields "name=number " pairs with a trailing blank. After BuildFullDatabase on an empty registry
// it holds Exams=1, MyExams=2, Instances=2 and Scans=3. A changed field inside a record does not
// show, only added or removed records and moved counters.
std::string DescribeCounts(const ListRegistry& r)
{
    std::string out;
    auto add = [&](const char* name, int n) {
        out += name;
        out += '=';
        out += FormatInt(n);
        out += ' ';
    };
    add("Exams", r.Exams.count);
    add("MyExams", r.MyExams.count);
    add("Schools", r.Schools.count);
    add("Classes", r.Classes.count);
    add("Students", r.Students.count);
    add("Teachers", r.Teachers.count);
    add("MySchools", r.MySchools.count);
    add("MyClasses", r.MyClasses.count);
    add("MyStudents", r.MyStudents.count);
    add("MyTeachers", r.MyTeachers.count);
    int instances = 0;
    int scans = 0;
    // Sittings and sheets have no registry-wide count, so they are summed over the exams of both
    // lists.
    for (const RecordList<Exam>* list : {&r.Exams, &r.MyExams})
        for (const Exam* e = list->head; e != nullptr; e = e->next) {
            instances += e->instances.count;
            for (const ExamInstance* i = e->instances.head; i != nullptr; i = i->next) scans += i->scans.count;
        }
    add("Instances", instances);
    add("Scans", scans);
    add("NextExam", r.NextMyExamId);
    add("NextClass", r.NextMyClassId);
    add("NextStudent", r.NextMyStudentId);
    add("NextTeacher", r.NextMyTeacherId);
    return out;
}

} // namespace zembrik::test
