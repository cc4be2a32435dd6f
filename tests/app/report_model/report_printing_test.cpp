// The print placement: the rules by frame class, page breaks, margins,
// copies and bands, driven through a recording print target.

#include "report_model/report_printing.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

struct Drawn {
    int page;
    std::size_t frame;
    int sourceTop, sourceRows;
    PrintRect dest;
};

class Recorder : public PrintTarget {
public:
    int page = 1;
    std::vector<Drawn> drawn;
    void newPage() override { ++page; }
    void drawFrame(std::size_t frame, int sourceTop, int sourceRows, const PrintRect& dest) override
    {
        drawn.push_back({page, frame, sourceTop, sourceRows, dest});
    }
    std::vector<int> pages() const
    {
        std::vector<int> p;
        for (const Drawn& d : drawn) p.push_back(d.page);
        return p;
    }
};

// Frames of one class stacked from `top`, each `height` high.
std::vector<PrintFrame> Column(const char* cls, int count, int height, int top = 0, int width = 700)
{
    std::vector<PrintFrame> v;
    for (int i = 0; i < count; ++i) v.push_back({cls, 0, top + i * height, width, height});
    return v;
}

// A page wide enough for the usual scale unless `pageWidth` is given.
Recorder Place(int kind, const std::vector<PrintFrame>& frames, int f, int pageHeight, int copies = 1,
               int pageWidth = 100000)
{
    Recorder r;
    PlaceReportPrint(*PrintRoutineOf(kind), frames, f, pageHeight, pageWidth, copies, r);
    return r;
}

TEST(PrintResolution, QualityGivesTheFactor)
{
    struct Case {
        bool known;
        int quality;
        int f;
    };
    for (const Case& c : {Case{true, 300, 1}, Case{true, 600, 2}, Case{true, 400, 1}, Case{true, 200, 0},
                          Case{true, 299, 0}, Case{true, -3, 0}, Case{false, 1200, 1}, Case{true, 1200, 4}})
        EXPECT_EQ(PrintResolutionFactor(c.known, c.quality), c.f) << c.quality;
}

TEST(PrintRoutines, KindsWithoutARoutinePrintNothing)
{
    for (int kind : {0, 12, 13, 15, 18, 19, 22, 23, 24, 25, 26, -1, 28}) EXPECT_EQ(PrintRoutineOf(kind), nullptr);
    EXPECT_EQ(PrintRoutineOf(7)->margin, 190);
    EXPECT_EQ(PrintRoutineOf(21)->margin, 190);
    EXPECT_EQ(PrintRoutineOf(4)->margin, 200);
    // A TYT+AYT card prints like the YGS+LYS one.
    ASSERT_NE(PrintRoutineOf(20)->find("TShowResultsSectionedCombinedTYTAYTFrm"), nullptr);
    EXPECT_EQ(PrintRoutineOf(20)->find("TShowResultsSectionedCombinedTYTAYTFrm")->rule, PrintRule::Stacked);
}

TEST(PrintPlacement, FlowingRowsBreakWhenThePageIsFull)
{
    // Rows of 40 at f: a row moves on once 3f * U (itself included) passes PH - (40 + 400) f.
    struct Case {
        int f;
        int pageHeight;
    };
    for (const Case& c : {Case{1, 3300}, Case{2, 6600}}) {
        std::vector<PrintFrame> frames = {{"TReportsHdrFrm", 0, 0, 713, 139}};
        for (const PrintFrame& row : Column("TTextItemFrm", 60, 40, 139)) frames.push_back(row);
        const Recorder r = Place(5, frames, c.f, c.pageHeight);
        ASSERT_EQ(r.drawn.size(), frames.size());
        const int s = 3 * c.f;
        // Independent walk of the rule.
        int used = 139, page = 1, origin = 0;
        for (std::size_t i = 1; i < frames.size(); ++i) {
            used += 40;
            if (c.pageHeight - 440 * c.f < s * used) {
                ++page;
                origin = frames[i].top;
                used = 0;
            }
            EXPECT_EQ(r.drawn[i].page, page) << i;
            EXPECT_EQ(r.drawn[i].dest,
                      (PrintRect{200 * c.f, 200 * c.f + s * (frames[i].top - origin), s * 700, s * 40}));
        }
        EXPECT_EQ(r.drawn.back().page, 3);
        // The first row of a continuation page stands at the margin.
        for (std::size_t i = 1; i < r.drawn.size(); ++i)
            if (r.drawn[i].page != r.drawn[i - 1].page) {
                EXPECT_EQ(r.drawn[i].dest.y, 200 * c.f);
            }
    }
}

TEST(PrintPlacement, PairsCountTheFirstOfEachRow)
{
    // A title block and 7 item frames, two to a row: only items 1, 3, 5, 7 add height.
    std::vector<PrintFrame> frames = {{"TReportsHdrFrm", 0, 0, 713, 139}};
    for (int i = 0; i < 7; ++i) frames.push_back({"TItemsFrame", (i % 2) * 360, 139 + (i / 2) * 300, 355, 300});
    // Room for the title and 3 rows of items: 3 (139 + 900) = 3117 at most.
    const int pageHeight = 3117 + 700;
    const Recorder r = Place(1, frames, 1, pageHeight);
    EXPECT_EQ(r.pages(), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 2}));
    EXPECT_EQ(r.drawn[7].dest.y, 200);
    EXPECT_EQ(r.drawn[2].dest.x, 200 + 3 * 360);
}

TEST(PrintPlacement, SectionStartsOpenPagesAndTreesStandAlone)
{
    // Two classes' score lists, each with a tree.
    const std::vector<PrintFrame> frames = {
        {"TReportsHdrFrm", 0, 0, 713, 139},    {"TScoresFooterFrame", 0, 139, 900, 60},
        {"TScoresFrame", 0, 199, 900, 36},     {"TShowCSSubsectResultsFrm", 0, 285, 800, 300},
        {"TReportsHdrFrm", 0, 635, 713, 139},  {"TScoresFrame", 0, 774, 900, 36},
        {"TSelectItemFrame", 0, 810, 700, 20}, // not listed for kind 4
    };
    const Recorder r = Place(4, frames, 1, 3300);
    ASSERT_EQ(r.drawn.size(), 6U);
    EXPECT_EQ(r.pages(), (std::vector<int>{1, 1, 1, 2, 3, 3}));
    // The tree: banded margins 100 at the left, 200 from the top.
    EXPECT_EQ(r.drawn[3].dest, (PrintRect{100, 200, 2400, 900}));
    // The second title block opens a page at the margin.
    EXPECT_EQ(r.drawn[4].dest.y, 200);
    EXPECT_EQ(r.drawn[5].dest.y, 200 + 3 * 139);
}

TEST(PrintPlacement, ABandedTreeOfOneAndAHalfPagesPrintsInTwoBands)
{
    // Room R = PH - 420 f; the tree is 1.5 R high in print.
    const int f = 2, pageHeight = 6600, room = pageHeight - 420 * f;
    const int height = room * 3 / 2 / (3 * f);
    const std::vector<PrintFrame> frames = {{"TStReportsHdrFrm", 0, 0, 713, 143},
                                            {"TShowTopicResultsFrm", 0, 143, 800, height}};
    const Recorder r = Place(3, frames, f, pageHeight);
    ASSERT_EQ(r.drawn.size(), 3U);
    EXPECT_EQ(r.pages(), (std::vector<int>{1, 2, 3}));
    const Drawn& first = r.drawn[1];
    const Drawn& second = r.drawn[2];
    EXPECT_EQ(first.dest, (PrintRect{100 * f, 200 * f, 3 * f * 800, room}));
    EXPECT_EQ(first.sourceTop, 0);
    EXPECT_EQ(first.sourceRows, room / (3 * f));
    EXPECT_EQ(second.dest.y, 200 * f);
    EXPECT_EQ(second.dest.h, 3 * f * height - room);
    // The second band takes the rows right below the first.
    EXPECT_EQ(second.sourceTop + second.sourceRows, height);
    EXPECT_GE(second.sourceTop, first.sourceRows - 1);
}

TEST(PrintPlacement, SelectListsHoldThirtyOneRowsAPage)
{
    const Recorder r = Place(9, Column("TSelectItemFrame", 70, 20), 1, 3300);
    std::vector<int> perPage(4, 0);
    for (const Drawn& d : r.drawn) ++perPage[static_cast<std::size_t>(d.page)];
    EXPECT_EQ(perPage, (std::vector<int>{0, 31, 31, 8}));
    EXPECT_EQ(r.drawn[31].dest.y, 200);
    EXPECT_EQ(r.drawn[62].dest.y, 200);
}

TEST(PrintPlacement, CopiesRepeatTheWholeReportFromPagesOfTheirOwn)
{
    std::vector<PrintFrame> frames = {{"TReportsHdrFrm", 0, 0, 713, 139}};
    for (const PrintFrame& row : Column("TTextItemFrm", 3, 40, 139)) frames.push_back(row);
    const Recorder r = Place(5, frames, 1, 3300, 3);
    EXPECT_EQ(r.pages(), (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}));
    for (const Drawn& d : r.drawn)
        if (d.frame == 0) {
            EXPECT_EQ(d.dest.y, 200);
        }
}

TEST(PrintPlacement, StackedFramesStayOnThePageAndOthersAreLeftOut)
{
    // The catalogue: everything on the first page, cut off below its edge.
    const Recorder r = Place(8, Column("TRootReportFrame", 60, 50), 1, 3300);
    EXPECT_EQ(r.drawn.size(), 60U);
    EXPECT_EQ(r.page, 1);
    EXPECT_EQ(r.drawn.back().dest.y, 200 + 3 * 59 * 50);
    // No listed frame: nothing drawn, the job holds its one page.
    const Recorder empty = Place(6, Column("TTextItemFrm", 5, 40), 1, 3300);
    EXPECT_TRUE(empty.drawn.empty());
    EXPECT_EQ(empty.page, 1);
}

} // namespace
} // namespace zembrik
