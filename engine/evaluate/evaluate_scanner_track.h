#pragma once
// The scanner engine: reads image files and keeps what a file's reading
// leaves behind (field texts, file name parts, barcode, flags).

#include "evaluate/barcode_info.h"
#include "evaluate/eval_image_processing.h"

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace zembrik::engine {

class EvaluateScannerTrack final : public EvalImageProcessing {
public:
    EvaluateScannerTrack();
    ~EvaluateScannerTrack();

    int compareMarks(answer_key* key, pix_track* a, pix_track* b) override;

    const std::string& getCodeString() const { return codeString; }
    const std::string& getDirName() const { return dirName; }
    const std::string& getFileStem() const { return fileStem; }
    const std::string& getExtension() const { return extension; }
    barcode_info getBarcode() const { return barcode; }
    int getCodingErrorFlag() const { return codingErrorFlag; }
    int getScaleCheckState() const { return scaleCheckState; }
    int getMarkerState() const { return markerState; }
    unsigned char getSecondPassOFlag() const { return secondPassOFlag; }
    unsigned char getSecondPassMFlag() const { return secondPassMFlag; }
    unsigned char getPassesDifferFlag() const { return passesDifferFlag; }
    unsigned char getPerspectiveCorrectedFlag() const { return perspectiveCorrectedFlag; }
    unsigned char getPerspectiveDoneFlag() const { return perspectiveDoneFlag; }
    void setSaveOriginalsSwitch(unsigned char on) { saveOriginalsSwitch = on; }
    void setComparePassSwitch(unsigned char on) { comparePassSwitch = on; }
    void setVerifyCornersSwitch(unsigned char on) { verifyCornersSwitch = on; }

    StudentKeyDB scannerStudentKeys;
    std::string lastOutput;
    barcode_info barcode;
    double markGreyRef = 0;
    double digitGreyMean = 0;
    double bubbleGreyMean = 0;
    double bubbleGreyWeightedMean = 0;
    double letterGreyMean = 0;
    double bubbleGreyDeviation = 0;
    double digitGreyDeviation = 0;
    double letterGreyDeviation = 0;
    int bubbleMarkCount = 0;
    int digitMarkCount = 0;
    int letterMarkCount = 0;
    double dupDifference = 0;
    double darkThresholdFactor = 0;
    double greyLimitCap = 180.0;
    double minMarkPixels = 870.0 / 193.0;
    int minClippedPixels = 1;
    int maxBubbleSide = 9;
    double maxBubbleDensity = 2.0;
    double minBubbleDensity = 0.0;
    int maxWideMarkSide = 15;
    double maxWideMarkDensity = 2.5;
    std::string barcodeText;
    std::string codeString;
    std::string dirName;
    std::string fileStem;
    std::string extension;
    int scaleCheckState = 0;
    std::vector<cv::Point2f> cornerPoints;
    int scannerFormType = FORM_TYPE_NONE;
    int codingErrorFlag = 0;
    char answersField[4096] = {};
    char numberField[20] = {};
    char setField[5] = {};
    char sessionField[5] = {};
    char mode4Field[10] = {};
    char formCodeField[100] = {};
    char examCodeField[15] = {};
    char nameField[100] = {};
    char numberCountField[5] = {};
    unsigned char secondPassOFlag = 0;
    unsigned char secondPassMFlag = 0;
    unsigned char saveOriginalsSwitch = 0;
    unsigned char comparePassSwitch = 0;
    unsigned char passesDifferFlag = 0;
    int markerState = 0;
    unsigned char perspectiveCorrectedFlag = 0;
    unsigned char perspectiveDoneFlag = 0;
    unsigned char verifyCornersSwitch = 1;
    double framePolygon[4][2] = {};
};

} // namespace zembrik::engine
