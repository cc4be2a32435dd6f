/*
 * Picks an ordered list of form codes by evaluation, question count and grade, and copies it into
 * the caller's array of 40. Evaluation is tested first, then the count selects a band (up to 20,
 * 30, 50 or 160) and the grade one of three lists in it. Catalogue and own exams share this scheme
 * but have separate lists, so a change to one does not reach the other.
 */
#include "lists/camera_form_types.h"

#include "model/exam_records.h"

#include <algorithm>

namespace zembrik {

// Evaluations 2 to 7 are settled before the count is looked at, so they get a list even above 160
// questions.
std::vector<int> CandidateFormTypes(int evaluation, int questions, int grade)
{
    if (evaluation == 2) return {52, 33, 32};
    if (evaluation >= 3 && evaluation <= 7) return {59};
    const int n = questions;
    const int g = grade;
    // The young grades' sheet with large bubbles comes in two variants.
    const int x = g == 4 ? 40 : 41;
    // A grade that is neither high nor middle takes the last list of its band, also when it is 0.
    // With 25 questions, grade 8 gets the middle list of the second band.
    const bool high = g > 10;
    const bool middle = g >= 7 && g <= 10;
    // The bands are tested in rising order, so each needs only its upper limit; reordering them
    // would let a wider band take the smaller counts.
    if (n <= 20) {
        if (high) return {52, 33, 32, 31, 36, 54, 26, 21, 24, 44, 15, 67, 48, 42, 31, 27, 5, 19, 17, 45, 29, 66};
        if (middle) return {15, 67, 48, 42, 31, 27, 5, 19, 17, 45, 29, 66, 52, 33, 32, 36, 54, 26, 21, 24, 44, 3, 1, 0};
        return {15, 67, 48, 42, 31, 16, 46, x,  27, 5,  47, 10, 4,  19, 17,
                45, 29, 66, 23, 30, 52, 33, 32, 36, 54, 26, 21, 24, 44};
    }
    if (n <= 30) {
        if (high) return {52, 33, 32, 31, 36, 54, 26, 15, 67, 48, 42, 27};
        if (middle) return {15, 67, 48, 42, 31, 27, 52, 33, 32, 36, 54, 26, 5, 1};
        return {15, 67, 48, 42, 31, 16, 46, x, 27, 5, 47, 10, 4, 32, 36, 54, 26};
    }
    if (n <= 50) {
        if (high) return {52, 33, 32, 31, 36, 54, 15, 67, 48, 42, 27};
        if (middle) return {15, 67, 48, 42, 31, 27, 52, 33, 32, 36, 5, 1};
        return {15, 67, 48, 42, 31, 16, 46, x, 27, 47, 52, 33, 32, 36, 54, 5};
    }
    if (n <= 160) {
        if (high) return {52, 33, 32, 31, 15, 67, 48, 42};
        if (middle) return {15, 67, 48, 42, 31, 32, 33, 52};
        return {15, 67, 48, 42, 31, 16, 46, x, 32, 33, 52};
    }
    return {};
}

// Bands and grade limits match CandidateFormTypes; code 33 appears here for evaluation 2 alone.
std::vector<int> OwnExamFormTypes(int evaluation, int questions, int grade)
{
    if (evaluation == 2) return {52, 33, 32};
    if (evaluation >= 3 && evaluation <= 7) return {59};
    const int n = questions;
    const int g = grade;
    const int x = g == 4 ? 40 : 41;
    const bool high = g >= 11;
    const bool middle = g >= 7 && g <= 10;
    if (n <= 20) {
        // 31 stands twice in the high-school list; both are kept.
        if (high) return {52, 32, 31, 36, 54, 26, 21, 24, 44, 15, 67, 48, 42, 31, 27, 5, 19, 17, 45, 29, 66};
        if (middle) return {15, 67, 48, 42, 31, 27, 5, 19, 17, 45, 29, 66, 32, 36, 54, 26, 21, 24, 44, 3, 1, 0};
        return {15, 67, 48, 42, 31, 16, 46, x,  27, 5,  47, 10, 4,  19,
                17, 45, 29, 23, 30, 66, 52, 32, 36, 54, 26, 21, 24, 44};
    }
    if (n <= 30) {
        if (high) return {52, 32, 31, 36, 54, 26, 15, 67, 48, 42, 27};
        if (middle) return {15, 67, 48, 42, 31, 27, 32, 36, 54, 26, 5, 1};
        return {15, 67, 48, 42, 31, 16, 46, x, 27, 5, 47, 10, 4, 32, 36, 54, 26};
    }
    if (n <= 50) {
        if (high) return {52, 32, 31, 36, 54, 15, 67, 48, 42, 27};
        if (middle) return {15, 67, 48, 42, 31, 27, 32, 36, 54, 5, 1};
        return {15, 67, 48, 42, 31, 16, 46, x, 27, 47, 32, 36, 5};
    }
    if (n <= 160) {
        if (high) return {52, 32, 31, 15, 67, 48, 42};
        if (middle) return {15, 67, 48, 42, 31, 32};
        return {15, 67, 48, 42, 31, 16, 46, x};
    }
    return {};
}

namespace {

// Zeroing first removes what a longer former list left behind. As 0 is also a code in the middle
// lists for up to 20 questions, the end is told by count and not by a zero.
void Replace(const std::vector<int>& list, std::array<int, 40>& codes, int& count)
{
    count = static_cast<int>(std::min(list.size(), codes.size()));
    codes.fill(0);
    std::copy_n(list.begin(), count, codes.begin());
}

} // namespace

// The first key's length stands for the whole exam. With a key but an empty candidate list, the
// codes are zeroed and count becomes 0, unlike the early return.
void RebuildCameraFormTypes(const Exam& exam, std::array<int, 40>& codes, int& count)
{
    const AnswerKey* key = exam.answerKeys.head;
    if (key == nullptr) return;
    Replace(CandidateFormTypes(exam.Evaluation, key->Len, exam.GradeID), codes, count);
}

void RebuildOwnExamCameraFormTypes(const Exam& exam, std::array<int, 40>& codes, int& count)
{
    const AnswerKey* key = exam.answerKeys.head;
    if (key == nullptr) return;
    Replace(OwnExamFormTypes(exam.Evaluation, key->Len, exam.GradeID), codes, count);
}

} // namespace zembrik
