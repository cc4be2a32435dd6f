#pragma once
// The camera engine: reads frames held in memory and keeps the picture
// buffer handed to the program.

#include "evaluate/eval_image_processing.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zembrik::engine {

class EvaluateZembrikTrack final : public EvalImageProcessing {
public:
    static constexpr std::size_t kImageBitsSize = 2396160;

    EvaluateZembrikTrack();
    ~EvaluateZembrikTrack() = default;

    int compareMarks(answer_key* key, pix_track* a, pix_track* b) override;

    MyPoint* getInsiderFrame() { return insiderFrame; }
    double getDupDifference() const { return dupDifference; }
    double getDarkThresholdFactor() const { return darkThresholdFactor; }
    // The current image in red-green-blue order in the picture buffer; null
    // when there is no image or it does not fit the buffer.
    unsigned char* imageBitsRgb();

    // Reads one frame (camera_reading.cpp): 0 read, 5 layout missing or the
    // marks do not fit it, 8 no grid in either turn. `formType` >= 0 fixes
    // the layout; else the `count` codes of `candidates` are tried, the
    // layout of the last card read first.
    int evaluateImage(const cv::Mat& picture, int formType, int count, const int* candidates, std::string& text);
    int readForm(int code, std::string& text);
    // Whether the timing-mark layouts `a` and `b` read every frame alike:
    // the same frame ratio, mark group, grid and bubbles; only their codes
    // differ.
    bool layoutsReadAlike(int a, int b);
    void dropSmallGridTracks(const answer_key* key);
    void markOddTracks(const answer_key* key);
    const std::string& getResultText() const { return resultText; }
    bool getFlipNext() const { return flipNext; }
    StudentKeyDB& getStudentKeys() { return cameraStudentKeys; }

private:
    friend struct EngineProbe;

    // evaluateImage's reading with the layout or candidates as set, in both
    // turns; `cardInView` is set when a card's frame was found but no grid.
    int readFrame(const cv::Mat& picture, std::string& text, bool& cardInView);
    // What the card's own marks look like, taken once a reading first compares two marks: a
    // smudge is judged against them, not against the mark it competes with.
    struct OwnMarks {
        bool found = false;
        double pixels = 0; // the median mark's pixel count
        double ink = 0;    // the median mark's ink grey
        double paper = 255;
    };
    const OwnMarks& ownMarks();
    // The grey of a mark's ink: the mean of its darker half.
    static double markInkGrey(const pix_track* t);
    // Clearly no mark beside the card's own: far smaller, or far nearer the paper.
    bool smudge(const pix_track* t);
    OwnMarks own;
    // Half a step to the next bubble across and down, in work pixels.
    bool bubbleSteps(const answer_key* key, cv::Point2d& stepX, cv::Point2d& stepY) const;
    // The paper round the bubble centred at (x, y): the median of eight points half a step out.
    int paperRound(int x, int y, cv::Point2d stepX, cv::Point2d stepY) const;
    // A mark on a timing-mark card lighter than the card's ink that still stands out of the paper
    // round it by a good part of the sheet's contrast, where the bubbles beside it do not.
    bool lightMarkStandsApart(const answer_key* key, const pix_track* t, double paper) const;
    // Whether the taken marks of some part of a timing-mark card stand together off their cells by
    // a good part of a step: the grid lies off the card there.
    bool marksBesideTheirGrid(const answer_key* key) const;
    // Each bubble's centre against the paper right round it, between it and its neighbours, where
    // a glare or a shadow lifts or lowers both alike: SCAN_UNREAD_DOUBTFUL_BUBBLES when a bubble
    // without a taken mark stands out of it by half the contrast of the sheet's paper (the middle
    // of every bubble's) and `ink`; then as glareHidesNoMark; else SCAN_UNREAD_NONE.
    SCAN_UNREAD_REASON bubblesAgainstTheirPaper(const answer_key* key, double ink) const;
    struct Bubble {
        std::pair<double, double> cell;
        int x, y, around, darkest;
        bool marked;
    };
    // For each blank bubble whose paper is at white: SCAN_UNREAD_DOUBTFUL_BUBBLES when it stands out
    // of the white more than the card's print does elsewhere; SCAN_UNREAD_WASHED_OUT unless the
    // marks near it under the same white are there and all stand well below it (by a good part of
    // `contrast`, the sheet's paper against its ink), so that a mark on it would stand apart too;
    // else SCAN_UNREAD_NONE.
    static SCAN_UNREAD_REASON glareHidesNoMark(const std::vector<Bubble>& bubbles, cv::Point2d stepX, cv::Point2d stepY,
                                               double contrast);

    // On the heap: an engine may be built on a worker thread's stack.
    std::unique_ptr<unsigned char[]> imageBits;
    StudentKeyDB cameraStudentKeys;
    double darkThresholdFactor = 0;
    double dupDifference = 0;
    MyPoint insiderFrame[4] = {};
    // The work scale insiderFrame was found at, until it is shrunk back.
    int insiderFrameScale = 1;
    bool flipNext = false;
    std::string resultText;
    int matchedMarkCount = 0;
    int matchedRowMarks = 0;
    int matchedColumnMarks = 0;
    double matchedMarkGrey = 0;
    int minMatchPixels = 1;
    int cameraMarkCountTolerance = 10;
};

} // namespace zembrik::engine
