/*
 * Scales the built-in reference sizes to the work image and derives the search ranges from them: a
 * tenth either way for the frame, one common margin for corners and their distances. It needs only
 * the member initialisers, no picture.
 */
#include "analysis/form_geometry.h"

namespace zembrik::engine {

FormGeometry::FormGeometry()
{
    // Quotient first, then the product: the corner windows depend on it.
    const double sx = static_cast<double>(workWidth) / refWidth300;
    const double sy = static_cast<double>(workHeight) / refHeight300;
    frameWidthWork = frameWidth300 * sx;
    frameHeightWork = frameHeight300 * sy;
    frameHeightMin = frameHeightWork - 0.1 * frameHeightWork;
    frameHeightMax = frameHeightWork + 0.1 * frameHeightWork;
    frameWidthMin = frameWidthWork - 0.1 * frameWidthWork;
    frameWidthMax = frameWidthWork + 0.1 * frameWidthWork;
    for (int i = 0; i < 4; ++i) {
        cornerWork[i][0] = cornerRef300[i][0] * sx;
        cornerWork[i][1] = cornerRef300[i][1] * sy;
    }
    cornerDistXWork = cornerDistX300 * sx;
    cornerDistYWork = cornerDistY300 * sy;
    // About 28.8 work pixels (0.15 * 1642 * 290 / 2481), used in y as well; corner 0 lies at x
    // 51.3, so its x window is about 22.5 to 80.1.
    const double margin = 0.15 * cornerDistXWork;
    int w = 0;
    for (int i = 0; i < 4; ++i)
        for (int axis = 0; axis < 2; ++axis) {
            cornerWindows[w++] = cornerWork[i][axis] - margin;
            cornerWindows[w++] = cornerWork[i][axis] + margin;
        }
    cornerWindows[w++] = cornerDistXWork - margin;
    cornerWindows[w++] = cornerDistXWork + margin;
    cornerWindows[w++] = cornerDistYWork - margin;
    cornerWindows[w++] = cornerDistYWork + margin;
}

} // namespace zembrik::engine
