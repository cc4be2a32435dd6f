#pragma once
// The common base of the two reading engines: the image being read, the
// record lists of a reading, the layouts and downloaded stores, the settings
// and the tables the matching works on.

#include "analysis/adjustment_settings.h"
#include "analysis/answer_keys.h"
#include "analysis/generic_templates.h"
#include "analysis/masks_changes.h"
#include "analysis/tracks.h"

#include <opencv2/core.hpp>

#include <string>

namespace zembrik::engine {

class EvalImageProcessing {
public:
    static constexpr int kTableSize = 100;
    static constexpr int kMaxCandidates = 100;
    static constexpr unsigned char kScannerMode = 0;
    static constexpr unsigned char kCameraMode = 1;

    EvalImageProcessing(const EvalImageProcessing&) = delete;
    EvalImageProcessing& operator=(const EvalImageProcessing&) = delete;

    // Decides between two marks competing for one answer: positive keeps a,
    // negative keeps b, 0 keeps both.
    virtual int compareMarks(answer_key* key, pix_track* a, pix_track* b) = 0;

    void setImagePath(const std::string& path) { imagePath = path; }
    void setFormType(int code);
    void setCandidateFormTypes(const int* codes, int count);
    void setImage(const cv::Mat& picture);
    void setImages(const cv::Mat& picture, const cv::Mat& work);
    void turnImage180();
    void resetForReading();

    // The first other track that touches `track` closely (pixel pairs in
    // line within 2 pixels, judged by both sizes), or null.
    pix_track* findTouchingTrack(const pix_track* track, int columns, int rows) const;

    AdjustmentSettings& getSettings() { return settings; }
    void setSettings(const AdjustmentSettings& s) { settings = s; }
    AnswerKeyDB& getAnswerKeys() { return answerKeys; }
    TracksDB& getTracks() { return tracks; }
    RegionsDB& getRegions() { return regions; }
    GenericTemplateDB& getGenericTemplates() { return genericTemplates; }
    MasksDB& getMasks() { return masks; }
    ChangesDB& getChanges() { return changes; }
    pix_track* getFrameTrack() const { return frameTrack; }
    int getFormType() const { return formType; }
    double getMarkMeanGrey() const { return markMeanGrey; }
    double getTimelineShiftX() const { return timelineShiftX; }
    double getTimelineShiftY() const { return timelineShiftY; }
    double getTimelineShiftWeight() const { return timelineShiftWeight; }
    int imageRows() const { return workImage.rows; }
    int imageCols() const { return workImage.cols; }
    int getCheckTimeLinesState() const { return checkTimeLinesState; }
    int getTimelineBorderX() const { return timelineBorderX; }
    double getSqueezeRatioX() const { return squeezeRatioX; }
    double getSqueezeRatioY() const { return squeezeRatioY; }
    unsigned char getMode() const { return mode; }
    void setSecondPass(unsigned char on) { secondPass = on; }

    std::string imagePath;
    cv::Mat image;
    cv::Mat workImage;
    PlotsDB plots;
    TracksDB tracks;
    RegionsDB regions;
    AnswerKeyDB answerKeys;
    GenericTemplateDB genericTemplates;
    MasksDB masks;
    ChangesDB changes;
    AdjustmentSettings settings;
    double scannerK = 0;
    double openEndedFactor = 0;
    pix_track* frameTrack = nullptr;
    int formType = FORM_TYPE_NONE;
    pix_track* rowMarkTracks[kTableSize] = {};
    pix_track* columnMarkTracks[kTableSize] = {};
    answer_key_item* rowTimingItem = nullptr;
    answer_key_item* columnTimingItem = nullptr;
    pix_track* stripCandidates[kTableSize] = {};
    pix_track* stripCandidatesByY[kTableSize] = {};
    int stripCandidateCount = 0;
    int rowMarkCount = 0;
    double columnMarkX[kTableSize] = {};
    double rowMarkY[kTableSize] = {};
    double rowMarkOffset[kTableSize] = {};
    double columnMarkOffset[kTableSize] = {};
    double columnMarkSeenX[kTableSize] = {};
    double rowMarkSeenY[kTableSize] = {};
    int columnMarkHits[kTableSize] = {};
    int rowMarkHits[kTableSize] = {};
    int columnDuplicateMarks[175] = {};
    int rowDuplicateMarks[175] = {};
    double timelineShiftX = 0;
    double timelineShiftY = 0;
    double timelineShiftWeight = 0.4;
    double shiftVoteMinPixels = 870.0 / 193.0;
    double markMeanGrey = 0;
    int minTrackSize = 1;
    double minBandDeviation = 0;
    int maxBandPixels = 0;
    double bandFactorA = 1.2;
    double bandFactorB = 1.0;
    double bandFactorDefault = 1.2;
    int markCountTolerance = 10;
    double bubbleFillMin = 0.4;
    double markFillMin = 0.4;
    double fillMax = 2.0;
    double cellFillMax = 1.5;
    double cellAspectLimit = 1.7;
    int cellSizeLimit = 9;
    double sessionFillMax = 2.5;
    double sessionAspectLimit = 2.0;
    int sessionSizeLimit = 15;
    int checkTimeLinesState = 0;
    int timelineBorderX = 0;
    double squeezeRatioY = 0;
    double squeezeRatioX = 0;
    unsigned char mode;
    unsigned char secondPass = 0;
    int candidateFormTypes[kMaxCandidates] = {};
    int candidateFormTypeCount = 0;
    int formTableSize = 67;
    double formAspectRatios[kTableSize];
    int formGroups[kTableSize];

protected:
    // Reads the settings, layouts and stores from the working directory.
    explicit EvalImageProcessing(unsigned char mode);
    ~EvalImageProcessing();

private:
    void takeSettingValues();
    void setReadingDefaults();
};

} // namespace zembrik::engine
