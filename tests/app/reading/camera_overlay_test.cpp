/*
 * Paints camera pictures from hand-made engine data and checks single pixels of the result. The
 * first two tests fill an OverlayInput, which only points at the image, marks and regions, so
 * these locals have to outlive the PaintCameraOverlay call. Frame, mark and region coordinates are
 * half the size of the 640 x 480 image, so a probe lies at twice the given position. The last test
 * covers PaintCameraState, the panel that shows text lines instead of an image.
 */
#include "reading/camera_overlay.h"

#include "app/platform/qt_app.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace zembrik {
namespace {

QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

TEST(CameraOverlay, FrameMarksAndDebugLines)
{
    test::QtApp app;
    std::vector<unsigned char> grey(std::size_t{640} * 480 * 3, 200);
    pix_track frame{};
    frame.topLeftX = 10, frame.topLeftY = 10;
    frame.topRightX = 300, frame.topRightY = 10;
    frame.bottomRightX = 300, frame.bottomRightY = 220;
    frame.bottomLeftX = 10, frame.bottomLeftY = 220;
    answer_key_item single{};
    single.choiceCount = 1;
    answer_key_item multi{};
    multi.choiceCount = 3;
    // `read` and `printed` differ only in `type`, which alone decides whether a mark gets an
    // outline. `read` serves two marks, so their colours can differ only through the choiceCount
    // of the item.
    answer_key_choice read{};
    read.valueCode = 1;
    read.type = 3;
    answer_key_choice printed{};
    printed.valueCode = 1;
    printed.type = 2;
    answer_key_choice zero{};
    pix_track marks[5]{};
    // Unmatched, matched to a one-choice item, to a three-choice item, a
    // printed mark, and a choice of value 0.
    const double xs[5] = {50, 100, 150, 200, 250};
    answer_key_choice* choices[5] = {nullptr, &read, &read, &printed, &zero};
    answer_key_item* items[5] = {nullptr, &single, &multi, &single, nullptr};
    // The marks are chained through `next`, as the painter is handed only the first one; the null
    // in the fifth ends the walk.
    for (int i = 0; i < 5; ++i) {
        marks[i].meanX = xs[i];
        marks[i].meanY = 100;
        marks[i].choice = choices[i];
        marks[i].item = items[i];
        marks[i].next = i < 4 ? &marks[i + 1] : nullptr;
    }
    // The line at y 150 from x 20 to 280 appears at y 300 from x 40 to 560, so the probe at (400,
    // 300) lies on it.
    th_region line{};
    line.x1 = 20, line.y1 = 150, line.x2 = 280, line.y2 = 150, line.type = 1;
    MyPoint inner[4] = {{20, 20}, {290, 20}, {290, 210}, {20, 210}};

    struct Case {
        bool resultEmpty, debug;
        QColor frameColour;
    } cases[] = {{false, false, QColor(0, 128, 128)}, {true, true, QColor(Qt::red)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.debug);
        OverlayInput in;
        in.imageRgb = grey.data();
        in.frame = &frame;
        in.marks = marks;
        in.regions = &line;
        in.innerFrame = inner;
        in.resultEmpty = c.resultEmpty;
        in.debug = c.debug;
        const QImage image = PaintCameraOverlay(in);
        ASSERT_EQ(image.size(), QSize(640, 480));
        // The frame's corners, doubled.
        EXPECT_EQ(At(image, 20, 20), c.frameColour);
        EXPECT_EQ(At(image, 600, 440), c.frameColour);
        EXPECT_EQ(At(image, 5, 5), QColor(200, 200, 200));
        // Inner frame and the threshold line only in debug mode.
        EXPECT_EQ(At(image, 40, 100) == QColor(Qt::blue), c.debug);
        // Comparing the match with `c.debug` tests both ways: the colour has to be there with
        // debug on and missing with it off.
        EXPECT_EQ(At(image, 400, 300) == QColor(128, 128, 128), c.debug);
        // Mark squares: left edge at centre x - 4 (centre 2 x mean + 0.5).
        EXPECT_EQ(At(image, 96, 200), QColor(0, 0, 128));
        EXPECT_EQ(At(image, 196, 200), QColor(0, 128, 0));
        EXPECT_EQ(At(image, 296, 200), QColor(128, 0, 0));
        EXPECT_EQ(At(image, 396, 200), QColor(200, 200, 200)); // printed: not outlined
        // The choice of value 0 turns the outline red, though this mark has no item. Its edge is
        // at 2 x 250 + 0.5 - 4 = 496.5, hence column 496.
        EXPECT_EQ(At(image, 496, 200), QColor(Qt::red));
        EXPECT_EQ(At(image, 100, 200), QColor(200, 200, 200)); // inside stays clear
    }
}

// The frame, regions and inner frame keep their defaults here. The zeroed mark has no choice and
// no successor, so it is drawn as a single unmatched one.
TEST(CameraOverlay, NoFrameStillShowsTheImageAndMarks)
{
    test::QtApp app;
    std::vector<unsigned char> rgb(std::size_t{640} * 480 * 3, 0);
    rgb[0] = 255; // first pixel red in the engine's red-green-blue order
    pix_track mark{};
    mark.meanX = 50;
    mark.meanY = 50;
    OverlayInput in;
    in.imageRgb = rgb.data();
    in.marks = &mark;
    const QImage image = PaintCameraOverlay(in);
    EXPECT_EQ(At(image, 0, 0), QColor(255, 0, 0));
    EXPECT_EQ(At(image, 96, 100), QColor(0, 0, 128));
}

TEST(CameraOverlay, StatePanelLines)
{
    test::QtApp app;
    const QImage one = PaintCameraState({640, 480}, QFont(), QStringLiteral("STOPPED"), {});
    const QImage two = PaintCameraState({640, 480}, QFont(), QStringLiteral("NOT RUNNING"), QStringLiteral("PLUG IN"));
    // Counts the rows with at least one pixel off the grey background; the break keeps a row from
    // counting twice.
    auto rowsWithInk = [](const QImage& image) {
        int rows = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != QColor(128, 128, 128)) {
                    ++rows;
                    break;
                }
        return rows;
    };
    EXPECT_GT(rowsWithInk(one), 0);
    // The second line sits below the first.
    EXPECT_GT(rowsWithInk(two), rowsWithInk(one) * 3 / 2);
    // A corner away from the text keeps the background colour, which the row count above relies
    // on.
    EXPECT_EQ(two.pixelColor(630, 470), QColor(128, 128, 128));
}

} // namespace
} // namespace zembrik
