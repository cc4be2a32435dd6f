/*
 * Checks the marks a report surface draws against the verdicts of JudgeQuestion. For each preset
 * the exams' first instances are walked sheet by sheet; the surface's callback draws a sheet, then
 * each drawn position is judged and compared through ExpectedMark. Some sheets or keys are altered
 * for the length of one round to reach rare cases, and counters prove those cases were really met.
 */
#include "app/support/judged_marks.h"

#include "app/support/lists_fixture.h"
#include "app/support/report_fixture.h"

#include "model/exam_links.h"
#include "model/utf.h"
#include "scoring/sheet_scoring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zembrik {

void PrintTo(const JudgedMark& m, std::ostream* os)
{
    static constexpr const char* kNames[] = {"none", "right", "wrong", "blank", "credit"};
    *os << kNames[static_cast<int>(m.kind)];
    // A credit prints its number even when it is 0, and a mark of no kind prints a nonzero one, so
    // "none -1" can be told from "none".
    if (m.kind == JudgedMark::Kind::Credit || m.credit != 0) *os << " " << m.credit;
}

JudgedMark ExpectedMark(const QuestionVerdict& v)
{
    using Kind = JudgedMark::Kind;
    // Tested before the open-ended case, so a cancelled open-ended question that counts reads as
    // right and not as a credit.
    if (v.cancelled) return v.kind == Verdict::Cancelled ? JudgedMark{} : JudgedMark{Kind::Right};
    // Rounded, not truncated: as a double, 100.0 * 0.29 lies just under 29 and would be cut to 28.
    if (v.kind == Verdict::Open) return {Kind::Credit, static_cast<int>(std::lround(100.0 * v.fraction))};
    // Right, Wrong, Blank, then the same three of a fill-in item.
    static constexpr Kind kByVerdict[] = {Kind::Right, Kind::Wrong, Kind::Blank, Kind::Right, Kind::Wrong, Kind::Blank};
    // The table is indexed by the enum's value; this stops the build if the last of its six
    // entries moves.
    static_assert(static_cast<int>(Verdict::FibBlank) == 5);
    return {kByVerdict[static_cast<int>(v.kind)]};
}

namespace {

struct Coverage {
    int marks = 0;
    int pastTheEnd = 0;
    int cancelledFib = 0;
};

// The key position of the key's first fill-in question, or -1.
int FirstFibPosition(SheetItems& items, const AnswerKey& key)
{
    for (int p = 0; p < KeyLength(key); ++p)
        if (items.fibAt(key, p) != nullptr) return p;
    return -1;
}

void JudgeExam(Exam* exam, const std::function<DrawnMarks(const JudgedSheet&)>& draw, Coverage& seen)
{
    ExamInstance* instance = exam->instances.head;
    if (instance == nullptr) return;
    SheetItems items(exam);
    KeyReadings keys(exam);
    bool first = true, cut = false, cancelled = false;
    for (Scan* sheet = instance->scans.head; sheet != nullptr; sheet = sheet->next) {
        const Student* student = FindStudent(Lists(), sheet->SID);
        if (student == nullptr || FindEval(instance, sheet->SID) == nullptr) continue;
        const AnswerKey* found = KeyOfSheet(exam, sheet);
        if (found == nullptr) continue;
        // The key found is const, so the exam's own list is walked to the same node to get one
        // that can be edited.
        AnswerKey* key = exam->answerKeys.head;
        while (key != found) key = key->next;
        const std::u16string whole = sheet->Answers.str();
        const bool cutHere = !cut;
        // Ten answers become the first five; the full text stays in whole until the sheet is
        // judged.
        if (cutHere) sheet->Answers = std::u16string_view(whole).substr(0, whole.size() / 2);
        // A key is edited only on a sheet that isn't cut, so each round tests one change at a
        // time.
        const int fib = !cutHere && !cancelled ? FirstFibPosition(items, *key) : -1;
        const char16_t letter = fib >= 0 ? key->Answers.buf[fib] : u'\0';
        if (fib >= 0) key->Answers.buf[fib] = u'*';
        // The surface draws while the change is in place, and the judge below must see the same
        // state, so nothing is put back before the loop ends.
        const DrawnMarks drawn = draw({exam, instance, sheet, student, first, &keys});
        int pastTheEnd = 0;
        first = false;
        for (const auto& [q, mark] : drawn) {
            const QuestionVerdict v = JudgeQuestion(exam, items, *key, *sheet, q);
            EXPECT_EQ(mark, ExpectedMark(v)) << exam->Info.utf8() << " sheet " << sheet->SID << " position " << q;
            ++seen.marks;
            if (cutHere && q >= static_cast<int>(sheet->Answers.view().size())) {
                // Nothing marked there: neither right nor wrong.
                EXPECT_TRUE(v.cancelled || (v.kind != Verdict::Right && v.kind != Verdict::Wrong)) << q;
                ++pastTheEnd;
            }
            // Counted only if the surface drew this position; otherwise a later sheet gets its
            // turn at the cancelled question.
            if (q == fib) {
                ++seen.cancelledFib;
                cancelled = true;
            }
        }
        if (cutHere) {
            seen.pastTheEnd += pastTheEnd;
            sheet->Answers = whole;
            // If no mark past the end was drawn, the next sheet is cut instead, until one shows
            // the case.
            cut = pastTheEnd > 0;
        }
        if (fib >= 0) key->Answers.buf[fib] = letter;
    }
}

} // namespace

void ExpectMarksOfTheJudge(const std::function<DrawnMarks(const JudgedSheet&)>& draw)
{
    int cancelledFib = 0;
    for (datagen::Preset preset : {datagen::Preset::Reports, datagen::Preset::National, datagen::Preset::Small}) {
        SCOPED_TRACE(testing::Message() << "preset " << static_cast<int>(preset));
        ReportData data = GenerateReportData(preset);
        Coverage seen;
        for (Exam* exam = Lists().Exams.head; exam != nullptr; exam = exam->next) JudgeExam(exam, draw, seen);
        EXPECT_GT(seen.marks, 100);
        EXPECT_GT(seen.pastTheEnd, 0);
        // Summed over the presets, since one alone need not hold a fill-in question that gets
        // cancelled.
        cancelledFib += seen.cancelledFib;
        FreeReportData();
    }
    EXPECT_GT(cancelledFib, 0);
}

ExamPtr CancelledItemsExam(int evaluation)
{
    // Positions in the key count from 0 and item indexes from 1: the fill-in at index 2 meets the
    // second '*', the open-ended one at index 3 the third.
    ExamPtr exam = test::MakeExam(evaluation, 0, {4}, {u"***A"});
    test::AddFib(exam.get(), 1, 2, "42");
    test::AddEssay(exam.get(), 1, 3, "100,50,0,0,0");
    return exam;
}

} // namespace zembrik
