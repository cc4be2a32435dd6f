// The camera reading through the C interface.

#include "sheetgen/camera_cards.h"
#include "sheetgen/degradations.h"
#include "sheetgen/scan_request.h"
#include "support/temp_dir.h"

#include <zembrik/zembrik_scan_folder.h>
#include <zembrik/zembrik_web_engine.h>

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace sheetgen = zembrik::sheetgen;

namespace {

// The members are built before SetUp runs and destroyed after TearDown, so the temporary folder
// outlasts the handle that each test works with.
class CameraExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path data = fs::path(ZEMBRIK_SOURCE_DIR) / "data";
        fs::create_directories("templates");
        fs::copy_file(data / "templates" / "templeyt.tmt", "templates/templeyt.tmt");
        // The template has to be in place before this call, because a new engine reads its files
        // when it is created.
        initialize_zembrik_handle();
        sheetgen::CameraRequest request;
        request.marks.answers = "ABCDEABCDE";
        request.marks.student = "123";
        request.degradations.rotateDegrees = 2;
        frame = sheetgen::renderCameraFrame(request);
        // The C interface takes a pointer, a width and a height but no row stride, so the rows
        // must follow each other in memory without gaps.
        ASSERT_TRUE(frame.isContinuous());
    }
    void TearDown() override { release_zembrik_handle(); }

    // Reads the prepared frame as card 66 with an empty form list. The caller passes the buffer
    // size separately so that a test can claim less room than it has.
    THRESHOLD_RESULT_TYPE read(char* out, int outSize)
    {
        return evaluate_zembrik_image(frame.data, frame.cols, frame.rows, 66, 0, nullptr, out, outSize);
    }

    zembrik::test::TempWorkDir dir;
    cv::Mat frame;
};

// The student digits 123 and the ten answers ABCDEABCDE from SetUp appear here after the leading
// n3. The comparison covers the whole text, so the filler letters and spaces count as well.
const char* const kTruth = "n3123ABCDEABCDEbbbbbbbbnnnnnnnnnnnnnn                            01000o";

TEST_F(CameraExport, ReadsIntoTheBufferAndLeavesThePixelsAlone)
{
    // A clone is needed because a plain cv::Mat copy shares its pixels. The infinity norm below is
    // the largest single difference, so 0 means that no byte changed.
    const cv::Mat before = frame.clone();
    char out[4096] = "x";
    ASSERT_EQ(read(out, sizeof out), THRESHOLD_READ);
    EXPECT_STREQ(out, kTruth);
    EXPECT_EQ(cv::norm(before, frame, cv::NORM_INF), 0);

    // The getters show the reading.
    EXPECT_NE(getFrameTrk(), nullptr);
    EXPECT_NE(getHeadRegion(), nullptr);
    int marks = 0;
    // The tracks form a list linked through next. Entries without a choice, or whose choice has
    // valueCode 0, are passed over, which leaves 10 + 3 = 13.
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
    // The added 1 is the terminator. One byte less makes the reading fail and clears the text;
    // exactly this size succeeds.
    const int needed = static_cast<int>(std::strlen(kTruth)) + 1;
    std::vector<char> out(needed, 'x');
    EXPECT_EQ(read(out.data(), needed - 1), THRESHOLD_NOT_READ);
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(read(out.data(), needed), THRESHOLD_READ);
    EXPECT_STREQ(out.data(), kTruth);
}

TEST_F(CameraExport, BadArgumentsAreRejected)
{
    // The x shows that rejected arguments leave the buffer untouched, unlike a reading that fails
    // later or has no handle, where the text is emptied.
    char out[64] = "x";
    EXPECT_EQ(evaluate_zembrik_image(nullptr, 640, 480, 66, 0, nullptr, out, sizeof out), THRESHOLD_REJECTED);
    EXPECT_EQ(evaluate_zembrik_image(frame.data, 0, 480, 66, 0, nullptr, out, sizeof out), THRESHOLD_REJECTED);
    EXPECT_EQ(evaluate_zembrik_image(frame.data, 640, -1, 66, 0, nullptr, out, sizeof out), THRESHOLD_REJECTED);
    // A negative code goes with a form list, and here the list is announced as two entries long
    // but is null.
    EXPECT_EQ(evaluate_zembrik_image(frame.data, 640, 480, -1, 2, nullptr, out, sizeof out), THRESHOLD_REJECTED);
    EXPECT_STREQ(out, "x");
}

TEST_F(CameraExport, WithoutTheHandleNothingIsRead)
{
    // TearDown releases once more, which does nothing when no handle is held.
    release_zembrik_handle();
    char out[64] = "x";
    EXPECT_EQ(read(out, sizeof out), THRESHOLD_NOT_READ);
    EXPECT_STREQ(out, "");
}

// A card with a lamp's round glare centred on one question's first choice.
cv::Mat glaredCard(int code, std::uint64_t seed, int question, double levels, bool upsideDown)
{
    const sheetgen::CameraCard& card = sheetgen::cameraCard(code);
    sheetgen::CameraRequest request;
    request.card = code;
    request.seed = seed;
    // The generator depends only on seed and code, so a case gives the same card on each run. For
    // card 24 with seed 202 it starts from 202 * 31 + 24 = 6286.
    cv::RNG rng(seed * 31 + static_cast<std::uint64_t>(code));
    for (int q = 0; q < std::min(card.questions, 40); ++q) {
        // The upper bound of uniform is exclusive. With five choices v runs from 0 to 5: 0 to 4
        // become A to E, and 5 becomes an underscore.
        const int v = rng.uniform(0, card.choices + 1);
        request.marks.answers += v == card.choices ? '_' : static_cast<char>('A' + v);
    }
    for (int d = 0; d < card.studentDigits; ++d) request.marks.student += static_cast<char>('0' + rng.uniform(0, 10));
    cv::Mat cardToFrame;
    // The renderer also fills cardToFrame, which the glare needs below to turn a place on the card
    // into a place in the frame.
    cv::Mat frame = sheetgen::renderCameraFrame(request, &cardToFrame);
    const sheetgen::CardGeometry g = sheetgen::cardGeometry(card);
    const auto [column, row] = g.questionCell(question, 0);
    const sheetgen::PagePoint cell = g.cellCentre(column, row);
    // The glare scales with the picture: its size argument is a tenth of the frame width, 64 for a
    // frame 640 wide.
    sheetgen::addGlare(frame, sheetgen::mapPoint(cardToFrame, {cell.x, cell.y}), 0.1 * frame.cols, levels);
    // Flip code -1 mirrors both axes, which is a half turn. It comes after the glare, so the glare
    // turns together with the card.
    if (upsideDown) cv::flip(frame, frame, -1);
    return frame;
}

// A refused frame says why through the interface; a frame read after it
// says nothing. Held upside down, the frame keeps the reason of the turn
// that came as far as its marks, not the one that found no grid.
TEST_F(CameraExport, ARefusedFrameSaysWhy)
{
    // The return value and the reason are separate answers: two cases share THRESHOLD_REJECTED and
    // differ only in why.
    struct Case {
        const char* what;
        cv::Mat frame;
        int code;
        std::vector<FORM_TYPE> list;
        THRESHOLD_RESULT_TYPE result;
        int why;
    };
    // This card has code 45, while its case offers only forms 15 and 67, so no listed form can
    // match it.
    sheetgen::CameraRequest twin;
    twin.card = 45;
    twin.marks.answers = "ABCDE";
    twin.marks.student = "4071";
    const Case cases[] = {
        {"no card", cv::Mat(480, 640, CV_8UC3, cv::Scalar::all(128)), 66, {}, THRESHOLD_REJECTED, SCAN_UNREAD_NO_SHEET},
        {"no listed layout",
         sheetgen::renderCameraFrame(twin),
         -1,
         {FORM_TYPE(15), FORM_TYPE(67)},
         THRESHOLD_REJECTED,
         SCAN_UNREAD_NO_TIMING_MARKS},
        {"glare", glaredCard(24, 202, 7, 100, false), 24, {}, THRESHOLD_NO_LAYOUT, SCAN_UNREAD_DOUBTFUL_BUBBLES},
        {"glare upside down",
         glaredCard(24, 202, 7, 100, true),
         24,
         {},
         THRESHOLD_NO_LAYOUT,
         SCAN_UNREAD_DOUBTFUL_BUBBLES},
        {"white glare", glaredCard(21, 202, 16, 150, false), 21, {}, THRESHOLD_NO_LAYOUT, SCAN_UNREAD_WASHED_OUT},
    };
    // Each round first reads the good frame, so the reason is known to be SCAN_UNREAD_NONE before
    // the refused frame sets it.
    for (const Case& c : cases) {
        char out[4096] = "x";
        ASSERT_EQ(read(out, sizeof out), THRESHOLD_READ);
        EXPECT_EQ(getZembrikRefusal(), SCAN_UNREAD_NONE) << c.what;
        ASSERT_TRUE(c.frame.isContinuous());
        EXPECT_EQ(evaluate_zembrik_image(c.frame.data, c.frame.cols, c.frame.rows, c.code,
                                         static_cast<int>(c.list.size()), c.list.data(), out, sizeof out),
                  c.result)
            << c.what;
        EXPECT_EQ(getZembrikRefusal(), c.why) << c.what;
        // The next reading starts afresh on card 66.
        release_zembrik_handle();
        initialize_zembrik_handle();
    }
    char out[64] = "x";
    // A null picture is turned away before any reading, yet it still records a reason. Releasing
    // the handle afterwards clears the answer back to SCAN_UNREAD_NONE.
    EXPECT_EQ(evaluate_zembrik_image(nullptr, 640, 480, 66, 0, nullptr, out, sizeof out), THRESHOLD_REJECTED);
    EXPECT_EQ(getZembrikRefusal(), SCAN_UNREAD_NOT_A_PICTURE);
    release_zembrik_handle();
    EXPECT_EQ(getZembrikRefusal(), SCAN_UNREAD_NONE);
}

} // namespace
