/*
 * Reads one camera frame from the caller's pixels into the caller's text buffer. The exported
 * functions pass on the handle's engine, while evaluateCameraFrame works with whatever engine it
 * is given. Reasons for a refusal are stored on the engine, where getZembrikRefusal picks them up,
 * and exceptions are turned into a result code.
 */
#include "camera_frame.h"

#include "analysis/engine_log.h"

#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace zembrik::engine {

// `pixels` must hold width * height * 3 bytes, with no gap between rows, since the picture is
// wrapped without a row step.
THRESHOLD_RESULT_TYPE evaluateCameraFrame(EvaluateZembrikTrack* engine, const unsigned char* pixels, int width,
                                          int height, int formType, int typeCount, const FORM_TYPE* types, char* out,
                                          int outSize) noexcept
{
    // Without an engine there is no place to record a refusal.
    if (!engine) {
        if (out && outSize > 0) out[0] = '\0';
        return THRESHOLD_NOT_READ;
    }
    if (!pixels || width <= 0 || height <= 0 || (formType < 0 && typeCount > 0 && !types)) {
        engine->setRefusal(SCAN_UNREAD_NOT_A_PICTURE);
        return THRESHOLD_REJECTED;
    }
    try {
        // The caller's pixels are wrapped read-only: every step that changes
        // the picture makes a new one.
        const cv::Mat picture(height, width, CV_8UC3, const_cast<unsigned char*>(pixels));
        std::vector<int> codes;
        // The type list counts only with a negative `formType`; otherwise the engine gets an empty
        // one.
        if (formType < 0 && typeCount > 0) codes.assign(types, types + typeCount);
        std::string text;
        const int result = engine->evaluateImage(picture, formType, static_cast<int>(codes.size()), codes.data(), text);
        if (result != THRESHOLD_READ) return static_cast<THRESHOLD_RESULT_TYPE>(result);
        // The terminator needs room too: a buffer of 500 takes 499 characters. Longer text is
        // refused whole, not cut.
        if (!out || outSize <= 0 || text.size() + 1 > static_cast<size_t>(outSize)) {
            if (out && outSize > 0) out[0] = '\0';
            engine->setRefusal(SCAN_UNREAD_NOT_READ);
            return THRESHOLD_NOT_READ;
        }
        std::memcpy(out, text.c_str(), text.size() + 1);
        return THRESHOLD_READ;
    } catch (const std::exception& e) {
        logLine(std::string("Camera frame not read: ") + e.what());
    } catch (...) {
        logLine("Camera frame not read");
    }
    // Both catch branches end up here.
    engine->setRefusal(SCAN_UNREAD_NOT_READ);
    return THRESHOLD_REJECTED;
}

} // namespace zembrik::engine

THRESHOLD_RESULT_TYPE evaluate_zembrik_image(const unsigned char* pixels, int width, int height, int formType,
                                             int typeCount, const FORM_TYPE* types, char* out, int outSize) noexcept
{
    return zembrik::engine::evaluateCameraFrame(zembrik::engine::cameraEngineObject(), pixels, width, height, formType,
                                                typeCount, types, out, outSize);
}

// A missing engine gives SCAN_UNREAD_NONE, so that case shows only in the evaluation's own result.
int getZembrikRefusal(void) noexcept
{
    const zembrik::engine::EvaluateZembrikTrack* engine = zembrik::engine::cameraEngineObject();
    return engine ? engine->getRefusal() : SCAN_UNREAD_NONE;
}
