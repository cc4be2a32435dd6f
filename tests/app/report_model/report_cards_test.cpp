// The report card page and the national-format card: frames by options and
// maps, the card's layouts and values against the statistics records, the
// chart over exams of every format.

#include "app/support/card_fixture.h"

#include "report_model/report_cards.h"
#include "report_model/score_lists.h"
#include "report_model/ygs_card.h"

#include "model/ui_text_format.h"
#include "model/utf.h"
#include "scoring/instance_evaluation.h"
#include "scoring/statistics_formulas.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <type_traits>

namespace zembrik {
namespace {

using Cards = CardData;

// The expected figure, with a point in every locale as the cards show it.
std::u16string Two(double v) { return FormatUiText(u"%4.2f", {v}); }

// Each case names an exam, the two tree options and the frame classes expected in page order. A
// tree frame needs both its option and the exam's map: generic has both options on and still gets
// only the title and the results, while ygs swaps the plain results frame for the national one.
TEST_F(Cards, FramesOfACardFollowTheOptionsAndTheMaps)
{
    // One sitter of twice serves all the cases, so this student must also have a sheet in generic
    // and in ygs, or those pages would come out without frames.
    const Student* st = sitter(twice);
    ASSERT_NE(st, nullptr);
    ReportRequest request{};
    // A positive selector asks for the card of that one student, whatever the listed ids hold.
    request.StudentSel = st->SID;
    struct Case {
        Exam* exam;
        int subsects, topics;
        std::vector<std::string> classes;
    };
    const std::string head = "TStReportsHdrFrm", plain = "TShowResultsSectionedFrm";
    for (const Case& c : {
             Case{twice, 1, 1, {head, plain, "TShowSubsectResultsFrm", "TShowTopicResultsFrm"}},
             Case{twice, 0, 1, {head, plain, "TShowTopicResultsFrm"}},
             Case{twice, 1, 0, {head, plain, "TShowSubsectResultsFrm"}},
             Case{generic, 1, 1, {head, plain}}, // neither map
             Case{ygs, 0, 1, {head, "TShowResultsSectionedYGSFrm", "TShowTopicResultsFrm"}},
         }) {
        ReportInputs in = inputs(c.exam);
        in.options.showSubsects = c.subsects;
        in.options.showSubjectAnalysis = c.topics;
        const StackedPage page = BuildStudentCardReport(in, c.exam, c.exam->instances.head, false, request, 40);
        EXPECT_EQ(Classes(page), c.classes) << c.exam->Info.utf8();
        // Starts at the 40 handed to the builder as the page's top. The bottom is therefore an
        // absolute position and not a height: with frames of 143 and 500 pixels it would be 683.
        int y = 40;
        for (const PageFrame& f : page.frames) {
            EXPECT_EQ(f.frame.y, y) << f.frame.className; // each frame directly below the previous one
            y = f.frame.y + f.frame.h;
        }
        EXPECT_EQ(page.bottom, y);
        // The checks above do not stop the test, and front() on an empty list is undefined, so
        // this one has to be fatal.
        ASSERT_FALSE(page.frames.empty());
        const FrameModel& title = page.frames.front().frame;
        EXPECT_EQ(title.fields.TitleId, st->SID);
        EXPECT_EQ(title.item("ExamName")->caption, c.exam->Info.str());
    }
}

// Everything a reader of a frame sees, as text: two frames that print the
// same are the same card.
std::string Dump(const FrameModel& f)
{
    // Grows by one line for each call of add below, so the place where two dumps first differ
    // points at the item, cell or series concerned.
    std::string out;
    // Turns each part into text and puts a bar behind it, then ends the line: add(1, u"a", true)
    // gives "1|a|1|". Without the bars, 1 and 23 would read the same as 12 and 3.
    const auto add = [&out](const auto&... parts) {
        ((out +=
          [&] {
              using T = std::decay_t<decltype(parts)>;
              // The branch is chosen at compile time for each part, so a type needs to compile
              // only in its own branch. A new type that std::to_string does not take, such as a
              // scoped enum, needs a branch before the last one.
              if constexpr (std::is_same_v<T, std::u16string>)
                  return Utf16ToUtf8(parts);
              else if constexpr (std::is_same_v<T, std::string>)
                  return parts;
              else if constexpr (std::is_same_v<T, FrameColor>)
                  return std::to_string(parts.r) + "," + std::to_string(parts.g) + "," + std::to_string(parts.b);
              else if constexpr (std::is_same_v<T, FontSpec>)
                  return std::string(parts.family) + std::to_string(parts.pixelSize) + (parts.bold ? "b" : "") +
                         (parts.italic ? "i" : "");
              else if constexpr (std::is_same_v<T, FrameAlign>)
                  return std::to_string(static_cast<int>(parts));
              else
                  return std::to_string(parts);
          }() +
          "|"),
         ...);
        out += '\n';
    };
    add(f.className, f.objectName, f.x, f.y, f.w, f.h, f.fields.ShownExam, f.fields.StudentId, f.fields.BookletSet,
        f.fields.TitleId);
    for (const FrameItem& i : f.items)
        add(i.name, i.caption, i.x, i.y, i.w, i.h, i.visible, i.font, i.color, i.itemIndex, i.checked);
    for (const GridModel& g : f.grids) {
        add(g.name, g.x, g.y, g.w, g.h, g.visible, g.colCount(), g.rowCount(), g.font, g.color);
        for (int c = 0; c < g.colCount(); ++c) add(c, g.colWidths[static_cast<std::size_t>(c)], g.alignOf(c));
        for (int r = 0; r < g.rowCount(); ++r) {
            add(r, g.rowHeights[static_cast<std::size_t>(r)]);
            for (int c = 0; c < g.colCount(); ++c) {
                // A cell of an unwritten row has no record, and text and colorOf then give the
                // grid's defaults, so only the background needs the null check. A cell without a
                // background prints as 1,2,3, which keeps it apart from one painted in an ordinary
                // colour.
                const FrameCell* cell = g.find(c, r);
                add(c, std::u16string(g.text(c, r)), g.colorOf(c, r), g.fontOf(c, r),
                    cell != nullptr && cell->hasBackground ? cell->background : FrameColor{1, 2, 3});
            }
        }
    }
    for (const ChartModel& c : f.charts) {
        add(c.name, c.visible, c.y, c.title);
        for (const ChartSeries& s : c.series) {
            add(s.name, s.title, s.active);
            for (const ChartPoint& p : s.points) add(p.x, p.value, p.label);
        }
    }
    for (const TreeNodeModel& n : f.tree) {
        add(n.level, n.id, n.text, n.icon, n.expanded);
        for (int q : n.questionNumbers) add(q);
    }
    return out;
}

// A page of cards shares its look-ups and its trees' maps between the cards:
// each card must still be the one its student gets alone, from the lists.
TEST_F(Cards, EveryCardOfAPageIsTheCardItsStudentGetsAlone)
{
    // Builds the same cards twice, once as a page and once student by student into a second page,
    // and compares them frame by frame as text. User types 8 and 0 both run because the cards have
    // different rows for them.
    for (Exam* exam : {twice, generic, ygs}) {
        for (int userType : {8, 0}) {
            SCOPED_TRACE(exam->Info.utf8() + " " + std::to_string(userType));
            ExamInstance* instance = exam->instances.head;
            ReportInputs in = inputs(exam, userType);
            // All the options are on, so that the frames which depend on the exam's maps and the
            // charts take part in the comparison too.
            in.options.showSubsects = 1;
            in.options.showSubjectAnalysis = 1;
            in.options.showGraphics = 1;
            // The ids follow the order of the sheets, so a student with two sheets would be listed
            // twice; the loop below takes care of that.
            for (const Scan* s = instance->scans.head; s != nullptr; s = s->next)
                in.listedIds.push_back({s->SID, 0, 0});
            ReportRequest request{};
            const StackedPage page = BuildStudentCardReport(in, exam, instance, false, request, 0);
            ASSERT_FALSE(page.failed);

            StackedPage alone;
            // Ids that already have a card. A repeated id, an id without a sheet and one without a
            // student record are passed over here, and the page has to leave out the same ones for
            // the frame counts to agree.
            std::vector<int> done;
            for (const ReportId& id : in.listedIds) {
                Scan* sheet = FindScan(instance, id.id);
                const Student* st = FindStudent(Lists(), id.id);
                if (sheet == nullptr || st == nullptr || std::find(done.begin(), done.end(), id.id) != done.end())
                    continue;
                done.push_back(id.id);
                // The top is read before the call because the page itself is handed over as well.
                // The call returns the height of the card, so a card of 900 pixels placed at 1800
                // leaves the bottom at 2700.
                const int at = alone.bottom;
                alone.bottom = at + ShowStudentCard(in, exam, instance, false, nullptr, FindSchool(Lists(), st->ScID),
                                                    FindClass(Lists(), st->CID), *st, sheet, FindEval(instance, id.id),
                                                    0, at, alone);
            }
            // Guards against an empty comparison: two pages without cards would agree as well.
            ASSERT_GT(done.size(), 10U);
            // Must stay fatal and ahead of the loop, which reads both lists by the same index.
            ASSERT_EQ(page.frames.size(), alone.frames.size());
            for (std::size_t i = 0; i < page.frames.size(); ++i)
                ASSERT_EQ(Dump(page.frames[i].frame), Dump(alone.frames[i].frame)) << i;
            EXPECT_EQ(page.bottom, alone.bottom);
        }
    }
}

TEST_F(Cards, ListedStudentsStackWithoutGapsAndStudentsWithoutASheetGetNoCard)
{
    ReportInputs in = inputs(twice);
    in.options.showSubsects = 0;
    in.options.showSubjectAnalysis = 0;
    const Student* a = sitter(twice, 0);
    const Student* b = sitter(twice, 1);
    // The student without a sheet and the id of no student stand between the two sitters. A card,
    // or a space left for either, would show up in the titles or in the stacking check.
    in.listedIds = {{a->SID, 0, 0}, {none->SID, 0, 0}, {987654, 0, 0}, {b->SID, 0, 0}};
    in.tickedIds = {{b->SID, 0, 0}};
    ReportRequest request{};
    // The three kinds of selector: 0 takes the listed ids, -1 the ticked ones, and a positive
    // number that single student, who here has no sheet and so gives an empty page.
    for (int selector : {0, -1, none->SID}) {
        request.StudentSel = selector;
        const StackedPage page = BuildStudentCardReport(in, twice, twice->instances.head, false, request, 0);
        std::vector<int> titled;
        for (const PageFrame& f : page.frames)
            if (f.frame.className == "TStReportsHdrFrm") titled.push_back(f.frame.fields.TitleId);
        const std::vector<int> expected = selector == 0    ? std::vector<int>{a->SID, b->SID}
                                          : selector == -1 ? std::vector<int>{b->SID}
                                                           : std::vector<int>{};
        EXPECT_EQ(titled, expected) << selector;
        // Compares each frame with the one before it, hence the start at 1; a page without frames
        // skips the loop.
        for (std::size_t i = 1; i < page.frames.size(); ++i)
            EXPECT_EQ(page.frames[i].frame.y, page.frames[i - 1].frame.y + page.frames[i - 1].frame.h);
    }
}

// With several keys the letter is the booklet's place in the alphabet: 3 gives C. An exam with one
// key has no booklets to tell apart and shows a dash, as does 9, which lies past the three keys.
TEST_F(Cards, TitleBlockBookletLetterByKeysAndSheet)
{
    // Only the count is set and the list of keys stays empty, so for a sheet without a booklet
    // there is no key to match its answers against.
    Exam one{};
    one.answerKeys.count = 1;
    Exam three{};
    three.answerKeys.count = 3;
    struct Case {
        const Exam* exam;
        int set;
        char16_t letter;
    };
    // A sheet without a booklet shows the one it reads as (the first, with
    // no key to match), as its card does.
    for (const Case& c : {Case{&one, 2, u'-'}, Case{&three, 3, u'C'}, Case{&three, 0, u'A'}, Case{&three, 1, u'A'},
                          Case{&three, 9, u'-'}}) {
        Scan sheet{};
        sheet.Set = c.set;
        EXPECT_EQ(CardBookletLetter(*c.exam, sheet), c.letter) << c.set;
    }
}

// One row of the layout table: three settings go in, and the frame's height, the chart's top and
// the row counts of the two grids must come out.
struct Layout {
    int success, userType, orders;
    int height, chart, itemRows, orderRows;
};

// Tries all eight combinations of the three settings. The item grid has 7 rows plus six score
// types of 4 rows for user 8 (31), of 3 for user 0 (25), or of 1 without class and school success
// (13). The order grid has 1 row plus blocks of 7: three blocks make 22, two make 15.
TEST_F(Cards, NationalCardLayoutsByOptionsAndUser)
{
    const Student* st = sitter(ygs);
    ExamInstance* instance = ygs->instances.head;
    Scan* sheet = FindScan(instance, st->SID);
    // In every row the height is the chart's top plus 228: 1492 + 228 = 1720. Hiding the orders
    // moves the chart up by 447 for user 8 and by 307 for user 0, so a changed row height or
    // margin has to be carried through several of these numbers.
    for (const Layout& l :
         {Layout{1, 8, 1, 1720, 1492, 31, 22}, Layout{1, 8, 0, 1273, 1045, 31, 22}, Layout{1, 0, 1, 1460, 1232, 25, 15},
          Layout{1, 0, 0, 1153, 925, 25, 15}, Layout{0, 8, 1, 1350, 1122, 13, 22}, Layout{0, 8, 0, 903, 675, 13, 22},
          Layout{0, 0, 1, 1350, 1122, 13, 15}, Layout{0, 0, 0, 1043, 815, 13, 15}}) {
        CardOptions o;
        o.showClassSchoolSuccess = l.success;
        o.showStudentOrders = l.orders;
        o.userType = l.userType;
        const FrameModel f =
            FillYgsStudentCard(0, 0, FindEval(instance, st->SID), sheet, st, instance, ygs, false, o, {});
        const std::string at =
            std::to_string(l.success) + "/" + std::to_string(l.userType) + "/" + std::to_string(l.orders);
        EXPECT_EQ(f.h, l.height) << at;
        EXPECT_EQ(f.chart("Chart1")->y, l.chart) << at;
        EXPECT_EQ(f.grid("ItemBreakDownGrid")->rowCount(), l.itemRows) << at;
        // The row count is the same with the orders shown or hidden: hiding switches off the grid
        // and its label but does not empty the grid.
        EXPECT_EQ(f.grid("SuccessOrderGrid")->rowCount(), l.orderRows) << at;
        EXPECT_EQ(f.grid("SuccessOrderGrid")->visible, l.orders != 0) << at;
        EXPECT_EQ(f.item("Label3")->visible, l.orders != 0) << at;
    }
    // Student-only layout of another user: 140 pixels between the orders and the chart.
    CardOptions o;
    o.showClassSchoolSuccess = 0;
    const FrameModel f = FillYgsStudentCard(0, 0, FindEval(instance, st->SID), sheet, st, instance, ygs, false, o, {});
    const GridModel& orders = *f.grid("SuccessOrderGrid");
    EXPECT_EQ(f.chart("Chart1")->y - (orders.y + orders.h), 140);
}

TEST_F(Cards, NationalCardBareLayoutKeepsDesignSizesAndWritesTitlesOnly)
{
    const Student* st = sitter(ygs);
    ExamInstance* instance = ygs->instances.head;
    CardOptions o;
    // A third value beside 0 and 1: neither layout is applied, so the grid and the frame keep the
    // sizes they were designed with.
    o.showClassSchoolSuccess = -1;
    const FrameModel f = FillYgsStudentCard(0, 0, FindEval(instance, st->SID), FindScan(instance, st->SID), st,
                                            instance, ygs, false, o, {});
    EXPECT_EQ(f.h, 1460);
    const GridModel& items = *f.grid("ItemBreakDownGrid");
    const GridModel& orders = *f.grid("SuccessOrderGrid");
    EXPECT_EQ(items.rowCount(), 24);
    const int n = ygs->sections.count;
    // Runs over the label column 0, the tests 1 to n and the column behind them, so with four
    // tests columns 0 to 5 must all be empty below the heading.
    for (int r = 1; r < items.rowCount(); ++r)
        for (int c = 0; c <= n + 1; ++c) EXPECT_EQ(items.text(c, r), u"") << c << "," << r;
    EXPECT_EQ(items.text(1, 0), FirstChars(ygs->sections.head->Name.view(), 3));
    EXPECT_EQ(items.text(n + 1, 0), u"");
    EXPECT_EQ(orders.text(n + 1, 0), u"");
    EXPECT_EQ(orders.text(0, 2), Marker("ShowResultsSectionedFrm", "ListColumn", 34));
    for (int r = 1; r < orders.rowCount(); ++r) EXPECT_EQ(orders.text(n + 1, r), u"") << r;
}

// Reads the card's cells back and compares them with the evaluation records they come from, for
// three students and both user types. The rows are worked out here from the score type, so moving
// a block in the card means changing this arithmetic too.
TEST_F(Cards, NationalCardValuesComeFromTheRecordsByScoreType)
{
    ExamInstance* instance = ygs->instances.head;
    for (int userType : {0, 8}) {
        for (int skip = 0; skip < 3; ++skip) {
            const Student* st = sitter(ygs, skip);
            const Eval* eval = FindEval(instance, st->SID);
            CardOptions o;
            o.userType = userType;
            const FrameModel f =
                FillYgsStudentCard(0, 0, eval, FindScan(instance, st->SID), st, instance, ygs, false, o, {});
            const GridModel& items = *f.grid("ItemBreakDownGrid");
            const GridModel& orders = *f.grid("SuccessOrderGrid");
            // Column 0 holds the labels and each test has one column, so the whole exam stands at
            // the number of tests plus one: column 5 for four tests.
            const int whole = ygs->sections.count + 1;
            // The first record must be the one with section 0, which holds the figures of the
            // whole exam; everything below reads from it.
            const EvalSect* r = eval->sections.head;
            ASSERT_EQ(r->SectionID, 0);
            const EvalSchool* school = FindEvalSchool(instance, st->ScID, 0);
            const EvalClass* cls = FindEvalClass(instance, st->CID, 0);
            ASSERT_NE(school, nullptr);
            ASSERT_NE(cls, nullptr);
            // The question count is not stored but added up from the three kinds of answers. The
            // percentage below uses it as its base: a net of 60 out of 160 questions reads 37.50.
            const int q = r->Correct + r->Wrong + r->Empty;
            EXPECT_EQ(items.text(whole, 1), Utf8ToUtf16(std::to_string(q)));
            EXPECT_EQ(items.text(whole, 5), Two(r->Net));
            EXPECT_EQ(items.text(whole, 6), Two(r->Net * 100.0 / q));
            const int per = userType == 8 ? 4 : 3;
            for (int k = 1; k <= 6; ++k) {
                // Type 2 starts at row 11 for user 8 (7 + 4) and at row 10 for user 0 (7 + 3). The
                // student's score, the class average and the school average follow each other from
                // there.
                const int row = 7 + (k - 1) * per;
                // The first type's average is in AvrScore; the five others come from the array,
                // indexed by type minus one.
                const double schoolAvg = k == 1 ? school->AvrScore : school->AvrTypeScores[k - 1];
                const double classAvg = k == 1 ? cls->AvrScore : cls->AvrTypeScores[k - 1];
                EXPECT_EQ(items.text(whole, row), Two(r->Score[k - 1])) << k;
                // Red means strictly below the school average; an equal score stays black.
                EXPECT_EQ(items.colorOf(whole, row), r->Score[k - 1] < schoolAvg ? colours::kRed : colours::kBlack);
                EXPECT_EQ(items.text(whole, row + 1), Two(classAvg)) << k;
                EXPECT_EQ(items.colorOf(whole, row + 1), classAvg < schoolAvg ? colours::kRed : colours::kBlack);
                EXPECT_EQ(items.text(whole, row + 2), Two(schoolAvg)) << k;
                // The class orders fill rows 2 to 7, the school orders 9 to 14 and, for user 8
                // only, the general orders 16 to 21. As with the averages, the first type has a
                // field of its own.
                EXPECT_EQ(orders.text(whole, 1 + k),
                          Utf8ToUtf16(std::to_string(k == 1 ? r->ClassOrder : r->ClassTypeOrders[k - 1])));
                EXPECT_EQ(orders.text(whole, 8 + k),
                          Utf8ToUtf16(std::to_string(k == 1 ? r->SchoolOrder : r->SchoolTypeOrders[k - 1])));
                if (userType == 8) {
                    EXPECT_EQ(orders.text(whole, 15 + k),
                              Utf8ToUtf16(std::to_string(k == 1 ? r->GeneralOrder : r->GeneralTypeOrders[k - 1])));
                }
            }
            EXPECT_EQ(orders.text(0, 1), Marker("ShowResultsSectionedFrm", "ListColumn", 10) +
                                             Utf8ToUtf16(" [ " + std::to_string(cls->TotalParts) + " ]"));
        }
    }
}

// A national score the sheet did not earn (-1) reads on the card as on the
// lists, in black (it is below no average); the other types keep their
// numbers.
TEST_F(Cards, NationalCardShowsANoScoreAsTheListsDo)
{
    ExamInstance* instance = ygs->instances.head;
    const Student* st = sitter(ygs);
    // A reference into the live record and not a copy, because the card is filled from the
    // sitting's records; the test has to put back what it changes.
    EvalSect& figures = *FindEval(instance, st->SID)->sections.head;
    ASSERT_EQ(figures.SectionID, 0);
    const std::u16string none = ListScoreText(*ygs, kNoScore);
    struct Case {
        int type; // 1-6
        int userType;
    };
    for (const Case& c : {Case{1, 0}, Case{1, 8}, Case{4, 0}, Case{6, 8}}) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", user " << c.userType);
        const double kept = figures.Score[c.type - 1];
        figures.Score[c.type - 1] = kNoScore;
        CardOptions o;
        o.userType = c.userType;
        const FrameModel f = FillYgsStudentCard(0, 0, FindEval(instance, st->SID), FindScan(instance, st->SID), st,
                                                instance, ygs, false, o, {});
        // Put back before the checks: the other types are compared with this record, and the next
        // case must start from the real numbers.
        figures.Score[c.type - 1] = kept;
        const GridModel& items = *f.grid("ItemBreakDownGrid");
        const int whole = ygs->sections.count + 1;
        const int per = c.userType == 8 ? 4 : 3;
        for (int k = 1; k <= 6; ++k) {
            const int row = 7 + (k - 1) * per;
            if (k == c.type) {
                EXPECT_EQ(items.text(whole, row), none);
                // By the usual rule -1 would lie below the school average and turn red, so the
                // missing score needs its own case in the card.
                EXPECT_EQ(items.colorOf(whole, row), colours::kBlack);
            } else {
                EXPECT_EQ(items.text(whole, row), Two(figures.Score[k - 1])) << k;
            }
        }
    }
}

TEST_F(Cards, NationalCardWithoutStatisticsLeavesCellsEmptyAndShowsEveryAnswerAsAChoice)
{
    const Student* st = sitter(ygs);
    ExamInstance* instance = ygs->instances.head;
    Scan* sheet = FindScan(instance, st->SID);
    // The null in place of the evaluation means that no statistics exist. The labels and the
    // answer grid must still be filled, the latter from the sheet and the key alone.
    const FrameModel f = FillYgsStudentCard(0, 0, nullptr, sheet, st, instance, ygs, false, {}, {});
    const GridModel& items = *f.grid("ItemBreakDownGrid");
    EXPECT_EQ(items.text(ygs->sections.count + 1, 1), u"");
    EXPECT_EQ(items.text(0, 1), Marker("ShowResultsSectionedFrm", "ListColumn", 0));
    const GridModel& answers = *f.grid("StResultGrid");
    // Four tests of 40: two chunks each, eight chunks in rows 1-16.
    EXPECT_EQ(answers.text(0, 1), ygs->sections.head->Name.str() + u" [1-25]");
    // A chunk takes two rows and 25 columns, so chunk i, counted from 0, starts at row 1 + 2i. The
    // second chunk of the fourth test is number 7 and lands on row 15; row 17 would be a ninth.
    EXPECT_EQ(answers.text(0, 15), ygs->sections.tail->Name.str() + u" [26-40]");
    EXPECT_EQ(answers.text(0, 17), u"");
    const std::u16string_view key = ygs->answerKeys.head->Answers.view();
    for (int col = 1; col <= 25; ++col) EXPECT_NE(answers.text(col, 1), u"-");
    EXPECT_EQ(answers.text(1, 1), std::u16string(1, key[0]));
}

TEST_F(Cards, NationalCardGridsGrowForMoreTestsAndTheCardWidens)
{
    const Student* st = sitter(ygs);
    ExamInstance* instance = ygs->instances.head;
    // Three more tests beside the four make seven, which moves the whole-exam column to 8.
    for (int extra = 0; extra < 3; ++extra) {
        Section* s = NewSection();
        s->SectionID = 900 + extra;
        s->Name.setUtf8("Ek Test");
        AppendSection(ygs, s);
    }
    const FrameModel f = FillYgsStudentCard(0, 0, FindEval(instance, st->SID), FindScan(instance, st->SID), st,
                                            instance, ygs, false, {}, {});
    const int whole = ygs->sections.count + 1; // 8: past the seven design columns
    for (const char* name : {"ItemBreakDownGrid", "SuccessOrderGrid"}) {
        const GridModel& g = *f.grid(name);
        ASSERT_GT(g.colCount(), whole) << name;
        EXPECT_EQ(g.text(whole, 0), Marker("ShowResultsSectionedFrm", "ListColumn", 8)) << name;
        EXPECT_EQ(g.text(7, 0), u"Ek ") << name;
        // The grid's width must be recomputed when columns are added, and the frame must reach at
        // least to the grid's right edge, or the last column would be cut off.
        int sum = 0;
        for (int w : g.colWidths) sum += w;
        EXPECT_EQ(g.w, sum) << name;
        EXPECT_GE(f.w, g.x + g.w) << name;
    }
    EXPECT_NE(f.grid("ItemBreakDownGrid")->text(whole, 1), u"");
}

TEST_F(Cards, ChartOfTheNationalCardTakesExamsOfEveryFormatThePlainCardOnlyItsOwn)
{
    const Student* st = sitter(ygs);
    ReportInputs in = inputs(ygs);
    in.options.showGraphics = 2;
    in.options.showSubsects = in.options.showSubjectAnalysis = 0;
    ReportRequest request{};
    request.StudentSel = st->SID;
    // Reads position and label of each point in the first series. Frame 0 is the title block and
    // frame 1 the results with the chart; at() throws if the page has no second frame.
    auto points = [&](Exam* exam) {
        const StackedPage page = BuildStudentCardReport(in, exam, exam->instances.head, false, request, 0);
        const ChartSeries& s = page.frames.at(1).frame.charts.front().series.front();
        std::vector<std::pair<double, std::u16string>> out;
        for (const ChartPoint& p : s.points) out.emplace_back(p.x, p.label);
        return out;
    };
    // Sat in date order: the generic exam, the national one, the report exam twice.
    using P = std::vector<std::pair<double, std::u16string>>;
    EXPECT_EQ(points(ygs), (P{{1, generic->ExamName.str()}, {2, ygs->ExamName.str()}}));
    // The plain card asks for its own kind: the generic exam and the report
    // exam's first sitting, where its window ends.
    EXPECT_EQ(points(twice), (P{{1, generic->ExamName.str()}, {2, twice->ExamName.str()}}));
}

} // namespace
} // namespace zembrik
