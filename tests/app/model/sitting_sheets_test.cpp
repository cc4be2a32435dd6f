// Which sheet of a sitting counts for its pupil, and which sitting a report
// reads.

#include "model/sitting_sheets.h"

#include "model/exam_results_upload.h"
#include "model/list_registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zembrik {
namespace {

// Without an exam no sheet can be scored: a pupil's first sheet counts and
// is the one a read finds; his later sheets are replaced, wherever they
// stand in the list.
TEST(SittingSheets, APupilsFirstSheetCountsAndTheLaterOnesAreReplaced)
{
    ExamInstance& instance = *NewExamInstance();
    const int pupils[] = {5, 7, 5, 9, 7, 7};
    const bool counts[] = {true, true, false, true, false, false};
    std::vector<Scan*> sheets;
    for (int sid : pupils) {
        Scan* s = NewScan();
        s->SID = sid;
        AppendScan(&instance, s);
        sheets.push_back(s);
    }
    const CountedSheets counted(nullptr, &instance);
    EXPECT_EQ(counted.count(), 3);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        EXPECT_EQ(counted.counts(sheets[i]), counts[i]) << i;
        if (counts[i]) {
            EXPECT_EQ(FindScan(&instance, pupils[i]), sheets[i]) << i;
        }
    }
    Scan stranger{};
    stranger.SID = 5;
    EXPECT_FALSE(counted.counts(&stranger));
    EXPECT_FALSE(counted.counts(nullptr));
    EXPECT_EQ(CountedSheets(nullptr, nullptr).count(), 0);
    FreeExamInstance(&instance);
}

// A pupil's first sheet that can be scored counts: a first sheet of a
// booklet without a key (or detected as one) does not hide the next. With
// none that can be scored, his first counts. Every user of the rule agrees:
// the one look-up, the sitting's table and the upload.
TEST(SittingSheets, APupilsFirstSheetThatCanBeScoredCounts)
{
    Exam& exam = *NewExam();
    for (int set : {1, 2}) {
        AnswerKey* key = NewAnswerKey();
        key->Set = set;
        key->Answers = set == 1 ? u"AB" : u"BA";
        key->Len = 2;
        AppendAnswerKey(&exam, key);
    }
    ExamInstance* instance = NewExamInstance();
    AppendExamInstance(&exam, instance);
    ListRegistry lists;
    struct Sheet {
        int sid, set;
        bool counts;
    };
    const Sheet sheets[] = {
        {5, 3, false}, {5, 2, true},  {5, 1, false}, // a keyless C first
        {7, 1, true},  {7, 3, false},                // the first can be scored
        {9, 4, true},  {9, 3, false},                // none can: the first
        {11, 0, true},                               // detected as A
    };
    std::vector<Scan*> made;
    for (const Sheet& s : sheets) {
        Scan* scan = NewScan();
        scan->SID = s.sid;
        scan->Set = s.set;
        scan->Answers = u"AB";
        AppendScan(instance, scan);
        made.push_back(scan);
        if (FindStudent(lists, s.sid) == nullptr) {
            Student* st = NewStudent();
            st->SID = s.sid;
            AppendStudent(lists, st);
        }
    }
    const CountedSheets counted(&exam, instance);
    EXPECT_EQ(counted.count(), 4);
    std::vector<const Scan*> expected;
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(counted.counts(made[i]), sheets[i].counts) << i;
        if (!sheets[i].counts) continue;
        expected.push_back(made[i]);
        EXPECT_EQ(counted.sheetOf(sheets[i].sid), made[i]) << i;
        EXPECT_EQ(CountedSheet(&exam, instance, sheets[i].sid), made[i]) << i;
    }
    EXPECT_EQ(made.back()->Set, 0); // nothing is written
    EXPECT_EQ(UploadingScans(lists, nullptr, exam, *instance), expected);
    EXPECT_EQ(CountedSheet(&exam, instance, 6), nullptr);
    FreeExam(&exam);
}

Scan* SheetOf(ExamInstance* instance, int sid)
{
    Scan* s = NewScan();
    s->SID = sid;
    AppendScan(instance, s);
    return s;
}

// Two sittings never share a revision, even one made where a freed one
// stood, and every change of the sheets renews it: a look-up made of one
// sitting is never taken for another or for the same after a change.
TEST(SittingSheets, EverySittingAndEveryChangeOfItsSheetsHasItsOwnRevision)
{
    std::vector<std::uint64_t> seen;
    ExamInstance* a = NewExamInstance();
    seen.push_back(a->Revision);
    FreeExamInstance(a);
    ExamInstance* b = NewExamInstance();
    ExamInstance local;
    seen.push_back(b->Revision);
    seen.push_back(local.Revision);
    Scan* sheet = SheetOf(b, 4);
    seen.push_back(b->Revision);
    sheet->Answers.assign(u"ABCD");
    MarkSheetsChanged(b);
    seen.push_back(b->Revision);
    RemoveScan(b, sheet);
    seen.push_back(b->Revision);
    SheetOf(&local, 4);
    seen.push_back(local.Revision);
    for (std::size_t i = 0; i < seen.size(); ++i)
        for (std::size_t j = i + 1; j < seen.size(); ++j) EXPECT_NE(seen[i], seen[j]) << i << " " << j;
    FreeExamInstance(b);
    FreeAll(local.scans, FreeScan);
}

// The shared index of a sitting is made once while its sheets stay as they
// are, and made again after any change, however it was made.
TEST(SittingSheets, TheSharedIndexFollowsEveryChangeOfTheSheets)
{
    ExamInstance* instance = NewExamInstance();
    Scan* first = SheetOf(instance, 5);
    SheetOf(instance, 5);
    const std::shared_ptr<const CountedSheets> made = SittingSheetIndex(nullptr, instance);
    EXPECT_EQ(SittingSheetIndex(nullptr, instance), made);
    EXPECT_EQ(made->sheetOf(5), first);
    EXPECT_EQ(made->sheetOf(6), nullptr);

    Scan* added = SheetOf(instance, 6);
    EXPECT_EQ(SittingSheetIndex(nullptr, instance)->sheetOf(6), added);
    // Another pupil's sheet after a read named him.
    added->SID = 7;
    MarkSheetsChanged(instance);
    EXPECT_EQ(SittingSheetIndex(nullptr, instance)->sheetOf(6), nullptr);
    EXPECT_EQ(SittingSheetIndex(nullptr, instance)->sheetOf(7), added);
    // His first sheet removed: the later one counts.
    RemoveScan(instance, first);
    EXPECT_NE(SittingSheetIndex(nullptr, instance)->sheetOf(5), nullptr);
    EXPECT_EQ(SittingSheetIndex(nullptr, instance)->sheetOf(5), FindScan(instance, 5));
    EXPECT_EQ(SittingSheetIndex(nullptr, nullptr)->count(), 0);
    FreeExamInstance(instance);
}

// The counted sheets walked in the sitting's list order, each with its
// pupil: a pupil whose later sheet took his first one's place stands where
// that later sheet stands.
TEST(SittingSheets, TheCountedSheetsAreWalkedInTheSittingsListOrder)
{
    Exam& exam = *NewExam();
    AnswerKey* key = NewAnswerKey();
    key->Set = 1;
    key->Answers = u"AB";
    key->Len = 2;
    AppendAnswerKey(&exam, key);
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> sheets; // pupil, booklet (2 has no key)
        std::vector<std::size_t> listed;         // places of the counted sheets
    };
    const std::vector<Case> cases = {
        {"one sheet each", {{5, 1}, {3, 1}, {9, 1}}, {0, 1, 2}},
        {"a later sheet stays out", {{5, 1}, {3, 1}, {5, 1}}, {0, 1}},
        {"a later sheet that can be scored moves him back", {{5, 2}, {3, 1}, {5, 1}, {8, 1}}, {1, 2, 3}},
        {"none of his can be scored", {{5, 2}, {3, 1}, {5, 2}}, {0, 1}},
        {"no sheet", {}, {}},
    };
    for (const Case& c : cases) {
        ExamInstance* instance = NewExamInstance();
        AppendExamInstance(&exam, instance);
        std::vector<Scan*> made;
        for (const auto& [sid, set] : c.sheets) {
            made.push_back(SheetOf(instance, sid));
            made.back()->Set = set;
        }
        const CountedSheets counted(&exam, instance);
        std::vector<std::pair<int, const Scan*>> expected, listed;
        for (std::size_t place : c.listed) expected.emplace_back(made[place]->SID, made[place]);
        for (const CountedSheets::Listed& l : counted.inListOrder()) listed.emplace_back(l.studentId, l.sheet);
        EXPECT_EQ(listed, expected) << c.what;
        for (const auto& [sid, sheet] : listed) EXPECT_EQ(counted.sheetOf(sid), sheet) << c.what;
        EXPECT_EQ(counted.count(), static_cast<int>(expected.size())) << c.what;
    }
    FreeExam(&exam);
}

TEST(SittingSheets, AReportReadsTheChosenSittingOfItsExamElseTheFirst)
{
    Exam& exam = *NewExam();
    Exam& other = *NewExam();
    ExamInstance* first = NewExamInstance();
    ExamInstance* second = NewExamInstance();
    ExamInstance* foreign = NewExamInstance();
    AppendExamInstance(&exam, first);
    AppendExamInstance(&exam, second);
    AppendExamInstance(&other, foreign);
    EXPECT_EQ(SittingOf(&exam, second), second);
    EXPECT_EQ(SittingOf(&exam, first), first);
    EXPECT_EQ(SittingOf(&exam, foreign), first);
    EXPECT_EQ(SittingOf(&exam, nullptr), first);
    EXPECT_EQ(SittingOf(&other, second), foreign);
    EXPECT_EQ(SittingOf(nullptr, second), nullptr);
    Exam& none = *NewExam();
    EXPECT_EQ(SittingOf(&none, second), nullptr);
    for (Exam* e : {&exam, &other, &none}) FreeExam(e);
}

} // namespace
} // namespace zembrik
