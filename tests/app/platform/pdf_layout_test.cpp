/*
 * Checks how documents of nested cells, tables, pictures and text are broken into pages. A test
 * builds a PdfDocument, lays it out through Lay() and asks the result where a node landed; nodes
 * are identified by address, so the document must stay alive and unmoved while it is queried. A
 * node split over pages has one placement per part, which is how breaks and repeated headers are
 * counted. Positions are in points from the page's top left corner. Most expectations are derived
 * from the A4 page and its 5 mm margins rather than from font metrics.
 */
#include "platform/pdf_layout.h"
#include "platform/pdf_layout_data.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>
// g++ and clang each say in their own way that AddressSanitizer is on.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEMBRIK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ZEMBRIK_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using namespace zembrik::pdf;

// The height of A4 in points, 297 * 72 / 25.4. Taking off the two margins of about 14.17 leaves
// some 813.5 points for content.
const double kPageH = 841.8897637795276;
const double kMargin = 5 * 72 / 25.4;

Font TextFont(double size = 10)
{
    Font f;
    f.size = size;
    return f;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. On failure the
// pointer is null, so callers assert it before going on.
std::unique_ptr<LaidOutDocument> Lay(const PdfDocument& doc)
{
    LayoutResult r = LayOut(doc);
    EXPECT_TRUE(r) << r.error;
    return std::move(r.document);
}

// Without widthPt a pixel counts as one point. With it the height follows in proportion: 20 x 161
// pixels at 100 points wide come out 805 points high.
std::shared_ptr<const RenderImage> Picture(int w, int h, std::optional<int> widthPt = std::nullopt)
{
    return RenderImage::FromPixels(w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, 0xFF336699u),
                                   widthPt);
}

// For nodes expected in one piece on one page. With no placement it reports the failure and
// returns a dummy, since front() on an empty vector is undefined.
Placement Only(const LaidOutDocument& laid, const void* node)
{
    const auto found = laid.PlacementsOf(node);
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? Placement{-1} : found.front();
}

// Returns a reference because the block's own address is the key for PlacementsOf(). The cell's
// first block must be text; std::get throws for another kind.
const TextBlock& FirstText(const RenderCell& cell) { return std::get<TextBlock>(cell.blocks().front()); }

TEST(PdfUnits, TruncateTowardZero)
{
    const struct {
        double mm;
        // The fraction is dropped, not rounded: 2 mm is 5.67 points and gives 5. The negative case
        // tells truncation from flooring: -11.5 mm is -32.6 points and gives -32, where a floor
        // would give -33.
        int points;
    } cases[] = {{0.5, 1}, {2, 5}, {3, 8}, {6, 17}, {12.5, 35}, {30, 85}, {190, 538}, {275, 779}, {-11.5, -32}};
    for (const auto& c : cases) EXPECT_EQ(MmToPoints(c.mm), c.points) << c.mm;
    // 2480 * 72 / 300 is 595.2, hence 595; 1754 pixels are 420.96 points and still give 420.
    EXPECT_EQ(Pixels300ToPoints(2480), 595);
    EXPECT_EQ(Pixels300ToPoints(3508), 841);
    EXPECT_EQ(Pixels300ToPoints(1754), 420);
}

TEST(PdfColours, SystemColoursAndNoneAreNotColours)
{
    // The lowest byte is red and the highest of the three is blue, so 0xD2FFFF is red 255, green
    // 255, blue 210.
    EXPECT_EQ(ToRgb(0xD2FFFF), (Rgb{255, 255, 210}));
    EXPECT_EQ(ToRgb(0xE6E6E6), (Rgb{230, 230, 230}));
    // A value with its top byte set names a system colour and holds no RGB, so the conversion
    // gives nothing.
    EXPECT_FALSE(ToRgb(0xFF00000F)); // clBtnFace
    EXPECT_FALSE(ToRgb(kNoColor));
    EXPECT_EQ(FromRgb({0, 0, 128}), 0x800000);
}

TEST(PdfLayout, ParagraphsStackAndItemsKeepTheirOffsets)
{
    PdfDocument doc;
    RenderCell& section = *doc.Section(0).cell;
    section.AddText("Başlık", TextFont());
    auto first = Picture(50, 30);
    auto second = Picture(40, 20);
    auto loose = Picture(10, 10);
    auto wide = Picture(100, 10);
    section.AddParagraph().AddItem(0, 0, first);
    // The offset counts from the top of this item's own paragraph, so -5 lifts the picture into
    // the paragraph above.
    section.AddParagraph().AddItem(12, -5, second);
    section.AddItem(20, 7, loose);  // straight into the cell
    section.AddItem(580, 40, wide); // past the printable width
    // The same picture object is added a second time, so its address has two placements, reported
    // in the order of adding.
    section.AddItem(-30, 300, loose);
    auto laid = Lay(doc);
    ASSERT_TRUE(laid);
    ASSERT_EQ(laid->pageCount(), 1);

    const Placement text = Only(*laid, &FirstText(section));
    EXPECT_NEAR(text.y, kMargin, 1e-6);
    EXPECT_GT(text.height, 8);
    const Placement a = Only(*laid, first.get());
    EXPECT_NEAR(a.x, kMargin, 1e-6);
    EXPECT_NEAR(a.y, text.y + text.height, 1e-6);
    const Placement b = Only(*laid, second.get());
    EXPECT_NEAR(b.x, kMargin + 12, 1e-6);
    EXPECT_NEAR(b.y, a.y + 30 - 5, 1e-6);

    const auto looseAt = laid->PlacementsOf(loose.get());
    ASSERT_EQ(looseAt.size(), 2u);
    EXPECT_NEAR(looseAt[0].x, kMargin + 20, 1e-6);
    // Measured from the top of the section's content, not from the text or paragraphs already
    // there: items put straight into a cell take no part in the stacking.
    EXPECT_NEAR(looseAt[0].y, kMargin + 7, 1e-6);
    EXPECT_NEAR(looseAt[1].x, kMargin - 30, 1e-6);
    EXPECT_NEAR(looseAt[1].y, kMargin + 300, 1e-6);
    const Placement w = Only(*laid, wide.get());
    EXPECT_NEAR(w.x, kMargin + 580, 1e-6);
    // The picture runs past the right edge of the page, yet keeps its full width.
    EXPECT_EQ(w.width, 100);

    // The cell is as tall as its lowest content.
    const Placement cell = Only(*laid, &section);
    // The lowest content is the loose picture at 300 + 10 = 310. Both margins are added because a
    // section's cell includes the page margins.
    EXPECT_NEAR(cell.height, kMargin + 310 + kMargin, 1e-6);
}

TEST(PdfLayout, EachSectionStartsAPageAndEmptyOnesMakeNone)
{
    const struct {
        std::vector<std::string> sections;
        int pages;
    } cases[] = {
        {{}, 1}, {{"a"}, 1}, {{"a", "b", "c"}, 3}, {{"a", "", "c"}, 2}, {{"", "", ""}, 1},
    };
    for (const auto& c : cases) {
        PdfDocument doc;
        doc.hasHeader = doc.hasFooter = false;
        std::vector<RenderCell*> cells;
        for (std::size_t i = 0; i < c.sections.size(); ++i) {
            RenderCell* cell = doc.Section(static_cast<int>(i)).cell;
            cell->AddText(c.sections[i], TextFont());
            cells.push_back(cell);
        }
        auto laid = Lay(doc);
        ASSERT_TRUE(laid);
        EXPECT_EQ(laid->pageCount(), c.pages) << c.sections.size();
        int page = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // An empty section takes no page, so the expected page number moves on just for the
            // sections with text: in a, "", c the last one is on page 1. A document with nothing
            // in it still has one page.
            if (c.sections[i].empty()) continue;
            EXPECT_EQ(Only(*laid, cells[i]).page, page++);
        }
    }
}

TEST(PdfLayout, BlankLinesThatRunOntoAPageOfTheirOwnMakeNone)
{
    // A picture 805 pt high fits a fresh page (813 pt between the margins)
    // but not below a line of text.
    const struct {
        const char* name;
        const char* before;
        const char* after;
        int pages;
    } cases[] = {
        {"a blank line above", "\r", "", 1},
        {"blank lines below", "", "\r\r", 1},
        {"blank lines on both sides", "\r", " \r\r", 1},
        {"text below", "", "x", 2},
        {"text above", "x", "", 2},
    };
    for (const auto& c : cases) {
        PdfDocument doc;
        doc.hasHeader = doc.hasFooter = false;
        RenderCell& section = *doc.Section(0).cell;
        section.AddParagraph().AddText(c.before, TextFont());
        // 805 points leave about 8.5 of the page's 813.5, less than a line of 10-point text needs.
        // Text and picture therefore cannot share a page; the page count shows whether the text's
        // page was kept.
        section.AddParagraph().AddItem(0, 0, Picture(20, 161, 100));
        section.AddParagraph().AddText(c.after, TextFont());
        auto laid = Lay(doc);
        ASSERT_TRUE(laid);
        EXPECT_EQ(laid->pageCount(), c.pages) << c.name;
    }
}

TEST(PdfLayout, LongSectionRunsOnAtTheTopOfTheNextPages)
{
    PdfDocument doc;
    RenderCell& section = *doc.Section(0).cell;
    // 150 lines of 12-point text need at least 1800 points, more than two pages can hold.
    for (int i = 0; i < 150; ++i) section.AddParagraph().AddText("Satır " + std::to_string(i), TextFont(12));
    doc.Section(1).cell->AddText("sonra", TextFont());
    auto laid = Lay(doc);
    ASSERT_TRUE(laid);
    const auto parts = laid->PlacementsOf(&section);
    ASSERT_GE(parts.size(), 3u);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].page, static_cast<int>(i));
        // The parts start at 0 and not at the margin, because the section's cell covers the margin
        // as well.
        EXPECT_NEAR(parts[i].y, 0, 1e-6);
        EXPECT_LE(parts[i].y + parts[i].height, kPageH + 1e-6);
    }
    // The next section does not use the space left on the last page of this one; it opens a new
    // page.
    EXPECT_EQ(Only(*laid, doc.Section(1).cell).page, static_cast<int>(parts.size()));
    EXPECT_EQ(laid->pageCount(), static_cast<int>(parts.size()) + 1);
}

TEST(PdfLayout, HeaderAndFooterRepeatWhenOnAndAreRowsWhenOff)
{
    const struct {
        bool header, footer;
        int pages;
        int headerPlacements, footerPlacements;
    } cases[] = {
        {true, true, 2, 2, 2},
        {true, false, 3, 3, 1},
        {false, true, 3, 1, 3},
        {false, false, 4, 1, 1},
    };
    // Switched on, a header or footer sits on every page and adds none. Switched off, it becomes a
    // row before or after the sections with a page of its own: two sections with both off make 1 +
    // 2 + 1 = 4 pages. With just the header on there are three pages, and the header appears on
    // the footer's page as well.
    for (const auto& c : cases) {
        PdfDocument doc;
        doc.hasHeader = c.header;
        doc.hasFooter = c.footer;
        doc.Header().AddText("Üst bilgi", TextFont());
        doc.Footer().AddText("Alt bilgi", TextFont());
        doc.Section(0).cell->AddText("bir", TextFont());
        doc.Section(1).cell->AddText("iki", TextFont());
        auto laid = Lay(doc);
        ASSERT_TRUE(laid);
        SCOPED_TRACE(std::to_string(c.header) + std::to_string(c.footer));
        EXPECT_EQ(laid->pageCount(), c.pages);
        const auto headers = laid->PlacementsOf(&doc.Header());
        const auto footers = laid->PlacementsOf(&doc.Footer());
        ASSERT_EQ(static_cast<int>(headers.size()), c.headerPlacements);
        ASSERT_EQ(static_cast<int>(footers.size()), c.footerPlacements);
        if (c.header) {
            for (const Placement& h : headers) EXPECT_EQ(h.y, 0);
            // A repeated header takes its height from the page, so the section starts exactly at
            // its foot.
            EXPECT_NEAR(Only(*laid, doc.Section(0).cell).y, headers[0].height, 1e-6);
        } else {
            EXPECT_EQ(headers[0].page, 0);
            EXPECT_EQ(Only(*laid, doc.Section(0).cell).page, 1);
        }
        if (c.footer) {
            // The footer is set against the bottom edge whatever the length of the content above
            // it.
            for (const Placement& f : footers) EXPECT_NEAR(f.y + f.height, kPageH, 1e-6);
        } else {
            EXPECT_EQ(footers[0].page, c.pages - 1);
        }
    }
}

TEST(PdfLayout, AHeaderTallerThanHalfAPageIsNotRepeated)
{
    PdfDocument doc;
    // 500 points is more than half of 841.9, so the header is treated like one that is switched
    // off: one page for itself and one for each of the three sections.
    doc.Header().AddItem(0, 0, Picture(100, 500));
    for (int i = 0; i < 3; ++i) doc.Section(i).cell->AddText("x", TextFont());
    auto laid = Lay(doc);
    ASSERT_TRUE(laid);
    EXPECT_EQ(laid->PlacementsOf(&doc.Header()).size(), 1u);
    EXPECT_EQ(laid->pageCount(), 4);
}

// A table of `rows` rows of one line each, in a paragraph of section 0.
std::shared_ptr<RenderTable> AddTable(PdfDocument& doc, int rows, bool header, double padding = 2)
{
    auto table = std::make_shared<RenderTable>(std::vector<double>{120, 200});
    table->hasHeader = header;
    table->padding = {padding, padding, padding, padding};
    for (int r = 0; r < rows; ++r) {
        // Asking for a row past the end creates it, so the table grows as it is filled. Row 0
        // holds the heading text whether or not it is marked as a header.
        table->Cell(0, r).cell->AddText(r == 0 ? "Başlık" : "Satır " + std::to_string(r), TextFont());
        table->Cell(1, r).cell->AddText("değer", TextFont());
    }
    doc.Section(0).cell->AddParagraph().AddItem(0, 0, table);
    return table;
}

TEST(PdfLayout, TablesBreakBetweenRowsAndRepeatTheirHeader)
{
    for (bool header : {true, false}) {
        PdfDocument doc;
        auto table = AddTable(doc, 150, header);
        auto laid = Lay(doc);
        ASSERT_TRUE(laid);
        ASSERT_GE(laid->pageCount(), 3);
        const auto heads = laid->PlacementsOf(&table->rows()[0].cells[0]);
        // The table has one placement for each page it touches, while the first row's cell has one
        // for each time it is drawn. With the header on the counts are equal; with it off the row
        // is drawn once.
        const auto parts = laid->PlacementsOf(table.get());
        ASSERT_EQ(static_cast<int>(parts.size()), laid->pageCount());
        EXPECT_EQ(static_cast<int>(heads.size()), header ? laid->pageCount() : 1);
        for (std::size_t i = 0; i < heads.size(); ++i) {
            EXPECT_EQ(heads[i].page, static_cast<int>(i));
            EXPECT_NEAR(heads[i].y, parts[i].y, 1e-6);
        }
        double rowHeight = 0;
        for (std::size_t r = 1; r < table->rows().size(); ++r) {
            // Only() fails if a row has two placements, so this also proves that no body row was
            // broken across pages.
            const Placement p = Only(*laid, &table->rows()[r].cells[1]); // never split
            if (rowHeight == 0) rowHeight = p.height;
            EXPECT_NEAR(p.height, rowHeight, 1e-6);
            // Rows have to end above the bottom margin, not just above the edge of the page.
            EXPECT_LE(p.y + p.height, kPageH - kMargin + 1e-6);
        }
    }
}

TEST(PdfLayout, ATableHeaderTallerThanHalfAPageIsNotRepeated)
{
    PdfDocument doc;
    auto table = AddTable(doc, 120, true);
    auto tall = Picture(10, 450);
    // Makes the header row at least 450 points high, more than half the page's 841.9. Repeating it
    // would leave too little room for the rows.
    table->Cell(1, 0).cell->AddItem(0, 0, tall);
    auto laid = Lay(doc);
    ASSERT_TRUE(laid);
    ASSERT_GE(laid->pageCount(), 2);
    EXPECT_EQ(laid->PlacementsOf(tall.get()).size(), 1u);
    EXPECT_EQ(laid->PlacementsOf(&table->rows()[0].cells[0]).size(), 1u);
}

TEST(PdfLayout, ANestedTableThatBreaksRepeatsTheOuterHeaderThenItsOwn)
{
    PdfDocument doc;
    auto outer = std::make_shared<RenderTable>(std::vector<double>{400});
    outer->hasHeader = true;
    outer->Cell(0, 0).cell->AddText("Dış başlık", TextFont());
    auto inner = std::make_shared<RenderTable>(std::vector<double>{100, 100});
    inner->hasHeader = true;
    for (int r = 0; r < 120; ++r) inner->Cell(0, r).cell->AddText(r ? std::to_string(r) : "İç başlık", TextFont());
    // The inner table sits in a single body row of the outer one, so a page break has to go
    // through that row and down into the nested table.
    outer->Cell(0, 1).cell->AddParagraph().AddItem(0, 0, inner);
    doc.Section(0).cell->AddParagraph().AddItem(0, 0, outer);
    auto laid = Lay(doc);
    ASSERT_TRUE(laid);
    ASSERT_GE(laid->pageCount(), 2);
    const auto outerHeads = laid->PlacementsOf(&outer->rows()[0].cells[0]);
    const auto innerHeads = laid->PlacementsOf(&inner->rows()[0].cells[0]);
    ASSERT_EQ(static_cast<int>(outerHeads.size()), laid->pageCount());
    ASSERT_EQ(static_cast<int>(innerHeads.size()), laid->pageCount());
    // Starts at 1 because page 0 holds the original headings; later pages hold repeats, the outer
    // one at the margin and the inner one directly under it.
    for (int p = 1; p < laid->pageCount(); ++p) {
        EXPECT_EQ(outerHeads[p].page, p);
        EXPECT_NEAR(outerHeads[p].y, kMargin, 1e-6);
        EXPECT_NEAR(innerHeads[p].y, outerHeads[p].y + outerHeads[p].height, 1e-6);
    }
    // Every body row of the inner table appears once, below the headers.
    for (int r = 1; r < 120; ++r) {
        const Placement p = Only(*laid, &inner->rows()[r].cells[0]);
        // Indexing the headings by page works because the asserts above fixed one per page. A row
        // that slid under a repeated heading would fail here.
        EXPECT_GE(p.y + 1e-6, innerHeads[p.page].y + innerHeads[p.page].height);
    }
}

TEST(PdfLayout, ARowTallerThanAPageSplitsInsideItsCells)
{
    PdfDocument doc;
    auto table = std::make_shared<RenderTable>(std::vector<double>{200, 200});
    table->hasHeader = true;
    table->Cell(0, 0).cell->AddText("Başlık", TextFont());
    table->Cell(0, 1).cell->AddText("kısa", TextFont());
    RenderCell& tall = *table->Cell(1, 1).cell;
    // Runs added to one cell join into a single text block, so 100 runs that each end in \r give
    // one block of 100 lines, which FirstText() can follow over both pages.
    for (int i = 0; i < 100; ++i) tall.AddText("satır " + std::to_string(i) + "\r", TextFont());
    table->Cell(0, 2).cell->AddText("sonraki", TextFont());
    doc.Section(0).cell->AddText("Önce", TextFont());
    doc.Section(0).cell->AddParagraph().AddItem(0, 0, table);
    auto laid = Lay(doc);
    ASSERT_TRUE(laid);
    const auto parts = laid->PlacementsOf(&FirstText(tall));
    ASSERT_EQ(parts.size(), 2u);
    // The line counts of the parts must add up to the whole: fewer would mean lost lines, more
    // would mean lines drawn twice.
    EXPECT_EQ(parts[0].lines + parts[1].lines, 100);
    EXPECT_EQ(parts[0].page, 0);
    EXPECT_EQ(parts[1].page, 1);
    // The split starts on the first page, right below the text before it.
    EXPECT_LT(parts[0].y, 60);
    // The short cell's text stays on the first page; its frame runs on.
    EXPECT_EQ(Only(*laid, &FirstText(*table->Cell(0, 1).cell)).page, 0);
    // Cells of a split row are split together, so the short cell has two frames even though its
    // text is in the first, and each frame is as high as its neighbour's part.
    const auto shortCell = laid->PlacementsOf(table->Cell(0, 1).cell);
    ASSERT_EQ(shortCell.size(), 2u);
    EXPECT_NEAR(shortCell[0].height, parts[0].height, 1e-6);
    // The continuation sits below the repeated header; the next row follows.
    const auto heads = laid->PlacementsOf(table->Cell(0, 0).cell);
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_GE(parts[1].y, heads[1].y + heads[1].height);
    // The row after the split one follows on the same page instead of starting another.
    const Placement next = Only(*laid, table->Cell(0, 2).cell);
    EXPECT_EQ(next.page, 1);
    EXPECT_GE(next.y, parts[1].y + parts[1].height);
}

TEST(PdfLayout, UnsplittableItemsMoveOrAreCutButMakeNoExtraPage)
{
    const struct {
        const char* name;
        double before; // height of text before the picture
        int pictureHeight;
        double y; // offset of the picture in its paragraph
        int page; // where the picture lands
        int pages;
    } cases[] = {
        {"fits", 0, 300, 0, 0, 1},
        {"moves to a fresh page", 700, 300, 0, 1, 2},
        {"taller than a page, at the top", 0, 2000, 0, 0, 1},
        {"taller than a page, after text", 100, 2000, 0, 0, 1},
        {"A4 sheet shifted down", 0, 842, 6, 0, 1},
    };
    for (const auto& c : cases) {
        PdfDocument doc;
        RenderCell& section = *doc.Section(0).cell;
        // A picture of the wanted height stands in for text here, so the space used does not
        // depend on fonts.
        if (c.before > 0) section.AddParagraph().AddItem(0, 0, Picture(10, static_cast<int>(c.before)));
        auto picture = Picture(595, c.pictureHeight);
        section.AddParagraph().AddItem(-32, c.y, picture);
        auto laid = Lay(doc);
        ASSERT_TRUE(laid);
        const Placement p = Only(*laid, picture.get());
        // With 700 points used, 300 more do not fit and the picture moves. One of 2000 points
        // would not fit on a fresh page either, so it stays where it is; moving it would just
        // leave a page behind.
        EXPECT_EQ(p.page, c.page) << c.name;
        EXPECT_EQ(laid->pageCount(), c.pages) << c.name;
        // The sheet shifted by 6 points ends at about 14 + 6 + 842 = 862, below the page's 841.9,
        // and its placement still reports the full 842.
        EXPECT_EQ(p.height, c.pictureHeight) << c.name; // drawn whole, cut only by the page
    }
}

// Answer sheets: a caption table and an A4 sheet picture to a page, or two
// half-height sheets to a page with the second placed straight into the
// section at fixed offsets.
TEST(PdfLayout, AnswerSheetsKeepOneOrTwoToAPage)
{
    Font caption = TextFont(6);
    caption.bold = true;
    auto captionTable = [&](int width) {
        auto t = std::make_shared<RenderTable>(std::vector<double>{static_cast<double>(width)});
        t->padding = {1, 5, 1, 5};
        t->Cell(0, 0).cell->AddText("Şükrü Çağlar (Sınıf : 9-A) [Deneme]", caption);
        return t;
    };
    {
        PdfDocument doc;
        // Pixels300ToPoints(2480) is 595, and 351 * 595 / 248 gives the 842 points. That is more
        // than fits between the margins, and the caption takes some of the room too, yet the sheet
        // must stay on its caption's page.
        auto a4 = Picture(248, 351, Pixels300ToPoints(2480)); // 595 x 842
        for (int i = 0; i < 3; ++i) {
            doc.Section(i).cell->AddParagraph().AddItem(0, 0, captionTable(538));
            doc.Section(i).cell->AddParagraph().AddItem(0, 0, a4);
        }
        auto laid = Lay(doc);
        ASSERT_TRUE(laid);
        EXPECT_EQ(laid->pageCount(), 3);
        const auto sheets = laid->PlacementsOf(a4.get());
        ASSERT_EQ(sheets.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(sheets[i].page, i);
    }
    {
        PdfDocument doc;
        auto half = Picture(248, 175, Pixels300ToPoints(2480)); // 595 x 419
        for (int sheet = 0; sheet < 5; ++sheet) {
            // Two sheets share a section: sheets 0 and 1 go to section 0, 2 and 3 to section 1,
            // and 4 is alone in section 2, which gives the page list below.
            RenderCell& section = *doc.Section(sheet / 2).cell;
            if (sheet % 2 == 0) {
                section.AddParagraph().AddItem(0, 0, captionTable(538));
                section.AddParagraph().AddItem(0, 0, half);
            } else {
                // Placed at a fixed height, so it does not move if the first caption wraps. 142 mm
                // is 402 points and 149 mm is 422, which leaves 20 for this caption.
                section.AddItem(0, MmToPoints(142), captionTable(538));
                section.AddItem(0, MmToPoints(149), half);
            }
        }
        auto laid = Lay(doc);
        ASSERT_TRUE(laid);
        EXPECT_EQ(laid->pageCount(), 3);
        const auto sheets = laid->PlacementsOf(half.get());
        ASSERT_EQ(sheets.size(), 5u);
        const int pages[] = {0, 0, 1, 1, 2};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(sheets[i].page, pages[i]) << i;
        // Paragraph sheets come first in the section, the placed ones after.
        std::vector<Placement> second;
        // The first sheet of a page starts just below its caption near the top, the second at 14 +
        // 422 = 436, so 400 separates the two kinds.
        for (const Placement& p : sheets)
            if (p.y > 400) second.push_back(p);
        ASSERT_EQ(second.size(), 2u);
        EXPECT_NEAR(second[0].y, kMargin + 422, 1e-6);
    }
}

TEST(PdfLayout, DrawingsAreUnsplittableItems)
{
    PdfDocument doc;
    RenderCell& section = *doc.Section(0).cell;
    // 600 points used leave about 213, too little for the drawing's 300, so it moves as one piece
    // to the top of the next page.
    section.AddParagraph().AddItem(0, 0, Picture(10, 600));
    auto drawing = std::make_shared<Drawing>(200, 300, 0.24);
    drawing->Add(Drawing::Shape{Drawing::Shape::Ellipse, 10, 10, 50, 50, Rgb{0, 0, 0}, std::nullopt, 1});
    section.AddParagraph().AddItem(0, 0, drawing);
    auto laid = Lay(doc);
    ASSERT_TRUE(laid);
    const Placement p = Only(*laid, drawing.get());
    EXPECT_EQ(p.page, 1);
    EXPECT_NEAR(p.y, kMargin, 1e-6);
    EXPECT_EQ(p.width, 200);
}

int LinesOf(const std::vector<std::pair<std::string, Font>>& runs, double cellWidth = 100)
{
    PdfDocument doc;
    auto table = std::make_shared<RenderTable>(std::vector<double>{cellWidth});
    RenderCell& cell = *table->Cell(0, 0).cell;
    for (const auto& [text, font] : runs) cell.AddText(text, font);
    // Empty text adds neither a block nor a line, even with a link. It runs in all cases, so a
    // line added by it would upset the counts.
    cell.AddText("", TextFont(), Align::Left, "ignored");
    doc.Section(0).cell->AddItem(0, 0, table);
    auto laid = Lay(doc);
    // No block at all counts as zero lines; without this check FirstText() would read the front of
    // an empty list.
    if (!laid || cell.blocks().empty()) return 0;
    int lines = 0;
    for (const Placement& p : laid->PlacementsOf(&FirstText(cell))) lines += p.lines;
    return lines;
}

TEST(PdfLayout, TextWrapsAndEndsLinesAtCarriageReturns)
{
    const Font f = TextFont(10);
    // -1 stands for "more than one line", as the exact number depends on the font. An end of line
    // closes its line and opens no further one: "\r" alone is one line, and "a\r" followed by "b"
    // is two.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, Font>> runs;
        int lines;
    } cases[] = {
        {"one word", {{"Çağlar", f}}, 1},
        {"runs continue the line", {{"Ali", f}, {"Veli", f}}, 1},
        {"words wrap at the width", {{"bir iki üç dört beş altı yedi sekiz dokuz on", f}}, -1},
        {"a long word breaks inside", {{std::string(60, 'W'), f}}, -1},
        {"\\r alone is one empty line", {{"\r", f}}, 1},
        {"\\r\\r is two empty lines", {{"\r\r", f}}, 2},
        {"\\r ends a line", {{"a\rb", f}}, 2},
        {"\\n ends a line", {{"a\nb", f}}, 2},
        {"\\r\\n is one end", {{"a\r\nb", f}}, 2},
        {"a run after an end starts a line", {{"a\r", f}, {"b", f}}, 2},
        {"tiny fonts", {{"küçük yazı", TextFont(2)}}, 1},
        {"empty text adds nothing", {}, 0},
    };
    for (const auto& c : cases) {
        if (c.lines < 0)
            EXPECT_GT(LinesOf(c.runs), 1) << c.name;
        else
            EXPECT_EQ(LinesOf(c.runs), c.lines) << c.name;
    }
}

TEST(PdfLayout, TheFirstRunSetsTheAlignment)
{
    const struct {
        Align first, second;
        double expectedCentre; // of the text inside a 200-point cell with 10-point padding
    } cases[] = {
        {Align::Left, Align::Right, -1},
        {Align::Right, Align::Left, 1},
        {Align::Center, Align::Right, 0},
    };
    for (const auto& c : cases) {
        PdfDocument doc;
        auto table = std::make_shared<RenderTable>(std::vector<double>{200});
        // The order is left, top, right, bottom, so text can run from 10 to 190 within the
        // 200-point cell.
        table->padding = {10, 0, 10, 0};
        RenderCell& cell = *table->Cell(0, 0).cell;
        cell.AddText("Işık", TextFont(), c.first, "hedef");
        cell.AddText("İz", TextFont(), c.second);
        // Gives the link a destination; a link whose target name is nowhere in the document is
        // left out and the count below would be 0.
        doc.Section(0).cell->linkName = "hedef";
        doc.Section(0).cell->AddItem(0, 0, table);
        auto laid = Lay(doc);
        ASSERT_TRUE(laid);
        const Placement text = Only(*laid, &FirstText(cell));
        const double left = kMargin + 10, right = kMargin + 190;
        const double expected = c.expectedCentre < 0 ? left : c.expectedCentre > 0 ? right : (left + right) / 2;
        // Compares the edge that the alignment fixes: the left edge, the right edge or the middle.
        // The opposite edge would depend on the width of the text.
        const double seen = c.expectedCentre < 0   ? text.x
                            : c.expectedCentre > 0 ? text.x + text.width
                                                   : text.x + text.width / 2;
        EXPECT_NEAR(seen, expected, 0.5);
        // The link covers the first word where the alignment put it.
        ASSERT_EQ(laid->links().size(), 1u);
        EXPECT_NEAR(laid->links()[0].x, text.x, 0.01);
        // The text holds both runs but just the first is a link, so the area has to be clearly
        // narrower than the whole.
        EXPECT_LT(laid->links()[0].width, text.width * 0.8);
    }
}

TEST(PdfLayout, IndentMovesTheTextAndNarrowsIt)
{
    PdfDocument doc;
    auto table = std::make_shared<RenderTable>(std::vector<double>{100});
    RenderCell& cell = *table->Cell(0, 0).cell;
    // Of the cell's 100 points 60 are left for text, which is why the four short words need a
    // second line.
    cell.indent = 40;
    cell.AddText("bir iki üç dört", TextFont());
    doc.Section(0).cell->AddItem(0, 0, table);
    auto laid = Lay(doc);
    ASSERT_TRUE(laid);
    const Placement text = Only(*laid, &FirstText(cell));
    EXPECT_NEAR(text.x, kMargin + 40, 0.5);
    EXPECT_GE(text.lines, 2);
}

TEST(PdfTable, CellsOutsideTheTableAreErrors)
{
    RenderTable table({10, 20});
    const struct {
        int column, row;
        const char* error;
    } cases[] = {
        {2, 0, "Cell indexes (2,0) out of bounds"},
        {-1, 0, "Cell indexes (-1,0) out of bounds"},
        {0, -1, "Cell indexes (0,-1) out of bounds"},
    };
    for (const auto& c : cases) {
        // A column must exist already, while a row may lie past the end. With two columns, index 2
        // is refused, and a refused lookup creates no rows.
        const CellLookup found = table.Cell(c.column, c.row);
        EXPECT_FALSE(found);
        EXPECT_EQ(found.error, c.error);
    }
    EXPECT_TRUE(table.rows().empty());
    ASSERT_TRUE(table.Cell(1, 5));
    // Asking for row 5 creates rows 0 to 5, so there are six.
    EXPECT_EQ(table.rows().size(), 6u);
    EXPECT_EQ(table.Row(-1), nullptr);

    PdfDocument doc;
    EXPECT_FALSE(doc.Section(-2));
    // -1 is the number of the header; anything lower is an error.
    EXPECT_EQ(doc.Section(-1).cell, &doc.Header());
}

TEST(PdfLayout, BadDocumentsAreErrorValues)
{
    {
        // A page 5 mm wide has no room left between side margins of 5 mm each.
        PdfDocument doc(PageSetup{5, 297});
        EXPECT_FALSE(LayOut(doc));
    }
    {
        // The side margins of 100 and 120 mm add up to 220, more than the 210 mm page width.
        PdfDocument doc(PageSetup{210, 297, 100, 5, 120, 5});
        EXPECT_FALSE(LayOut(doc));
    }
    {
        PdfDocument doc;
        auto table = std::make_shared<RenderTable>(std::vector<double>{100});
        // The table owns a cell that owns the table, so descending into the contents would not
        // end. The layout has to notice this and return an error.
        table->Cell(0, 0).cell->AddItem(0, 0, table); // holds itself
#if defined(__SANITIZE_ADDRESS__) || defined(ZEMBRIK_ASAN)
        // The cycle is the input under test; nothing can free it afterwards.
        __lsan_ignore_object(table.get());
#endif
        doc.Section(0).cell->AddItem(0, 0, table);
        const LayoutResult r = LayOut(doc);
        EXPECT_FALSE(r);
        EXPECT_FALSE(r.error.empty());
    }
}

// Documents share nothing: several laid out at once come out as one alone.
TEST(PdfLayout, DocumentsLaidOutAtOnceShareNothing)
{
    auto build = [](PdfDocument& doc) {
        for (int s = 0; s < 3; ++s) {
            auto table = std::make_shared<RenderTable>(std::vector<double>{150, 150});
            table->hasHeader = true;
            for (int r = 0; r < 200; ++r) {
                // Sizes run from 6 to 10 points, so row heights differ and a mix-up between
                // documents would show in the positions.
                table->Cell(0, r).cell->AddText("Öğrenci " + std::to_string(r), TextFont(6 + r % 5));
                table->Cell(1, r).cell->AddText(std::string(r % 40, 'i'), TextFont(), Align::Right);
            }
            doc.Section(s).cell->AddParagraph().AddItem(0, 0, table);
        }
    };
    auto measure = [&](std::vector<Placement>& out) {
        PdfDocument doc;
        build(doc);
        // Calls LayOut() directly. If it fails, the list stays empty, and the size checks on the
        // main thread report it.
        auto laid = LayOut(doc);
        if (!laid) return;
        // The last section depends on the page breaks of the two before it, so a difference
        // earlier in the document shows up here as well. The placements are copied out because the
        // document ends with this call.
        for (const auto& block : doc.Section(2).cell->blocks()) {
            const auto& paragraph = *std::get<std::unique_ptr<RenderCell>>(block);
            const auto table = std::get<std::shared_ptr<RenderTable>>(paragraph.items()[0].item);
            for (const RenderRow& row : table->rows())
                for (const Placement& p : laid.document->PlacementsOf(&row.cells[1])) out.push_back(p);
        }
    };
    std::vector<Placement> alone;
    measure(alone);
    // Without this check a failed layout would compare empty lists and pass.
    ASSERT_FALSE(alone.empty());
    // Given its full size before the threads start, so the references they hold stay valid and
    // each thread writes to its own list.
    std::vector<std::vector<Placement>> together(4);
    std::vector<std::thread> threads;
    threads.reserve(together.size());
    // std::thread copies its arguments; std::ref makes it pass the list itself.
    for (auto& out : together) threads.emplace_back(measure, std::ref(out));
    for (auto& t : threads) t.join();
    for (const auto& out : together) {
        ASSERT_EQ(out.size(), alone.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].page, alone[i].page);
            // Compared exactly, with no tolerance: the same input has to give the same numbers
            // whatever else is running.
            EXPECT_EQ(out[i].y, alone[i].y);
            EXPECT_EQ(out[i].height, alone[i].height);
        }
    }
}

// Qt's font database releases the process's fontconfig configuration each
// time its application object goes, while pango's font threads may still be
// matching under what a layout gave them: it was freed under one of them as
// sheets were drawn. Layouts match under one that stays.
TEST(PdfLayout, TextIsMatchedUnderAFontConfigurationQtDoesNotRelease)
{
    FcConfig* used = nullptr;
    {
        LayoutData first;
        // Kept as a bare address to compare later. The block ends the first LayoutData, so the
        // configuration must be held by something that outlives it.
        used = pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(first.fontMap));
        ASSERT_NE(used, nullptr);
        // If layouts used the current configuration, the release below would take it away from
        // them.
        EXPECT_NE(used, FcConfigGetCurrent());
    }
    // What Qt does when its application object goes.
    FcConfigDestroy(FcConfigGetCurrent());
    LayoutData next;
    // A later layout must get the same configuration again, not a new one and not the one just
    // released.
    EXPECT_EQ(pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(next.fontMap)), used);
    PdfDocument doc;
    doc.Section(0).cell->AddText("Öğrenci Adı", TextFont());
    const auto laid = Lay(doc);
    ASSERT_TRUE(laid);
    EXPECT_GT(Only(*laid, &FirstText(*doc.Section(0).cell)).width, 0);
}

TEST(PdfLayout, LinksResolveToTheFirstDestinationAndMissingOnesAreDropped)
{
    PdfDocument doc;
    // Holds both kinds of quotes, spaces and letters outside ASCII, so the name must be matched as
    // it is, without quoting trouble.
    const std::string odd = "Öğrenci \"Şükrü\" 'Çağlar'";
    RenderCell& s0 = *doc.Section(0).cell;
    s0.AddText("ileri", TextFont(), Align::Left, odd);
    s0.AddParagraph().AddText("çift", TextFont(), Align::Left, "dup");
    s0.AddParagraph().AddText("yok", TextFont(), Align::Left, "missing");
    // Here the cell as a whole is the link, unlike the runs above, where the link belongs to the
    // words.
    RenderCell& cellLink = s0.AddParagraph();
    cellLink.linkTarget = "dup";
    cellLink.AddText("hücre", TextFont());
    // The name "dup" is given here and again to section 3. The first in document order wins, so
    // the destination is on page 1.
    doc.Section(1).cell->AddParagraph().linkName = "dup";
    doc.Section(1).cell->AddText("bir", TextFont());
    // The paragraph's place is fixed when it is added: it stays above "iki" although its own text
    // and name come later. The link to it stands on an earlier page, so names have to be resolved
    // after the whole document is laid out.
    RenderCell& target = doc.Section(2).cell->AddParagraph();
    doc.Section(2).cell->AddText("iki", TextFont());
    target.AddText("hedef", TextFont());
    target.linkName = odd;
    doc.Section(3).cell->linkName = "dup";
    doc.Section(3).cell->AddText("üç", TextFont());
    auto laid = Lay(doc);
    ASSERT_TRUE(laid);
    ASSERT_EQ(laid->pageCount(), 4);

    const auto dup = laid->DestinationOf("dup");
    ASSERT_TRUE(dup);
    EXPECT_EQ(dup->page, 1);
    const auto forward = laid->DestinationOf(odd);
    ASSERT_TRUE(forward);
    EXPECT_EQ(forward->page, 2);
    EXPECT_NEAR(forward->y, Only(*laid, &target).y, 1e-6);
    EXPECT_FALSE(laid->DestinationOf("missing"));

    // Four links were added and "missing" has no destination, which leaves the two text links and
    // the cell link, in document order.
    ASSERT_EQ(laid->links().size(), 3u);
    EXPECT_EQ(laid->links()[0].target, odd);
    EXPECT_EQ(laid->links()[0].destination.page, 2);
    for (const LinkArea& link : laid->links()) {
        EXPECT_NE(link.target, "missing");
        EXPECT_EQ(link.page, 0);
        EXPECT_GT(link.width, 0);
    }
    const Placement cell = Only(*laid, &cellLink);
    // The area of a cell link is the cell's full frame, not just the width of its text.
    EXPECT_EQ(laid->links()[2].y, cell.y);
    EXPECT_EQ(laid->links()[2].width, cell.width);
}

} // namespace
