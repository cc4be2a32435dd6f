// The card pictures in the forms folder: names, frames and bubble places as the printing takes them.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "sheetgen/camera_cards.h"
#include "sheetgen/print_pictures.h"
#include "sheetgen/scan_request.h"
#include "sheetgen/sheet_renderer.h"
#include "sheetgen/strip_forms.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

using namespace zembrik::sheetgen;

namespace {

// Centre of a choice's bubble on an entry's picture, from the models' own geometry.
PagePoint bubbleOnPicture(const PrintPictureEntry& e, const Choice& c, double pictureHeight)
{
    for (const StripForm& form : stripForms())
        if (form.code == e.code) {
            const PagePoint ink = scannerInkPoint(scanner::cellCentre(c.gridX, c.gridY + form.firstGridRow - 1));
            return uprightToPicture(form, ink, pictureHeight);
        }
    if (e.code == camera::kLayoutNumber) {
        const PagePoint p = camera::cellCentre(c.gridX, c.gridY);
        return {(p.x - camera::kFrameLeft) * e.frame.width / camera::kFrameWidth,
                (p.y - camera::kFrameTop) * e.frame.height / camera::kFrameHeight};
    }
    const CardGeometry g = cardGeometry(cameraCard(e.code));
    const PagePoint p = g.cellCentre(c.gridX, c.gridY);
    if (e.code == 52) return {p.y, g.picture.width - p.x}; // turned a quarter counter-clockwise
    return {e.frame.x + p.x, e.frame.y + p.y};
}

} // namespace

TEST(PrintPictures, FramesSitWhereTheFormsListSaysAndMarksLandOnTheBubbles)
{
    std::set<std::string> names;
    std::set<int> codes;
    for (const PrintPictureEntry& e : printPictureTable()) {
        SCOPED_TRACE(e.fileName);
        EXPECT_TRUE(names.insert(e.fileName).second);
        codes.insert(e.code);
        const cv::Mat p = printPicture(e);
        const cv::Rect whole(0, 0, p.cols, p.rows);
        bool strip = false;
        for (const StripForm& form : stripForms()) strip = strip || form.code == e.code;
        if (strip) {
            // A4 at 300 dpi, upright or turned; the row marks on the frame's left edge.
            const StripForm& form = stripForm(e.code);
            EXPECT_EQ(p.size(), form.landscape ? cv::Size(3508, 2480) : cv::Size(2480, 3508));
            for (int row = 1; row <= form.rows; ++row) {
                const PagePoint m = uprightToPicture(form, stripMarkCentre(form, row), p.rows);
                EXPECT_LT(p.at<uchar>(cv::Point(int(m.x), int(m.y))), 30) << row;
            }
        } else {
            ASSERT_EQ(e.frame & whole, e.frame);
            // Black frame edges, white just outside them.
            const cv::Point corners[] = {e.frame.tl(),
                                         {e.frame.x + e.frame.width - 1, e.frame.y},
                                         {e.frame.x, e.frame.y + e.frame.height - 1},
                                         e.frame.br() - cv::Point(1, 1)};
            for (const cv::Point& c : corners) EXPECT_LT(p.at<uchar>(c), 30) << c;
            if (e.frame.x > 0) {
                EXPECT_EQ(p.at<uchar>(cv::Point(e.frame.x - 1, e.frame.y + 5)), 255);
                EXPECT_EQ(p.at<uchar>(cv::Point(e.frame.x + 5, e.frame.y - 1)), 255);
            }
        }
        // The printing puts a choice where the model's layout and frame say: on the bubble's centre.
        const Layout k = printLayout(e.code);
        int bubbles = 0;
        for (const Item& item : k.items)
            for (const Choice& c : item.choices) {
                if (c.type == kTypeRowMark || c.type == kTypeColumnMark || c.type == kTypePrintedMark) continue;
                const PagePoint printed = printedPoint(e, c, p.rows);
                const PagePoint want = bubbleOnPicture(e, c, p.rows);
                ASSERT_NEAR(printed.x, want.x, 1.5) << c.gridX << "," << c.gridY;
                ASSERT_NEAR(printed.y, want.y, 1.5) << c.gridX << "," << c.gridY;
                ++bubbles;
            }
        EXPECT_GT(bubbles, 40);
    }
    // Every model whose picture we make: the cards, 66 and the two school models.
    for (int code : {68, 64, 66, 17, 52}) EXPECT_EQ(codes.count(code), 1u) << code;
    EXPECT_EQ(lowResolutionName("ZMB-C15YT_300dpi.jpg"), "ZMB-C15YT_72dpi.jpg");
    EXPECT_EQ(lowResolutionName("ZMBD20_grid.jpg"), "ZMBD20_grid_72dpi.jpg");
}

TEST(PrintPictures, PreFilledDigitsAndSessionsOfTheSchoolModelsLandOnTheScannerSheetsBubbles)
{
    // The printing's own rule for a 40 px disc, on the model's picture; the scanner reads the
    // same sheet upright with layout 70, so the disc must cover the bubble the reader expects.
    for (const StripForm& form : stripForms()) {
        SCOPED_TRACE(form.code);
        const PrintPictureEntry* entry = nullptr;
        for (const PrintPictureEntry& e : printPictureTable())
            if (e.code == form.code) entry = &e;
        if (entry == nullptr) continue; // read by its marks only, never printed by the program
        EXPECT_TRUE(form.code == 'D' || form.code == '@');
        const double height = form.landscape ? 2480 : 3508;
        const Layout k = stripLayout(form);
        int filled = 0;
        for (const Item& item : k.items)
            for (const Choice& c : item.choices) {
                if (c.type != kTypeNumber && c.type != kTypeBinary && c.type != kTypeSession) continue;
                const PagePoint disc = printedPoint(*entry, c, height);
                // Back on the upright sheet, against the bubble of the scanner grid.
                const PagePoint upright = form.landscape ? PagePoint{height - disc.y, disc.x} : disc;
                const PagePoint bubble = scannerInkPoint(scanner::cellCentre(c.gridX, c.gridY + form.firstGridRow - 1));
                EXPECT_LT(std::fabs(upright.x - bubble.x), 6.0) << c.gridX << "," << c.gridY;
                EXPECT_LT(std::fabs(upright.y - bubble.y), 6.0) << c.gridX << "," << c.gridY;
                ++filled;
            }
        // 4 number digits, 14 code digits (school, instance, form id), 6 sessions.
        EXPECT_EQ(filled, 40 + 140 + sheet::kSessions);
    }
}

TEST(PrintPictures, FormsFolderHoldsEachPictureAtBothResolutions)
{
    std::set<std::string> names;
    for (const FormPicture& f : blankFormPictures()) names.insert(f.fileName);
    for (const PrintPictureEntry& e : printPictureTable()) {
        EXPECT_EQ(names.count(e.fileName), 1u) << e.fileName;
        EXPECT_EQ(names.count(lowResolutionName(e.fileName)), 1u) << e.fileName;
    }
    for (const PictureAlias& a : keySheetPictureAliases()) EXPECT_EQ(names.count(a.fileName), 1u) << a.fileName;
}

TEST(PrintPictures, TurnedSchoolSheetPrintsBubblesWhereItsLastSessionsAreFilled)
{
    // The printing fills the '@' model's sessions 5 and 6 with their centres unturned: the
    // picture has a bubble there, on paper that is otherwise blank.
    EXPECT_TRUE(uprightSessionPlaces(stripForm('D')).empty());
    const StripForm& turned = stripForm('@');
    const auto places = uprightSessionPlaces(turned);
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0].first, 5);
    EXPECT_EQ(places[1].first, 6);
    const PrintPictureEntry* entry = nullptr;
    for (const PrintPictureEntry& e : printPictureTable())
        if (e.code == '@') entry = &e;
    ASSERT_NE(entry, nullptr);
    const cv::Mat picture = printPicture(*entry);
    for (const auto& [session, centre] : places) {
        // A bubble's outline (and its label) across its centre.
        const int x = int(centre.x), y = int(centre.y);
        const int half = int(scanner::kBubbleWidth / 2);
        int outline = 0;
        for (int dx = -half - 3; dx <= half + 3; ++dx) outline += picture.at<uchar>(y, x + dx) < 240;
        EXPECT_GT(outline, 2) << session;
    }
    // Without the bubbles the places are blank paper: the generator checks that before it draws.
    const cv::Mat page = renderScannerFormPage(turned.timingFrameRight);
    cv::Mat rotated;
    cv::rotate(page, rotated, cv::ROTATE_90_COUNTERCLOCKWISE);
    EXPECT_NO_THROW(drawUprightSessionBubbles(rotated, turned));
    EXPECT_THROW(drawUprightSessionBubbles(rotated, turned), std::logic_error);
}
