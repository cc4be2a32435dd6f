// Which sheet of a sitting counts for its pupil, and which sitting a report
// reads.

#include "model/sitting_sheets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace zembrik {
namespace {

// A pupil's first sheet counts and is the one a read finds; his later
// sheets are replaced, wherever they stand in the list.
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
    const CountedSheets counted(&instance);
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
    EXPECT_EQ(CountedSheets(nullptr).count(), 0);
    FreeExamInstance(&instance);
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
    const std::shared_ptr<const CountedSheets> made = SittingSheetIndex(instance);
    EXPECT_EQ(SittingSheetIndex(instance), made);
    EXPECT_EQ(made->sheetOf(5), first);
    EXPECT_EQ(made->sheetOf(6), nullptr);

    Scan* added = SheetOf(instance, 6);
    EXPECT_EQ(SittingSheetIndex(instance)->sheetOf(6), added);
    // Another pupil's sheet after a read named him.
    added->SID = 7;
    MarkSheetsChanged(instance);
    EXPECT_EQ(SittingSheetIndex(instance)->sheetOf(6), nullptr);
    EXPECT_EQ(SittingSheetIndex(instance)->sheetOf(7), added);
    // His first sheet removed: the later one counts.
    RemoveScan(instance, first);
    EXPECT_NE(SittingSheetIndex(instance)->sheetOf(5), nullptr);
    EXPECT_EQ(SittingSheetIndex(instance)->sheetOf(5), FindScan(instance, 5));
    EXPECT_EQ(SittingSheetIndex(nullptr)->count(), 0);
    FreeExamInstance(instance);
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
