// The two engine handles and the exports that read their state, settings
// and layouts. Every export checks its handle and catches everything, so no
// failure crosses the C boundary.

#include "zembrik/zembrik_web_engine.h"

#include "analysis/engine_log.h"
#include "evaluate/evaluate_scanner_track.h"
#include "evaluate/evaluate_zembrik_track.h"

#include <cstring>
#include <exception>
#include <memory>
#include <string>

using zembrik::engine::AdjustmentSettings;
using zembrik::engine::AnswerKeyDB;
using zembrik::engine::EvalImageProcessing;
using zembrik::engine::EvaluateScannerTrack;
using zembrik::engine::EvaluateZembrikTrack;

namespace {

// Both handles are null until their initialize call has succeeded and again after release. The
// exports reach the engines through guarded or copyText, which test for null first.
std::unique_ptr<EvaluateScannerTrack> scannerEngine;
std::unique_ptr<EvaluateZembrikTrack> cameraEngine;

// An existing engine is kept as it is, with its settings and last results. The handle is assigned
// only after the constructor has finished, so a failed build leaves it empty and a later call
// tries again.
template <typename Engine>
void createEngine(std::unique_ptr<Engine>& handle) noexcept
{
    if (handle) return;
    try {
        handle = std::make_unique<Engine>();
    } catch (const std::exception& e) {
        zembrik::engine::logLine(std::string("Engine could not be built: ") + e.what());
    } catch (...) {
        zembrik::engine::logLine("Engine could not be built");
    }
}

template <typename Engine>
void releaseEngine(std::unique_ptr<Engine>& handle) noexcept
{
    try {
        handle.reset();
    } catch (...) {
        // Destructors do not throw; the handle is empty either way.
    }
}

// Runs `work` on the engine, or answers `none` without it or on failure.
template <typename Engine, typename Result, typename Work>
Result guarded(const std::unique_ptr<Engine>& handle, Result none, Work work) noexcept
{
    // Result is deduced from `none`, so the type of that argument fixes what the export answers,
    // and the value `work` returns is converted to it. Failures here are not logged: the caller
    // sees the same answer as without a handle.
    if (!handle) return none;
    try {
        return work(*handle);
    } catch (...) {
        return none;
    }
}

// Copies the text that the getter `pick` returns from the scanner engine. A text that does not fit
// is dropped whole, never cut short: 8 bytes of text need a `dstSize` of at least 9.
char* copyText(char* dst, size_t dstSize, const std::string& (EvaluateScannerTrack::*pick)() const) noexcept
{
    if (!dst || dstSize == 0) return dst;
    dst[0] = '\0';
    if (!scannerEngine) return dst;
    try {
        const std::string& text = ((*scannerEngine).*pick)();
        // The strict comparison leaves room for the terminator, which the + 1 copies along.
        if (text.size() < dstSize) std::memcpy(dst, text.c_str(), text.size() + 1);
    } catch (...) {
        dst[0] = '\0';
    }
    return dst;
}

ADJUSTMENT_INFO adjustmentOf(const EvalImageProcessing& e)
{
    // Zeroed first, so that no field can leave here uninitialised.
    ADJUSTMENT_INFO info{};
    e.getSettings().copyInfo(&info);
    return info;
}

// Works on a copy of the current settings, so whatever setInfo does not touch is carried over when
// the copy is put back.
void setAdjustment(EvalImageProcessing& e, const ADJUSTMENT_INFO& info)
{
    // Taken in at the next reading; only the factor of the settings follows now.
    AdjustmentSettings copy = e.getSettings();
    copy.setInfo(&info);
    e.setSettings(copy);
}

} // namespace

namespace zembrik::engine {

// Lends the engine to the library's other C++ code. The pointer is null without a handle, stays
// owned here and must not be used after the release.
EvaluateZembrikTrack* cameraEngineObject() noexcept { return cameraEngine.get(); }
EvaluateScannerTrack* scannerEngineObject() noexcept { return scannerEngine.get(); }

} // namespace zembrik::engine

extern "C" {

void initialize_scanner_handle(void) noexcept { createEngine(scannerEngine); }
void release_scanner_handle(void) noexcept { releaseEngine(scannerEngine); }
void initialize_zembrik_handle(void) noexcept { createEngine(cameraEngine); }
void release_zembrik_handle(void) noexcept { releaseEngine(cameraEngine); }

int getCheckTimeLines(void) noexcept
{
    return guarded(scannerEngine, -1, [](EvaluateScannerTrack& e) { return e.getCheckTimeLinesState(); });
}

int getTimelineBorders_x(void) noexcept
{
    return guarded(scannerEngine, -1, [](EvaluateScannerTrack& e) { return e.getTimelineBorderX(); });
}

double getRatioofSqueezing_y(void) noexcept
{
    // The fallback has to be written -1.0: with an int -1, Result would be int and a ratio of 0.98
    // would come back as 0.
    return guarded(scannerEngine, -1.0, [](EvaluateScannerTrack& e) { return e.getSqueezeRatioY(); });
}

double getRatioofSqueezing_x(void) noexcept
{
    return guarded(scannerEngine, -1.0, [](EvaluateScannerTrack& e) { return e.getSqueezeRatioX(); });
}

int getCycoFlag(void) noexcept
{
    // The fallback is 0 here and not -1, so a caller cannot tell a missing handle from a flag that
    // is not set.
    return guarded(scannerEngine, 0, [](EvaluateScannerTrack& e) { return e.getCodingErrorFlag(); });
}

char* getDirName(char* dst, size_t dstSize) noexcept
{
    return copyText(dst, dstSize, &EvaluateScannerTrack::getDirName);
}

char* getFileNameWoExt(char* dst, size_t dstSize) noexcept
{
    return copyText(dst, dstSize, &EvaluateScannerTrack::getFileStem);
}

char* getExtention(char* dst, size_t dstSize) noexcept
{
    return copyText(dst, dstSize, &EvaluateScannerTrack::getExtension);
}

pix_track* getHeadTrkScanner(void) noexcept
{
    // The cast gives guarded a pointer type to deduce; a bare nullptr would make Result
    // std::nullptr_t, to which the track pointer does not convert.
    return guarded(scannerEngine, static_cast<pix_track*>(nullptr),
                   [](EvaluateScannerTrack& e) { return e.getTracks().first; });
}

// Reads the camera engine, as getFrameTrk and getHeadRegion do; their counterparts ending in
// Scanner read the scanner engine.
pix_track* getHeadTrk(void) noexcept
{
    return guarded(cameraEngine, static_cast<pix_track*>(nullptr),
                   [](EvaluateZembrikTrack& e) { return e.getTracks().first; });
}

pix_track* getFrameTrkScanner(void) noexcept
{
    return guarded(scannerEngine, static_cast<pix_track*>(nullptr),
                   [](EvaluateScannerTrack& e) { return e.getFrameTrack(); });
}

pix_track* getFrameTrk(void) noexcept
{
    return guarded(cameraEngine, static_cast<pix_track*>(nullptr),
                   [](EvaluateZembrikTrack& e) { return e.getFrameTrack(); });
}

th_region* getHeadRegionScanner(void) noexcept
{
    return guarded(scannerEngine, static_cast<th_region*>(nullptr),
                   [](EvaluateScannerTrack& e) { return e.getRegions().first; });
}

th_region* getHeadRegion(void) noexcept
{
    return guarded(cameraEngine, static_cast<th_region*>(nullptr),
                   [](EvaluateZembrikTrack& e) { return e.getRegions().first; });
}

answer_key* getHeadAnswerKeyScanner(void) noexcept
{
    return guarded(scannerEngine, static_cast<answer_key*>(nullptr),
                   [](EvaluateScannerTrack& e) { return e.getAnswerKeys().first; });
}

MyPoint* getZembrikInsiderFrame(void) noexcept
{
    return guarded(cameraEngine, static_cast<MyPoint*>(nullptr),
                   [](EvaluateZembrikTrack& e) { return e.getInsiderFrame(); });
}

unsigned char* getImageBits(void) noexcept
{
    return guarded(cameraEngine, static_cast<unsigned char*>(nullptr),
                   [](EvaluateZembrikTrack& e) { return e.imageBitsRgb(); });
}

answer_key* returnAnswerKeyViaKeyNo(int keyNo) noexcept
{
    return guarded(scannerEngine, static_cast<answer_key*>(nullptr),
                   [keyNo](EvaluateScannerTrack& e) { return e.getAnswerKeys().findKey(keyNo); });
}

// The outcome of switchTemplate is dropped, so a template that is not stored goes unreported. The
// `false` only gives guarded a result type.
void switchTheGenericKey(int templateId, int instanceId) noexcept
{
    guarded(scannerEngine, false,
            [=](EvaluateScannerTrack& e) { return e.getLayouts().switchTemplate(templateId, instanceId); });
}

template_label_info* returnTemplateLabelInfoViaType(answer_key* key, TEMPLATE_LABEL_TYPE type) noexcept
{
    // The search runs over `key` alone and the engine argument goes unused. The handle is still
    // required, because the layouts belong to the engine and go with it.
    return guarded(scannerEngine, static_cast<template_label_info*>(nullptr),
                   [=](EvaluateScannerTrack&) { return AnswerKeyDB::findLabel(key, type); });
}

answer_key_item* returnAnswerKeyItemViaQuestionNumber(answer_key* key, ANSWER_KEY_MODE mode, int number) noexcept
{
    return guarded(scannerEngine, static_cast<answer_key_item*>(nullptr),
                   [=](EvaluateScannerTrack&) { return AnswerKeyDB::findItem(key, mode, number); });
}

// Gives no status: a caller that must know whether a choice was found can preset *rx and *ry to a
// value outside 0 to 1 and see whether it changed.
void convertFormCoordinatesToRelative(int x, int y, double* rx, double* ry) noexcept
{
    guarded(scannerEngine, false, [=](EvaluateScannerTrack& e) {
        // Asks for layout 1000 and not 70, because after a switch 70 is the template and the base
        // generic layout answers to 1000.
        const answer_key_choice* c =
            AnswerKeyDB::findChoiceAtCell(e.getAnswerKeys().findKey(FORM_TYPE_GENERIC_BASE), x, y);
        if (!c) return false;
        if (rx) *rx = c->centreX;
        if (ry) *ry = c->centreY;
        return true;
    });
}

ADJUSTMENT_INFO getAdjustmentInfo(void) noexcept
{
    return guarded(scannerEngine, ADJUSTMENT_INFO{}, [](EvaluateScannerTrack& e) { return adjustmentOf(e); });
}

// The record crosses whole, so to change one field, fetch it with getAdjustmentInfo, edit that
// copy and pass it back.
void setAdjustmentInfo(ADJUSTMENT_INFO info) noexcept
{
    // Capturing by reference is fine, since guarded runs the work before it returns. The `true`
    // only matches the type of the fallback.
    guarded(scannerEngine, false, [&](EvaluateScannerTrack& e) {
        setAdjustment(e, info);
        return true;
    });
}

ADJUSTMENT_INFO getAdjustmentInfoZembrik(void) noexcept
{
    return guarded(cameraEngine, ADJUSTMENT_INFO{}, [](EvaluateZembrikTrack& e) { return adjustmentOf(e); });
}

// Touches the camera engine alone; the scanner engine keeps its own settings, so a value meant for
// both has to be set twice.
void setAdjustmentInfoZembrik(ADJUSTMENT_INFO info) noexcept
{
    guarded(cameraEngine, false, [&](EvaluateZembrikTrack& e) {
        setAdjustment(e, info);
        return true;
    });
}

// Needs no engine handle. Set the sink before the initialize calls if it is to receive the
// messages of a failed build, which createEngine logs.
void setEngineLogSink(ZEMBRIK_LOG_SINK sink, void* context) noexcept
{
    try {
        zembrik::engine::setLogSink(sink, context);
    } catch (...) {
        // The sink stays as it was.
    }
}

} // extern "C"
