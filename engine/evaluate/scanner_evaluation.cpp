#include "analysis/file_utils.h"
#include "analysis/form_geometry.h"
#include "analysis/grey_jpeg.h"
#include "analysis/image_file.h"
#include "analysis/picture_size.h"
#include "common/atomic_file.h"
#include "evaluate/evaluate_scanner_track.h"
#include "evaluate/job_filing.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace zembrik::engine {

namespace {

constexpr int kGenericCode = 70;
constexpr int kFormRows = 1754;
constexpr int kBaseTemplateId = 50;
// An exam-code column without a mark.
constexpr char kUnmarkedDigit = 'n';

int countOf(const std::string& text, char c) { return static_cast<int>(std::count(text.begin(), text.end(), c)); }

} // namespace

int EvaluateScannerTrack::answerMarkCount() const
{
    int n = 0;
    for (const pix_track* t = tracks.first; t; t = t->next) {
        const answer_key_item* item = t->item;
        if (t->pixelCount < 500 && t->choice && t->choice->valueCode != 0 && item && item->choiceCount > 1 &&
            (item->mode == KEY_MODE_QUESTION || item->mode == KEY_MODE_LETTERS || item->mode == KEY_MODE_SET))
            ++n;
    }
    return n;
}

bool EvaluateScannerTrack::loadGeometry(const std::string& path, const cv::Mat& loaded, const cv::Mat& grey)
{
    FormGeometry geometry(settings, path, loaded, grey);
    geometry.setSaveOriginals(saveOriginalsSwitch != 0);
    geometry.setVerifyCorners(verifyCornersSwitch != 0);
    cv::Mat picture, work, greyPicture;
    markerState = geometry.recoverMissingMarkers(cornerPoints, picture, work, &greyPicture);
    secondPassOFlag = geometry.getEdgeMarksFlag();
    secondPassMFlag = geometry.getTopBandMarkFlag();
    markGreyRef = geometry.getCornerMarkGrey();
    perspectiveCorrectedFlag = geometry.getPerspectiveCorrected();
    perspectiveDoneFlag = geometry.getCornersVerified();
    fileWriteFailed = geometry.getWriteFailed();
    sheetTurned = geometry.getFrameTurned();
    noGeometry = geometry.getCornersFound() ? SCAN_UNREAD_NO_TIMING_MARKS : SCAN_UNREAD_NO_SHEET;
    if (fileWriteFailed) perspectiveDoneFlag = 0;
    setImagePath(path);
    setImages(picture, work, greyPicture);
    return perspectiveDoneFlag != 0;
}

int EvaluateScannerTrack::evaluateFile(const std::string& path, std::string& output, std::string& barcodeTextOut,
                                       const std::vector<int>& candidates)
{
    return keepOnlyRead([&] { return readFile(path, output, barcodeTextOut, candidates); });
}

void EvaluateScannerTrack::clearReading()
{
    for (std::string* field : {&answersField, &numberField, &setField, &sessionField, &mode4Field, &examCodeField,
                               &nameField, &formCodeField, &numberCountField, &codeString, &barcodeText, &lastOutput})
        field->clear();
    barcode.text.clear();
}

int EvaluateScannerTrack::readFile(const std::string& path, std::string& output, std::string& barcodeTextOut,
                                   const std::vector<int>& candidates)
{
    const int size = fileSize(path);
    dirName = splitPath(path, fileStem, extension);
    setAsideBytes = -1;
    keptCopy = {};
    unreadReason = SCAN_UNREAD_NOT_READ;
    if (size > 0 && size < settings.info().scannerFileK * 1024) {
        if (!setAsideSmallScan) return THRESHOLD_REJECTED;
        // A junk/ that leads out of the folder takes nothing: the scan stays.
        const std::string junk = sideFolder(dirName, "junk", true);
        if (junk.empty()) return THRESHOLD_REJECTED;
        moveFile(path, junk + fileStem + extension);
        setAsideBytes = size;
        return THRESHOLD_REJECTED;
    }
    if (size < 0) return THRESHOLD_REJECTED;

    // The reading works on a 1240 x 1754 picture: a larger scan is decoded
    // straight to half size, which costs a fraction of the full decode. A
    // JPEG's header tells its size, so a scan no larger than the picture is
    // decoded once, at full size; without the size the half-size decode
    // tells it.
    double scale = 0.5;
    cv::Mat picture, grey;
    // A header that gives no size, or one larger than a scan can be, is
    // refused before any decode: a few bytes claiming a huge page would
    // otherwise cost gigabytes.
    const JpegFrame frame = pictureSize(path);
    if (!fitsAScan(frame)) {
        unreadReason = SCAN_UNREAD_NOT_A_PICTURE;
        return THRESHOLD_REJECTED;
    }
    const bool small = frame.width > 0 && frame.height > 0 && std::max(frame.width, frame.height) <= kFormRows;
    const auto fitsWhole = [](const cv::Mat& half) { return std::max(half.rows, half.cols) * 2 <= kFormRows; };
    // A grey JPEG is decoded to its one channel, which the barcode search,
    // the work images and the straightening read alone; its colour copy (the
    // channel three times) is made only when a picture is written or handed
    // out.
    if (frame.components == 1) {
        if (!small) grey = readGreyPicture(path, cv::IMREAD_REDUCED_GRAYSCALE_2);
        if (small || (!grey.empty() && fitsWhole(grey))) {
            scale = 1;
            grey = readGreyPicture(path, cv::IMREAD_GRAYSCALE);
        }
    }
    if (grey.empty()) {
        if (!small) picture = readScanPicture(path, cv::IMREAD_REDUCED_COLOR_2);
        if (small || picture.empty() || fitsWhole(picture)) {
            scale = 1;
            picture = readScanPicture(path, cv::IMREAD_COLOR);
        }
        if (picture.empty()) {
            unreadReason = SCAN_UNREAD_NOT_A_PICTURE;
            return THRESHOLD_REJECTED;
        }
    }
    // A grey picture is written as its colour copy, without making it.
    const auto saveOver = [&]() {
        return grey.empty() ? saveImageOver(path, picture) : saveGreyAsColourOver(path, grey);
    };
    const auto turnBoth = [&](const auto& turn) {
        for (cv::Mat* m : {&picture, &grey})
            if (!m->empty()) *m = turn(*m);
    };
    // Only a picture that changed is written back; the scan stays as it came.
    // One turned by its EXIF orientation counts as changed, so that readers
    // that ignore the tag see it upright too.
    bool changed = exifTurnsPicture(path);
    const cv::Mat& first = grey.empty() ? picture : grey;
    if (first.cols > first.rows) {
        turnBoth([](const cv::Mat& m) {
            cv::Mat upright;
            cv::transpose(m, upright);
            cv::flip(upright, upright, 0);
            return upright;
        });
        changed = true;
    }
    if (changed && !saveOver()) {
        unreadReason = SCAN_UNREAD_NOT_WRITTEN;
        return THRESHOLD_REJECTED;
    }

    // The sheet is read with the code found so far; every step after the
    // code's depends on it (the turn, the layout, the reading).
    const auto readSheet = [&]() -> int {
        barcodeTextOut = barcodeText;
        if (barcode.isUpsideDown()) {
            turnBoth([](const cv::Mat& m) {
                cv::Mat turned;
                cv::flip(m, turned, -1);
                return turned;
            });
            if (!saveOver()) return refuse(THRESHOLD_REJECTED, SCAN_UNREAD_NOT_WRITTEN);
        }

        // The untouched copy that a failed reading puts back: only in a side
        // folder of the scan folder's own.
        // Made afresh every time: an older run's copy of the same name is
        // never taken for this scan's. A second name of the file serves as
        // the copy, for a fraction of a copy's cost: the engine only ever
        // replaces a scan, never writes into it.
        if (const std::string kept = sideFolder(dirName, "original_temp", true); !kept.empty()) {
            linkOrCopyFile(path, kept + fileStem + extension);
            keptCopy = regularFileIdentity(kept + fileStem + extension);
        }

        loadGeometry(path, picture, grey);
        if (!perspectiveDoneFlag) return refuse(THRESHOLD_REJECTED, noGeometry);

        const int maskId = barcode.maskId();
        const int templateId = barcode.templateId();
        const int instanceId = barcode.instanceId();
        const bool hasMaskId = maskId > 0;
        const bool hasTemplateId = templateId > 0;
        if (templateId >= 0 && markerState > 0)
            layouts.switchTemplate(templateId, instanceId);
        else if (templateId >= 0)
            return refuse(THRESHOLD_REJECTED, SCAN_UNREAD_NO_TIMING_MARKS);
        else
            layouts.switchTemplate(kBaseTemplateId, instanceId);

        const bool noBarcode = barcodeText.empty();
        const bool cornersFound = markerState > 0;
        const auto pass = [&]() {
            // Repeat passes keep the way up the first pass read the sheet in.
            repeatPass = lastOutput.size() > 0;
            return readCandidates(output, candidates, noBarcode, cornersFound, maskId, hasMaskId, templateId,
                                  hasTemplateId, instanceId, path);
        };
        lastOutput.clear();
        int result = pass();
        if (result != 0) {
            output.clear();
            lastOutput.clear();
            return result;
        }
        lastOutput = output;
        int answered = 0;
        for (std::size_t i = 6; i <= 125 && i < output.size(); ++i) answered += output[i] != '_' && output[i] != '?';
        codingErrorFlag = countOf(output, '?') >= 9;
        const int firstCount = answerMarkCount();
        passesDifferFlag = 0;
        if (firstCount >= 12 || (answered >= 1 && answered <= 5)) {
            secondPass = 1;
            result = pass();
            const int secondCount = answerMarkCount();
            secondPass = 0;
            if (std::abs(firstCount - secondCount) < 10) result = pass();
        } else if (comparePassSwitch == 1) {
            const std::string before = lastOutput;
            result = pass();
            passesDifferFlag = lastOutput != before;
        }
        repeatPass = false;
        // A student number or exam code a fold leaves in doubt names no pupil or exam: without a
        // code that names the sheet, it is not read.
        if (result == THRESHOLD_READ && (!doubtfulDigits.empty() || !doubtfulExamDigits.empty()) &&
            barcodeText.empty()) {
            output.clear();
            lastOutput.clear();
            return refuse(THRESHOLD_NOT_READ, SCAN_UNREAD_DOUBTFUL_BUBBLES);
        }
        lastOutput = output;
        codingErrorFlag = countOf(output, '?') >= 9;
        scannerFormType = formType;
        return result;
    };
    const auto readWithCode = [&]() -> int {
        refusal = SCAN_UNREAD_NONE;
        const int result = readSheet();
        if (result != THRESHOLD_READ && refusal != SCAN_UNREAD_NONE) unreadReason = refusal;
        return result;
    };

    // A page whose QR code stands at its place but is not read there (blurred
    // past reading) is read from its marks first: the wider search (the whole
    // page every way, its regions, the file at full size) costs many decodes
    // and is run only when the marks do not give the sheet's identity. It
    // then starts again from the picture and the file as they were, so the
    // sheet reads as if the search had run first.
    const auto search = [&](barcode_info::Reach reach) {
        barcodeText = barcode.readFromPicture(path, grey.empty() ? picture : grey, scale, reach);
    };
    search(barcode_info::Reach::Near);
    if (!barcode.searchLeft) return readWithCode();
    bool kept = false;
    const std::string keptFile = readWhole(path, kept);
    if (!kept) {
        search(barcode_info::Reach::Rest);
        return readWithCode();
    }
    const cv::Mat keptPicture = picture.clone(), keptGrey = grey.clone();
    const int result = readWithCode();
    if (result == 0 && marksGiveIdentity()) return result;
    bool readBack = false;
    const std::string readFile = readWhole(path, readBack);
    // A scan gone meanwhile is never written back: its path may have been
    // filed or put back by then.
    if (!readBack) return THRESHOLD_REJECTED;
    const bool fileChanged = readFile != keptFile;
    if (fileChanged && !WriteWholeFile(path, keptFile)) return THRESHOLD_REJECTED;
    picture = keptPicture;
    grey = keptGrey;
    search(barcode_info::Reach::Rest);
    if (!barcodeText.empty()) return readWithCode();
    // Nothing more found: the reading stands, with the file it left.
    if (fileChanged && !WriteWholeFile(path, readFile)) return THRESHOLD_REJECTED;
    return result;
}

bool EvaluateScannerTrack::marksGiveIdentity() const
{
    // The exam code's first six digits (the school) may be left unmarked;
    // its exam and layout digits and the student number name the sheet.
    constexpr std::size_t kSchoolDigits = 6;
    if (examCodeField.size() <= kSchoolDigits || numberField.empty() || !allDecimalDigits(numberField)) return false;
    const std::string school = examCodeField.substr(0, kSchoolDigits);
    const bool schoolBlank = school.find_first_not_of(kUnmarkedDigit) == std::string::npos;
    return (schoolBlank || allDecimalDigits(school)) && allDecimalDigits(examCodeField.substr(kSchoolDigits));
}

int EvaluateScannerTrack::readCandidates(std::string& output, const std::vector<int>& candidates, bool,
                                         bool cornersFound, int maskId, bool hasMaskId, int templateId,
                                         bool hasTemplateId, int instanceId, const std::string& path)
{
    int r = THRESHOLD_NOT_READ;
    for (const int code : candidates) {
        setFormType(code);
        resetForReading();
        const ADJUSTMENT_INFO& info = settings.info();
        dupDifference = info.ScannerDupDifference;
        darkThresholdFactor = info.ScannerBrightRulerPos / 100.0 + info.ScannerBrightRulerPosBase / 100.0;
        scannerStudentKeys.clear();

        const auto findMarks = [&]() -> pix_track* {
            if (workImage.empty() || !workImage.isContinuous()) return nullptr;
            const unsigned char* px = workImage.data;
            if (code == kGenericCode && cornersFound)
                return findTracksWithKnownFrame(px, workImage.cols, workImage.rows, formType, cornerPoints,
                                                secondPassOFlag, secondPassMFlag);
            if (code == kGenericCode || code == 68 || code == 60 || code == 64 || code == 58)
                return findTracks(px, workImage.cols, workImage.rows, checkTimeLinesState, timelineBorderX,
                                  squeezeRatioY, squeezeRatioX, formType, secondPassOFlag, secondPassMFlag);
            return nullptr;
        };
        std::string text;
        const auto readMarks = [&](pix_track* frame) {
            if (!frame) return refuse(THRESHOLD_NOT_READ, SCAN_UNREAD_NO_TIMING_MARKS);
            tracks.dropTracksOutsideFrame(workImage.cols, workImage.rows, frameTrack);
            return readForm(code, text, 2, maskId, hasMaskId, templateId, hasTemplateId, instanceId);
        };
        // A sheet upside down can fit the grid with its marks in the wrong
        // cells; it is only read the right way up.
        r = sheetTurned ? static_cast<int>(THRESHOLD_NOT_READ) : readMarks(findMarks());
        if (r != 0 && !repeatPass) {
            // The sheet may lie upside down: turn it, file included, and read
            // it once more.
            // A turn that finds no sheet keeps the upright reading's reason.
            if (!turnImage180()) return refuse(THRESHOLD_REJECTED, SCAN_UNREAD_NOT_WRITTEN);
            if (!loadGeometry(path, colourPicture()) || sheetTurned)
                return refuse(THRESHOLD_REJECTED, sheetTurned ? SCAN_UNREAD_NO_SHEET : noGeometry);
            r = readMarks(findMarks());
        }
        if (r == 0) {
            output = text;
            lastOutput = output;
            return r;
        }
    }
    return r;
}

} // namespace zembrik::engine
