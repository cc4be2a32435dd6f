#pragma once
// The camera engine: reads frames held in memory and keeps the picture
// buffer handed to the program.

#include "evaluate/eval_image_processing.h"

#include <string>

namespace zembrik::engine {

class EvaluateZembrikTrack final : public EvalImageProcessing {
public:
    static constexpr size_t kImageBitsSize = 2396160;

    EvaluateZembrikTrack();
    ~EvaluateZembrikTrack();

    int compareMarks(answer_key* key, pix_track* a, pix_track* b) override;

    MyPoint* getInsiderFrame() { return insiderFrame; }
    // The current image in red-green-blue order in imageBits; null when
    // there is no image or it does not fit the buffer.
    unsigned char* imageBitsRgb();

    unsigned char imageBits[kImageBitsSize] = {};
    StudentKeyDB cameraStudentKeys;
    std::string resultText;
    int matchedMarkCount = 0;
    int matchedRowMarks = 0;
    int matchedColumnMarks = 0;
    double matchedMarkGrey = 0;
    int minMatchPixels = 1;
    int cameraMarkCountTolerance = 10;
    unsigned char flipNext = 0;
    double darkThresholdFactor = 0;
    double dupDifference = 0;
    MyPoint insiderFrame[4] = {};
};

} // namespace zembrik::engine
