// The scanner sheet against the places where the program prints a student's data on it: the mark
// frame of generic-template sheets, the school models' texts and QR codes, and the template's own
// label areas.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "sheetgen/qr_image.h"
#include "sheetgen/scan_request.h"

using namespace zembrik::sheetgen;

namespace {

// Where the printing puts the centre of a choice on the 300-dpi picture.
cv::Point printedPoint(const Choice& c)
{
    const auto& f = sheet::kPrintMarkFrame;
    return {int(f[0] + 0.5 + f[2] * c.centreX), int(f[1] + 0.5 + f[3] * c.centreY)};
}

cv::Rect2d bubbleBox(const Choice& c)
{
    const PagePoint p = scannerInkPoint(scanner::cellCentre(c.gridX, c.gridY));
    return {p.x - scanner::kBubbleWidth / 2, p.y - scanner::kBubbleHeight / 2, scanner::kBubbleWidth,
            scanner::kBubbleHeight};
}

struct Place {
    std::string what;
    cv::Rect2d box;
};

// The listed places and those the template's printing derives from its bubbles: the digits it
// writes over the "0" bubble of each number and code column (a 22-point digit from 10 px left and
// 70 px above the bubble) and the section names above the first question.
std::vector<Place> allPlaces(const Layout& fields)
{
    std::vector<Place> places;
    for (const sheet::PrintPlace& p : sheet::printingPlaces())
        places.push_back({p.what, {p.left, p.top, p.right - p.left, p.bottom - p.top}});
    for (const Item& item : fields.items)
        for (const Choice& c : item.choices)
            if ((c.type == kTypeNumber || c.type == kTypeBinary) && c.label == "0") {
                const cv::Point p = printedPoint(c);
                places.push_back({"digit over column " + std::to_string(c.gridX), {p.x - 10.0, p.y - 70.0, 30, 36}});
            }
    // A crop's label: 140 px right of and 3 px above the point of its top-left cell, in the
    // printing's 26-point name font (a 35 px em: the letters' bodies end 32 px below the top, only
    // the tails of a few letters reach further), about as wide as a block.
    for (const sheet::CropArea& crop : sheet::cropAreas()) {
        Choice cell;
        EXPECT_TRUE(relativeCellCentre(70, int(crop.x1), int(crop.y1), cell.centreX, cell.centreY));
        const cv::Point p = printedPoint(cell);
        places.push_back({"label of crop " + std::to_string(crop.qid), {p.x + 140.0, p.y - 3.0, 280, 32}});
    }
    const cv::Point first = printedPoint(fields.findItem(kModeQuestion, 1)->choices.front());
    for (int i = 0; i < 6; ++i)
        places.push_back({"section name " + std::to_string(i), {first.x + 300.0 * i, first.y - 100.0, 240, 42}});
    return places;
}

} // namespace

TEST(PrintingPlaces, ReaderFrameIsThePrintingsMarkFrame)
{
    const scanner::ReaderFrame f = scanner::readerFrame();
    const auto& p = sheet::kPrintMarkFrame;
    // The reader's frame follows from its corner places; it lies within a few pixels of the
    // printing's, so that pre-filled marks land on their bubbles.
    EXPECT_NEAR(f.left, p[0], 1.0);
    EXPECT_NEAR(f.top, p[1], 3.0);
    EXPECT_NEAR(f.width, p[2], 6.0);
    EXPECT_NEAR(f.height, p[3], 0.5);
    const Layout fields = sheet::fieldsLayout();
    for (const Item& item : fields.items)
        for (const Choice& c : item.choices) {
            const cv::Point printed = printedPoint(c);
            const cv::Rect2d box = bubbleBox(c);
            const cv::Point2d centre(box.x + box.width / 2, box.y + box.height / 2);
            // A pre-filled disc of radius 20 stays on the bubble.
            EXPECT_LT(std::fabs(printed.x - centre.x), 11.0) << c.gridX << "," << c.gridY;
            EXPECT_LT(std::fabs(printed.y - centre.y), 6.0) << c.gridX << "," << c.gridY;
        }
}

TEST(PrintingPlaces, NoBubbleLiesUnderAPlaceTheProgramPrintsOn)
{
    const Layout fields = sheet::fieldsLayout();
    const std::vector<Place> places = allPlaces(fields);
    EXPECT_GT(places.size(), 30u);
    for (const Item& item : fields.items)
        for (const Choice& c : item.choices)
            for (const Place& p : places)
                EXPECT_TRUE((bubbleBox(c) & p.box).empty())
                    << "bubble " << c.gridX << "," << c.gridY << " under " << p.what;
    // The places stay on the page and clear of the landmarks.
    const cv::Rect2d page(0, 0, scanner::kPage.width, scanner::kPage.height);
    const cv::Rect2d frame = scannerFrameEdges();
    for (const Place& p : places) {
        EXPECT_EQ(p.box & page, p.box) << p.what;
        for (const PagePoint& m : scanner::kCornerMarks) {
            const PagePoint c = scannerInkPoint(m);
            const double r = scanner::kCornerMarkDiameter / 2;
            EXPECT_TRUE((p.box & cv::Rect2d(c.x - r, c.y - r, 2 * r, 2 * r)).empty()) << p.what;
        }
        const bool inside = p.box.x > frame.x + scanner::kFrameThickness &&
                            p.box.x + p.box.width < frame.x + frame.width - scanner::kFrameThickness;
        const bool crossesLine = p.box.y < frame.y + scanner::kFrameThickness && p.box.y + p.box.height > frame.y;
        EXPECT_FALSE(crossesLine && !inside) << p.what;
    }
}

TEST(PrintingPlaces, DigitsWrittenOverTheColumnsFallInTheWriteInBoxes)
{
    const Layout fields = sheet::fieldsLayout();
    for (const Item& item : fields.items)
        for (const Choice& c : item.choices)
            if ((c.type == kTypeNumber || c.type == kTypeBinary) && c.label == "0") {
                const cv::Point p = printedPoint(c);
                // A digit about 30 px high from (x - 10, y - 70): its middle in the box one row up.
                const PagePoint box = scannerInkPoint(scanner::cellCentre(c.gridX, c.gridY - 1));
                EXPECT_NEAR(p.x - 10 + 8, box.x, 12.0) << c.gridX;
                EXPECT_NEAR(p.y - 70 + 16, box.y, 12.0) << c.gridX;
            }
}

TEST(PrintingPlaces, QrCodeIsDrawnInTheTemplatesSquare)
{
    ScanRequest r;
    r.qrText = sheet::codeString(123, 4567, 50, 37, 3) + "#5";
    const cv::Mat scan = renderScan(r);
    const sheet::LabelArea& a = sheet::labelArea(sheet::kLabelQrCode1);
    cv::Mat dark;
    cv::inRange(scan, cv::Scalar(0), cv::Scalar(100), dark);
    const cv::Rect square(a.x, a.y, a.w, a.h);
    // Dark modules fill the square and nothing dark lies in a band around it.
    const cv::Rect inside = cv::boundingRect(dark(square));
    EXPECT_GT(inside.width, a.w * 0.7);
    EXPECT_GT(inside.height, a.h * 0.7);
    const cv::Rect around(a.x - 60, a.y - 60, a.w + 120, a.h + 120);
    EXPECT_EQ(cv::countNonZero(dark(around)), cv::countNonZero(dark(square)));
    const std::vector<std::string> texts = readQrTexts(scan);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], r.qrText);
}
