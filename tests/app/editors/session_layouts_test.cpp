/*
 * Checks how an exam's sections are divided into sessions, which the first session record keeps as
 * pairs of first and last section. Choosing a layout writes default pairs, the field views turn
 * pairs into one session number per section, typed numbers are checked field by field, and
 * validation turns the whole set back into pairs. The tests run these steps on exams built in
 * memory, including layouts that do not fit and sections added or removed afterwards.
 */
#include "editors/session_layouts.h"

#include "editor_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace zembrik {
namespace {

using test::MakeExam;

// Returns the whole slot array, not just the pairs in use, so a comparison also catches numbers
// left over from a layout with more sessions. The exam must already have a session record.
std::vector<int> Pairs(const Exam* exam)
{
    const SsnInfo* s = exam->sessions.head;
    return std::vector<int>(std::begin(s->Sections), std::end(s->Sections));
}

// Fills up with zeros to the slot count: P({1, 3, 4, 5}) also demands that the slots after the
// second pair are 0.
std::vector<int> P(std::initializer_list<int> v)
{
    std::vector<int> p(v);
    p.resize(kSessionSectionSlots, 0);
    return p;
}

TEST(SessionLayouts, DefaultSplitsAreEvenWithEarlierSessionsLarger)
{
    struct Case {
        int n, sessions;
        // A session with one section repeats its number. Eight sections over three sessions split
        // as 3, 3 and 2, giving (1, 3), (4, 6), (7, 8).
        std::vector<int> pairs;
    } cases[] = {
        {2, 2, P({1, 1, 2, 2})},       {3, 2, P({1, 2, 3, 3})},
        {4, 2, P({1, 2, 3, 4})},       {5, 2, P({1, 3, 4, 5})},
        {6, 2, P({1, 3, 4, 6})},       {7, 2, P({1, 4, 5, 7})},
        {8, 2, P({1, 4, 5, 8})},       {3, 3, P({1, 1, 2, 2, 3, 3})},
        {4, 3, P({1, 2, 3, 3, 4, 4})}, {5, 3, P({1, 2, 3, 4, 5, 5})},
        {6, 3, P({1, 2, 3, 4, 5, 6})}, {7, 3, P({1, 3, 4, 5, 6, 7})},
        {8, 3, P({1, 3, 4, 6, 7, 8})}, {5, 1, P({1, 5})},
    };
    for (const Case& c : cases) {
        const auto pairs = DefaultSessionPairs(c.n, c.sessions);
        EXPECT_EQ(std::vector<int>(pairs.begin(), pairs.end()), c.pairs) << c.n << " over " << c.sessions;
    }
}

TEST(SessionLayouts, SwitchingLayoutsRewritesTheFirstSessionRecord)
{
    auto five = MakeExam({5, 5, 5, 5, 5}, u"");
    EXPECT_EQ(ApplySessionLayout(five.get(), kTwoSessions, kOneSession), kTwoSessions);
    // Two sessions are stored as 3 here, so SsnCnt cannot be read as a plain number of sessions.
    EXPECT_EQ(five->sessions.head->SsnCnt, 3);
    EXPECT_EQ(five->sessions.head->SsnGrp, 1);
    EXPECT_EQ(Pairs(five.get()), P({1, 3, 4, 5}));

    // Two to three and back over eight sections gives the defaults again.
    auto eight = MakeExam({1, 1, 1, 1, 1, 1, 1, 1}, u"");
    ApplySessionLayout(eight.get(), kTwoSessions, kOneSession);
    // Changes the default split to (1, 2), (3, 8), to prove that a switch of layout starts from
    // the section count and not from the pairs it finds.
    eight->sessions.head->Sections[1] = 2;
    eight->sessions.head->Sections[2] = 3;
    ApplySessionLayout(eight.get(), kThreeSessions, kTwoSessions);
    EXPECT_EQ(Pairs(eight.get()), P({1, 3, 4, 6, 7, 8}));
    ApplySessionLayout(eight.get(), kTwoSessions, kThreeSessions);
    EXPECT_EQ(Pairs(eight.get()), P({1, 4, 5, 8}));

    // Choosing the layout that is already there keeps a typed split.
    eight->sessions.head->Sections[1] = 2;
    eight->sessions.head->Sections[2] = 3;
    ApplySessionLayout(eight.get(), kTwoSessions, kTwoSessions);
    EXPECT_EQ(Pairs(eight.get()), P({1, 2, 3, 8}));
}

TEST(SessionLayouts, LayoutsThatDoNotFitFallBack)
{
    struct Case {
        // The call returns the layout to show. A request that does not fit returns to the previous
        // layout, as with 7 sections; if the previous one is the same request, as with 8, one
        // session is left.
        int sections, item, previous, shown;
        std::vector<int> pairs;
    } cases[] = {
        {1, kTwoSessions, kOneSession, kOneSession, P({1, 1})},
        {2, kThreeSessions, kOneSession, kOneSession, P({1, 2})},
        // Every section a session: six pairs at most.
        {6, kEverySection, kOneSession, kEverySection, P({1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6})},
        {7, kEverySection, kTwoSessions, kTwoSessions, P({1, 4, 5, 7})},
        {8, kEverySection, kEverySection, kOneSession, P({1, 8})},
    };
    for (const Case& c : cases) {
        auto exam = MakeExam({}, u"");
        for (int i = 1; i <= c.sections; ++i) {
            Section* s = NewSection();
            s->SectionID = i;
            AppendSection(exam.get(), s);
        }
        EXPECT_EQ(ApplySessionLayout(exam.get(), c.item, c.previous), c.shown) << c.sections;
        EXPECT_EQ(Pairs(exam.get()), c.pairs) << c.sections;
        // The layout is rewritten in place; a fallback must not add a second record.
        EXPECT_EQ(exam->sessions.count, 1);
    }
}

TEST(SessionLayouts, FieldViewsShowEachRowsSessionAndWhatMayBeTyped)
{
    auto exam = MakeExam({2, 2, 2, 2, 2}, u"");
    ApplySessionLayout(exam.get(), kTwoSessions, kOneSession);
    const auto views = SessionFieldViews(exam.get(), kTwoSessions);
    const int sessions[] = {1, 1, 1, 2, 2};
    // With sessions (1, 3) and (4, 5) the first and last rows are locked, because a split has to
    // begin in session 1 and end in the last session. Only the rows between them can move the
    // border.
    const bool editable[] = {false, true, true, true, false};
    for (int r = 0; r < 5; ++r) {
        ASSERT_TRUE(views[static_cast<std::size_t>(r)].has_value()) << r;
        EXPECT_EQ(views[static_cast<std::size_t>(r)]->session, sessions[r]) << r;
        EXPECT_EQ(views[static_cast<std::size_t>(r)]->enabled, editable[r]) << r;
    }
    // The exam has five sections, so the sixth row has no view at all, which differs from a view
    // that is disabled.
    EXPECT_FALSE(views[5].has_value());
    for (const auto& v : SessionFieldViews(exam.get(), kOneSession)) {
        if (v) {
            EXPECT_FALSE(v->enabled);
        }
    }
}

TEST(SessionLayouts, ValidateSessionsChecksTheTypedNumbersAndRebuildsTheRecord)
{
    struct Case {
        int item;
        // One session number per row. The numbers must start at 1, never go back and reach the
        // last session: 1 1 1 1 1 fails for two sessions because session 2 is empty. 1 2 2 3 3
        // becomes (1, 1), (2, 3), (4, 5).
        std::array<int, kEditorSections> values;
        bool accepted;
        std::vector<int> pairs;
    } cases[] = {
        {kTwoSessions, {1, 1, 2, 2, 2}, true, P({1, 2, 3, 5})},
        {kTwoSessions, {1, 1, 1, 1, 1}, false, {}},
        {kTwoSessions, {1, 2, 1, 2, 2}, false, {}},
        {kTwoSessions, {1, 0, 2, 2, 2}, false, {}},
        {kThreeSessions, {1, 2, 2, 3, 3}, true, P({1, 1, 2, 3, 4, 5})},
        {kThreeSessions, {1, 1, 2, 2, 2}, false, {}},
        {kOneSession, {1, 1, 1, 1, 1}, true, P({1, 5})},
        {kEverySection, {1, 2, 3, 4, 5}, true, P({1, 1, 2, 2, 3, 3, 4, 4, 5, 5})},
    };
    for (const Case& c : cases) {
        auto exam = MakeExam({2, 2, 2, 2, 2}, u"");
        ApplySessionLayout(exam.get(), kOneSession, kOneSession);
        const auto before = Pairs(exam.get());
        EXPECT_EQ(ValidateSessions(exam.get(), c.item, c.values), c.accepted) << c.item;
        // A refused set must leave the record untouched, here still the one-session pair (1, 5).
        EXPECT_EQ(Pairs(exam.get()), c.accepted ? c.pairs : before) << c.item;
    }
}

TEST(SessionLayouts, EverySectionIsNeverWrittenPastSixPairs)
{
    auto exam = MakeExam({1, 1, 1, 1, 1, 1, 1, 1}, u"");
    ApplySessionLayout(exam.get(), kOneSession, kOneSession);
    // Eight single-section sessions would need sixteen numbers, more than six pairs hold, so the
    // call has to refuse before it writes anything.
    EXPECT_FALSE(ValidateSessions(exam.get(), kEverySection, {1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Pairs(exam.get()), P({1, 8}));
}

TEST(SessionLayouts, TypedSessionNumbersFollowTheRowBefore)
{
    struct Case {
        int row, item;
        // The text of the row above decides what is allowed: after 1 comes 1 or 2, so 3 is
        // refused, and an empty row above also asks for the focus to go there. With one session
        // nothing is compared, so 7 stays. "12" is refused but keeps its first digit.
        std::u16string text, previous, kept;
        bool refused, focusPrevious;
    } cases[] = {
        {1, kTwoSessions, u"2", u"", u"", true, false},      {1, kOneSession, u"1", u"", u"1", false, false},
        {2, kTwoSessions, u"3", u"1", u"", true, false},     {2, kTwoSessions, u"12", u"1", u"1", true, false},
        {2, kOneSession, u"7", u"1", u"7", false, false},    {3, kTwoSessions, u"2", u"1", u"2", false, false},
        {3, kTwoSessions, u"1", u"2", u"", true, false},     {4, kThreeSessions, u"3", u"1", u"", true, false},
        {4, kThreeSessions, u"3", u"2", u"3", false, false}, {5, kThreeSessions, u"3", u"3", u"3", false, false},
        {3, kTwoSessions, u"2", u"", u"", true, true},       {3, kTwoSessions, u"", u"", u"", false, false},
        {8, kTwoSessions, u"9", u"2", u"9", false, false},
    };
    for (const Case& c : cases) {
        const SessionFieldCheck r = CheckSessionField(c.row, c.text, c.previous, c.item);
        EXPECT_EQ(r.text, c.kept) << c.row;
        EXPECT_EQ(r.refused, c.refused) << c.row;
        EXPECT_EQ(r.focusPrevious, c.focusPrevious) << c.row;
    }
}

TEST(SessionLayouts, ANewSectionCountLaysTheLayoutAnewOverTheSectionsThereAre)
{
    struct Case {
        int item, sectionsBefore, sectionsAfter;
        // The layout left after the change: the chosen one while it fits, otherwise one session.
        // Every section over seven would need seven pairs, so it ends as (1, 7).
        int expectedItem;
        std::vector<int> pairs;
    } cases[] = {
        {kOneSession, 3, 1, kOneSession, P({1, 1})},
        {kOneSession, 1, 4, kOneSession, P({1, 4})},
        // A kept code would have kept the pairs (1, 3), (4, 5).
        {kTwoSessions, 5, 3, kTwoSessions, P({1, 2, 3, 3})},
        {kThreeSessions, 8, 4, kThreeSessions, P({1, 2, 3, 3, 4, 4})},
        {kThreeSessions, 4, 2, kOneSession, P({1, 2})},
        {kEverySection, 3, 5, kEverySection, P({1, 1, 2, 2, 3, 3, 4, 4, 5, 5})},
        {kEverySection, 3, 7, kOneSession, P({1, 7})},
    };
    for (const Case& c : cases) {
        auto exam = MakeExam({}, u"");
        for (int i = 1; i <= c.sectionsBefore; ++i) {
            Section* s = NewSection();
            s->SectionID = i;
            AppendSection(exam.get(), s);
        }
        // Lays the layout over the old section count first. The loops below then remove from the
        // tail or append the next numbers, so the section IDs still run from 1 without gaps when
        // the layout is fitted again.
        ApplySessionLayout(exam.get(), c.item, c.item);
        while (exam->sections.count > c.sectionsAfter) RemoveSection(exam.get(), exam->sections.tail);
        for (int i = exam->sections.count + 1; i <= c.sectionsAfter; ++i) {
            Section* s = NewSection();
            s->SectionID = i;
            AppendSection(exam.get(), s);
        }
        EXPECT_EQ(FitSessionLayoutToSections(exam.get(), c.item), c.expectedItem) << c.item << " " << c.sectionsAfter;
        EXPECT_EQ(Pairs(exam.get()), c.pairs) << c.item << " " << c.sectionsAfter;
    }
}

} // namespace
} // namespace zembrik
