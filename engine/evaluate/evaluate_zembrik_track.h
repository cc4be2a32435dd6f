#pragma once
// The camera engine: reads frames held in memory and keeps the picture
// buffer handed to the program.

#include "evaluate/eval_image_processing.h"

#include <cstddef>
#include <memory>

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

private:
    friend struct EngineProbe;

    // On the heap: an engine may be built on a worker thread's stack.
    std::unique_ptr<unsigned char[]> imageBits;
    StudentKeyDB cameraStudentKeys;
    double darkThresholdFactor = 0;
    double dupDifference = 0;
    MyPoint insiderFrame[4] = {};
};

} // namespace zembrik::engine
