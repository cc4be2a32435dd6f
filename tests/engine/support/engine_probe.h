/*
 * Gives tests a way into engine objects through static functions that hold no state of their own.
 * Most return a reference into the object passed in, so a test can set a field before it calls the
 * engine and read it back afterwards. Others return a copy or a const view for looking only, and
 * two forward to static engine functions that need no object.
 */
#pragma once
// Reaches the engines' private state that a test must set up or see.

#include "evaluate/evaluate_scanner_track.h"
#include "evaluate/evaluate_zembrik_track.h"

#include <vector>

namespace zembrik::engine {

// Reaching private members rests on the engine classes befriending this struct, so its name and
// namespace must stay as they declare them.
struct EngineProbe {
    // A reference to the pointer itself: a test can point the engine at another track, not just
    // change the current one.
    static pix_track*& frameTrack(EvalImageProcessing& e) { return e.frameTrack; }
    static bool frameSearchInset(const EvalImageProcessing& e) { return e.frameSearchInset; }
    // Writes through this pointer land in the engine's own marks, but it carries no length, so the
    // caller must keep within them.
    static double* columnMarkX(EvalImageProcessing& e) { return e.columnMarkX; }
    static const cv::Mat& workImage(const EvalImageProcessing& e) { return e.workImage; }
    static double* rowMarkY(EvalImageProcessing& e) { return e.rowMarkY; }
    static double& timelineShiftWeight(EvalImageProcessing& e) { return e.timelineShiftWeight; }
    static double& squeezeRatioX(EvalImageProcessing& e) { return e.squeezeRatioX; }
    static int& checkTimeLinesState(EvalImageProcessing& e) { return e.checkTimeLinesState; }
    static double& dupDifference(EvaluateScannerTrack& e) { return e.dupDifference; }
    static double& dupDifference(EvaluateZembrikTrack& e) { return e.dupDifference; }
    static double& markGreyRef(EvaluateScannerTrack& e) { return e.markGreyRef; }
    static double& bubbleGreyMean(EvaluateScannerTrack& e) { return e.bubbleGreyMean; }
    static std::string& codeString(EvaluateScannerTrack& e) { return e.codeString; }
    static double& markMeanGrey(EvalImageProcessing& e) { return e.markMeanGrey; }
    using BubbleCentre = EvalImageProcessing::BubbleCentre;
    static std::vector<double> localPaperGreys(const std::vector<BubbleCentre>& centres, double paper)
    {
        return EvalImageProcessing::localPaperGreys(centres, paper);
    }
    // Taking the array by reference fixes its size: a caller with other than 30 buckets does not
    // compile.
    static EvaluateScannerTrack::GapResult gapThreshold(const int (&buckets)[30], double mean, double largest,
                                                        bool letters)
    {
        return EvaluateScannerTrack::gapThreshold(buckets, mean, largest, letters);
    }
    static std::string& setField(EvaluateScannerTrack& e) { return e.setField; }
    static std::string& nameField(EvaluateScannerTrack& e) { return e.nameField; }
    static std::string& answersField(EvaluateScannerTrack& e) { return e.answersField; }
    static std::string& examCodeField(EvaluateScannerTrack& e) { return e.examCodeField; }
    static std::string& numberField(EvaluateScannerTrack& e) { return e.numberField; }
    static std::string& sessionField(EvaluateScannerTrack& e) { return e.sessionField; }
    static std::string& formCodeField(EvaluateScannerTrack& e) { return e.formCodeField; }
    static std::string& barcodeText(EvaluateScannerTrack& e) { return e.barcodeText; }
};

} // namespace zembrik::engine
