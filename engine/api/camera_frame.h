#pragma once
// The camera reading behind the export, on any engine object: the console
// driver reads frames with engines of its own.

#include "evaluate/evaluate_scanner_track.h"
#include "evaluate/evaluate_zembrik_track.h"

#include <zembrik/zembrik_web_engine.h>

namespace zembrik::engine {

// The handle's camera engine, or null.
EvaluateZembrikTrack* cameraEngineObject() noexcept;
// The handle's scanner engine, or null.
EvaluateScannerTrack* scannerEngineObject() noexcept;

// evaluate_zembrik_image on `engine`; a null engine gives 7 and an empty `out`.
THRESHOLD_RESULT_TYPE evaluateCameraFrame(EvaluateZembrikTrack* engine, const unsigned char* pixels, int width,
                                          int height, int formType, int typeCount, const FORM_TYPE* types, char* out,
                                          int outSize) noexcept;

} // namespace zembrik::engine
