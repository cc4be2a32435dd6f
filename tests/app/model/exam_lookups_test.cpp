/*
 * These tests pin how a question's running number, its section and its number inside that section
 * are turned into one another, and how items, answer keys and read sheets are found through those
 * places. Most tests build a small exam, hang records on its lists, run the lookups and free the
 * exam at the end. FindSectionOfQuestion and SectionOfQuestion count questions from 1, while the
 * lookups for items take 0-based questions. Later tests cover places stored under an earlier
 * keying or under other section counts, and the order in which an answer key's positions are
 * walked.
 */
#include "model/exam_lookups.h"

#include <gtest/gtest.h>

#include <vector>

namespace zembrik {
namespace {

// Sections are appended in the listed order, and that order decides the running numbers: {{1, 10},
// {2, 10}} puts questions 1 to 10 in the first section and 11 to 20 in the second. Ids are taken
// as given and need not ascend. The caller releases the exam with FreeExam.
Exam* ExamWithSections(std::initializer_list<std::pair<int, int>> idAndCount)
{
    Exam* exam = NewExam();
    for (auto [id, count] : idAndCount) {
        Section* s = NewSection();
        s->SectionID = id;
        s->NumQS = count;
        s->Name = id == 3 ? u"Türkçe" : u"Matematik";
        AppendSection(exam, s);
    }
    return exam;
}

TEST(ExamLookups, RunningNumbersOverTwoSectionsOfTen)
{
    Exam* exam = ExamWithSections({{1, 10}, {2, 10}});
    Section* first = exam->sections.head;
    Section* second = first->next;
    struct Case {
        int n;
        Section* section;
    };
    // The cases sit on both sides of each border. Numbers count from 1 here, so 0 and 21 lie
    // outside the twenty questions and give null, while 10 and 11 are the last of one section and
    // the first of the next.
    for (Case c :
         {Case{0, nullptr}, Case{1, first}, Case{10, first}, Case{11, second}, Case{20, second}, Case{21, nullptr}})
        EXPECT_EQ(FindSectionOfQuestion(exam, c.n), c.section) << c.n;

    QuestionPlace place;
    SectionOfQuestion(exam, 10, place);
    EXPECT_EQ(place.sectionId, 1);
    EXPECT_EQ(place.number, 10);
    SectionOfQuestion(exam, 11, place);
    EXPECT_EQ(place.sectionId, 2);
    EXPECT_EQ(place.number, 1);
    // Prefilled with -1 because a number past the last question has to leave the output as it was,
    // so a caller must set its own default before the call.
    QuestionPlace untouched{-1, -1, u"x"};
    SectionOfQuestion(exam, 21, untouched);
    EXPECT_EQ(untouched.sectionId, -1);
    EXPECT_EQ(untouched.number, -1);

    // Items are keyed by the section holding the question; a section's
    // first question is (that section, 1), never (previous section, NumQS+1).
    struct Place {
        int q, section, number;
    };
    // Here q is 0-based: 9 is the tenth question and gives (1, 10), and 10 gives (2, 1). Outside
    // the exam the result is (0, 0), unlike SectionOfQuestion, which leaves its output alone.
    for (Place c : {Place{0, 1, 1}, Place{9, 1, 10}, Place{10, 2, 1}, Place{11, 2, 2}, Place{19, 2, 10},
                    Place{20, 0, 0}, Place{-1, 0, 0}}) {
        const SectionNumber at = ItemPlaceOfQuestion(exam, c.q);
        EXPECT_EQ(at.sectionId, c.section) << c.q;
        EXPECT_EQ(at.number, c.number) << c.q;
        // The way back is checked only for real places, since (0, 0) names no question.
        if (c.section != 0) {
            EXPECT_EQ(QuestionOfItemPlace(exam, at.sectionId, at.number), c.q);
        }
    }
    // The keying of earlier files still names the next section's first
    // question; past the last section it names nothing.
    struct Key {
        int section, number, q;
    };
    // Only one step past a section's end is accepted: with ten questions in section 1, (1, 11) is
    // 0-based question 10, but (1, 12) gives -1. Section 2 has no successor, so (2, 11) gives -1,
    // as do number 0 and the unknown section 3.
    for (Key c : {Key{1, 11, 10}, Key{1, 12, -1}, Key{2, 11, -1}, Key{2, 0, -1}, Key{3, 1, -1}})
        EXPECT_EQ(QuestionOfItemPlace(exam, c.section, c.number), c.q) << c.section << "," << c.number;
    FreeExam(exam);
}

TEST(ExamLookups, FilteredSectionWalk)
{
    // The ids do not ascend, so the results below tell a walk in list order from one sorted by id.
    Exam* exam = ExamWithSections({{3, 5}, {7, 5}, {5, 5}});
    Section* a = exam->sections.head;
    Section* b = a->next;
    Section* c = b->next;
    // Id 0 as the filter accepts whichever section the search starts at.
    EXPECT_EQ(FindSectionFrom(a, 0), a);
    EXPECT_EQ(FindSectionFrom(a, 5), c); // passes 7
    EXPECT_EQ(FindSectionFrom(a, 2), nullptr);
    EXPECT_EQ(FindSectionFrom(a, 9), nullptr);
    // From b (id 7) the search for 5 gives null although c follows, while from a (id 3) it gets
    // past b to c. The result depends on the start, so a lookup over the whole exam goes through
    // FindSectionById.
    EXPECT_EQ(FindSectionFrom(b, 5), nullptr); // only the start's id is compared
    EXPECT_EQ(FindSectionFrom(nullptr, 5), nullptr);
    EXPECT_EQ(FindSectionFrom(nullptr, 0), nullptr);

    std::vector<int> visited;
    // The walk has to go on from s->next: with filter 0, a search starting at s would return s
    // again and the loop would not end.
    for (Section* s = FindSectionFrom(a, 0); s != nullptr; s = FindSectionFrom(s->next, 0))
        visited.push_back(s->SectionID);
    EXPECT_EQ(visited, (std::vector<int>{3, 7, 5}));
    EXPECT_EQ(FindSectionById(exam, 5), c);
    EXPECT_EQ(FindSectionById(exam, 4), nullptr);
    FreeExam(exam);
}

TEST(ExamLookups, ItemsSubsectionsAndLinkedQuestions)
{
    Exam* exam = ExamWithSections({{1, 10}, {2, 10}});
    SubSect* sub = NewSubSect();
    sub->ID = 301;
    AppendSubSect(exam->sections.head, sub);
    EXPECT_EQ(FindSubSect(exam->sections.head, 301), sub);
    // A subsection is found only through the section it was appended to.
    EXPECT_EQ(FindSubSect(exam->sections.head->next, 301), nullptr);

    Fib* fib = NewFib();
    // (1, 11) is one past the ten questions of section 1, so this item stands for 0-based question
    // 10. The essay at (2, 2) stands for question 11.
    fib->Section = 1;
    fib->Index = 11;
    AppendFibQuestion(exam, fib);
    Essay* essay = NewEssay();
    essay->Section = 2;
    essay->Index = 2;
    AppendEssayQuestion(exam, essay);
    EXPECT_EQ(FindFibQuestionByNumber(exam, 10), fib);
    EXPECT_EQ(FindEssayQuestionByNumber(exam, 11), essay);
    EXPECT_EQ(FindFibQuestionByNumber(exam, 25), nullptr); // section 0, number 0

    AnswerKey* a = NewAnswerKey();
    a->Set = 1;
    a->Len = 6;
    // Both arrays are indexed by position from 0, but the lists returned count from 1: topic 4 at
    // indexes 0, 2 and 4 gives 1, 3 and 5, and subsection 301 at indexes 0, 1 and 5 gives 1, 2 and
    // 6.
    int topics[] = {4, 0, 4, 9, 4, 0};
    int subsects[] = {301, 301, 0, 0, 0, 301};
    std::copy(topics, topics + 6, a->Topics);
    std::copy(subsects, subsects + 6, a->Subsects);
    a->Topics[10] = 4; // beyond Len: never read
    AppendAnswerKey(exam, a);
    EXPECT_EQ(QuestionsOfTopic(exam, 4, 1), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(QuestionsOfSubSect(exam, 301, 1), (std::vector<int>{1, 2, 6}));
    EXPECT_TRUE(QuestionsOfTopic(exam, 4, 2).empty()); // no key for booklet B

    Scan* scan = NewScan();
    Fib* answer = NewFib();
    answer->Section = 2;
    answer->Index = 3;
    AppendScanFib(scan, answer);
    EXPECT_EQ(FindScanFib(scan, 2, 3), answer);
    EXPECT_EQ(FindScanFib(scan, 2, 4), nullptr);
    // This sheet was not linked to an instance of the exam, so FreeExam cannot reach it and it
    // needs its own release.
    FreeScan(scan);
    FreeExam(exam);
}

} // namespace
} // namespace zembrik

namespace zembrik {
namespace {

TEST(ExamLookups, EarlierKeyingIsFoundAndNormalised)
{
    // With two questions per section, (1, 3) and (2, 1) both name 0-based question 2. The lookups
    // must accept either key before anything is normalised.
    Exam* exam = ExamWithSections({{1, 2}, {2, 2}});
    Fib* fib = NewFib(); // the third question, as earlier files keyed it
    fib->Section = 1;
    fib->Index = 3;
    AppendFibQuestion(exam, fib);
    Essay* essay = NewEssay(); // the fourth, as today
    essay->Section = 2;
    essay->Index = 2;
    AppendEssayQuestion(exam, essay);
    ExamInstance* instance = NewExamInstance();
    AppendExamInstance(exam, instance);
    Scan* scan = NewScan();
    Fib* answer = NewFib();
    answer->Section = 1;
    answer->Index = 3;
    AppendScanFib(scan, answer);
    AppendScan(instance, scan);

    EXPECT_EQ(FindFibQuestion(exam, 2, 1), fib);
    EXPECT_EQ(FindFibQuestionByNumber(exam, 2), fib);
    EXPECT_EQ(FindEssayQuestionByNumber(exam, 3), essay);
    // The tables are indexed by 0-based question and hold null where a question has no such item,
    // so the item keyed (1, 3) lands at index 2.
    EXPECT_EQ(FibsByQuestion(exam), (std::vector<const Fib*>{nullptr, nullptr, fib, nullptr}));
    EXPECT_EQ(EssaysByQuestion(exam), (std::vector<const Essay*>{nullptr, nullptr, nullptr, essay}));
    // A local copy carries today's key, so the answer is asked for by (2, 1) while the stored item
    // and the sheet's answer still hold (1, 3). The copy is not linked into a list.
    Fib today = *fib;
    today.Section = 2;
    today.Index = 1;
    EXPECT_EQ(FindScanFibAnswer(exam, scan, today), answer);

    // One call rewrites the exam's items and the answers on its sheets, and returns whether a
    // place changed. The essay already has today's key and keeps it.
    EXPECT_TRUE(NormaliseItemPlaces(exam));
    EXPECT_EQ(fib->Section, 2);
    EXPECT_EQ(fib->Index, 1);
    EXPECT_EQ(answer->Section, 2);
    EXPECT_EQ(answer->Index, 1);
    EXPECT_EQ(essay->Section, 2);
    EXPECT_EQ(essay->Index, 2);
    EXPECT_FALSE(NormaliseItemPlaces(exam)); // stable
    EXPECT_EQ(FindScanFibAnswer(exam, scan, *fib), answer);
    FreeExam(exam);
}

// A change of the section counts leaves every item, and every read sheet's
// fill-in answer, on the running question it stood for.
TEST(ExamLookups, ItemsAndSheetAnswersStayOnTheirQuestionsWhenCountsChange)
{
    struct Case {
        const char* what;
        SectionCounts before;
        std::initializer_list<std::pair<int, int>> after;
        int question; // 0-based
        // Both places name the same question: was under the old counts, now under the new ones.
        SectionNumber was, now;
    };
    // In the first case question 5 follows four questions of section 1, so it is the second of
    // section 2. With five questions in section 1 it becomes the first, (2, 1). In the last case
    // question 2 keeps its place, so both functions must report false.
    const Case cases[] = {
        {"a question more in section 1", {{1, 4}, {2, 4}}, {{1, 5}, {2, 3}}, 5, {2, 2}, {2, 1}},
        {"a question less in section 1", {{1, 4}, {2, 4}}, {{1, 3}, {2, 5}}, 3, {1, 4}, {2, 1}},
        {"a section fewer", {{1, 2}, {2, 2}, {3, 2}}, {{1, 3}, {2, 3}}, 4, {3, 1}, {2, 2}},
        {"a section more", {{1, 6}}, {{1, 3}, {2, 3}}, 4, {1, 5}, {2, 2}},
        {"before the change", {{1, 4}, {2, 4}}, {{1, 5}, {2, 3}}, 2, {1, 3}, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The exam already has its new counts when the functions run; the old ones reach them only
        // through c.before.
        Exam* exam = ExamWithSections(c.after);
        Fib* fib = NewFib();
        Essay* essay = NewEssay();
        Fib* answer = NewFib();
        fib->Section = essay->Section = answer->Section = c.was.sectionId;
        fib->Index = essay->Index = answer->Index = c.was.number;
        AppendFibQuestion(exam, fib);
        AppendEssayQuestion(exam, essay);
        ExamInstance* instance = NewExamInstance();
        AppendExamInstance(exam, instance);
        Scan* scan = NewScan();
        AppendScanFib(scan, answer);
        AppendScan(instance, scan);
        const bool moves = c.was.sectionId != c.now.sectionId || c.was.number != c.now.number;

        EXPECT_EQ(KeepItemsOnTheirQuestions(exam, c.before), moves);
        for (const auto& [section, index] : {std::pair{fib->Section, fib->Index}, {essay->Section, essay->Index}}) {
            EXPECT_EQ(section, c.now.sectionId);
            EXPECT_EQ(index, c.now.number);
            EXPECT_EQ(QuestionOfItemPlace(exam, section, index), c.question);
        }
        EXPECT_EQ(answer->Section, c.was.sectionId); // the sheets are the store's to move
        // The sheet answers need this separate call, given the same old counts as the items.
        EXPECT_EQ(KeepSheetAnswersOnTheirQuestions(exam, c.before), moves);
        EXPECT_EQ(answer->Section, c.now.sectionId);
        EXPECT_EQ(answer->Index, c.now.number);
        FreeExam(exam);
    }
}

// The one-pass table answers as KeyPositionOf does for every question: a
// key without an order, a shuffled one, one whose order repeats a question
// (the first position wins) or leaves one out, and questions past the key.
TEST(ExamLookups, KeyPositionsAreKeyPositionOfForEveryQuestion)
{
    struct Case {
        const char* name;
        std::vector<int> order;
    };
    // Order[p] is the question at position p, so in {3, 0, 4, 1, 2} question 3 is found at
    // position 0. The values -4 and 9999 lie outside the table, so they must not be used as
    // indexes into it.
    for (const Case& c :
         {Case{"no order", {0, 0, 0, 0, 0}}, Case{"shuffled", {3, 0, 4, 1, 2}}, Case{"repeated", {2, 2, 0, 1, 3}},
          Case{"left out", {1, 0, 1, 4, 3}}, Case{"out of range", {1, -4, 0, 9999, 2}}}) {
        SCOPED_TRACE(c.name);
        AnswerKey key;
        key.Len = static_cast<int>(c.order.size());
        for (std::size_t p = 0; p < c.order.size(); ++p) key.Order[p] = c.order[p];
        // Three questions more than the key holds, so the table must follow the count asked for
        // and not the key's length.
        const int count = key.Len + 3;
        const std::vector<int> table = KeyPositions(key, count);
        ASSERT_EQ(table.size(), static_cast<std::size_t>(count));
        for (int j = 0; j < count; ++j) EXPECT_EQ(table[static_cast<std::size_t>(j)], KeyPositionOf(key, j)) << j;
    }
}

// Sections of 2, 0 and 3 questions: each section walks the positions that
// hold its booklet-A questions; an order that does not hold every question
// once is walked position by position.
TEST(ExamLookups, SectionWalkGroupsPositionsByTheirBookletAQuestionsSection)
{
    struct Case {
        const char* name;
        std::vector<int> order;
        std::vector<int> walk;
    };
    const std::vector<int> plain = {0, 1, 2, 3, 4};
    // In {2, 4, 0, 1, 3} questions 0 and 1 of section 1 stand at positions 2 and 3, and the
    // questions of section 3 at 0, 1 and 4, which gives the walk {2, 3, 0, 1, 4}. Within a section
    // positions ascend, whatever the order of the questions. The empty section adds nothing. For
    // the three-position key, positions 3 and 4 still follow, because the exam has five questions.
    for (const Case& c :
         {Case{"no order", {0, 0, 0, 0, 0}, plain}, Case{"within sections", {1, 0, 4, 2, 3}, plain},
          Case{"across sections", {2, 4, 0, 1, 3}, {2, 3, 0, 1, 4}}, Case{"repeated", {2, 2, 0, 1, 3}, plain},
          Case{"out of range", {1, 0, 9, 2, 3}, plain}, Case{"shorter key, across", {2, 0, 1}, {1, 2, 0, 3, 4}}}) {
        SCOPED_TRACE(c.name);
        Exam* exam = ExamWithSections({{1, 2}, {2, 0}, {3, 3}});
        AnswerKey key;
        key.Len = static_cast<int>(c.order.size());
        for (std::size_t p = 0; p < c.order.size(); ++p) key.Order[p] = c.order[p];
        EXPECT_EQ(SectionWalk(exam, key), c.walk);
        FreeExam(exam);
    }
}

} // namespace
} // namespace zembrik
