// The print placement: the rules by frame class, page breaks, margins,
// copies and bands, driven through a recording print target.

#include "report_model/report_printing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zembrik {
namespace {

struct Drawn {
    int page;
    std::size_t frame;
    int sourceTop, sourceRows;
    PrintRect dest;
    PrintColumns columns{}; // a column band; none for a whole frame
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
    void drawFrameColumns(std::size_t frame, int sourceTop, int sourceRows, const PrintColumns& columns,
                          const PrintRect& dest) override
    {
        drawn.push_back({page, frame, sourceTop, sourceRows, dest, columns});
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
    v.reserve(static_cast<std::size_t>(count));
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

TEST(PrintRoutines, KindsWithoutAPageHaveNoRoutine)
{
    for (int kind : {0, 13, -1, 28}) EXPECT_EQ(PrintRoutineOf(kind), nullptr);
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

TEST(PrintPlacement, StackedFramesGoOnOnTheNextPageAndOthersAreLeftOut)
{
    // The catalogue: rows of 50 at s = 3 from the margin; a row that would
    // pass the bottom margin (3300 - 200) opens the next page, at the margin.
    const Recorder r = Place(8, Column("TRootReportFrame", 60, 50), 1, 3300);
    ASSERT_EQ(r.drawn.size(), 60U);
    int page = 1, y = 200;
    for (const Drawn& d : r.drawn) {
        if (y + 150 > 3100) {
            ++page;
            y = 200;
        }
        EXPECT_EQ(d.page, page) << d.frame;
        EXPECT_EQ(d.dest, (PrintRect{200, y, 2100, 150})) << d.frame;
        EXPECT_EQ(d.sourceRows, 50) << d.frame;
        y += 150;
    }
    EXPECT_EQ(r.page, 4);
    // No listed frame: nothing drawn, the job holds its one page.
    const Recorder empty = Place(6, Column("TTextItemFrm", 5, 40), 1, 3300);
    EXPECT_TRUE(empty.drawn.empty());
    EXPECT_EQ(empty.page, 1);
}

// A report card: its title block, the card taller than the rest of the page,
// and the result tree after it.
std::vector<PrintFrame> Card(int cardHeight, std::vector<int> rowCuts, std::vector<int> partCuts)
{
    std::vector<PrintFrame> v = {{"TStReportsHdrFrm", 0, 0, 713, 143},
                                 {"TShowResultsSectionedFrm", 0, 143, 1009, cardHeight},
                                 {"TShowSubsectResultsFrm", 0, 143 + cardHeight, 867, 200}};
    v[1].rowCuts = std::move(rowCuts);
    v[1].partCuts = std::move(partCuts);
    return v;
}

TEST(PrintPlacement, ATallStackedFrameSplitsBetweenItsRowsOntoTheNextPage)
{
    // A4 across at 300 dpi; s = 3: the card's first 300 - 1 rows fit below
    // the title block (200 + 429 + 3 * 522 <= 2396 - 200).
    const int pageHeight = 2396;
    struct Case {
        const char* what;
        int cardHeight;
        std::vector<int> rowCuts, partCuts;
        std::vector<int> ends; // where each part of the card ends
    };
    const std::vector<int> rows = {100, 300, 480, 520, 540, 700};
    for (const Case& c :
         {Case{"between rows", 950, rows, {}, {520, 950}},
          Case{"between the card's tables, which fills half the page", 950, rows, {300, 480}, {480, 950}},
          Case{"a table break that leaves the page mostly empty is not taken", 950, rows, {100}, {520, 950}},
          Case{"no row fits: the card starts on the next page", 950, {600}, {}, {600, 950}},
          Case{"no cut: whole on the next page", 600, {}, {}, {600}},
          Case{"no cut and taller than a page: cut where it ends", 1400, {}, {}, {665, 1330, 1400}}}) {
        SCOPED_TRACE(c.what);
        const std::vector<PrintFrame> frames = Card(c.cardHeight, c.rowCuts, c.partCuts);
        const Recorder r = Place(3, frames, 1, pageHeight);
        std::vector<Drawn> card;
        for (const Drawn& d : r.drawn)
            if (d.frame == 1) card.push_back(d);
        ASSERT_EQ(card.size(), c.ends.size());
        int from = 0;
        for (std::size_t k = 0; k < card.size(); ++k) {
            const Drawn& d = card[k];
            EXPECT_EQ(d.sourceTop, from) << k;
            EXPECT_EQ(d.sourceTop + d.sourceRows, c.ends[k]) << k;
            EXPECT_EQ(d.dest.h, 3 * d.sourceRows) << k;
            // Each part within the margins; every part after the first at the top of a page of its own.
            EXPECT_LE(d.dest.y + d.dest.h, pageHeight - 200) << k;
            if (k > 0 || d.page > 1) {
                EXPECT_EQ(d.dest.y, 200) << k;
            }
            from = c.ends[k];
        }
        // The title block on page 1; the card's parts on pages of their own in
        // turn; the tree on the page after the card's last.
        EXPECT_EQ(r.drawn.front().page, 1);
        for (std::size_t k = 1; k < card.size(); ++k) EXPECT_EQ(card[k].page, card[k - 1].page + 1);
        EXPECT_EQ(r.drawn.back().frame, 2U);
        EXPECT_EQ(r.drawn.back().page, card.back().page + 1);
        EXPECT_EQ(r.page, r.drawn.back().page);
    }
}

TEST(PrintPlacement, NoPageIsBegunWithoutSomethingDrawnOnIt)
{
    // A result tree without rows has no height: it draws nothing and opens no
    // page, before other frames or at the end.
    std::vector<PrintFrame> frames = {{"TStReportsHdrFrm", 0, 0, 713, 143},
                                      {"TShowResultsSectionedFrm", 0, 143, 1009, 600},
                                      {"TShowTopicResultsFrm", 0, 743, 867, 0},
                                      {"TShowSubsectResultsFrm", 0, 743, 867, 200},
                                      {"TShowTopicResultsFrm", 0, 943, 867, 0}};
    Recorder r = Place(3, frames, 1, 3508);
    EXPECT_EQ(r.pages(), (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(r.drawn.back().frame, 3U);
    EXPECT_EQ(r.page, 2);
    // A tree that opens the page shares the first page with nothing: no page
    // is left empty before it.
    r = Place(3, {{"TShowSubsectResultsFrm", 0, 0, 867, 200}}, 1, 3508);
    EXPECT_EQ(r.pages(), (std::vector<int>{1}));
    EXPECT_EQ(r.page, 1);
}

TEST(PrintPlacement, ATreeTallerThanAPageSplitsBetweenItsRows)
{
    // Room R = PH - 420 = 2880 at s = 3: 960 rows a page, the last cut
    // within them ends each part.
    std::vector<PrintFrame> frames = {{"TStReportsHdrFrm", 0, 0, 713, 143},
                                      {"TShowTopicResultsFrm", 0, 143, 800, 2000}};
    for (int row = 20; row < 2000; row += 18) frames[1].rowCuts.push_back(row);
    const Recorder r = Place(3, frames, 1, 3300);
    ASSERT_EQ(r.drawn.size(), 4U);
    EXPECT_EQ(r.pages(), (std::vector<int>{1, 2, 3, 4}));
    int from = 0;
    for (std::size_t k = 1; k < r.drawn.size(); ++k) {
        const Drawn& d = r.drawn[k];
        EXPECT_EQ(d.sourceTop, from);
        EXPECT_LE(d.sourceRows, 960);
        const int end = d.sourceTop + d.sourceRows;
        EXPECT_TRUE(end == 2000 ||
                    std::find(frames[1].rowCuts.begin(), frames[1].rowCuts.end(), end) != frames[1].rowCuts.end())
            << end;
        EXPECT_GT(end + 18, std::min(from + 960, 2000));
        EXPECT_EQ(d.dest.y, 200);
        from = end;
    }
    EXPECT_EQ(from, 2000);
}

// A tree's column headings print again atop each page its rows go on to,
// the rows under them in the room that is left.
TEST(PrintPlacement, ATreeTallerThanAPageRepeatsItsHeadingsOnEachPage)
{
    std::vector<PrintFrame> frames = {{"TStReportsHdrFrm", 0, 0, 713, 143},
                                      {"TShowTopicResultsFrm", 0, 143, 800, 2000}};
    frames[1].headRows = 40;
    for (int row = 40; row < 2000; row += 18) frames[1].rowCuts.push_back(row);
    const Recorder r = Place(3, frames, 1, 3300);
    int from = 0, pages = 0;
    for (std::size_t k = 1; k < r.drawn.size(); ++k) {
        const Drawn& d = r.drawn[k];
        ASSERT_EQ(d.frame, 1U);
        if (d.sourceTop == 0 && d.sourceRows == 40 && from > 0) {
            // The headings at the top of a continuation page, the rows next.
            ++pages;
            EXPECT_EQ(d.dest.y, 200);
            EXPECT_EQ(d.dest.h, 120);
            ASSERT_LT(k + 1, r.drawn.size());
            const Drawn& rows = r.drawn[k + 1];
            EXPECT_EQ(rows.page, d.page);
            EXPECT_EQ(rows.dest.y, 320);
            EXPECT_LE(rows.sourceRows, 960 - 40);
            continue;
        }
        EXPECT_EQ(d.sourceTop, from);
        from = d.sourceTop + d.sourceRows;
    }
    EXPECT_EQ(from, 2000);
    EXPECT_EQ(pages, r.page - 2) << "every page after the header's and the tree's first";
    EXPECT_GE(pages, 2);
}

// A class list: a key of 500 (number, name) and `columns` course columns
// of 100, type 11 px high, a heading, and `rows` pupils.
std::vector<PrintFrame> WideList(int columns, int rows)
{
    std::vector<int> cuts = {100, 150, 500};
    for (int c = 1; c <= columns; ++c) cuts.push_back(500 + 100 * c);
    const int width = cuts.back();
    std::vector<PrintFrame> v = {{"TReportsHdrFrm", 0, 0, 700, 140, 13, {700}, 0},
                                 {"TScoresHeaderFrame", 0, 140, width, 60, 11, cuts, 500}};
    for (int r = 0; r < rows; ++r) v.push_back({"TScoresFrame", 0, 200 + 40 * r, width, 40, 11, cuts, 500});
    return v;
}

// The list's column headings head every page its rows go on to, in every
// column band, and are never left at a page's foot without a row.
TEST(PrintPlacement, ListHeadingsRepeatAtopEveryPageOfRowsInEveryBand)
{
    const int f = 1, pageWidth = 2480, pageHeight = 3508;
    const std::vector<PrintFrame> frames = WideList(16, 120);
    const Recorder r = Place(4, frames, f, pageHeight, 1, pageWidth);
    std::vector<std::vector<const Drawn*>> onPage(static_cast<std::size_t>(r.page) + 1);
    for (const Drawn& d : r.drawn) onPage[static_cast<std::size_t>(d.page)].push_back(&d);
    int rowPages = 0;
    for (int p = 1; p <= r.page; ++p) {
        const std::vector<const Drawn*>& drawn = onPage[static_cast<std::size_t>(p)];
        const auto firstRow = std::find_if(drawn.begin(), drawn.end(), [](const Drawn* d) { return d->frame >= 2; });
        if (firstRow == drawn.end()) continue;
        ++rowPages;
        ASSERT_NE(firstRow, drawn.begin()) << "page " << p;
        const Drawn& heading = **std::prev(firstRow);
        EXPECT_EQ(heading.frame, 1U) << "page " << p;
        EXPECT_EQ(heading.sourceRows, 60);
        EXPECT_EQ(heading.columns, (*firstRow)->columns) << "page " << p;
        EXPECT_EQ(heading.dest.y + heading.dest.h, (*firstRow)->dest.y) << "page " << p;
        EXPECT_NE(drawn.back()->frame, 1U) << "a heading at the foot of page " << p;
    }
    EXPECT_GE(rowPages, 4) << "pages down and across";
}

TEST(PrintPlacement, WideListsKeepReadableTypeInColumnBandsWithTheKeyRepeated)
{
    // A4 at 300 dpi. 7 pt from 11 px needs 7 * 300 / (72 * 11) printer pixels a screen pixel.
    const int f = 1, pageWidth = 2480, pageHeight = 3508;
    const double least = 7.0 * 300 / (72 * 11);
    for (const int columns : {16, 40}) {
        SCOPED_TRACE(columns);
        const std::vector<PrintFrame> frames = WideList(columns, 20);
        const Recorder r = Place(4, frames, f, pageHeight, 1, pageWidth);
        ASSERT_FALSE(r.drawn.empty());
        std::vector<int> drawsOnPage(static_cast<std::size_t>(r.page) + 1);
        // Per frame: the columns printed, in order, over all bands.
        std::vector<int> reached(frames.size(), 0);
        for (const Drawn& d : r.drawn) {
            ++drawsOnPage[static_cast<std::size_t>(d.page)];
            const PrintFrame& frame = frames[d.frame];
            const bool whole = d.columns.to <= d.columns.from;
            const int source = whole ? frame.width : d.columns.keyRoom + d.columns.to - d.columns.from;
            // Type at 7 pt or more, and nothing past the right margin.
            EXPECT_GE(static_cast<double>(d.dest.w) / source, least - 0.01) << d.frame;
            EXPECT_LE(d.dest.x + d.dest.w, pageWidth - 200 * f) << d.frame;
            if (whole) {
                EXPECT_LE(frame.width * least, pageWidth - 400 * f) << "a wide frame printed whole: " << d.frame;
                continue;
            }
            // Bands follow each other, end between columns and hold columns.
            EXPECT_EQ(d.columns.from, reached[d.frame]) << d.frame;
            EXPECT_GT(d.columns.to, d.columns.from);
            EXPECT_NE(std::find(frame.cuts.begin(), frame.cuts.end(), d.columns.to), frame.cuts.end());
            reached[d.frame] = d.columns.to;
            // Every band after the first is led by the number and name columns.
            if (d.columns.from > 0) {
                EXPECT_EQ(d.columns.keyWidth, 500);
                EXPECT_EQ(d.columns.keyRoom, 500);
            } else {
                EXPECT_EQ(d.columns.keyWidth, 0);
            }
        }
        for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(reached[i], frames[i].width) << i;
        // The bands follow on pages of their own, none without content.
        EXPECT_GT(r.page, 1);
        for (int p = 1; p <= r.page; ++p) EXPECT_GT(drawsOnPage[static_cast<std::size_t>(p)], 0) << "page " << p;
        // Every band page carries the captions and the pupils' rows with their key.
        for (int p = 1; p <= r.page; ++p) {
            int rowsOnPage = 0, captions = 0;
            for (const Drawn& d : r.drawn) {
                rowsOnPage += d.page == p && d.frame >= 2;
                captions += d.page == p && d.frame == 1;
            }
            EXPECT_EQ(rowsOnPage, 20) << "page " << p;
            EXPECT_EQ(captions, 1) << "page " << p;
        }
    }
    // A list that fits at the readable scale prints as before: whole, scaled
    // to the paper, on one page.
    const std::vector<PrintFrame> narrow = WideList(3, 5);
    const Recorder r = Place(4, narrow, f, pageHeight, 1, 2600);
    EXPECT_EQ(r.page, 1);
    ASSERT_EQ(r.drawn.size(), narrow.size());
    for (const Drawn& d : r.drawn) {
        EXPECT_EQ(d.columns, PrintColumns{});
        EXPECT_EQ(d.dest.w, std::lround(narrow[d.frame].width * (2600 - 400) / 800.0));
    }
}

// An institution's list on landscape A4: the school and class columns print
// in the first band only; the later bands, led by the number and name, hold
// as many score columns as the paper takes.
TEST(PrintPlacement, LaterBandsOfAListAreLedByTheNumberAndNameAlone)
{
    const int f = 1, pageWidth = 3508, pageHeight = 2480;
    std::vector<int> cuts = {196, 236, 237, 277, 281, 531};
    for (int x = 533; x <= 2073; x += 140) cuts.push_back(x);
    std::vector<PrintFrame> frames;
    frames.push_back({"TScoresHeaderFrame", 0, 0, 2073, 62, 11, cuts, 531, 237});
    for (int k = 0; k < 12; ++k) frames.push_back({"TScoresFrame", 0, 62 + 35 * k, 2073, 35, 9, cuts, 531, 237});
    const Recorder r = Place(14, frames, f, pageHeight, 1, pageWidth);
    // 7 pt from 9 px: the scale, and the screen pixels a band takes.
    const double s = 7.0 * 300 / (72 * 9);
    const int room = static_cast<int>((pageWidth - 400 * f) / s);
    int bands = 0;
    for (const Drawn& d : r.drawn) {
        if (d.frame != 1 || d.columns.from == 0) continue;
        ++bands;
        EXPECT_EQ(d.columns.keyLeft, 237);
        EXPECT_EQ(d.columns.keyRoom, 531 - 237);
        // No further column of 140 would have fitted.
        if (d.columns.to < 2073) {
            EXPECT_GT(d.columns.keyRoom + d.columns.to - d.columns.from + 140, room);
        }
    }
    // Eleven score columns: three beside the school, class, number and name,
    // then four a band (two a band with the school and class repeated).
    EXPECT_EQ(bands, 2);
}

// The combined exam summary on landscape A4: its title block whole, each
// caption by its value; each pupil's row (the chart, then the figures under
// the number and name) whole on one page, its bands one under the other.
TEST(PrintPlacement, AnExamSummaryPrintsEachPupilsChartAndFiguresOnOnePage)
{
    const int f = 1, pageWidth = 3508, pageHeight = 2480, pupils = 14;
    std::vector<PrintFrame> frames;
    frames.push_back({"TCombinedYGSLYSReportsHdrFrm", 0, 0, 1420, 139, 13, {5, 86, 95, 993, 1045, 1290}, 86});
    std::vector<int> columns = {1, 145, 185, 186, 223, 227, 327, 328, 678, 681};
    for (int c = 1; c <= 9; ++c) columns.push_back(681 + 60 * c);
    frames.push_back({"TCombinedExamSummaryHeaderFrame", 0, 139, 1233, 43, 11, columns, 327, 186});
    for (int k = 0; k < pupils; ++k)
        frames.push_back({"TCombinedExamSummaryFrame", 0, 182 + 97 * k, 1230, 97, 7, columns, 327, 186});
    const Recorder r = Place(21, frames, f, pageHeight, 1, pageWidth);
    std::vector<std::vector<Drawn>> of(frames.size());
    for (const Drawn& d : r.drawn) of[d.frame].push_back(d);
    ASSERT_EQ(of[0].size(), 1u) << "the title block in one piece";
    EXPECT_LE(of[0][0].dest.x + of[0][0].dest.w, pageWidth - 190 * f);
    for (std::size_t i = 2; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_GE(of[i].size(), 2u);
        for (std::size_t b = 1; b < of[i].size(); ++b) {
            EXPECT_EQ(of[i][b].page, of[i][0].page);
            EXPECT_EQ(of[i][b].dest.y, of[i][b - 1].dest.y + of[i][b - 1].dest.h);
            // Led by the number and name, not the school and class.
            EXPECT_EQ(of[i][b].columns.keyLeft, 186);
            EXPECT_EQ(of[i][b].columns.keyWidth, 327);
        }
        EXPECT_EQ(of[i].back().columns.to, 1221) << "every figure";
        EXPECT_LE(of[i].back().dest.y + of[i].back().dest.h, pageHeight - 190 * f);
    }
    // Two pupils a page at most, and no page of bands after the rows.
    EXPECT_LE(r.page, pupils / 2 + 1);
}

// A heading and the rows it heads are cut into the same column bands, even
// where the heading's captions stand a few pixels off the rows' columns or
// span several of them, so every figure prints under its own caption; every
// band repeats the key and the heading. The averages' heading (the footer)
// and the averages likewise.
TEST(PrintPlacement, HeadingsAndTheirRowsShareTheirColumnBands)
{
    const int f = 1, pageWidth = 2480, pageHeight = 3508, columns = 24;
    std::vector<int> rowCuts = {100, 150, 500}, headCuts = {100, 150, 503}, avrgCuts = {210, 290},
                     footCuts = {210, 290};
    for (int c = 1; c <= columns; ++c) {
        rowCuts.push_back(500 + 100 * c);
        avrgCuts.push_back(290 + 100 * c);
        // Captions drift right of their columns, as on screen, and two of
        // them overlap where no band may end.
        if (c % 7 != 3) headCuts.push_back(503 + 100 * c + c / 2);
        footCuts.push_back(281 + 100 * c);
    }
    const int width = rowCuts.back() + 20;
    std::vector<PrintFrame> frames = {{"TReportsHdrFrm", 0, 0, 700, 140, 13, {700}, 0},
                                      {"TScoresFooterFrame", 0, 140, width, 60, 11, footCuts, 0},
                                      {"TScoresAvrgFrame", 0, 200, width, 40, 11, avrgCuts, 210},
                                      {"TScoresAvrgFrame", 0, 240, width, 40, 11, avrgCuts, 210},
                                      {"TScoresHeaderFrame", 0, 280, width + 20, 60, 11, headCuts, 0}};
    const std::size_t firstRow = frames.size();
    for (int r = 0; r < 12; ++r) frames.push_back({"TScoresFrame", 0, 340 + 40 * r, width, 40, 11, rowCuts, 500});
    // A pupil without figures: his row's content ends with his name.
    frames.push_back({"TScoresFrame", 0, 340 + 40 * 12, width, 40, 11, {100, 150, 500}, 0});
    const Recorder r = Place(4, frames, f, pageHeight, 1, pageWidth);
    ASSERT_GT(r.page, 2) << "the list prints in several bands";
    int averagePages = 0;
    for (int p = 1; p <= r.page; ++p) {
        SCOPED_TRACE(p);
        const auto drawnOf = [&](std::size_t from, std::size_t to) {
            std::vector<const Drawn*> out;
            for (const Drawn& d : r.drawn)
                if (d.page == p && d.frame >= from && d.frame < to) out.push_back(&d);
            return out;
        };
        const std::vector<const Drawn*> averages = drawnOf(1, 4), list = drawnOf(4, frames.size());
        // The averages end left of the rows: the last bands hold none.
        ASSERT_TRUE(averages.empty() || averages.size() == 3U) << averages.size();
        averagePages += !averages.empty();
        ASSERT_EQ(list.size(), 1 + frames.size() - firstRow) << "the heading and every row";
        for (const std::vector<const Drawn*>* run : {&averages, &list})
            for (const Drawn* d : *run) {
                EXPECT_EQ(d->columns, run->front()->columns) << "frame " << d->frame;
                EXPECT_EQ(d->dest.x, run->front()->dest.x) << "frame " << d->frame;
                EXPECT_EQ(d->dest.w, run->front()->dest.w) << "frame " << d->frame;
            }
        // The band ends where every row may be cut, and past the first band
        // the heading stands over the rows' key.
        const PrintColumns& c = list.front()->columns;
        EXPECT_NE(std::find(rowCuts.begin(), rowCuts.end(), c.to), rowCuts.end());
        if (c.from > 0) {
            EXPECT_EQ(c.keyWidth, 500);
            if (!averages.empty()) {
                EXPECT_EQ(averages.front()->columns.keyWidth, 210);
            }
        }
    }
    EXPECT_GT(averagePages, 2);
}

// Type set smaller than the usual scale keeps at 7 pt raises the scale even
// on a page that fits at it: figures set at 7 px print at 7 pt.
TEST(PrintPlacement, SmallTypeRaisesTheScaleOnAPageThatFits)
{
    const int f = 1;
    struct Case {
        int textPixels;
        double scale;
    };
    for (const Case c : {Case{7, 7.0 * 300 / (72 * 7)}, Case{9, 7.0 * 300 / (72 * 9)}, Case{13, 3.0}}) {
        SCOPED_TRACE(c.textPixels);
        std::vector<PrintFrame> frames = Column("TStExamSummaryHdrFrm", 1, 100);
        std::vector<PrintFrame> rows = Column("TCombinedExamSummaryFrame", 3, 97, 100, 600);
        for (PrintFrame& r : rows) r.textPixels = c.textPixels;
        frames.insert(frames.end(), rows.begin(), rows.end());
        const Recorder r = Place(21, frames, f, 100000);
        ASSERT_EQ(r.drawn.size(), 4U);
        for (const Drawn& d : r.drawn) {
            if (d.frame == 0) continue;
            EXPECT_EQ(d.dest.w, std::lround(600 * c.scale)) << d.frame;
            EXPECT_EQ(d.dest.h, std::lround(97 * c.scale)) << d.frame;
        }
    }
}

// A page of several sections (a full report) prints each at its own scale:
// the card after a score list of small rank rows is not set at their size,
// so it still fits the paper whole.
TEST(PrintPlacement, EachSectionPrintsAtItsOwnScale)
{
    const int f = 1, pageWidth = 3507, pageHeight = 2480;
    std::vector<PrintFrame> frames = Column("TReportsHdrFrm", 1, 100, 0, 700);
    std::vector<PrintFrame> list = Column("TScoresFrame", 2, 40, 100, 700);
    for (PrintFrame& r : list) r.textPixels = 8;
    frames.insert(frames.end(), list.begin(), list.end());
    frames.push_back({"TStReportsHdrFrm", 0, 180, 700, 100});
    frames.push_back({"TShowResultsSectionedFrm", 0, 280, 1009, 600});
    frames.back().textPixels = 11;
    const Recorder r = Place(12, frames, f, pageHeight, 1, pageWidth);
    const double listScale = 7.0 * 300 / (72 * 8);
    bool card = false;
    for (const Drawn& d : r.drawn) {
        if (d.frame == 2) {
            EXPECT_EQ(d.dest.w, std::lround(700 * listScale));
        }
        if (d.frame != 4) continue;
        card = true;
        EXPECT_EQ(d.columns, PrintColumns{});
        EXPECT_EQ(d.dest.w, 3 * 1009);
    }
    EXPECT_TRUE(card);
}

} // namespace
} // namespace zembrik
