// Field texts built from student keys: one character per item, whole UTF-8
// letters, attached groups and the limits of the value-code table.

#include "evaluate/evaluate_zembrik_track.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace zembrik::engine;

namespace {

// One mark to place on an item. An empty label leaves the character to be found from the value
// code; a non-empty one is used in its place.
struct Mark {
    int valueCode;
    const char* label;
};

// Builds a student key item by item, then compares the text the engine makes from it. Items go
// into the one record `student`, so a test must add all of them before it asks for text.
class FieldTexts : public ::testing::Test {
protected:
    FieldTexts() : engine(std::make_unique<EvaluateZembrikTrack>())
    {
        student = keys.createRecord();
        keys.add(student);
    }

    // An item of `mode` numbered `number` holding `marks` (none: unmarked).
    void item(int mode, int number, const std::vector<Mark>& marks, int attachedMode = 0, int attachedItem = 0)
    {
        // Two entries in `marks` make a doubly marked item, which reads as "?"; an empty list
        // makes an unmarked one, whose character depends on the mode: "_" for a question, "b" for
        // a digit, a space for a letter.
        answer_key_item* it = AnswerKeyDB::newItem();
        it->mode = static_cast<ANSWER_KEY_MODE>(mode);
        it->number = number;
        it->attachedMode = attachedMode;
        it->attachedItem = attachedItem;
        for (const Mark& m : marks) {
            answer_key_choice* c = AnswerKeyDB::newChoice();
            c->itemNumber = number;
            c->valueCode = m.valueCode;
            // Label is a fixed array, so the copy is bounded by its size and always ends in a
            // null.
            std::snprintf(c->label, sizeof c->label, "%s", m.label);
            AnswerKeyDB::appendChoice(it, c);
        }
        AnswerKeyDB::appendItem(student, it);
        // The counts are kept by hand and must follow the items added. An attached item raises
        // questionCount as well, although its own mode is another one.
        if (mode == KEY_MODE_QUESTION || attachedMode == KEY_MODE_QUESTION) ++student->questionCount;
        if (mode == KEY_MODE_NUMBER) ++student->numberCount;
    }

    std::string text(int mode)
    {
        // For tests that look at the text alone: the number and the two flags are passed by
        // reference and dropped afterwards.
        std::string t;
        int number = 0;
        bool set = false, session = false;
        return engine->buildFieldText(mode, student, t, 0, number, set, session);
    }

    // Declared before the engine, so it is constructed first and destroyed last.
    zembrik::test::TempWorkDir dir;
    std::unique_ptr<EvaluateZembrikTrack> engine;
    StudentKeyDB keys;
    answer_key* student = nullptr;
};

TEST_F(FieldTexts, OneCharacterPerItem)
{
    item(KEY_MODE_QUESTION, 1, {{3, ""}});
    item(KEY_MODE_QUESTION, 2, {{1, ""}, {2, ""}});
    item(KEY_MODE_QUESTION, 3, {{20, ""}}); // "B0": its first character
    item(KEY_MODE_QUESTION, 4, {});
    item(KEY_MODE_QUESTION, 5, {{1, "Ş"}}); // a label wins, whole
    item(KEY_MODE_QUESTION, 6, {{77, ""}}); // outside the table
    EXPECT_EQ(text(KEY_MODE_QUESTION), "C?B_Ş?");
}

TEST_F(FieldTexts, StudentNumberPlacesDigitsAndAddsThemUp)
{
    // Digit codes run six above their digit, so 13 is 7. It sits second of four places, the
    // hundreds, which gives 7 * 100 = 700; unmarked places show "b" and add nothing.
    for (int n = 1; n <= 4; ++n) item(KEY_MODE_NUMBER, n, n == 2 ? std::vector<Mark>{{13, ""}} : std::vector<Mark>{});
    std::string t;
    int number = 0;
    bool set = false, session = false;
    EXPECT_EQ(engine->buildFieldText(KEY_MODE_NUMBER, student, t, 0, number, set, session), "b7bb");
    EXPECT_EQ(number, 700);
}

TEST_F(FieldTexts, LettersAreWholeCharacters)
{
    // Letter codes count from 31 for A through the Turkish alphabet, so an offset of 3 is Ç, after
    // A, B and C.
    item(KEY_MODE_LETTERS, 1, {{31 + 3, ""}}); // Ç
    item(KEY_MODE_LETTERS, 2, {});
    item(KEY_MODE_LETTERS, 3, {{31 + 22, ""}}); // Ş
    item(KEY_MODE_LETTERS, 4, {{31, ""}, {32, ""}});
    EXPECT_EQ(text(KEY_MODE_LETTERS), "Ç Ş?");
}

TEST_F(FieldTexts, FieldsTheKeyLacksKeepTheirPrefill)
{
    // No item has been added, so what comes back is the bare fill, with a length and a character
    // that depend on the mode. Letters have no fill and give an empty text.
    EXPECT_EQ(text(KEY_MODE_SET), "b");
    EXPECT_EQ(text(KEY_MODE_SESSION), "o");
    EXPECT_EQ(text(KEY_MODE_4), "bbbbbbbb");
    EXPECT_EQ(text(KEY_MODE_BINARY), "nnnnnnnnnnnnnn");
    EXPECT_EQ(text(KEY_MODE_LETTERS), "");
}

struct LengthCase {
    // Zero sets no maximum, and the length then follows the key's questions.
    int maxQuestions;
    std::vector<std::pair<int, std::vector<Mark>>> questions; // number, marks
    int attachedItems;
    const char* expected;
};

class AnswersLength : public FieldTexts, public ::testing::WithParamInterface<LengthCase> {};

// The answers text holds a place for every question the student key can carry.
TEST_P(AnswersLength, ReachesTheLastQuestion)
{
    const LengthCase& c = GetParam();
    student->maxQuestions = c.maxQuestions;
    for (const auto& [number, marks] : c.questions) item(KEY_MODE_QUESTION, number, marks);
    // The attached items all belong to question 1, so the extra length comes from questionCount:
    // two questions and three attached items make 5, hence "AB___".
    for (int i = 1; i <= c.attachedItems; ++i) item(KEY_MODE_QUESTION_AUN, i, {}, KEY_MODE_QUESTION, 1);
    EXPECT_EQ(text(KEY_MODE_QUESTION), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnswersLength,
                         ::testing::Values(
                             // Question 3 left out of the layout: the last two keep their places.
                             LengthCase{0, {{1, {{1, ""}}}, {2, {}}, {4, {{2, ""}}}, {5, {{3, ""}}}}, 0, "A__BC"},
                             // The last numbered question unmarked still sizes the text.
                             LengthCase{0, {{1, {{1, ""}}}, {6, {}}}, 0, "A_____"},
                             // A template's maximum holds: a question past it has no place.
                             LengthCase{3, {{1, {{1, ""}}}, {2, {}}, {4, {{2, ""}}}}, 0, "A__"},
                             LengthCase{6, {{1, {{1, ""}}}, {2, {{2, ""}}}}, 0, "AB____"},
                             // Attached items count as questions.
                             LengthCase{0, {{1, {{1, ""}}}, {2, {{2, ""}}}}, 3, "AB___"}));

struct GroupCase {
    // The answers text before insertion, where a group in angle brackets already stands for one
    // question.
    const char* answers;
    std::vector<std::pair<int, std::vector<Mark>>> attached; // question, marks of one item
    const char* expected;
};

class AttachedGroups : public FieldTexts, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(AttachedGroups, ReplaceTheirQuestion)
{
    const GroupCase& c = GetParam();
    // Numbers run on across the whole case instead of restarting for each question; the question
    // an item belongs to is given by attachedItem alone.
    int number = 1;
    for (const auto& [question, marks] : c.attached)
        item(KEY_MODE_QUESTION_AUN, number++, marks, KEY_MODE_QUESTION, question);
    // A separate string, because the call edits its argument in place as well as returning the
    // result; both are checked.
    std::string answers = c.answers;
    EXPECT_EQ(engine->insertAttachedAnswers(KEY_MODE_QUESTION_AUN, student, answers), c.expected);
    EXPECT_EQ(answers, c.expected);
}

// Two items on one question are bracketed, so codes 7 and 8 give "<12>", while a single item
// replaces the letter bare. Questions are counted in whole characters, so the two-byte Ç is one
// place. An unmarked item shows "n", a doubly marked one "?", and question 5 of a two-letter text
// is appended at the end.
INSTANTIATE_TEST_SUITE_P(Cases, AttachedGroups,
                         ::testing::Values(GroupCase{"ABCD", {{3, {{7, ""}}}, {3, {{8, ""}}}}, "AB<12>D"},
                                           GroupCase{"ABCD", {{2, {{11, ""}}}}, "A5CD"},
                                           GroupCase{"ÇBCD", {{2, {{11, ""}}}, {3, {{7, ""}}}, {3, {}}}, "Ç5<1n>D"},
                                           GroupCase{"A<12>CD", {{3, {{6, ""}, {7, ""}}}}, "A<12>?D"},
                                           GroupCase{"AB", {{5, {{9, ""}}}}, "AB3"}));

} // namespace
