// Which sheet of a sitting counts for its pupil, and which sitting a report
// reads.

#include "model/sitting_sheets.h"

#include <gtest/gtest.h>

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
