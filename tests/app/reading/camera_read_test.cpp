#include "reading/camera_read.h"
#include "reading/camera_sheet_merge.h"
#include "reading/key_capture.h"

#include "app/support/lists_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace zembrik {
namespace {

using test::MakeExam;

CameraRead Read(int number, std::u16string answers = u"ABCDE", int booklet = 1, char16_t part = u'o')
{
    CameraRead r;
    r.number = number;
    r.answers = std::move(answers);
    r.booklet = booklet;
    r.part = part;
    return r;
}

// Feeds reads one at a time, one timer event after each, and returns the
// 1-based positions of the reads that were accepted.
std::vector<int> Feed(const std::vector<CameraRead>& reads, int n, DebounceState& state)
{
    std::deque<CameraRead> queue;
    std::vector<int> accepted;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        queue.push_back(reads[i]);
        if (DebounceReads(queue, n, state)) accepted.push_back(static_cast<int>(i) + 1);
    }
    return accepted;
}

TEST(CameraDebounce, RunsOfEqualReads)
{
    const CameraRead a = Read(12), b = Read(34), a2 = Read(12, u"ABCDE", 2), a3 = Read(12, u"ABCDA");
    struct Case {
        const char* name;
        int n;
        std::vector<CameraRead> reads;
        std::vector<int> accepted;
    } cases[] = {
        // Reads arrive one per timer event, so batches are pairs; after a
        // batch that ended on B, a new sheet is accepted at its 2N-th read.
        {"N=2 after another sheet", 2, {b, b, a, a, a, a}, {6}},
        {"N=3 after another sheet", 3, {b, b, b, a, a, a, a, a, a}, {9}},
        {"N=1 second of two", 1, {b, a, a}, {3}},
        // Another booklet or other answers restart the run.
        {"booklet resets", 2, {b, b, a, a, a, a2, a, a, a, a}, {10}},
        {"answers reset", 2, {b, b, a, a, a, a3, a3, a3}, {8}},
        // A sheet left under the camera is accepted again with every batch.
        {"sheet left under the camera", 2, {b, b, a, a, a, a, a, a, a, a}, {6, 8, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DebounceState state;
        EXPECT_EQ(Feed(c.reads, c.n, state), c.accepted);
    }
}

TEST(CameraDebounce, BatchGateAndLeftovers)
{
    DebounceState state;
    state.IdenticalReadCount = 1;
    std::deque<CameraRead> queue{Read(1)};
    EXPECT_FALSE(DebounceReads(queue, 2, state));
    EXPECT_EQ(state.IdenticalReadCount, 0);
    EXPECT_EQ(queue.size(), 1u); // the gate pops nothing

    // Accepting stops popping: later reads wait for the next event.
    state = {};
    state.LastPoppedSheet.number = 5;
    state.LastPoppedSheet.booklet = 1;
    state.LastPoppedSheet.part = u'o';
    state.LastPoppedSheet.answers = u"ABCDE";
    queue = {Read(5), Read(6), Read(7)};
    const auto r = DebounceReads(queue, 1, state);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->number, 5);
    EXPECT_EQ(queue.size(), 2u);

    EXPECT_TRUE(TakeNewSheetFlag(Read(5), state));
    EXPECT_FALSE(TakeNewSheetFlag(Read(5), state));
    EXPECT_TRUE(TakeNewSheetFlag(Read(5, u"ABCDE", 1, u'2'), state));
}

TEST(CameraSheetMerge, PartsAndBooklets)
{
    // Sections of 3 and 2 questions; booklet B reverses each section.
    auto exam = MakeExam(0, 0, {3, 2}, {u"ABCDE", u"CBAED"});
    SsnInfo* sessions = NewSession();
    sessions->SsnGrp = 1;
    sessions->SsnCnt = 2; // part n is section n
    AppendSession(exam.get(), sessions);
    struct Case {
        const char* name;
        std::u16string stored;
        int storedSet;
        CameraRead read;
        int first, last;
        std::u16string expected;
        int expectedSet;
        bool changed;
    } cases[] = {
        {"part 2 fills section 2", u"ABC__", 1, Read(1, u"ED", 1, u'2'), 2, 2, u"ABCED", 1, true},
        {"same again changes nothing", u"ABCED", 1, Read(1, u"ED", 1, u'2'), 2, 2, u"ABCED", 1, false},
        {"whole sheet of the same booklet", u"_____", 2, Read(1, u"ABCDE", 2, u'o'), 1, 2, u"ABCDE", 2, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scan sheet{};
        sheet.Set = c.storedSet;
        sheet.Answers.assign(c.stored);
        EXPECT_EQ(MergeCameraRead(exam.get(), &sheet, c.read, c.first, c.last), c.changed);
        EXPECT_EQ(sheet.Answers.view(), c.expected);
        EXPECT_EQ(sheet.Set, c.expectedSet);
    }

    // A first part-1 sheet: blanks outside part 1.
    EXPECT_EQ(SpreadCameraRead(exam.get(), Read(1, u"ABC", 1, u'1'), 1, 1), u"ABC__");
    EXPECT_EQ(SpreadCameraRead(exam.get(), Read(1, u"DE", 1, u'2'), 2, 2), u"___DE");
    EXPECT_TRUE(AllBlank(u"____"));
    EXPECT_TRUE(AllBlank(u""));
    EXPECT_FALSE(AllBlank(u"__A_"));
}

TEST(CameraSheetMerge, BookletBReadLandsOnBookletAPositions)
{
    // Booklet B asks booklet A's questions in another order; the order maps
    // come from the keys' question maps.
    auto exam = MakeExam(0, 0, {3}, {u"ABC", u"CAB"});
    AnswerKey* b = exam->answerKeys.head->next;
    // Booklet B's question k is booklet A's question Order[k].
    b->Order[0] = 3;
    b->Order[1] = 1;
    b->Order[2] = 2;
    AnswerKey* a = exam->answerKeys.head;
    for (int k = 0; k < 3; ++k) a->Order[k] = k + 1;
    Scan sheet{};
    sheet.Set = 1;
    sheet.Answers.assign(u"___");
    EXPECT_TRUE(MergeCameraRead(exam.get(), &sheet, Read(1, u"CAB", 2), 1, 1));
    EXPECT_EQ(sheet.Answers.view(), u"ABC");
    EXPECT_EQ(sheet.Set, 1);
}

class FakeKeyFields : public AnswerKeyFields {
public:
    int item = 0;
    std::map<int, std::u16string> keys;
    bool noRel = false;
    int EvalSelectItem() const override { return item; }
    std::u16string KeyText(int booklet) const override
    {
        auto it = keys.find(booklet);
        return it == keys.end() ? std::u16string() : it->second;
    }
    void SetKeyText(int booklet, const std::u16string& text) override { keys[booklet] = text; }
    bool NoRelExists() const override { return noRel; }
    void SelectNoRelExists() override { noRel = true; }
};

TEST(KeyCapture, JoinsPartsInOrder)
{
    struct Step {
        int booklet;
        char16_t part;
        std::u16string answers;
        int shownBooklet;
        std::u16string expected;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"part 2 before part 1", {{1, u'2', u"DE", 1, u""}}},
        {"part 1 then 2 then 2 again",
         {{1, u'1', u"AB_C", 1, u"ABC"}, {1, u'2', u"DE", 1, u"ABCDE"}, {1, u'2', u"EE", 1, u"ABCDE"}}},
        // The part lengths are shared by the booklets.
        {"part 2 of B after part 1 of A", {{1, u'1', u"AB", 1, u"AB"}, {2, u'2', u"CD", 2, u"CD"}}},
        {"no booklet letter goes to A", {{0, u'o', u"ABC", 1, u"ABC"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyCapture capture;
        FakeKeyFields fields;
        for (const Step& s : c.steps) {
            CameraRead r = Read(0, s.answers, s.booklet, s.part);
            capture.Apply(r, fields);
            EXPECT_EQ(fields.KeyText(s.shownBooklet), s.expected);
        }
    }
}

TEST(KeyCapture, BookletCSelectsNoRelAndKeysStopAt200)
{
    KeyCapture capture;
    FakeKeyFields fields;
    capture.Apply(Read(0, u"AB", 3, u'o'), fields);
    EXPECT_TRUE(fields.noRel);
    EXPECT_EQ(fields.KeyText(3), u"AB");

    capture.Apply(Read(0, std::u16string(150, u'A'), 1, u'1'), fields);
    capture.Apply(Read(0, std::u16string(150, u'B'), 1, u'2'), fields);
    EXPECT_EQ(fields.KeyText(1).size(), kMaxKeyLetters);
    EXPECT_EQ(KeyFormTypes(0).size(), 25u);
    EXPECT_EQ(KeyFormTypes(2), (std::vector<int>{52, 33, 32}));
    EXPECT_EQ(KeyFormTypes(5), (std::vector<int>{59}));
}

TEST(KeyCapture, OnlyAKnownCardIsFixedForTheEngine)
{
    EXPECT_EQ(KnownCardCode(KeyFormTypes(5)), 59);
    EXPECT_EQ(KnownCardCode(KeyFormTypes(2)), -1);
    EXPECT_EQ(KnownCardCode(KeyFormTypes(0)), -1);
    EXPECT_EQ(KnownCardCode({}), -1);
}

} // namespace
} // namespace zembrik
