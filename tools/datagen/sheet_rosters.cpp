/*
 * Generates rosters and exams for answer sheets, with names of varied length, Turkish letters and
 * irregular students. Each function that draws starts its own Draws from the seed it is given, so
 * its result does not depend on which others ran before; within a function the order of draws
 * fixes the outcome. SheetSchool comes before OddSheetStudents, which takes its school and class
 * ids from the roster, and SheetExam before SheetAnswerKey, which sizes the key by the exam's
 * sections.
 */
#include "datagen/sheet_rosters.h"

#include "datagen/draws.h"
#include "datagen/turkish_names.h"

#include "model/exam_records.h"
#include "model/roster_records.h"

#include <string>

namespace zembrik::datagen {

namespace {

std::string_view Pick(std::span<const std::string_view> items, Draws& d)
{
    return items[static_cast<std::size_t>(d.below(static_cast<int>(items.size())))];
}

// A grade, a branch letter and sometimes a suffix.
std::string ClassName(int index, Draws& d)
{
    // The empty suffix stands twice, so two of the six draws give a plain name. Grade and letter
    // cycle separately, 8 and 26 long: index 7 gives "12H", index 8 "5I", and the pair first
    // repeats at index 104.
    static constexpr std::string_view kSuffixes[] = {"", "", "Fen", "EA", "Söz", "Şube"};
    std::string name = std::to_string(5 + index % 8) + static_cast<char>('A' + index % 26);
    const std::string_view suffix = kSuffixes[d.below(6)];
    if (!suffix.empty()) name.append("-").append(suffix);
    return name; // "5A" to "12Z-Şube": 2 to 8 characters
}

std::string SchoolName(Draws& d)
{
    std::string name;
    const int words = 1 + d.below(12);
    for (int w = 0; w < words; ++w) {
        // One gap in four or so is a double space, so names also carry irregular spacing.
        if (w > 0) name += d.chance(0.25) ? "  " : " ";
        name += Pick(w % 2 == 0 ? PlaceNames() : LastNames(), d);
    }
    return name;
}

} // namespace

SheetRoster SheetSchool(ListRegistry& lists, std::uint64_t seed, int schoolId, int students, int firstSid)
{
    Draws d(seed);
    SheetRoster roster;
    roster.school = NewSchool();
    roster.school->ScID = schoolId;
    roster.school->Name.setUtf8(SchoolName(d));
    AppendSchool(lists, roster.school);
    int cid = schoolId * 1000;
    for (int i = 0; i < students; ++i) {
        // Opens a class at every 40th student, before that student is made, so cid is valid for
        // the student and the 39 after. For school 3, 85 students fill classes 3001 and 3002 and
        // leave 5 in 3003; with no students there is no class.
        if (i % 40 == 0) {
            Class* cls = NewClass();
            cls->CID = ++cid;
            cls->ScID = schoolId;
            cls->ClassName.setUtf8(ClassName(static_cast<int>(roster.classes.size()), d));
            AppendClass(lists, cls);
            roster.classes.push_back(cls);
        }
        Student* st = NewStudent();
        st->SID = firstSid + i;
        st->CID = cid;
        st->ScID = schoolId;
        st->ZembrikID = 1 + i;
        st->Name.setUtf8(Pick(FirstNames(), d));
        st->Last.setUtf8(Pick(LastNames(), d));
        AppendStudent(lists, st);
        roster.studentIds.push_back(st->SID);
    }
    return roster;
}

std::vector<int> OddSheetStudents(ListRegistry& lists, const SheetRoster& roster, int firstSid)
{
    std::vector<int> ids;
    // A roster without a school or class falls back to id 0 instead of dereferencing nothing.
    const int schoolId = roster.school ? roster.school->ScID : 0;
    const int cid = roster.classes.empty() ? 0 : roster.classes.front()->CID;
    struct Odd {
        const char* first;
        const char* last;
        int cid, scid, number;
    };
    // One irregularity per student: class id 0, a school id of 999 in place of the roster's, a
    // five-digit number, and a negative number.
    const Odd odd[] = {{"Şule", "Sınıfsız", 0, schoolId, 9001},
                       {"İlker", "Okulsuz", cid, 999, 9002},
                       {"Çağla", "Beşhane", cid, schoolId, 12345},
                       {"Ömer", "Eksi", cid, schoolId, -7}};
    int sid = firstSid;
    for (const Odd& o : odd) {
        Student* st = NewStudent();
        st->SID = sid++;
        st->CID = o.cid;
        st->ScID = o.scid;
        st->ZembrikID = o.number;
        st->Name.setUtf8(o.first);
        st->Last.setUtf8(o.last);
        AppendStudent(lists, st);
        ids.push_back(st->SID);
    }
    return ids;
}

Exam* SheetExam(ListRegistry& lists, std::uint64_t seed, int iid, int sections, int ssnCnt, bool fillInSet2)
{
    static constexpr std::string_view kSections[] = {"Türkçe",    "Matematik",   "Fen Bilimleri",  "Sosyal Bilgiler",
                                                     "İngilizce", "Din Kültürü", "Görsel Sanatlar"};
    Draws d(seed);
    Exam* exam = NewExam();
    exam->EID = iid;
    exam->IID = iid;
    exam->ExamName.setUtf8("Deneme Sınavı " + std::to_string(1 + d.below(9)));
    exam->Info.setUtf8("Ölçme ve Değerlendirme " + std::to_string(iid));
    // Stops at 7 because kSections has seven names; each section gets 10 to 39 questions.
    for (int s = 1; s <= sections && s <= 7; ++s) {
        Section* section = NewSection();
        section->SectionID = s;
        section->Name.setUtf8(kSections[s - 1]);
        section->NumQS = 10 + d.below(30);
        AppendSection(exam, section);
    }
    // A negative count leaves the exam without a session, whereas 0 still adds one whose SsnCnt is
    // 0.
    if (ssnCnt >= 0) {
        SsnInfo* session = NewSession();
        session->SsnCnt = static_cast<std::int8_t>(ssnCnt);
        session->SsnGrp = 1;
        AppendSession(exam, session);
    }
    if (fillInSet2) {
        Fib* fib = NewFib();
        fib->Section = 1;
        fib->Index = 1;
        fib->Set = 2;
        AppendFibQuestion(exam, fib);
    }
    AppendExam(lists, exam);
    return exam;
}

AnswerKey* SheetAnswerKey(Exam* exam, std::uint64_t seed)
{
    Draws d(seed);
    AnswerKey* key = NewAnswerKey();
    key->Set = 1;
    std::string letters;
    // One letter from A to E per question, section after section, so the sections must be in place
    // before this call. The letters are ASCII, so the byte count used for Len equals the number of
    // questions.
    for (const Section* s = exam->sections.head; s; s = s->next)
        for (int q = 0; q < s->NumQS; ++q) letters += static_cast<char>('A' + d.below(5));
    key->Answers.setUtf8(letters);
    key->Len = static_cast<int>(letters.size());
    AppendAnswerKey(exam, key);
    return key;
}

} // namespace zembrik::datagen
