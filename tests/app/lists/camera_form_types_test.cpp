/*
 * Checks which form codes the camera tries for an exam, and in what order. CandidateFormTypes
 * works the list out from evaluation kind, question count and grade; RebuildCameraFormTypes takes
 * those from an exam and its key and writes the list into a fixed array with a count.
 */
#include "lists/camera_form_types.h"

#include "model/exam_records.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

// For kinds 0, 1 and 13 the lists start with 15 up to grade 10 and with 52 from grade 11. Longer
// exams get fewer codes: in the high grades 22 for 20 questions, 12 for 21, 11 for 31 and 8 for
// 51.
TEST(CameraFormTypes, EveryRowOfTheTable)
{
    struct Case {
        int evaluation, questions, grade;
        std::size_t size;
        std::vector<int> head; // the first codes
        int last;
    } cases[] = {
        {2, 160, 15, 3, {52, 33, 32}, 32},
        {3, 80, 15, 1, {59}, 59},
        {7, 20, 4, 1, {59}, 59},
        {0, 20, 12, 22, {52, 33, 32, 31, 36}, 66},
        {0, 20, 7, 24, {15, 67, 48, 42, 31, 27}, 0},
        {0, 20, 10, 24, {15, 67}, 0},
        {0, 20, 6, 29, {15, 67, 48, 42, 31, 16, 46, 41}, 44},
        {0, 21, 11, 12, {52, 33, 32, 31}, 27},
        {0, 30, 8, 14, {15, 67, 48, 42, 31, 27, 52}, 1},
        {0, 30, 5, 17, {15, 67, 48, 42, 31, 16, 46, 41}, 26},
        {0, 31, 13, 11, {52, 33, 32, 31, 36, 54, 15}, 27},
        {0, 50, 9, 12, {15, 67, 48, 42, 31, 27, 52}, 1},
        {0, 50, 3, 16, {15, 67, 48, 42, 31, 16, 46, 41, 27, 47}, 5},
        {13, 51, 14, 8, {52, 33, 32, 31, 15}, 42},
        {13, 160, 7, 8, {15, 67, 48, 42, 31, 32}, 52},
        {1, 160, 6, 11, {15, 67, 48, 42, 31, 16, 46, 41, 32}, 52},
        {0, 161, 10, 0, {}, 0},
        {2, 161, 15, 3, {52}, 32}, // the kind rows come before the length
    };
    for (const Case& c : cases) {
        const std::vector<int> codes = CandidateFormTypes(c.evaluation, c.questions, c.grade);
        SCOPED_TRACE(testing::Message() << c.evaluation << "/" << c.questions << "/" << c.grade);
        // Must hold before the codes are indexed, or a short list would be read past its end.
        ASSERT_EQ(codes.size(), c.size);
        for (std::size_t i = 0; i < c.head.size(); ++i) EXPECT_EQ(codes[i], c.head[i]) << i;
        // Calling back() on an empty vector is undefined. The 0 in the empty row is therefore not
        // compared, while a 0 in a filled row is a real last code.
        if (!codes.empty()) {
            EXPECT_EQ(codes.back(), c.last);
        }
    }
}

TEST(CameraFormTypes, EighthCodeIsFortyForGradeFourAndFortyOneOtherwise)
{
    for (int n : {20, 30, 50, 100}) {
        EXPECT_EQ(CandidateFormTypes(0, n, 4)[7], 40) << n;
        EXPECT_EQ(CandidateFormTypes(0, n, 3)[7], 41) << n;
        EXPECT_EQ(CandidateFormTypes(0, n, 6)[7], 41) << n;
    }
    // The short young-grades row keeps 31 only once; the high-grades row twice.
    const auto high = CandidateFormTypes(0, 10, 12);
    EXPECT_EQ(std::count(high.begin(), high.end(), 31), 2);
}

TEST(CameraFormTypes, RebuildKeepsEveryCodeAndAnExamWithoutKeyChangesNothing)
{
    std::array<int, 40> codes{};
    // A mark that shows whether the call without a key touched the array.
    codes[0] = 99;
    int count = 1;
    Exam* owned = NewExam();
    Exam& exam = *owned;
    exam.GradeID = 5;
    RebuildCameraFormTypes(exam, codes, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(codes[0], 99);

    AnswerKey* key = NewAnswerKey();
    key->Len = 20;
    AppendAnswerKey(&exam, key);
    RebuildCameraFormTypes(exam, codes, count);
    ASSERT_EQ(count, 29); // held whole: the camera thread takes what it can
    EXPECT_EQ(codes[0], 15);
    EXPECT_EQ(codes[28], 44);
    EXPECT_EQ(codes[29], 0);

    // The exam holds this same key object, so the new length takes effect at once. No form fits
    // 161 questions, and the count drops to 0 instead of staying as it does without a key.
    key->Len = 161;
    RebuildCameraFormTypes(exam, codes, count);
    EXPECT_EQ(count, 0);
    FreeExam(owned);
}

} // namespace
} // namespace zembrik
