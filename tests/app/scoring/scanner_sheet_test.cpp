/*
 * Tests how the text of one scanner read becomes answers on a sheet. The part character gives a
 * session, the exam's session group turns it into a range of sections, and
 * BuildSheetFromScannerRead cuts the text into one fixed-width field per section and writes only
 * that range. The booklet letter decides whether answers move: a sheet that already exists keeps
 * its booklet and has the read reordered, while a new one takes the letter as it is. Small cases
 * made by hand come first, then generated reads that have to rebuild their sheets.
 */
#include "scoring/scanner_sheet.h"

#include "datagen/datagen.h"
#include "scoring_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace zembrik {
namespace {

using testing::ScoringFixture;

// Pads with blanks, which read as unanswered, up to the fixed width of a field; a longer text
// would be cut to it.
std::u16string Field(const std::u16string& answers, int width)
{
    std::u16string f = answers;
    f.resize(static_cast<std::size_t>(width), u' ');
    return f;
}

// A blank answer is stored as an underscore, so the expected strings show one character per
// question.
std::string Text(const Scan* sheet) { return sheet->Answers.utf8(); }

// The pairs hold the first and last section of session 1, then of session 2, and so on: {3, 4, 1,
// 2} sends session 1 to sections 3-4. Without pairs the layout code alone decides.
SsnInfo* Group(Exam* exam, int key, int layout, std::initializer_list<int> pairs = {})
{
    SsnInfo* g = NewSession();
    g->SsnGrp = key;
    g->SsnCnt = static_cast<std::int8_t>(layout);
    int i = 0;
    for (int v : pairs) g->Sections[i++] = v;
    AppendSession(exam, g);
    return g;
}

void Sections(ScoringFixture& f, int count, int questions)
{
    for (int id = 1; id <= count; ++id) f.section(id, questions);
}

// With 6 sections, layout 1 puts two in a session, so session 2 gets 3-4; layout 2 puts one, so
// session 4 gets 4. Layout 3 halves the exam with the larger half first, so 5 sections give 1-3
// and 4-5. Sessions beyond the layout, session 0 and layout 7 fall back to all sections, and
// session -1 is placed as session 1. With no sections, session 2 of layout 3 gives 1 to 0, an
// empty range.
TEST(SessionSectionRange, LayoutsAndExplicitPairs)
{
    struct Case {
        int sections;
        int layout;
        int session;
        int first;
        int last;
    };
    const Case cases[] = {
        {6, 0, 1, 1, 6}, {6, 1, 1, 1, 2},  {6, 1, 2, 3, 4},  {6, 1, 3, 5, 6}, {6, 1, 4, 1, 6}, {6, 2, 4, 4, 4},
        {6, 2, 6, 6, 6}, {6, 2, -1, 1, 1}, {5, 3, 1, 1, 3},  {5, 3, 2, 4, 5}, {5, 3, 3, 1, 5}, {5, 3, 0, 1, 5},
        {5, 7, 2, 1, 5}, {4, 2, 7, 1, 4},  {5, 3, -1, 1, 3}, {0, 2, 1, 1, 1}, {0, 3, 2, 1, 0},
    };
    for (const Case& c : cases) {
        ScoringFixture f;
        Sections(f, c.sections, 1);
        Group(f.exam, 1, c.layout);
        // No valid section number, so a call that fails to set one of the two shows up as -9.
        int first = -9;
        int last = -9;
        GetSessionSectionRange(f.exam, c.session, 1, first, last);
        EXPECT_EQ(first, c.first) << c.sections << " " << c.layout << " " << c.session;
        EXPECT_EQ(last, c.last) << c.sections << " " << c.layout << " " << c.session;
    }
}

// Pairs win over the layout code: layout 2 would give session 1 section 1 alone, but the pair says
// 3-4.
TEST(SessionSectionRange, PairsServeNumberedSessionsOnly)
{
    ScoringFixture f;
    Sections(f, 4, 1);
    Group(f.exam, 1, 2, {3, 4, 1, 2});
    int first = 0;
    int last = 0;
    GetSessionSectionRange(f.exam, 1, 1, first, last);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 4);
    // An unreadable part mark is placed by the layout code as session 1.
    GetSessionSectionRange(f.exam, -1, 1, first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
    GetSessionSectionRange(f.exam, 2, 5, first, last); // no such group
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 4);
}

// A width of 0, as for section 4 of kind 6, leaves that section no characters in the text. A blank
// part mark and one that names no session, such as 7, both give 0. The question mark gives -1
// instead, because the range look-up treats an unreadable mark differently from a missing one.
TEST(ScannerFieldWidth, ByKindAndSection)
{
    EXPECT_EQ(ScannerFieldWidth(6, 1), 60);
    EXPECT_EQ(ScannerFieldWidth(6, 2), 20);
    EXPECT_EQ(ScannerFieldWidth(6, 3), 40);
    EXPECT_EQ(ScannerFieldWidth(6, 4), 0);
    EXPECT_EQ(ScannerFieldWidth(7, 1), 120);
    EXPECT_EQ(ScannerFieldWidth(11, 1), 80);
    EXPECT_EQ(ScannerFieldWidth(2, 7), 0);
    EXPECT_EQ(ScannerFieldWidth(0, 1), 20);
    EXPECT_EQ(ScannerFieldWidth(12, 9), 20);
    EXPECT_EQ(SessionOfPartCharacter(u'o'), 0);
    EXPECT_EQ(SessionOfPartCharacter(u' '), 0);
    EXPECT_EQ(SessionOfPartCharacter(u'4'), 4);
    EXPECT_EQ(SessionOfPartCharacter(u'?'), -1);
    EXPECT_EQ(SessionOfPartCharacter(u'7'), 0);
}

// Layout 3 puts sections 4 and 5 of five into session 2, so the read starts at the seventh
// question. The first six answers stay, DD fills section 4, and C followed by a blank gives C_ in
// section 5.
TEST(ScannerRead, SecondHalfKeepsTheFirstHalfOfTheSheet)
{
    ScoringFixture f;
    Sections(f, 5, 2);
    f.key("AAAAAAAAAA");
    Group(f.exam, 1, 3);
    Scan* sheet = f.sheet(1, "ABCDABCDAB");
    BuildSheetFromScannerRead(f.exam, sheet, u'A', u'2', 1, true, Field(u"DD", 20) + Field(u"C", 20));
    EXPECT_EQ(Text(sheet), "ABCDABDDC_");
}

// The text begins with the field of the session's first section, not of the exam's, so the first
// 20 characters go to section 3. Sections 1 and 2 of the new sheet stay blank.
TEST(ScannerRead, ExplicitPairsTakeTheirFieldsInOrder)
{
    ScoringFixture f;
    Sections(f, 4, 2);
    f.key("AAAAAAAA");
    Group(f.exam, 1, 0, {1, 2, 3, 4});
    // Not appended to the instance, so the test has to free it; a sheet from f.sheet belongs to
    // the fixture's instance.
    Scan* sheet = NewScan();
    BuildSheetFromScannerRead(f.exam, sheet, u'A', u'2', 1, false, Field(u"BC", 20) + Field(u"D", 20));
    EXPECT_EQ(Text(sheet), "____BCD_");
    FreeScan(sheet);
}

// No group with key 1 was added, so the read covers all three sections. The blank between D and E
// becomes an underscore, while the question mark is stored as read.
TEST(ScannerRead, NationalFieldWidthsOfAWholeRead)
{
    ScoringFixture f;
    f.exam->Evaluation = 6;
    Sections(f, 3, 3);
    f.key("AAAAAAAAA");
    Scan* sheet = NewScan();
    BuildSheetFromScannerRead(f.exam, sheet, u'A', u' ', 1, false,
                              Field(u"ABC", 60) + Field(u"D E", 20) + Field(u"?AB", 40));
    EXPECT_EQ(Text(sheet), "ABCD_E?AB");
    FreeScan(sheet);
}

TEST(ScannerRead, AShortTextReadsAsBlanksAndNothingGoesPastTheSheet)
{
    ScoringFixture f;
    // Together the sections ask for 210 answers, while the text supplies two; the sheet has to
    // stop at its own capacity.
    f.section(1, 150);
    f.section(2, 60);
    Scan* sheet = NewScan();
    BuildSheetFromScannerRead(f.exam, sheet, u'A', u' ', 1, false, u"AB");
    const std::string t = Text(sheet);
    constexpr std::size_t room = decltype(Scan::Answers)::capacity;
    ASSERT_EQ(t.size(), room);
    EXPECT_EQ(t.substr(0, 3), "AB_");
    EXPECT_EQ(t.find_first_not_of('_', 2), std::string::npos);
    // The place right behind the last answer must still hold the terminator.
    EXPECT_EQ(sheet->Answers.buf[room], u'\0');
    FreeScan(sheet);
}

// Booklet B holds booklet A's questions 1-3 of each section in reverse.
struct TwoBooklets : ScoringFixture {
    // Order[i] names the question at position i, counted from 0 over the whole exam. Booklet A is
    // in plain order, while position 0 of B holds question 2 and position 3 holds question 5, so
    // questions move only within their section. Positions past the six questions are given their
    // own index in both keys.
    TwoBooklets()
    {
        Sections(*this, 2, 3);
        AnswerKey* a = key("ABCABC");
        AnswerKey* b = key("CBACBA");
        const int orderB[] = {2, 1, 0, 5, 4, 3};
        for (int i = 0; i < 6; ++i) {
            a->Order[i] = i;
            b->Order[i] = orderB[i];
        }
        for (int i = 6; i < kMaxKeyQuestions; ++i) a->Order[i] = b->Order[i] = i;
    }
};

TEST(ScannerRead, AKeptBookletConvertsTheReadOrder)
{
    TwoBooklets f;
    Scan* sheet = f.sheet(1, "______");
    // The position goes in counted over the whole exam and comes out counted within the section:
    // position 3 of booklet B holds question 5, which A has at position 5, so the result is 5 - 3
    // = 2.
    EXPECT_EQ(MapQuestionToBooklet(f.exam, 2, 3, 2, 1), 2);
    EXPECT_EQ(MapQuestionToBooklet(f.exam, 2, 4, 2, 1), 1);
    // The sheet stays booklet A, so D, read at position 0 of B, lands at position 2: DEF becomes
    // FED and GH_ becomes _HG.
    BuildSheetFromScannerRead(f.exam, sheet, u'B', u' ', 1, true, Field(u"DEF", 20) + Field(u"GH_", 20));
    EXPECT_EQ(sheet->Set, 1);
    EXPECT_EQ(Text(sheet), "FED_HG");
}

// Booklet A as stored carries no order (every entry 0): it is booklet A's own
// order, read from it and written into it alike.
TEST(ScannerRead, AKeyWithoutAnOrderIsBookletAsOrder)
{
    TwoBooklets f;
    AnswerKey* a = f.exam->answerKeys.head;
    // Taken literally, zeros would put question 0 at every position, and question 2 coming from
    // booklet B would find no place.
    std::fill(std::begin(a->Order), std::end(a->Order), 0);
    struct Case {
        int section;
        int position;
        int from;
        int to;
        int expected;
    };
    for (const Case c : {Case{1, 0, 2, 1, 2}, Case{1, 2, 2, 1, 0}, Case{2, 4, 2, 1, 1}, Case{1, 0, 1, 2, 2},
                         Case{2, 3, 1, 2, 2}, Case{1, 1, 1, 1, 1}})
        EXPECT_EQ(MapQuestionToBooklet(f.exam, c.section, c.position, c.from, c.to), c.expected)
            << c.position << " " << c.from << "->" << c.to;
    Scan* sheet = f.sheet(1, "______");
    BuildSheetFromScannerRead(f.exam, sheet, u'B', u' ', 1, true, Field(u"DEF", 20) + Field(u"GH_", 20));
    EXPECT_EQ(Text(sheet), "FED_HG");
    // The opposite direction: the sheet stays booklet B and the read is marked A. Reversing a
    // section is its own inverse, so the same text comes out.
    Scan* other = f.sheet(2, "______", 2);
    BuildSheetFromScannerRead(f.exam, other, u'A', u' ', 1, true, Field(u"DEF", 20) + Field(u"GH_", 20));
    EXPECT_EQ(Text(other), "FED_HG");
}

// With no earlier booklet to convert to, the letter B simply becomes Set 2 and the answers stay in
// the order read.
TEST(ScannerRead, ANewSheetTakesTheReadBookletUnconverted)
{
    TwoBooklets f;
    Scan* sheet = NewScan();
    BuildSheetFromScannerRead(f.exam, sheet, u'B', u' ', 1, false, Field(u"DEF", 20) + Field(u"GH", 20));
    EXPECT_EQ(sheet->Set, 2);
    EXPECT_EQ(Text(sheet), "DEFGH_");
    FreeScan(sheet);
}

// The letter C asks for a third booklet, but only two keys exist. Set drops to 0 although the
// sheet came in as booklet A, and the answers are kept in the order read.
TEST(ScannerRead, ABookletWithoutAKeyLeavesTheSheetUnsettled)
{
    TwoBooklets f;
    Scan* sheet = f.sheet(1, "______", 1);
    BuildSheetFromScannerRead(f.exam, sheet, u'C', u' ', 1, true, Field(u"ABC", 20) + Field(u"ABC", 20));
    EXPECT_EQ(sheet->Set, 0);
    EXPECT_EQ(Text(sheet), "ABCABC");
    // A conversion towards a booklet without a key keeps the position.
    EXPECT_EQ(MapQuestionToBooklet(f.exam, 2, 4, 2, 3), 1);
}

TEST(ScannerRead, AnUnreadableLetterIsDetectedOverThePart)
{
    TwoBooklets f;
    Group(f.exam, 1, 2);
    Scan* sheet = NewScan();
    // Session 2 is section 2 alone; its answers match booklet B's key there.
    BuildSheetFromScannerRead(f.exam, sheet, u'?', u'2', 1, false, Field(u"CBA", 20));
    // In section 2, CBA agrees with booklet B's key in all three answers and with A's ABC only in
    // the middle one, so the detection settles on 2.
    EXPECT_EQ(sheet->Set, 2);
    EXPECT_EQ(Text(sheet), "___CBA");
    FreeScan(sheet);
}

// The generator's reads of every sheet, under sessions of every layout and
// of explicit pairs and at the national field widths, rebuild the sheet.
TEST(ScannerRead, GeneratedReadsRebuildTheirSheets)
{
    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    std::vector<datagen::ScannerRead> reads;
    datagen::Options options{datagen::Preset::National, 5};
    options.reads = &reads;
    datagen::Generate(lists, options);
    ASSERT_FALSE(reads.empty());

    struct Rebuilt {
        Scan* sheet = nullptr;
        int trueSet = 0;
        bool letters = true;
    };
    // Keyed by exam, group and sheet index, so the parts of one sheet meet in the same entry even
    // when other reads lie between them.
    std::map<std::tuple<int, int, int>, Rebuilt> rebuilt;
    std::set<int> groups;
    std::set<int> kinds;
    int unreadableParts = 0;
    for (const datagen::ScannerRead& r : reads) {
        const Exam* exam = FindExam(lists, r.examId);
        ASSERT_NE(exam, nullptr);
        int first = 0;
        int last = 0;
        GetSessionSectionRange(exam, SessionOfPartCharacter(r.part), r.groupKey, first, last);
        // The generator recorded which sections it wrote, so a wrong range is caught here, before
        // the text lands in other sections.
        ASSERT_EQ(std::make_pair(first, last), std::make_pair(r.firstSection, r.lastSection))
            << "exam " << r.examId << " group " << r.groupKey << " part " << char(r.part);
        Rebuilt& b = rebuilt[{r.examId, r.groupKey, r.sheet}];
        // True from a sheet's second part on, which makes the build keep what the earlier parts
        // wrote.
        const bool existed = b.sheet != nullptr;
        if (!existed) b.sheet = NewScan();
        b.trueSet = r.trueSet;
        b.letters = b.letters && r.booklet != u'?';
        BuildSheetFromScannerRead(exam, b.sheet, r.booklet, r.part, r.groupKey, existed, r.text);
        groups.insert(r.groupKey);
        kinds.insert(exam->Evaluation);
        unreadableParts += r.part == u'?';
    }
    // Guards the coverage: if the generator stopped producing one of these groups or kinds, the
    // loop would pass without having tried it.
    EXPECT_EQ(groups, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(kinds, (std::set<int>{0, 2, 3, 4, 5, 6, 7, 9, 10, 11}));
    EXPECT_GT(unreadableParts, 0);

    int unreadableBooklets = 0;
    for (auto& [where, b] : rebuilt) {
        const auto [examId, groupKey, index] = where;
        const Exam* exam = FindExam(lists, examId);
        // The index is the sheet's place in the scan list of the exam's first instance.
        const Scan* original = exam->instances.head->scans.head;
        for (int i = 0; i < index; ++i) original = original->next;
        const std::u16string want(original->Answers.view());
        const std::u16string got(b.sheet->Answers.view());
        if (b.letters) {
            EXPECT_EQ(b.sheet->Set, original->Set) << examId << " " << groupKey << " " << index;
            EXPECT_EQ(Text(b.sheet), original->Answers.utf8()) << examId << " " << groupKey << " " << index;
        } else {
            // A detected booklet may differ from the one answered; a
            // conversion then moves answers within their sections only.
            ++unreadableBooklets;
            EXPECT_GE(b.sheet->Set, 0);
            EXPECT_LE(b.sheet->Set, exam->answerKeys.count);
            // Checked before the texts are cut, since substr throws when start lies past the end.
            ASSERT_EQ(got.size(), want.size());
            int start = 0;
            // start grows by this section's count before s moves on; the other order would add the
            // next section's count and read through null after the last one.
            for (const Section* s = exam->sections.head; s != nullptr; start += s->NumQS, s = s->next) {
                std::u16string a = want.substr(start, s->NumQS);
                std::u16string c = got.substr(start, s->NumQS);
                std::sort(a.begin(), a.end());
                std::sort(c.begin(), c.end());
                EXPECT_TRUE(a == c) << examId << " " << groupKey << " " << index << " section " << s->SectionID;
            }
            if (b.sheet->Set == b.trueSet && groupKey == 0) {
                EXPECT_TRUE(got == want) << examId << " " << index;
            }
        }
        FreeScan(b.sheet);
    }
    EXPECT_GT(unreadableBooklets, 0);
}

} // namespace
} // namespace zembrik
