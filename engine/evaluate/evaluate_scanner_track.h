#pragma once
// The scanner engine: reads image files and keeps what a file's reading
// leaves behind (field texts, file name parts, barcode, flags).

#include "analysis/file_utils.h"
#include "evaluate/barcode_info.h"
#include "evaluate/eval_image_processing.h"

#include <zembrik/zembrik_scan_folder.h>

#include <opencv2/core.hpp>

#include <functional>
#include <string>
#include <vector>

namespace zembrik::engine {

class EvaluateScannerTrack final : public EvalImageProcessing {
public:
    EvaluateScannerTrack();
    ~EvaluateScannerTrack() = default;

    int compareMarks(answer_key* key, pix_track* a, pix_track* b) override;

    // Reads one scanned file (scanner_evaluation.cpp): 0 read, 5 no layout or
    // the marks do not fit it, 7 nothing read, 8 rejected. `barcodeText`
    // gets the barcode as soon as it is read, `output` the reading.
    // `formTypes` are the layouts tried in turn; scans are read with our
    // sheet's, the timing-strip models with their own.
    // A sheet not read (any result but 0, or anything raised) leaves no
    // reading behind: the getters below then hold nothing of the sheet
    // before it.
    int evaluateFile(const std::string& path, std::string& output, std::string& barcodeText,
                     const std::vector<int>& formTypes = {70});
    int readCandidates(std::string& output, const std::vector<int>& candidates, bool noBarcode, bool cornersFound,
                       int maskId, bool hasMaskId, int templateId, bool hasTemplateId, int instanceId,
                       const std::string& path);
    // The whole-file job (scanner_job.cpp): reads `path` and files it, its
    // result line, check copies, overlay and crops by the outcome. 0 read
    // and filed (the correction log included), 7 or 8 failed, 8 also for a
    // path that is no regular file or anything raised inside; any other
    // result of the reading unchanged, with nothing filed. A job that does
    // not give 0 leaves no reading behind, as evaluateFile.
    //
    // A read scan is claimed before its result line is written (see
    // job_filing.h); `onJobStep`, when set, is called between the steps.
    enum class JobStep { BeforeClaim, Claimed, Journaled, LineWritten, Filed };
    std::function<void(JobStep)> onJobStep;
    int performJob(std::string path, const std::string& resultLogPath, const std::string& correctionLogPath,
                   std::string& output, std::string& barcodeTextOut, int& sheetCounter, std::string& webImagePath,
                   bool preview, bool verbose, bool verifyCorners, std::string& logLine, int& processedCount);
    // Sets `line`, `codeString` and `scaleCheckState`; returns the code
    // source: 1 a barcode of digits, 2 the marks' exam code and number, 3
    // neither usable as a file name.
    int buildResultLine(std::string& line);
    // Cuts one question area out of `picture` into the crops folder
    // (question_crops.cpp); false when the area lies outside the marks read
    // or the picture, or is empty.
    // `prefix` goes before the crop's name: a repeated code's dup_ prefix.
    bool saveQuestionCrop(const cv::Mat& picture, const crop_info& crop, bool verbose, std::string& logLine,
                          const std::string& prefix = {});
    // True when the crop, below its top 20 rows, holds (almost) no dark pixels.
    static bool isBlankCrop(const cv::Mat& crop);
    // Marks of the current reading on question, letter and booklet items.
    int answerMarkCount() const;

    // The form reading proper (scanner_form_reading.cpp).
    int readForm(int code, std::string& output, int mode, int maskId, bool hasMaskId, int templateId,
                 bool hasTemplateId, int instanceId);
    int matchTrack(pix_track* track, answer_key* key, int& rejected);
    // Adds to `doubtful` the cells of taken marks in a shadow (the paper round them darker than the
    // sheet's by a quarter of its contrast, paper to `ink`) that stand out of it by less than that.
    void marksLikeTheirPaper(const answer_key* key, const BubblePaper& around, double ink,
                             std::vector<std::pair<int, int>>& doubtful) const;
    // Takes the doubtful bubbles of a reading (cells: blank bubbles that look dark, `offCell`: those
    // beside which a dark spot matched no bubble, `shadedMarks`: marks no darker than the shadow
    // round them, whose tracks are dropped) as a fold's, when they are questions, student number or
    // exam code digits, booklet or session in a band of rows, or along one line across the grid (a
    // slanting fold or crease): their items read '?'. Of `cells`, those in `lined` (dark at one
    // pixel, not at their centre) read as they are where four or more lie along the fold. False
    // when the sheet must be refused.
    bool flagFoldedCells(const answer_key* key, const std::vector<std::pair<int, int>>& cells,
                         const std::vector<std::pair<int, int>>& offCell,
                         const std::vector<std::pair<int, int>>& shadedMarks,
                         const std::vector<std::pair<int, int>>& lined, double paper, double ink);
    // Whether the paper along the line through `through` (frame pixels) along the unit `along` lies
    // in a shadow darker than the sheet's `paper` by a quarter of its contrast to `ink`.
    bool shadowAlong(const answer_key* key, std::pair<double, double> through, std::pair<double, double> along,
                     double step, double paper, double ink);
    int checkReading(const answer_key* key, const answer_key* studentKey, int mode);

    const std::string& getLastOutput() const { return lastOutput; }
    const std::string& getBarcodeText() const { return barcodeText; }
    const std::vector<cv::Point2f>& getCornerPoints() const { return cornerPoints; }
    int getScannerFormType() const { return scannerFormType; }
    const std::string& getNumberField() const { return numberField; }
    const std::string& getSessionField() const { return sessionField; }
    const std::string& getMode4Field() const { return mode4Field; }
    const std::string& getSetField() const { return setField; }
    const std::string& getExamCodeField() const { return examCodeField; }

    const std::string& getCodeString() const { return codeString; }
    const std::string& getDirName() const { return dirName; }
    const std::string& getFileStem() const { return fileStem; }
    const std::string& getExtension() const { return extension; }
    barcode_info getBarcode() const { return barcode; }
    int getCodingErrorFlag() const { return codingErrorFlag; }
    long long getSetAsideBytes() const { return setAsideBytes; }
    // Why the last job left its scan unread (SCAN_UNREAD_NONE when it did
    // not), and where it set it aside ("unread/" and its name; empty when
    // the scan stayed).
    SCAN_UNREAD_REASON getUnreadReason() const { return unreadReason; }
    const std::string& getUnreadPlace() const { return unreadPlace; }
    // Jobs out of preview set what they leave unread aside in unread/.
    void setSetAsideUnreadSwitch(bool on) { setAsideUnreadSwitch = on; }
    int getScaleCheckState() const { return scaleCheckState; }
    const cv::Mat& getImage() const { return colourPicture(); }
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
    void step(JobStep at) const;
    int readFile(const std::string& path, std::string& output, std::string& barcodeTextOut,
                 const std::vector<int>& candidates);
    int fileScan(std::string path, const std::string& resultLogPath, const std::string& correctionLogPath,
                 std::string& output, std::string& barcodeTextOut, int& sheetCounter, std::string& webImagePath,
                 bool preview, bool verbose, bool verifyCorners, std::string& logLine, int& processedCount);
    // Names a scan the job leaves unread in the result file, set aside
    // first when the switch says so.
    void leaveUnread(const std::string& path, const std::string& resultLogPath);
    // Forgets the fields, code string and barcode a reading found.
    void clearReading();
    // Runs `read`; forgets its reading unless it gives 0.
    template <typename Read>
    int keepOnlyRead(Read&& read)
    {
        try {
            const int result = read();
            if (result != 0) clearReading();
            return result;
        } catch (...) {
            clearReading();
            throw;
        }
    }
    friend struct EngineProbe;

    // The gap threshold of a group's grey histogram, or its largest grey + 1.
    struct GapResult {
        bool found = false;
        double threshold = 0;
    };
    static GapResult gapThreshold(const int (&buckets)[30], double mean, double largest, bool letters);
    void collectStatistics(GapResult& bubbleGap, GapResult& letterGap);
    void filterMarks(const GapResult& bubbleGap, const GapResult& letterGap);
    // Reads the sheet's file again (after a turn) into the corner points and
    // images; false when its corners are not verified. `grey` is the
    // picture's one channel when its three are equal, or empty.
    bool loadGeometry(const std::string& path, const cv::Mat& loaded, const cv::Mat& grey = cv::Mat());
    // Whether the last reading's marks name the exam, its layout and the
    // student, so that the sheet is known without its code.
    bool marksGiveIdentity() const;

    StudentKeyDB scannerStudentKeys;
    barcode_info barcode;
    std::string barcodeText;
    std::vector<cv::Point2f> cornerPoints;
    std::string lastOutput;
    double markGreyRef = 0;
    double digitGreyMean = 0;
    double digitGreyDeviation = 0;
    int digitMarkCount = 0;
    double bubbleGreyMean = 0;
    double bubbleGreyWeightedMean = 0;
    double bubbleGreyDeviation = 0;
    int bubbleMarkCount = 0;
    double letterGreyMean = 0;
    double letterGreyDeviation = 0;
    int letterMarkCount = 0;
    double greyLimitCap = 0;
    double minMarkPixels = 870.0 / 193.0;
    int minClippedPixels = 1;
    int maxBubbleSide = 9;
    double maxBubbleDensity = 2.0;
    double minBubbleDensity = 0.0;
    int maxWideMarkSide = 15;
    double maxWideMarkDensity = 2.5;
    double framePolygon[4][2] = {};
    std::string numberField;
    std::string sessionField;
    std::string mode4Field;
    std::string formCodeField;
    std::string numberCountField;
    int scannerFormType = 0;
    bool fileWriteFailed = false;
    // The sheet's timing frame lies in its upper half: it is read turned.
    bool sheetTurned = false;
    // Why a page without straightened corners is refused: its corner marks were found but its timing
    // frame failed their check (a fold across it), or no sheet's corners were found at all.
    SCAN_UNREAD_REASON noGeometry = SCAN_UNREAD_NO_SHEET;
    bool repeatPass = false;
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
    // The size of a file the size gate set aside in junk/ unread; -1 none.
    long long setAsideBytes = -1;
    SCAN_UNREAD_REASON unreadReason = SCAN_UNREAD_NONE;
    std::string unreadPlace;
    bool setAsideUnreadSwitch = false;
    // Set by the whole-file job only: a reading alone moves no file.
    bool setAsideSmallScan = false;
    // The copy in original_temp/ the last reading made.
    FileIdentity keptCopy;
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
