// The overlay's boxes, coloured by what the reading made of each track, on a
// white 640 x 480 picture over a 320 x 240 work image: several marks of one
// question, a colour carried from one mark to the next, and what is never
// boxed.

#include "evaluate/evaluate_zembrik_track.h"
#include "support/temp_dir.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace zembrik::engine;

namespace {

const cv::Vec3b kWhite(255, 255, 255), kRed(0, 0, 255), kGreen(0, 255, 0), kMulti(96, 48, 176);
const cv::Vec3b kBlue(255, 0, 0), kCyan(255, 255, 0);

struct Mark {
    const char* what;
    int mode;        // of the counting item; 0: no item
    int choiceCount; // of the counting item
    int valueCode;   // -1: no choice (unmatched track)
    int type;
    int kind;
    int pixels;
    std::optional<cv::Vec3b> colour; // at the box's top-left corner; none: no box
};

class DebugOverlay : public ::testing::Test {
protected:
    DebugOverlay()
    {
        engine->setImage(cv::Mat(480, 640, CV_8UC3, cv::Scalar::all(255)));
        key = keys.createRecord();
        keys.add(key);
    }

    // The marks in list order along one row, 12 work pixels apart; returns
    // the count and the picture.
    int draw(const std::vector<Mark>& marks, int filter, cv::Mat& out)
    {
        int x = 20;
        for (const Mark& m : marks) {
            pix_track* t = engine->getTracks().createRecord();
            t->meanX = x;
            t->meanY = 100;
            t->pixelCount = m.pixels;
            t->kind = m.kind;
            if (m.valueCode >= 0) {
                t->choice = AnswerKeyDB::newChoice();
                t->choice->valueCode = m.valueCode;
                t->choice->type = m.type;
            }
            if (m.mode != 0) {
                answer_key_item* item = AnswerKeyDB::newItem();
                item->mode = static_cast<ANSWER_KEY_MODE>(m.mode);
                item->choiceCount = m.choiceCount;
                AnswerKeyDB::appendItem(key, item);
                t->item = item;
            }
            engine->getTracks().add(t);
            x += 12;
        }
        return engine->drawOverlay(out, filter);
    }

    static void expectBoxes(const cv::Mat& out, const std::vector<Mark>& marks)
    {
        int x = 20;
        for (const Mark& m : marks) {
            // A mark's box reaches two work pixels out, an unmatched track's three.
            const int reach = m.valueCode < 0 ? 3 : 2;
            const cv::Vec3b& at = out.at<cv::Vec3b>(2 * (100 - reach), 2 * (x - reach));
            EXPECT_EQ(at, m.colour.value_or(kWhite)) << m.what;
            x += 12;
        }
    }

    zembrik::test::TempWorkDir dir;
    std::unique_ptr<EvaluateZembrikTrack> engine = std::make_unique<EvaluateZembrikTrack>();
    AnswerKeyDB keys;
    answer_key* key = nullptr;
};

TEST_F(DebugOverlay, ColoursEachTrackByWhatItWasReadAs)
{
    const std::vector<Mark> marks = {
        {"a track the layout does not know", 0, 0, -1, 0, 0, 20, kBlue},
        {"a row timing track", 0, 0, -1, 0, 16, 20, kCyan},
        {"a mark on a blank of the layout", 0, 0, 0, 3, 0, 20, kRed},
        {"the only mark of its question", KEY_MODE_QUESTION, 1, 2, 3, 0, 20, kGreen},
        {"first of two marks of a question", KEY_MODE_QUESTION, 2, 1, 3, 0, 20, kMulti},
        {"second of two marks of a question", KEY_MODE_QUESTION, 2, 3, 3, 0, 20, kMulti},
        {"a digit marked twice keeps the colour before it", KEY_MODE_NUMBER, 2, 4, 5, 0, 20, kMulti},
        {"an uncounted mark keeps it too", 0, 0, 4, 5, 0, 20, kMulti},
        {"one of two booklet marks", KEY_MODE_SET, 2, 1, 7, 0, 20, kMulti},
        {"a printed mark", 0, 0, 1, 2, 0, 20, std::nullopt},
        {"a blob of 500 pixels", KEY_MODE_QUESTION, 1, 1, 3, 0, 500, std::nullopt},
        {"a single letter", KEY_MODE_LETTERS, 1, 5, 14, 0, 20, kGreen},
    };
    cv::Mat out;
    EXPECT_EQ(draw(marks, 0, out), 3); // the marks in the multi-mark colour, of questions and booklets
    ASSERT_EQ(out.size(), cv::Size(640, 480));
    expectBoxes(out, marks);
}

TEST_F(DebugOverlay, FiltersLeaveOnlyDigitsOrLettersButCountEveryMultiMark)
{
    const std::vector<Mark> marks = {
        {"two marks of a question", KEY_MODE_QUESTION, 2, 1, 3, 0, 20, std::nullopt},
        {"", KEY_MODE_QUESTION, 2, 2, 3, 0, 20, std::nullopt},
        {"a digit", KEY_MODE_NUMBER, 1, 3, 5, 0, 20, kGreen},
        {"a letter", KEY_MODE_LETTERS, 1, 5, 14, 0, 20, std::nullopt},
        {"an unmatched track is boxed whatever the filter", 0, 0, -1, 0, 0, 20, kBlue},
    };
    cv::Mat out;
    EXPECT_EQ(draw(marks, 1, out), 2);
    expectBoxes(out, marks);
}

TEST_F(DebugOverlay, NoTracksNoBoxes)
{
    cv::Mat out;
    EXPECT_EQ(engine->drawOverlay(out, 0), 0);
    EXPECT_EQ(cv::countNonZero(out.reshape(1) != 255), 0);
}

} // namespace
