/*
 * Tests how exam sections are split into numbered subsections and how booklet questions are linked
 * to them. A subsection's ID is its section number times 100 plus its rank, so the second one of
 * section 1 is 102. Each answer key's Subsects array holds one such ID per zero-based question
 * position, with 0 for none, and the subsection's NumQS has to agree with those links. The loading
 * tests fill an exam from a set of text entries; the editing tests add, pair, delete and clear by
 * hand, and check that changes made through booklet A reach booklet B.
 */
#include "editors/subsection_rules.h"

#include "editor_fixtures.h"
#include "model/exam_lookups.h"
#include "model/language_file.h"
#include "model/ui_text_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <numeric>

namespace zembrik {
namespace {

using test::MakeExam;

// Collects the IDs in list order, so a comparison with the result checks the order of the
// subsections as well as their numbers.
std::vector<int> Ids(const Section* s)
{
    std::vector<int> out;
    for (const SubSect* sub = s->subsections.head; sub != nullptr; sub = sub->next) out.push_back(sub->ID);
    return out;
}

// A set given as a list of entries, as the language file holds them.
SubsectionSetEntry Entries(const std::vector<std::u16string>& list)
{
    // The lambda keeps its own copy of the list, so it stays usable after the caller's vector is
    // gone. An index past the end gives an empty string instead of reading out of range.
    return [list](std::string_view, int e) {
        return e < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(e)] : std::u16string();
    };
}

TEST(StandardSubsections, EachShippedSetFillsItsExamInBothLanguages)
{
    struct Case {
        int evaluation;
        std::vector<int> counts;
    } cases[] = {{2, {40, 40, 40, 40}}, {9, {40, 20, 40, 20}}, {10, {40, 40, 40, 40}}, {1, {20, 20, 20, 20, 20, 20}}};
    for (const char* lang : {"tr", "en"}) {
        const auto file =
            std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db" / (std::string("Language_") + lang + ".xml");
        ASSERT_TRUE(LoadLanguageFile(file));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(lang) + " " + std::to_string(c.evaluation));
            const int total = std::accumulate(c.counts.begin(), c.counts.end(), 0);
            auto exam = MakeExam({}, u"");
            int id = 0;
            for (int n : c.counts) {
                Section* s = NewSection();
                s->SectionID = ++id;
                s->NumQS = n;
                AppendSection(exam.get(), s);
            }
            // The key is as long as all sections together, since loading stops where booklet A
            // ends. For counts 40, 20, 40, 20 that is 120 letters.
            WriteBookletAKey(exam.get(), std::u16string(static_cast<std::size_t>(total), u'A'));
            exam->Evaluation = static_cast<std::int8_t>(c.evaluation);
            ASSERT_TRUE(LoadDefaultSubsections(exam.get(), LanguageSubsectionSet()));
            // Every section's subsections cover it exactly, numbered x01, x02, ...
            int p = 0;
            // p is the key position of the section's first question: 0, 40, 60, 100 for counts 40,
            // 20, 40, 20. The loop step adds NumQS before s moves on; the other way round it would
            // add the next section's size.
            for (const Section* s = exam->sections.head; s != nullptr; p += s->NumQS, s = s->next) {
                int covered = 0, n = 0;
                for (const SubSect* sub = s->subsections.head; sub != nullptr; sub = sub->next) {
                    EXPECT_EQ(sub->ID, s->SectionID * 100 + ++n);
                    EXPECT_FALSE(sub->Name.empty());
                    // Compares the stored count with the links actually found in booklet 1, so a
                    // count that was set without linking its questions fails here.
                    EXPECT_EQ(sub->NumQS, static_cast<int>(QuestionsOfSubSect(exam.get(), sub->ID, 1).size()));
                    covered += sub->NumQS;
                }
                if (n > 0) {
                    EXPECT_EQ(covered, s->NumQS);
                    EXPECT_EQ(exam->answerKeys.head->Subsects[p], s->SectionID * 100 + 1);
                }
            }
        }
    }
    // The text tables are shared by the whole program, so they are dropped here to keep the last
    // language from reaching later tests.
    InstallTextTables(nullptr);
}

TEST(StandardSubsections, LoadingStopsAtAMismatchOrThePastTheKey)
{
    // Reads as section number, number of subsections, then a name and a question count for each.
    // Section 1 has two, "a" with 2 questions and "b" with 1; section 2 has one, "c" with 3.
    const std::vector<std::u16string> set = {u"1", u"2", u"a", u"2", u"b", u"1", u"2", u"1", u"c", u"3"};
    struct Case {
        std::vector<int> sectionIds;
        int keyLength;
        bool complete;
        std::map<int, int> counts; // subsection id -> NumQS
    } cases[] = {
        {{1, 2}, 6, true, {{101, 2}, {102, 1}, {201, 3}}},
        {{1, 3}, 6, false, {{101, 2}, {102, 1}}},           // the second section is not number 2
        {{1, 2}, 4, false, {{101, 2}, {102, 1}, {201, 1}}}, // booklet A holds 4 questions
    };
    for (const Case& c : cases) {
        auto exam = MakeExam({3, 3}, std::u16string(static_cast<std::size_t>(c.keyLength), u'A'));
        // Only the second section's number varies between the cases; the first keeps the one
        // MakeExam gave it.
        exam->sections.tail->SectionID = c.sectionIds[1];
        exam->Evaluation = 2;
        // A false result does not undo what was loaded. With a key of 4, section 1 takes positions
        // 0 to 2 and "c" gets only position 3, so 201 stays with one question instead of three.
        EXPECT_EQ(LoadDefaultSubsections(exam.get(), Entries(set)), c.complete);
        std::map<int, int> counts;
        for (const Section* s = exam->sections.head; s != nullptr; s = s->next)
            for (const SubSect* sub = s->subsections.head; sub != nullptr; sub = sub->next)
                counts[sub->ID] = sub->NumQS;
        EXPECT_EQ(counts, c.counts);
        for (int i = c.keyLength; i < kMaxKeyQuestions; ++i) ASSERT_EQ(exam->answerKeys.head->Subsects[i], 0);
    }
    // An Evaluation of 11 is refused before anything is added, even though the entries would fit a
    // first section of three questions.
    auto other = MakeExam({3}, u"AAA");
    other->Evaluation = 11;
    EXPECT_FALSE(LoadDefaultSubsections(other.get(), Entries(set)));
    EXPECT_TRUE(other->sections.head->subsections.empty());
}

TEST(SubsectionEdits, DeletingTheMiddleOneRenumbersAndMovesTheLinks)
{
    auto exam = MakeExam({6}, u"ABCDEA", 1);
    AnswerKey* b = NewAnswerKey();
    b->Section = exam->answerKeys.head->Section;
    // Booklet B gets no question order here, so its links are expected at the same positions as
    // A's.
    b->Set = 2;
    b->Len = 6;
    b->Answers = u"ABCDEA";
    AppendAnswerKey(exam.get(), b);
    Section* s = exam->sections.head;
    SubSect* one = AddSubsection(exam.get(), s, u"x");
    SubSect* two = AddSubsection(exam.get(), s, u"y");
    SubSect* three = AddSubsection(exam.get(), s, u"z");
    EXPECT_EQ(Ids(s), (std::vector<int>{101, 102, 103}));
    PairQuestions(exam.get(), 1, {0, 1}, one->ID);
    PairQuestions(exam.get(), 1, {2, 3}, two->ID);
    PairQuestions(exam.get(), 1, {4, 5}, three->ID);
    // Pairing again moves a question; it is never counted twice.
    PairQuestions(exam.get(), 1, {1}, three->ID);
    EXPECT_EQ(one->NumQS, 1);
    EXPECT_EQ(three->NumQS, 3);

    // Before the deletion the links are 101, 103, 102, 102, 103, 103. The links to 102 become 0
    // and 103 becomes 102, in both booklets. The node behind three stays the same and only changes
    // its number, so its count of 3 survives.
    DeleteSubsection(exam.get(), s, two);
    EXPECT_EQ(Ids(s), (std::vector<int>{101, 102}));
    for (const AnswerKey* k : {exam->answerKeys.head, b}) {
        const std::vector<int> links(k->Subsects, k->Subsects + 6);
        EXPECT_EQ(links, (std::vector<int>{101, 102, 0, 0, 102, 102}));
    }
    EXPECT_EQ(three->NumQS, 3);
    // Positions 2 and 3 have no subsection now, yet the result is true: what breaks completeness
    // is a subsection without questions, as the empty one added next shows.
    EXPECT_TRUE(SubsectionsComplete(exam.get()));

    AddSubsection(exam.get(), s, u"new");
    EXPECT_FALSE(SubsectionsComplete(exam.get()));

    // SEs stays 1 while some question is still linked and falls to 0 with the last link.
    UnpairQuestions(exam.get(), 1, {0});
    EXPECT_EQ(one->NumQS, 0);
    EXPECT_EQ(exam->answerKeys.head->SEs, 1);
    UnpairQuestions(exam.get(), 1, {1, 4, 5});
    EXPECT_EQ(exam->answerKeys.head->SEs, 0);
    EXPECT_EQ(b->Subsects[4], 0);

    ClearSubsections(exam.get());
    EXPECT_TRUE(s->subsections.empty());
}

TEST(SubsectionEdits, AQuestionPairsOnlyWithASubsectionOfItsOwnSection)
{
    // Sections of 3 and 2; booklet B holds A's questions in reverse.
    auto exam = MakeExam({3, 2}, u"ABCDE");
    AnswerKey* b = NewAnswerKey();
    b->Set = 2;
    b->Len = 5;
    b->OEs = 1;
    b->Answers = u"EDCBA";
    const int order[] = {4, 3, 2, 1, 0};
    std::copy(std::begin(order), std::end(order), b->Order);
    AppendAnswerKey(exam.get(), b);
    Section* first = exam->sections.head;
    Section* second = exam->sections.tail;
    SubSect* sub = AddSubsection(exam.get(), first, u"x");

    // One position outside the section is enough to fail the whole list: positions 0 to 2 belong
    // to the first section, 3 and 4 to the second.
    EXPECT_TRUE(PositionsInSection(exam.get(), 1, {0, 2}, first));
    EXPECT_FALSE(PositionsInSection(exam.get(), 1, {2, 3}, first));
    // B's first positions are A's last questions, of the second section.
    EXPECT_TRUE(PositionsInSection(exam.get(), 2, {0, 1}, second));
    // B's position 2 is the middle question and maps to A's position 2, which is in the first
    // section.
    EXPECT_FALSE(PositionsInSection(exam.get(), 2, {2}, second));
    // Position 5 lies past the end of a five-question key and belongs to no section.
    EXPECT_FALSE(PositionsInSection(exam.get(), 1, {5}, second));

    // Questions 3 to 5 offered to section 1's subsection: only 3 is taken.
    EXPECT_EQ(PairQuestions(exam.get(), 1, {2, 3, 4}, sub->ID), 1);
    const std::vector<int> links(exam->answerKeys.head->Subsects, exam->answerKeys.head->Subsects + 5);
    EXPECT_EQ(links, (std::vector<int>{0, 0, 101, 0, 0}));
    EXPECT_EQ(sub->NumQS, 1);
    EXPECT_EQ(PairQuestions(exam.get(), 1, {4}, sub->ID), 0);
    EXPECT_EQ(sub->NumQS, 1);
}

} // namespace
} // namespace zembrik
