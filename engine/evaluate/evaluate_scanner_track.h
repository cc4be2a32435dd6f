#pragma once
// The scanner engine: reads image files and keeps what a file's reading
// leaves behind (field texts, file name parts, barcode, flags).

#include "evaluate/barcode_info.h"
#include "evaluate/eval_image_processing.h"

#include <string>

namespace zembrik::engine {

class EvaluateScannerTrack final : public EvalImageProcessing {
public:
    EvaluateScannerTrack();
    ~EvaluateScannerTrack() = default;

    int compareMarks(answer_key* key, pix_track* a, pix_track* b) override;

    const std::string& getCodeString() const { return codeString; }
    const std::string& getDirName() const { return dirName; }
    const std::string& getFileStem() const { return fileStem; }
    const std::string& getExtension() const { return extension; }
    barcode_info getBarcode() const { return barcode; }
    int getCodingErrorFlag() const { return codingErrorFlag; }
    int getScaleCheckState() const { return scaleCheckState; }
    int getMarkerState() const { return markerState; }
    double getDupDifference() const { return dupDifference; }
    double getDarkThresholdFactor() const { return darkThresholdFactor; }
    unsigned char getSecondPassOFlag() const { return secondPassOFlag; }
    unsigned char getSecondPassMFlag() const { return secondPassMFlag; }
    unsigned char getPassesDifferFlag() const { return passesDifferFlag; }
    unsigned char getPerspectiveCorrectedFlag() const { return perspectiveCorrectedFlag; }
    unsigned char getPerspectiveDoneFlag() const { return perspectiveDoneFlag; }
    unsigned char getVerifyCornersSwitch() const { return verifyCornersSwitch; }
    void setSaveOriginalsSwitch(unsigned char on) { saveOriginalsSwitch = on; }
    void setComparePassSwitch(unsigned char on) { comparePassSwitch = on; }
    void setVerifyCornersSwitch(unsigned char on) { verifyCornersSwitch = on; }

    // Ids of the code string (exactly 19 characters); -1 when absent.
    int parsedSchoolId() const;
    int parsedInstanceId() const;
    int parsedMaskId() const;
    int parsedTemplateId() const;
    int parsedStudentNumber() const;
    int parsedSession() const;
    // Field texts of the last reading as the getters hand them out.
    char parsedSet() const;
    std::string parsedNameLast() const;
    std::string parsedAnswersString() const;
    std::string parsedExamCode() const;

private:
    friend struct EngineProbe;

    StudentKeyDB scannerStudentKeys;
    barcode_info barcode;
    double markGreyRef = 0;
    double digitGreyMean = 0;
    double bubbleGreyMean = 0;
    double letterGreyMean = 0;
    double dupDifference = 0;
    double darkThresholdFactor = 0;
    std::string codeString;
    std::string setField;
    std::string nameField;
    std::string answersField;
    std::string examCodeField;
    std::string dirName;
    std::string fileStem;
    std::string extension;
    int scaleCheckState = 0;
    int codingErrorFlag = 0;
    unsigned char secondPassOFlag = 0;
    unsigned char secondPassMFlag = 0;
    unsigned char saveOriginalsSwitch = 0;
    unsigned char comparePassSwitch = 0;
    unsigned char passesDifferFlag = 0;
    int markerState = 0;
    unsigned char perspectiveCorrectedFlag = 0;
    unsigned char perspectiveDoneFlag = 0;
    unsigned char verifyCornersSwitch = 1;
};

} // namespace zembrik::engine
