#pragma once
// The common base of the two reading engines: the image being read, the
// record lists of a reading, the layouts and downloaded stores, the settings
// and the tables the matching works on.

#include "analysis/adjustment_settings.h"
#include "analysis/answer_keys.h"
#include "analysis/generic_templates.h"
#include "analysis/layout_store.h"
#include "analysis/masks_changes.h"
#include "analysis/timing_lines.h"
#include "analysis/tracks.h"
#include "evaluate/mark_match_state.h"
#include "evaluate/refusal.h"

#include <opencv2/core.hpp>

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace zembrik::engine {

struct EngineProbe;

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
    // `grey`, when given, is the picture's one channel: a grey page may come
    // with `picture` empty, its colour copy made on first use.
    void setImages(const cv::Mat& picture, const cv::Mat& work, const cv::Mat& grey = cv::Mat());
    // The picture in colour.
    const cv::Mat& colourPicture() const;
    cv::Size workSize() const;
    // Turns the image by 180 degrees. In scanner mode the turned picture
    // also replaces the file at the image path, whole or not at all; the
    // result tells whether it did (ok without a file to write).
    FileResult turnImage180();
    void resetForReading();
    // Why the last reading gave nothing (SCAN_UNREAD_NONE when it read).
    SCAN_UNREAD_REASON getRefusal() const { return refusal; }
    void setRefusal(SCAN_UNREAD_REASON why) { refusal = why; }

    // The first other track that touches `track` closely (pixel pairs in
    // line within 2 pixels, judged by both sizes), or null.
    pix_track* findTouchingTrack(const pix_track* track, int columns, int rows) const;

    const AdjustmentSettings& getSettings() const { return settings; }
    void setSettings(const AdjustmentSettings& s) { settings = s; }
    AnswerKeyDB& getAnswerKeys() { return layouts.answerKeys(); }
    LayoutStore& getLayouts() { return layouts; }
    const GenericTemplateDB& getGenericTemplates() const { return layouts.genericTemplates(); }
    TracksDB& getTracks() { return tracks; }
    RegionsDB& getRegions() { return regions; }
    PlotsDB& getPlots() { return plots; }
    const MasksDB& getMasks() const { return masks; }
    const ChangesDB& getChanges() const { return changes; }
    pix_track* getFrameTrack() const { return frameTrack; }
    int getFormType() const { return formType; }
    int getRowMarkCount() const { return rowMarkCount; }
    const int* getCandidateFormTypes() const { return candidateFormTypes; }
    int getCandidateFormTypeCount() const { return candidateFormTypeCount; }
    double getFormAspectRatio(int code) const { return code >= 0 && code < kTableSize ? formAspectRatios[code] : -1.0; }
    int getFormGroup(int code) const { return code >= 0 && code < kTableSize ? formGroups[code] : -1; }
    double getScannerK() const { return scannerK; }
    double getOpenEndedFactor() const { return openEndedFactor; }
    double getMinBandDeviation() const { return minBandDeviation; }
    int getMaxBandPixels() const { return maxBandPixels; }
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

    // Matching of tracks against a layout (mark_matching.cpp).
    void resetMarkArrays(answer_key* key);
    void findTimingItems(const answer_key* key);
    int matchTrackToChoice(pix_track* track, const answer_key* key);
    int matchTrackToTimingMark(pix_track* track, const answer_key* key);
    int isClosestAspectKey(int columnCount, int rowCount, const answer_key* key) const;
    int collectTimingMarks(const answer_key* key, double out[16]);
    // collectTimingMarks leaving the marks on the list: `taken` holds the
    // tracks it would take off, in the order it takes them.
    int findTimingMarks(const answer_key* key, double out[16], std::vector<pix_track*>& taken);
    int findGridCell(const answer_key* key, const pix_track* track, int& column, int& row) const;
    int matchTrackToCell(pix_track* track, const answer_key* key, int& noChoice);
    const double* getColumnMarkSeenX() const { return match.columnMarkSeenX; }
    const double* getRowMarkSeenY() const { return match.rowMarkSeenY; }
    const int* getRowMarkHits() const { return match.rowMarkHits; }
    const int* getColumnMarkHits() const { return match.columnMarkHits; }
    const MarkDuplicate* getRowDuplicateMarks() const { return match.rowDuplicateMarks; }
    const double* getColumnMarkX() const { return columnMarkX; }
    const double* getRowMarkY() const { return rowMarkY; }

    // The frame and grid of a camera frame (camera_grid.cpp).
    static bool strictFrameShape(pix_track* track, int columns, int rows);
    static bool looseFrameShape(pix_track* track, int columns, int rows);
    pix_track* findFrameInBand(const unsigned char* pixels, int cols, int rows, int x1, int x2, int y1, int y2,
                               bool refine);
    // The dark threshold of an unrefined findFrameInBand over the band.
    double frameSearchThreshold(const unsigned char* pixels, int cols, int rows, int x1, int x2, int y1, int y2) const;
    // `bandSearched`: the tracks and frame are those of the refined
    // findFrameInBand just before, over this band or one close to it; the
    // first search is left out where it would find the same dark pixels.
    pix_track* locateCameraGrid(const unsigned char* pixels, int cols, int rows, int x1, int x2, int y1, int y2,
                                bool refine, int& outFormType, bool bandSearched = false);
    // `statsFresh`: every track's statistics are already computeTrackStats'.
    pix_track* selectFrameTrack(int cols, int rows, bool statsFresh = false);
    pix_track* mergeTallTracksAndSelect(int cols, int rows);
    // The frame after every touching track is merged, when the usual choice
    // failed; null when nothing merged or still no frame.
    pix_track* selectMergedFrame(const unsigned char* pixels, int cols, int rows, double threshold);
    pix_track* prepareCameraImage(bool correct);
    // The frame search of a camera reading over the whole work image, then
    // 10 pixels in from its edges.
    pix_track* findCameraFrame();
    // The straightening and grid location that follow the frame search.
    pix_track* straightenAndLocateGrid(pix_track* frame, bool correct);

    // A camera reading runs on a work image of 320 x 240 times the work scale
    // (camera_work_scale.cpp). Scale 2 serves layouts whose timing rows stand
    // too close for the usual work image; the reading's results are shrunk
    // back before anyone outside looks at them.
    int getWorkScale() const { return workScale; }
    void setWorkScale(int scale);
    // The row pitch of the layout's timing marks in work-image pixels for
    // `frame` (found at scale 1); 0 when the layout has no timing rows.
    static double timingRowPitch(const answer_key* key, const pix_track* frame);
    // Whether the layout's timing marks need the finer work image.
    bool needsFinerGrid(const answer_key* key, const pix_track* frame) const;
    // Tracks, frame, regions and work image back to the usual scale.
    void returnToBaseScale();
    // The work image of `size` from the picture.
    void fitWorkImage(cv::Size size);
    // `frame`, found on the usual work image (`inset`: by findCameraFrame's
    // second search), onto the current finer one: each corner becomes the
    // outermost pixel near its scaled place that the same search of the fine
    // image would take for dark.
    void carryFrameToWorkScale(pix_track* frame, bool inset) const;
    static int fineScale();

    // Tracks, timing marks and grid lines of a scanned sheet (scanner_tracks.cpp,
    // scanner_timing.cpp). Pixels are the work image's, `cols` x `rows` BGR.
    pix_track* findTracks(const unsigned char* pixels, int cols, int rows, int& checkState, int& borderX,
                          double& ratioY, double& ratioX, int code, int oFlag, int mFlag);
    pix_track* findTracksWithKnownFrame(const unsigned char* pixels, int cols, int rows, int code,
                                        const std::vector<cv::Point2f>& corners, int oFlag, int mFlag);
    void findTimingStrip(int cols, int rows, double& stripX, double& stripWidth);
    int collectWithColourMask(const answer_key* key, const unsigned char* pixels, int cols, int rows);
    double measureSqueezeX(int cols, int rows, int code);
    pix_track* findFrameBlob(int cols, int rows);
    // `grey`: the work image's grey, one byte per pixel (greyPlane).
    // `corners` non-null: a missing frame is laid out from them instead of
    // from the row marks.
    void measureGridShift(const answer_key* key, int cols, int rows, const unsigned char* grey,
                          const std::vector<cv::Point2f>* corners = nullptr);
    // The dark tracks, at their own threshold, of the boxes of the layout's
    // fields of `itemModes` on the frame; false when it has none of them.
    bool collectFieldMarks(const answer_key* key, std::initializer_list<int> itemModes, int cols, int rows,
                           const unsigned char* grey);
    // The columns laid out from the corners moved onto the marks of the
    // sheet's bubble fields, when they stand off by a share of a pitch that
    // grows across the sheet (a timing frame of another width than the
    // grid's); setupFormTimelines keeps the move for the reading.
    void fitGridColumns(const answer_key* key, int cols, int rows, const unsigned char* grey);
    double fittedColumn(double x) const { return x + gridFitOffset + gridFitSlope * x; }
    void writeGridLines(const answer_key* key, int rows);
    int setupFormTimelines(answer_key* key);
    int removeFaintSmallTracks();
    TimingMarks& getTimingMarks() { return timing; }

    // The tracks of the last reading drawn on the picture (debug_overlay.cpp):
    // the count of multi-mark boxes. Filter 0 all, 1 digits only, 2 letters.
    int drawDebugOverlay(cv::Mat& picture, int filter) const;
    // drawDebugOverlay on a copy of the engine's picture.
    int drawOverlay(cv::Mat& out, int filter) const;

    // Student keys and field texts (field_texts.cpp).
    void readItems(int mode, const answer_key* key, answer_key* student, bool useMasks, int maskId);
    std::string buildFieldText(int mode, const answer_key* student, std::string& text, int changeId, int& number,
                               bool& setFlag, bool& sessionFlag) const;
    std::string insertAttachedAnswers(int mode, const answer_key* student, std::string& answers) const;
    void dropOffGridChoices(answer_key_item* item);

protected:
    // Reads the settings, layouts and stores from the working directory.
    explicit EvalImageProcessing(unsigned char mode);
    // Engines are destroyed through their own class, never through this one.
    ~EvalImageProcessing();

    // Notes why a reading step refused the sheet and gives its `result`.
    int refuse(int result, SCAN_UNREAD_REASON why)
    {
        refusal = furtherRefusal(refusal, why);
        return result;
    }
    SCAN_UNREAD_REASON refusal = SCAN_UNREAD_NONE;

    // The bubbles of a reading's grid (bubble_centres.cpp).
    static bool isCellBubble(int type);
    // Whether a taken mark lies on the grid cell.
    bool markedCell(int column, int row) const;
    // The darkest work pixel and the mean grey at the centre of every
    // bubble of the grid (of the name's letters too when `letters`), with
    // its cell.
    struct BubbleCentre {
        int column = 0, row = 0, darkest = 255, mean = 255;
        bool letter = false;
    };
    std::vector<BubbleCentre> bubbleCentres(const answer_key* key, bool letters = true) const;
    // Most bubbles are blank: the median of their centres is the paper.
    static double paperGrey(const std::vector<BubbleCentre>& centres);
    // The paper beside each bubble, in the order of `centres`: the median of the bubbles within two
    // cells either way (`paper` where there are none). A lamp's glare lifts it and a fold's shadow
    // lowers it: a bubble is judged against the paper round it.
    static std::vector<double> localPaperGreys(const std::vector<BubbleCentre>& centres, double paper);
    // The bubbles' centres with the sheet's paper and the paper beside each, found once for the
    // checks that judge bubbles against them.
    struct BubblePaper {
        std::vector<BubbleCentre> centres;
        double paper = 255;
        std::vector<double> local;
    };
    BubblePaper bubblePaper(const answer_key* key, bool letters = true) const;
    // The same for centres already found.
    static BubblePaper paperAround(std::vector<BubbleCentre> centres);
    // False when a bubble of `around` without a taken mark is dark at its
    // centre, past half way from the paper to `inkGrey`: a mark lost on the
    // way, or one the grid put in a neighbouring cell, which would read
    // wrong.
    // With `doubtful`, every such bubble's cell is listed there and the answer is false when any is.
    bool blankBubblesLookBlank(const BubblePaper& around, double inkGrey,
                               std::vector<std::pair<int, int>>* doubtful = nullptr) const;
    // False when a bubble a mark was taken for is, on the mean, lighter at
    // its centre than half way from the paper to `inkGrey`; of the bubbles
    // of `centres` (of bubbleCentres).
    bool markedBubblesLookMarked(const std::vector<BubbleCentre>& centres, double inkGrey) const;
    // Drops each mark taken on a name's letter that is, at its centre, no nearer `inkGrey` than the
    // shade of its row (the median of the row's letters): a fold's shadow along a row of letters
    // darkens every column alike and must not read as that letter. The letters are those among
    // `centres` (of bubbleCentres with the letters). A letter no darker than the paper right round
    // it (a slanting fold's shadow) is dropped too, and its column, left with no mark, is listed in
    // doubtfulFields.
    void dropLettersLikeTheirRow(const std::vector<BubbleCentre>& centres, double inkGrey, int columns, int rows);
    // The paper right round a grid cell: the median grey of the eight points half a step out, between
    // it and its neighbours; `paper` where none lies on the picture.
    double paperRoundCell(int column, int row, int columns, int rows, double paper) const;
    // The grey of the work picture at (x, y), taken at its nearest edge when outside it.
    int workGrey(int x, int y) const;

    std::string imagePath;
    mutable cv::Mat image;
    cv::Mat greyImage;
    cv::Mat workImage;
    // Spare records of plots and tracks, shared with the lists that take
    // from it.
    std::shared_ptr<RecordPool> recordPool = std::make_shared<RecordPool>();
    PlotsDB plots;
    TracksDB tracks;
    // The colour mask's trial collection, kept for its working buffers.
    PlotsDB trialPlots;
    TracksDB trialTracks;
    RegionsDB regions;
    LayoutStore layouts;
    MasksDB masks;
    ChangesDB changes;
    // The questions (choice item numbers) of the last QUESTION readItems on
    // which a mark stood that the sheet's mask leaves out: their answer is
    // not a blank but a mark that counts for no choice.
    std::vector<int> maskRefusedQuestions;
    // Questions of the reading whose bubbles a shadow leaves in doubt: read as '?'.
    std::vector<int> doubtfulQuestions;
    // The same for the student number's digit positions and the exam code's (their items' numbers).
    std::vector<int> doubtfulDigits;
    std::vector<int> doubtfulExamDigits;
    // The booklet, session, field-4 items and name columns in doubt (key mode, item number): '?'.
    std::vector<std::pair<int, int>> doubtfulFields;
    AdjustmentSettings settings;
    double scannerK = 0;
    double openEndedFactor = 0;
    pix_track* frameTrack = nullptr;
    int formType = FORM_TYPE_NONE;
    int rowMarkCount = 0;
    double columnMarkX[kTableSize] = {};
    double rowMarkY[kTableSize] = {};
    double timelineShiftX = 0;
    double timelineShiftY = 0;
    double timelineShiftWeight = 0.4;
    // The fit of the columns to the marks (fitGridColumns): x + offset + slope x.
    double gridFitOffset = 0;
    double gridFitSlope = 0;
    double markMeanGrey = 0;
    double minBandDeviation = 0;
    int maxBandPixels = 0;
    int checkTimeLinesState = 0;
    int timelineBorderX = 0;
    double squeezeRatioY = 0;
    double squeezeRatioX = 0;
    unsigned char mode;
    unsigned char secondPass = 0;
    MarkMatchState match;
    TimingMarks timing;
    int shiftVoteMinPixels = 0;
    // One byte per work-image pixel, 1 on a grid line: the last-written
    // grid lines as a raster, so the passes need not walk the line list.
    std::vector<unsigned char> gridLineRaster;
    // The work image's grey, one byte per pixel, as the last search made it.
    std::vector<unsigned char> greyPlane;
    // The grid cells of the layout being matched, while a matching loop
    // runs; look-ups fall back to walking the layout otherwise.
    ChoiceCellIndex cellIndex;
    int workScale = 1;
    // Whether findCameraFrame found its frame only 10 pixels in from the edges.
    bool frameSearchInset = false;
    // Whether the last prepareCameraImage found a card's frame, grid or not.
    bool cameraFrameFound = false;
    // The camera grid's lines, one byte per work-image pixel, 1 on a line;
    // all 0 between searches.
    std::vector<unsigned char> cameraLineCut;
    // The greys of the band a refined frame search last found its frame in,
    // that band (x1, x2, y1, y2) and its threshold: the grid's search of the
    // same band reads them again.
    std::vector<unsigned char> searchedGreys;
    std::array<int, 4> searchedGreysBand = {};
    double searchedGreysThreshold = 0;
    // The pixels they were read from: a grid search of a band that differs
    // by a few rows and columns converts only those.
    const unsigned char* searchedGreysPixels = nullptr;
    double bandFactorA = 1.2;
    double bandFactorB = 1.0;
    int minTrackSize = 1;
    int markCountTolerance = 10;
    int candidateFormTypes[kMaxCandidates] = {};
    int candidateFormTypeCount = 0;
    double formAspectRatios[kTableSize];
    int formGroups[kTableSize];

private:
    friend struct EngineProbe;

    void takeSettingValues();
    void setReadingDefaults();
};

} // namespace zembrik::engine
