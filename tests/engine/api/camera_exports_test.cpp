// The camera reading through the C interface.

#include "sheetgen/scan_request.h"
#include "support/temp_dir.h"

#include <zembrik/zembrik_web_engine.h>

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace sheetgen = zembrik::sheetgen;

namespace {

class CameraExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path data = fs::path(ZEMBRIK_SOURCE_DIR) / "data";
        fs::create_directories("templates");
        fs::copy_file(data / "templates" / "templeyt.tmt", "templates/templeyt.tmt");
        initialize_zembrik_handle();
        sheetgen::CameraRequest request;
        request.marks.answers = "ABCDEABCDE";
        request.marks.student = "123";
        request.degradations.rotateDegrees = 2;
        frame = sheetgen::renderCameraFrame(request);
        ASSERT_TRUE(frame.isContinuous());
    }
    void TearDown() override { release_zembrik_handle(); }

    THRESHOLD_RESULT_TYPE read(char* out, int outSize)
    {
        return evaluate_zembrik_image(frame.data, frame.cols, frame.rows, 66, 0, nullptr, out, outSize);
    }

    zembrik::test::TempWorkDir dir;
    cv::Mat frame;
};

const char* const kTruth = "n3123ABCDEABCDEbbbbbbbbnnnnnnnnnnnnnn                            01000o";

TEST_F(CameraExport, ReadsIntoTheBufferAndLeavesThePixelsAlone)
{
    const cv::Mat before = frame.clone();
    char out[4096] = "x";
    ASSERT_EQ(read(out, sizeof out), THRESHOLD_READ);
    EXPECT_STREQ(out, kTruth);
    EXPECT_EQ(cv::norm(before, frame, cv::NORM_INF), 0);

    // The getters show the reading.
    EXPECT_NE(getFrameTrk(), nullptr);
    EXPECT_NE(getHeadRegion(), nullptr);
    int marks = 0;
    for (const pix_track* t = getHeadTrk(); t; t = t->next)
        if (t->choice && t->choice->valueCode != 0) ++marks;
    EXPECT_EQ(marks, 13); // ten answers and three digits
    const MyPoint* inner = getZembrikInsiderFrame();
    ASSERT_NE(inner, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_GT(inner[i].x, 0);
        EXPECT_LT(inner[i].x, 320);
        EXPECT_GT(inner[i].y, 0);
        EXPECT_LT(inner[i].y, 240);
    }
    const unsigned char* rgb = getImageBits();
    ASSERT_NE(rgb, nullptr);
}

TEST_F(CameraExport, ATextThatDoesNotFitLeavesTheBufferEmpty)
{
    const int needed = static_cast<int>(std::strlen(kTruth)) + 1;
    std::vector<char> out(needed, 'x');
    EXPECT_EQ(read(out.data(), needed - 1), THRESHOLD_NOT_READ);
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(read(out.data(), needed), THRESHOLD_READ);
    EXPECT_STREQ(out.data(), kTruth);
}

TEST_F(CameraExport, BadArgumentsAreRejected)
{
    char out[64] = "x";
    EXPECT_EQ(evaluate_zembrik_image(nullptr, 640, 480, 66, 0, nullptr, out, sizeof out), THRESHOLD_REJECTED);
    EXPECT_EQ(evaluate_zembrik_image(frame.data, 0, 480, 66, 0, nullptr, out, sizeof out), THRESHOLD_REJECTED);
    EXPECT_EQ(evaluate_zembrik_image(frame.data, 640, -1, 66, 0, nullptr, out, sizeof out), THRESHOLD_REJECTED);
    EXPECT_EQ(evaluate_zembrik_image(frame.data, 640, 480, -1, 2, nullptr, out, sizeof out), THRESHOLD_REJECTED);
    EXPECT_STREQ(out, "x");
}

TEST_F(CameraExport, WithoutTheHandleNothingIsRead)
{
    release_zembrik_handle();
    char out[64] = "x";
    EXPECT_EQ(read(out, sizeof out), THRESHOLD_NOT_READ);
    EXPECT_STREQ(out, "");
}

} // namespace
