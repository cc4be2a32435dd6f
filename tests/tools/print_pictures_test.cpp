// The card pictures in the forms folder: names, frames and bubble places as the printing takes them.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "sheetgen/camera_cards.h"
#include "sheetgen/print_pictures.h"
#include "sheetgen/scan_request.h"

using namespace zembrik::sheetgen;

TEST(PrintPictures, FramesSitWhereTheFormsListSaysAndMarksLandOnTheBubbles)
{
    std::set<std::string> names;
    for (const PrintPictureEntry& e : printPictureTable()) {
        SCOPED_TRACE(e.fileName);
        EXPECT_TRUE(names.insert(e.fileName).second);
        const cv::Mat p = printPicture(e);
        const cv::Rect whole(0, 0, p.cols, p.rows);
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
        // The printing puts a choice at frame + 0.5 + size x fraction: on the bubble's centre.
        const CameraCard& card = cameraCard(e.code);
        const CardGeometry g = cardGeometry(card);
        const Layout k = cameraCardLayout(card);
        for (const Item& item : k.items)
            for (const Choice& c : item.choices) {
                if (c.type == kTypeRowMark || c.type == kTypeColumnMark) continue;
                const double x = e.frame.x + 0.5 + e.frame.width * c.centreX;
                const double y = e.frame.y + 0.5 + e.frame.height * c.centreY;
                const PagePoint b = g.cellCentre(c.gridX, c.gridY);
                ASSERT_NEAR(x, e.frame.x + b.x, 1.0);
                ASSERT_NEAR(y, e.frame.y + b.y, 1.0);
            }
    }
    EXPECT_EQ(lowResolutionName("ZMB-C15YT_300dpi.jpg"), "ZMB-C15YT_72dpi.jpg");
    EXPECT_EQ(lowResolutionName("ZMBD20_grid.jpg"), "ZMBD20_grid_72dpi.jpg");
}

TEST(PrintPictures, FormsFolderHoldsEachPictureAtBothResolutions)
{
    std::set<std::string> names;
    for (const FormPicture& f : blankFormPictures()) names.insert(f.fileName);
    for (const PrintPictureEntry& e : printPictureTable()) {
        EXPECT_EQ(names.count(e.fileName), 1u) << e.fileName;
        EXPECT_EQ(names.count(lowResolutionName(e.fileName)), 1u) << e.fileName;
    }
}
