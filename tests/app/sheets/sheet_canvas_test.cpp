/*
 * Checks how a sheet's texts, discs and code picture are recorded once and replayed both as
 * preview pixels and as a PDF drawing, and how finished drawings are laid on pages. SheetCanvas
 * collects operations under its current font, brush and turn settings. PaintSheet replays that
 * recording onto a QImage, while SheetDrawing turns it into a pdf::Drawing scaled to a width in
 * points. SheetPages places drawings in a document, and the layout of that document gives the
 * positions to compare. Many checks index the operation lists directly, so the order and number of
 * drawing calls matter.
 */
#include "sheets/sheet_canvas.h"

#include "app/platform/qt_app.h"
#include "sheets/sheet_pages.h"

#include "platform/pdf_layout.h"
#include "platform/qr_bitmap.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace zembrik {
namespace {

// Keeps a Qt application alive through each test, because drawing text onto an image needs its
// font system.
class SheetCanvasTest : public ::testing::Test {
protected:
    test::QtApp app_;
};

// An operation keeps the brush as it was at its own call: the first text still has its white cell
// after the brush is cleared.
TEST_F(SheetCanvasTest, BrushDecidesTheTextCellAndTheDisc)
{
    SheetCanvas canvas(400, 300);
    canvas.SetFontSize(26);
    canvas.SetBrushColor(kSheetWhite);
    canvas.TextOut(10, 20, u"beyaz");
    canvas.SetBrushClear();
    canvas.TextOut(10, 80, u"açık");
    canvas.Ellipse({0, 0, 40, 40}); // a clear brush fills nothing
    canvas.SetBrushColor(kSheetBlack);
    canvas.Ellipse({100, 100, 140, 140});
    canvas.TextOut(0, 0, u""); // nothing to draw
    const auto& ops = canvas.recording().ops;
    // Five drawing calls leave three operations, as the disc with a clear brush and the empty text
    // are not recorded.
    ASSERT_EQ(ops.size(), 3u);
    const auto& white = std::get<SheetTextOp>(ops[0]);
    EXPECT_EQ(white.background, kSheetWhite);
    EXPECT_EQ(white.sizePt, 26);
    EXPECT_FALSE(std::get<SheetTextOp>(ops[1]).background);
    EXPECT_EQ(std::get<SheetDiscOp>(ops[2]).fill, kSheetBlack);
    // Points become pixels at 96 per inch, rounded to the nearest: 26 * 96 / 72 is 34.67, so 35,
    // and 22 gives 29.33, so 29.
    EXPECT_EQ(SheetFontPixels(26), 35);
    EXPECT_EQ(SheetFontPixels(22), 29);
    EXPECT_EQ(SheetFontPixels(18), 24);
}

TEST_F(SheetCanvasTest, PreviewReplayPaintsOverTheTemplateOrOnWhite)
{
    SheetCanvas canvas(300, 200);
    canvas.SetBrushColor(kSheetBlack);
    canvas.Ellipse({100, 100, 140, 140});
    canvas.SetFontSize(26);
    canvas.SetBrushColor(kSheetWhite);
    canvas.TextOut(10, 10, u"Ş");
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(200, 0, 0));
    // Qt images share pixels until one is written to, so painting on the copy leaves the picture
    // red for the second half of the test.
    QImage copy = picture;
    PaintSheet(canvas.recording(), copy);
    EXPECT_EQ(copy.pixel(120, 120), qRgb(0, 0, 0));
    EXPECT_EQ(copy.pixel(250, 20), qRgb(200, 0, 0));    // the template stays
    EXPECT_EQ(copy.pixel(11, 12), qRgb(255, 255, 255)); // the text's white cell

    SheetCanvas econo(300, 200);
    // A blank sheet drops the template: the replay whitens the picture first, and the red is gone
    // even where nothing is drawn.
    econo.Blank();
    econo.SetBrushColor(kSheetBlack);
    econo.Ellipse({100, 100, 140, 140});
    QImage blank = picture;
    PaintSheet(econo.recording(), blank);
    EXPECT_EQ(blank.pixel(250, 20), qRgb(255, 255, 255));
    EXPECT_EQ(blank.pixel(120, 120), qRgb(0, 0, 0));
}

TEST_F(SheetCanvasTest, PdfReplayKeepsTheTemplateOnceAndCodeModulesAsSquares)
{
    const QImage modules = MakeQrBitmap(u"0001230045670500891", 'D', false);
    ASSERT_FALSE(modules.isNull());
    // A run is a row's unbroken stretch of dark modules, counted at its leftmost one. A row of
    // dark, dark, light, dark adds 3 to dark and 2 to runs.
    int dark = 0, runs = 0;
    for (int y = 0; y < modules.height(); ++y)
        for (int x = 0; x < modules.width(); ++x) {
            const bool d = qGray(modules.pixel(x, y)) < 128;
            dark += d;
            runs += d && (x == 0 || qGray(modules.pixel(x - 1, y)) >= 128);
        }
    SheetCanvas canvas(2480, 3508);
    canvas.StretchCode(modules, {380, 920, 580, 1120});
    // Its content is irrelevant; the test checks that the drawing holds this very image object.
    auto templ = pdf::RenderImage::FromPixels(2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFFu));
    const auto drawing = SheetDrawing(canvas.recording(), templ, 595);
    ASSERT_TRUE(drawing);
    EXPECT_EQ(drawing->width(), 595);
    EXPECT_NEAR(drawing->scale(), 595.0 / 2480, 1e-12);
    const auto& ops = drawing->ops();
    ASSERT_EQ(ops.size(), static_cast<std::size_t>(2 + runs)); // template, white box, runs
    const auto* picture = std::get_if<pdf::Drawing::Picture>(&ops[0]);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->image, templ);
    double area = 0;
    // Skips the template and the white box, leaving one rectangle for each run.
    for (std::size_t i = 2; i < ops.size(); ++i) {
        const auto& r = std::get<pdf::Drawing::Shape>(ops[i]);
        area += r.w * r.h;
    }
    // The code is stretched over 380 to 580, so 200 picture pixels are shared among the modules.
    // The summed area equals that of the dark modules only if the rectangles neither overlap nor
    // fall short, and it shows that shapes are kept in picture pixels, not points.
    const double cell = 200.0 / modules.width();
    EXPECT_NEAR(area, dark * cell * cell, 1e-6);

    SheetCanvas econo(2480, 3508);
    econo.Blank();
    // The template is passed in, yet a blank recording leaves it out.
    EXPECT_TRUE(SheetDrawing(econo.recording(), templ, 595)->ops().empty());
}

TEST_F(SheetCanvasTest, PdfTextsStopAtThePicturesEdge)
{
    SheetCanvas canvas(1000, 500);
    canvas.SetFontSize(26);
    canvas.SetBrushClear();
    canvas.TextOut(900, 100, u"kenarda");   // runs past the right edge
    canvas.TextOut(300, 1664, u"dışarıda"); // below the picture: not drawn
    canvas.TextRect({100, 50, 2000, 90}, 100, 50, u"kutu");
    canvas.SetBrushColor(kSheetWhite);
    canvas.TextOut(10, 10, u"5"); // on its own white cell
    const auto drawing = SheetDrawing(canvas.recording(), nullptr, 240);
    // Four texts were asked for; the one at y 1664 lies below the 500 high picture and is dropped.
    ASSERT_EQ(drawing->ops().size(), 3u);
    const auto& edge = std::get<pdf::Drawing::Text>(drawing->ops()[0]);
    // What is left to the edges: 1000 - 900 across and 500 - 100 down.
    EXPECT_EQ(edge.clipWidth, 100);
    EXPECT_EQ(edge.clipHeight, 400);
    const auto& boxed = std::get<pdf::Drawing::Text>(drawing->ops()[1]);
    // The box reaches to 2000, but the picture ends at 1000, so 900 remains from x 100. The
    // height, 90 - 50, is the box's own.
    EXPECT_EQ(boxed.clipWidth, 900);
    EXPECT_EQ(boxed.clipHeight, 40);
    const auto& cell = std::get<pdf::Drawing::Text>(drawing->ops()[2]);
    EXPECT_FALSE(cell.clipWidth);
    EXPECT_TRUE(cell.background);
    // 26 points are 35 picture pixels, and 240 points for 1000 pixels make the scale 0.24, so the
    // font is 8.4 points.
    EXPECT_NEAR(cell.font.size, 35 * 0.24, 1e-9);
}

// A turned sheet's text is placed on the upright sheet and lands on the
// picture a quarter turn counter-clockwise, reading upward, in the preview
// and in the PDF alike.
TEST_F(SheetCanvasTest, TurnedTextsLandOnThePictureTurned)
{
    SheetCanvas canvas(600, 400); // the upright sheet is 400 wide and 600 high
    canvas.SetFontSize(26);
    canvas.SetBrushClear();
    canvas.SetFontColor(kSheetBlack);
    canvas.SetTextsTurned(true);
    canvas.TextRect({100, 50, 300, 100}, 100, 50, u"Şükrü Ağaoğlu Çelik");
    canvas.TextOut(380, 500, u"kenar"); // runs past the sheet's right edge
    // The turn holds until it is switched off, and each text carries its own flag, so the earlier
    // ones stay turned.
    canvas.SetTextsTurned(false);
    canvas.TextOut(500, 350, u"düz");
    const auto& ops = canvas.recording().ops;
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_TRUE(std::get<SheetTextOp>(ops[0]).turned);
    EXPECT_FALSE(std::get<SheetTextOp>(ops[2]).turned);

    // The box (100, 50)-(300, 100) of the sheet is (50, 100)-(100, 300) of the picture.
    QImage picture(600, 400, QImage::Format_RGB32);
    picture.fill(Qt::white);
    PaintSheet(canvas.recording(), picture);
    QRect ink;
    // The scanned part stops short of the other two texts, which start at x 500, so the ink found
    // belongs to the boxed name.
    for (int y = 0; y < 330; ++y)
        for (int x = 0; x < 450; ++x)
            if (qGray(picture.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
    EXPECT_GE(ink.left(), 50);
    // QRect's right and bottom are the last pixels inside, hence 99 and 299 for a box ending at
    // 100 and 300.
    EXPECT_LE(ink.right(), 99);
    EXPECT_GE(ink.top(), 100);
    EXPECT_LE(ink.bottom(), 299);
    EXPECT_GT(ink.height(), 150); // cut at the box's end, so it fills its length
    EXPECT_LT(ink.width(), 45);   // one line across

    const auto drawing = SheetDrawing(canvas.recording(), nullptr, 600);
    ASSERT_EQ(drawing->ops().size(), 3u);
    const auto& boxed = std::get<pdf::Drawing::Text>(drawing->ops()[0]);
    EXPECT_EQ(boxed.turn, 90);
    EXPECT_EQ(boxed.x, 50);
    // A sheet point (x, y) lands at (y, 400 - x). The text starts at (100, 50), so at (50, 300)
    // here, the box's lower left corner, and runs upward. The clip is measured along the text: 200
    // long and 50 across.
    EXPECT_EQ(boxed.y, 300);
    EXPECT_EQ(boxed.clipWidth, 200);
    EXPECT_EQ(boxed.clipHeight, 50);
    const auto& edge = std::get<pdf::Drawing::Text>(drawing->ops()[1]);
    // From (380, 500): x is 500 and y is 400 - 380, with 400 - 380 left along the text and 600 -
    // 500 across it.
    EXPECT_EQ(edge.x, 500);
    EXPECT_EQ(edge.y, 20);
    EXPECT_EQ(edge.clipWidth, 20);   // to the sheet's right edge, the picture's top
    EXPECT_EQ(edge.clipHeight, 100); // to its bottom, the picture's right
    const auto& flat = std::get<pdf::Drawing::Text>(drawing->ops()[2]);
    EXPECT_EQ(flat.turn, 0);
    EXPECT_EQ(flat.x, 500);
    EXPECT_EQ(flat.y, 350);
}

// Finds each sheet by the address of its drawing, which must occur exactly once in the layout. A
// sheet that was not placed is left out of the result, so the caller has to compare sizes before
// pairing by index. It uses EXPECT because GoogleTest's ASSERT macros need a function returning
// void.
std::vector<pdf::Placement> PlacedSheets(pdf::LaidOutDocument& laid, const std::vector<pdf::Item>& items)
{
    std::vector<pdf::Placement> out;
    for (const pdf::Item& item : items) {
        const auto& drawing = std::get<std::shared_ptr<const pdf::Drawing>>(item);
        const auto found = laid.PlacementsOf(drawing.get());
        EXPECT_EQ(found.size(), 1u);
        if (!found.empty()) out.push_back(found.front());
    }
    return out;
}

TEST_F(SheetCanvasTest, PagesTwoUpStackedSideBySideAndShifted)
{
    const pdf::PdfFontSet fonts = pdf::CreatePdfFonts();
    auto sheet = [](int widthPt, double heightPt) -> pdf::Item {
        // An empty drawing is enough, since only its size and address matter here.
        return std::make_shared<pdf::Drawing>(widthPt, heightPt, 1.0);
    };
    struct Row {
        const char* what;
        int code;
        bool twoUp;
        int econoX, econoY;
        int sheets;
        // One entry for each sheet, in placing order. A negative y gives no position; it asks only
        // that the sheet stand more than 10 points down, under its caption.
        std::vector<std::tuple<int, double, double>> at; // page, x, y from the content's corner
    };
    const double top = pdf::MmToPointsExact(5), left = pdf::MmToPointsExact(10);
    const Row rows[] = {
        {"no caption, two up", '/', true, 0, 0, 3, {{0, 0, 0}, {0, 420, 0}, {1, 0, 0}}},
        {"D one up shifted", 'D', false, -1150, 235, 2, {{0, -32, 6}, {1, -32, 6}}},
        {"stacked two up", 'C', true, -1150, 235, 3, {{0, 0, -1}, {0, 0, 422}, {1, 0, -1}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SheetPages pages(r.code, r.twoUp, r.econoX, r.econoY, fonts);
        std::vector<pdf::Item> items;
        for (int i = 0; i < r.sheets; ++i) {
            // Each sheet gets its own drawing, because a shared one would be found several times
            // in the layout.
            items.push_back(sheet(420, 250));
            pages.PlaceSheetOnPage(items.back(), 420, "Ad Soyad (Sınıf : 9-A) []");
        }
        EXPECT_EQ(pages.SheetsPlaced, r.sheets);
        auto laid = pdf::LayOut(pages.document());
        ASSERT_TRUE(laid) << laid.error;
        const auto placed = PlacedSheets(*laid.document, items);
        ASSERT_EQ(placed.size(), r.at.size());
        // Only the 'C' row is measured from page margins, 10 mm from the left and 5 mm from the
        // top; the others count from the page's corner.
        const double ox = r.code == 'C' ? left : 0, oy = r.code == 'C' ? top : 0;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const auto [page, x, y] = r.at[i];
            EXPECT_EQ(placed[i].page, page) << i;
            EXPECT_NEAR(placed[i].x - ox, x, 0.01) << i;
            if (y >= 0)
                EXPECT_NEAR(placed[i].y - oy, y, 0.01) << i;
            else
                EXPECT_GT(placed[i].y - oy, 10) << i; // below its caption
        }
    }
}

TEST_F(SheetCanvasTest, CaptionTableOfOneColumnWithoutRules)
{
    // The caption table is built directly, with no sheet placed.
    SheetPages pages('4', true, 0, 0, pdf::CreatePdfFonts());
    const auto table = pages.SheetCaptionTable("Ad Soyad", 145);
    EXPECT_EQ(table->widths(), std::vector<double>{411});
    EXPECT_EQ(table->border, -1);
    EXPECT_EQ(table->padding.left, 1);
    EXPECT_EQ(table->padding.top, 5);
    const auto& text = std::get<pdf::TextBlock>(table->rows().front().cells.front().blocks().front());
    EXPECT_EQ(text.runs.front().text, "Ad Soyad");
    EXPECT_TRUE(text.runs.front().font.bold);
    EXPECT_EQ(text.runs.front().font.size, 6);
}

} // namespace
} // namespace zembrik
