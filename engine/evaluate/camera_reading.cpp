#include "evaluate/evaluate_zembrik_track.h"

#include "analysis/bgr_greys.h"
#include "analysis/form_geometry.h"
#include "analysis/perspective_warp.h"
#include "analysis/polygon.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace zembrik::engine {

namespace {

struct FormCode {
    int key;
    const char* code;
};

const FormCode kFormCodes[] = {
    {42, "00001"}, {46, "00010"}, {47, "00011"}, {64, "00100"}, {54, "00101"}, {58, "00110"}, {14, "00111"},
    {60, "00111"}, {13, "01000"}, {66, "01000"}, {19, "01001"}, {70, "01001"}, {10, "01010"}, {27, "01011"},
    {15, "01100"}, {16, "01101"}, {17, "01110"}, {45, "01110"}, {68, "01111"}, {21, "10000"}, {36, "10001"},
    {23, "10010"}, {24, "10011"}, {44, "10011"}, {32, "10100"}, {26, "10101"}, {30, "10110"}, {29, "10111"},
    {31, "11000"}, {33, "11010"}, {59, "11011"}, {52, "11100"}, {67, "11101"}, {40, "11110"}, {41, "11111"},
};

std::string formCodeOf(int keyNumber)
{
    if (keyNumber >= 7)
        for (const FormCode& f : kFormCodes)
            if (f.key == keyNumber) return f.code;
    return "00000";
}

// How many of the layout's printed marks have a track: marks matched twice
// count once.
int printedMarkPlaces(const TracksDB& tracks)
{
    std::vector<std::pair<double, double>> places;
    for (const pix_track* t = tracks.first; t; t = t->next) {
        const answer_key_choice* c = t->choice;
        if (c && (c->type == CHOICE_TYPE_PRINTED_2 || c->type == CHOICE_TYPE_PRINTED_4 ||
                  c->type == CHOICE_TYPE_ROW_TIMING || c->type == CHOICE_TYPE_COLUMN_TIMING))
            places.emplace_back(c->centreX, c->centreY);
    }
    std::sort(places.begin(), places.end());
    return static_cast<int>(std::unique(places.begin(), places.end()) - places.begin());
}

// Fewer dark pixels than this on a bubble are specks, not part of a mark.
constexpr int kDoubtfulPixels = 3;

int truncToInt(double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); }

} // namespace

bool EvaluateZembrikTrack::layoutsReadAlike(int a, int b)
{
    if (getFormAspectRatio(a) != getFormAspectRatio(b) || getFormGroup(a) != getFormGroup(b)) return false;
    const answer_key* ka = getAnswerKeys().findKey(a);
    const answer_key* kb = getAnswerKeys().findKey(b);
    if (!ka || !kb || ka->keyNumber < 7 || kb->keyNumber < 7) return false;
    const auto sameCounts = [](const answer_key& x, const answer_key& y) {
        return x.maxQuestions == y.maxQuestions && x.questionCount == y.questionCount &&
               x.numberCount == y.numberCount && x.markCount == y.markCount && x.columnCount == y.columnCount &&
               x.rowCount == y.rowCount && x.itemCount == y.itemCount;
    };
    // Printed from one plan at two sizes, a card's nominal places differ by
    // far less than a work pixel; the reading takes its places from the
    // timing marks.
    const auto near = [](double x, double y) { return std::fabs(x - y) < 1e-3; };
    const auto sameChoice = [&near](const answer_key_choice& x, const answer_key_choice& y) {
        return x.itemNumber == y.itemNumber && x.gridX == y.gridX && x.gridY == y.gridY && x.type == y.type &&
               x.mode == y.mode && x.attachedMode == y.attachedMode && x.attachedItem == y.attachedItem &&
               near(x.centreX, y.centreX) && near(x.centreY, y.centreY) && near(x.width, y.width) &&
               near(x.height, y.height) && x.valueCode == y.valueCode &&
               std::strncmp(x.label, y.label, sizeof x.label) == 0;
    };
    if (!sameCounts(*ka, *kb)) return false;
    const answer_key_item *ia = ka->firstItem, *ib = kb->firstItem;
    for (; ia && ib; ia = ia->next, ib = ib->next) {
        if (ia->number != ib->number || ia->mode != ib->mode || ia->choiceCount != ib->choiceCount ||
            ia->attachedMode != ib->attachedMode || ia->attachedItem != ib->attachedItem)
            return false;
        const answer_key_choice *ca = ia->firstChoice, *cb = ib->firstChoice;
        for (; ca && cb; ca = ca->next, cb = cb->next)
            if (!sameChoice(*ca, *cb)) return false;
        if (ca || cb) return false;
    }
    return !ia && !ib;
}

pix_track* EvalImageProcessing::findCameraFrame()
{
    const int cols = workImage.cols;
    const int rows = workImage.rows;
    frameSearchInset = false;
    pix_track* frame = findFrameInBand(workImage.data, cols, rows, 0, cols, 0, rows, false);
    if (!frame) {
        tracks.reset();
        plots.clear();
        const int inset = 10 * workScale;
        frame = findFrameInBand(workImage.data, cols, rows, inset, cols - inset, inset, rows - inset, false);
        frameSearchInset = frame != nullptr;
    }
    return frame;
}

pix_track* EvalImageProcessing::prepareCameraImage(bool correct)
{
    bandFactorA = 1.2;
    if (workScale != 1) setWorkScale(1);
    cameraFrameFound = false;
    if (workImage.empty() || workImage.type() != CV_8UC3) return nullptr;
    pix_track* frame = findCameraFrame();
    if (!frame) return nullptr;
    cameraFrameFound = true;
    // What the finer image starts from; the usual image's own reading
    // straightens it and moves the frame.
    const pix_track found = *frame;
    const bool foundInset = frameSearchInset;

    // Layouts whose timing rows stand too close for this work image are
    // located on the finer one: at once for a fixed layout, and for
    // candidates only after the usual search found none of them.
    const cv::Mat picture = image;
    // The frame found here is carried to the finer image, its corners put
    // back on the fine pixels, rather than looked for again: a search of the
    // whole fine image costs more than the rest of the reading.
    auto onFinerImage = [&] {
        plots.clear();
        tracks.reset();
        image = picture;
        setWorkScale(fineScale());
        if (!frameTrack && !(frameTrack = tracks.createRecord())) return static_cast<pix_track*>(nullptr);
        pix_track* const next = frameTrack->next;
        pix_track* const prev = frameTrack->prev;
        *frameTrack = found;
        frameTrack->next = next;
        frameTrack->prev = prev;
        carryFrameToWorkScale(frameTrack, foundInset);
        return straightenAndLocateGrid(frameTrack, correct);
    };
    if (formType != FORM_TYPE_NONE) {
        if (needsFinerGrid(getAnswerKeys().findKey(formType), frame)) return onFinerImage();
        return straightenAndLocateGrid(frame, correct);
    }
    std::vector<int> fine;
    for (int i = 0; i < candidateFormTypeCount; ++i)
        if (needsFinerGrid(getAnswerKeys().findKey(candidateFormTypes[i]), frame))
            fine.push_back(candidateFormTypes[i]);
    pix_track* grid = straightenAndLocateGrid(frame, correct);
    if (grid || fine.empty() || formType != FORM_TYPE_NONE) return grid;
    // Only the layouts that need it are tried again, so the others read as on
    // the usual image.
    const std::vector<int> all(candidateFormTypes, candidateFormTypes + candidateFormTypeCount);
    std::copy(fine.begin(), fine.end(), candidateFormTypes);
    candidateFormTypeCount = static_cast<int>(fine.size());
    grid = onFinerImage();
    std::copy(all.begin(), all.end(), candidateFormTypes);
    candidateFormTypeCount = static_cast<int>(all.size());
    return grid;
}

pix_track* EvalImageProcessing::straightenAndLocateGrid(pix_track* frame, bool correct)
{
    const int cols = workImage.cols;
    const int rows = workImage.rows;
    bool searched = false;
    if (correct) {
        // Work-image pixels to picture pixels by the two images' sizes.
        const float fx = static_cast<float>(image.cols) / cols;
        const float fy = static_cast<float>(image.rows) / rows;
        const float w = static_cast<float>(frame->width);
        const float h = static_cast<float>(frame->height);
        const cv::Point2f tl(static_cast<float>(frame->topLeftX), static_cast<float>(frame->topLeftY));
        auto up = [&](cv::Point2f p) { return cv::Point2f(p.x * fx, p.y * fy); };
        const FormGeometry::PointList source = {
            up(tl), up({static_cast<float>(frame->topRightX), static_cast<float>(frame->topRightY)}),
            up({static_cast<float>(frame->bottomLeftX), static_cast<float>(frame->bottomLeftY)}),
            up({static_cast<float>(frame->bottomRightX), static_cast<float>(frame->bottomRightY)})};
        const FormGeometry::PointList target = {up(tl), up({tl.x + w, tl.y}), up({tl.x, tl.y + h}),
                                                up({tl.x + w, tl.y + h})};
        {
            // Only the frame's box (and a few pixels round it) is straightened: the reading looks
            // nowhere else, and the desk outside keeps its pixels. The caller's stay untouched.
            const float margin = 4 * std::max(fx, fy) + 2;
            const int bx1 = std::max(0, truncToInt(std::floor(target[0].x - margin)));
            const int by1 = std::max(0, truncToInt(std::floor(target[0].y - margin)));
            const int bx2 = std::min(image.cols, truncToInt(std::ceil(target[3].x + margin)));
            const int by2 = std::min(image.rows, truncToInt(std::ceil(target[3].y + margin)));
            cv::Mat straight;
            if (bx2 > bx1 && by2 > by1) {
                // The warp writes every pixel of the box; only the desk round it is copied.
                straight.create(image.size(), image.type());
                const cv::Rect box(bx1, by1, bx2 - bx1, by2 - by1);
                for (const cv::Rect& desk :
                     {cv::Rect(0, 0, image.cols, by1), cv::Rect(0, by2, image.cols, image.rows - by2),
                      cv::Rect(0, by1, bx1, box.height), cv::Rect(bx2, by1, image.cols - bx2, box.height)})
                    if (!desk.empty()) image(desk).copyTo(straight(desk));
                const cv::Mat m = cv::getPerspectiveTransform(source, target, cv::DECOMP_LU);
                const cv::Mat shift = (cv::Mat_<double>(3, 3) << 1, 0, -bx1, 0, 1, -by1, 0, 0, 1);
                cv::Mat part = straight(box);
                warpPerspectiveOnWhiteInto(image, shift * m, part);
            } else {
                straight = image.clone();
            }
            image = straight;
        }
        fitWorkImage(cv::Size(cols, rows));
        const int x1 = truncToInt(std::min(target[0].x, target[2].x) / fx);
        const int x2 = truncToInt(std::max(target[1].x, target[3].x) / fx);
        const int y1 = truncToInt(std::min(target[0].y, target[1].y) / fy);
        const int y2 = truncToInt(std::max(target[2].y, target[3].y) / fy);
        plots.clear();
        tracks.reset();
        frame = findFrameInBand(workImage.data, cols, rows, x1, x2, y1, y2, true);
        if (!frame) return nullptr;
        searched = true;
    }
    const int x1 = truncToInt(std::min(frame->topLeftX, frame->bottomLeftX));
    const int x2 = truncToInt(std::max(frame->topRightX, frame->bottomRightX));
    const int y1 = truncToInt(std::min(frame->topLeftY, frame->topRightY));
    const int y2 = truncToInt(std::max(frame->bottomLeftY, frame->bottomRightY));
    // The straightened frame mostly spans the band it was searched in: the
    // grid's first search would mostly find the same tracks again.
    int unused = 0;
    return locateCameraGrid(workImage.data, cols, rows, x1, x2, y1, y2, true, unused, searched);
}

int EvaluateZembrikTrack::evaluateImage(const cv::Mat& picture, int code, int count, const int* candidates,
                                        std::string& text)
{
    text.clear();
    refusal = SCAN_UNREAD_NONE;
    if (code >= 0)
        setFormType(code);
    else
        setCandidateFormTypes(candidates, count);
    // Without a code the layout of the last card read is tried first, as the
    // next card is mostly of the same kind. When a card is in view but that
    // layout finds no grid on it, the card is read as the first one was,
    // from the candidates.
    // The kept layout answers only for a list that asks for it: as the
    // first of the list's layouts that read every frame alike (the reader
    // cannot tell such cards apart), so that the code given is the one the
    // list gives a fresh engine, and never a code the list does not hold.
    if (code < 0 && count > 0 && candidates && formType != FORM_TYPE_NONE) {
        int kept = FORM_TYPE_NONE;
        for (int i = 0; i < count && kept == FORM_TYPE_NONE; ++i)
            if (candidates[i] == formType || layoutsReadAlike(candidates[i], formType)) kept = candidates[i];
        formType = kept;
    }
    const bool keptFromEarlier = code < 0 && count > 0 && candidates && formType != FORM_TYPE_NONE;
    bool cardInView = false;
    int result = readFrame(picture, text, cardInView);
    if (result != THRESHOLD_READ && keptFromEarlier && cardInView) {
        formType = FORM_TYPE_NONE;
        result = readFrame(picture, text, cardInView);
    }
    if (result == THRESHOLD_READ) refusal = SCAN_UNREAD_NONE;
    return result;
}

int EvaluateZembrikTrack::readFrame(const cv::Mat& picture, std::string& text, bool& cardInView)
{
    text.clear();
    setImage(picture);
    const bool firstUnturned = !flipNext;
    if (flipNext) turnImage180();

    auto prepare = [&] {
        resetForReading();
        const ADJUSTMENT_INFO& info = settings.info();
        darkThresholdFactor = info.BrightRulerPosBase / 100.0 + info.BrightRulerPos / 100.0;
        dupDifference = info.DupDifference;
        cameraStudentKeys.clear();
    };
    auto attempt = [&](bool correct, int otherwise) {
        int result = otherwise;
        pix_track* frame = prepareCameraImage(correct);
        if (frame) {
            tracks.dropTracksOutsideFrame(workImage.cols, workImage.rows, frame);
            result = readForm(formType, text);
        } else {
            cardInView = cardInView || cameraFrameFound;
            refuse(result, cameraFrameFound ? SCAN_UNREAD_NO_TIMING_MARKS : SCAN_UNREAD_NO_SHEET);
        }
        // What the getters show stays in the usual work image's pixels.
        if (const int scale = insiderFrameScale; scale != 1) {
            for (MyPoint& p : insiderFrame) {
                p.x = (p.x + 0.5) / scale - 0.5;
                p.y = (p.y + 0.5) / scale - 0.5;
            }
            insiderFrameScale = 1;
        }
        returnToBaseScale();
        return result;
    };

    prepare();
    int result = attempt(true, THRESHOLD_REJECTED);
    if (result == THRESHOLD_READ) {
        resultText = text;
        return result;
    }
    turnImage180();
    prepare();
    result = attempt(false, result);
    if (result == THRESHOLD_READ) {
        resultText = text;
        flipNext = firstUnturned;
        return result;
    }
    text.clear();
    resultText.clear();
    return result;
}

int EvaluateZembrikTrack::readForm(int code, std::string& text)
{
    text.clear();
    own = {};
    const answer_key* key = getAnswerKeys().findKey(code);
    if (!key) return refuse(THRESHOLD_NO_LAYOUT, SCAN_UNREAD_NO_TIMING_MARKS);
    // Every track is matched to a cell, some more than once.
    const ScopedCellIndex cells(cellIndex, key);
    resetMarkArrays(const_cast<answer_key*>(key));
    findTimingItems(key);
    matchedMarkGrey = 0;
    matchedMarkCount = matchedRowMarks = matchedColumnMarks = 0;
    double greySum = 0;
    for (pix_track* t = tracks.first; t; t = t->next) {
        const int r = key->keyNumber < 7 ? matchTrackToChoice(t, key) : matchTrackToTimingMark(t, key);
        if (r == 2 || r == 4 || r == 12 || r == 13 || r == 16) {
            greySum += t->meanGrey;
            ++matchedMarkCount;
            if (r == 12) ++matchedRowMarks;
            if (r == 13) ++matchedColumnMarks;
        }
    }
    if (matchedMarkCount > 0) matchedMarkGrey = greySum / matchedMarkCount;

    bool fits;
    if (key->keyNumber >= 7) {
        double out[16] = {};
        fits = isClosestAspectKey(matchedColumnMarks, matchedRowMarks, key) && collectTimingMarks(key, out);
        if (fits) {
            matchedMarkGrey = markMeanGrey;
            const pix_track* f = frameTrack;
            const int topDx = truncToInt(f->topRightX - f->topLeftX);
            const int bottomDx = truncToInt(f->bottomRightX - f->bottomLeftX);
            const int leftDy = truncToInt(f->bottomLeftY - f->topLeftY);
            const int rightDy = truncToInt(f->bottomRightY - f->topRightY);
            const double points[4][2] = {
                {f->topLeftX + topDx * out[0] - 3, f->topLeftY + leftDy * out[9] - 3},
                {out[4] - 3, out[5] - 3},
                {f->bottomRightX - (1 - out[10]) * bottomDx - 3, f->bottomRightY - (1 - out[3]) * rightDy - 3},
                {out[12] - 3, out[13] - 3},
            };
            for (int i = 0; i < 4; ++i) insiderFrame[i] = {points[i][0], points[i][1]};
            insiderFrameScale = workScale;
            PolygonRows inside(4, points);
            for (pix_track* t = tracks.first; t;) {
                pix_track* next = t->next;
                tracks.keepPixels(t, [&inside](int x, int y) { return inside.contains(x, y); });
                if (t->pixelCount > minMatchPixels) {
                    TracksDB::computeTrackStats(t);
                    TracksDB::computeEdgeDistances(frameTrack, t);
                } else {
                    tracks.remove(t);
                }
                t = next;
            }
            // Cells holding a dark track that is no mark by its size or shape.
            std::vector<std::pair<int, int>> doubtful;
            std::optional<BubblePaper> around; // found once a mark needs it
            const int lastColumn = std::min(key->columnCount, kTableSize) - 1;
            const int lastRow = std::min(key->rowCount, kTableSize) - 1;
            for (pix_track* t = tracks.first; t;) {
                pix_track* next = t->next;
                const answer_key_choice* c = t->choice;
                if (c && c->type != CHOICE_TYPE_ROW_TIMING && c->type != CHOICE_TYPE_COLUMN_TIMING) {
                    const bool inGrid = columnMarkX[0] - 0.015 < c->centreX &&
                                        c->centreX < columnMarkX[lastColumn] + 0.015 &&
                                        rowMarkY[0] - 0.015 < c->centreY && c->centreY < rowMarkY[lastRow] + 0.015;
                    const double ink = markInkGrey(t);
                    bool darkEnough = ink <= matchedMarkGrey * (1 + darkThresholdFactor);
                    if (!darkEnough) {
                        // The same fraction taken of the contrast with the
                        // paper: a camera's black is far from 0, and pencil
                        // over the plain ratio may still stand out as clearly.
                        if (!around) around = bubblePaper(key);
                        const double paper = around->paper;
                        darkEnough = paper - ink >= (paper - matchedMarkGrey) / (1 + darkThresholdFactor);
                    }
                    int noChoice = 0;
                    if (inGrid && !darkEnough) {
                        // A filled bubble too light to count: blank or marked
                        // cannot be told, so the frame is refused, not misread;
                        // unless it stands clearly out of the paper round it
                        // and its blank neighbours do not, as a light pencil's.
                        if (!isCellBubble(matchTrackToCell(t, key, noChoice)))
                            tracks.remove(t);
                        else if (!lightMarkStandsApart(key, t, around->paper))
                            return refuse(THRESHOLD_NO_LAYOUT, SCAN_UNREAD_FAINT_MARK);
                    } else if (!inGrid) {
                        tracks.remove(t);
                    } else if (matchTrackToCell(t, key, noChoice) == 0) {
                        int column = 0, row = 0;
                        if (noChoice)
                            tracks.remove(t);
                        else if (t->pixelCount >= kDoubtfulPixels * workScale * workScale &&
                                 findGridCell(key, t, column, row))
                            if (const answer_key_choice* on = cellIndex.find(key, column, row);
                                on && isCellBubble(on->type))
                                doubtful.emplace_back(column, row);
                    }
                } else {
                    tracks.remove(t);
                }
                t = next;
            }
            // A dark part of a mark, too small or too thin to count, on a
            // bubble that holds no mark: blank or marked cannot be told.
            for (const auto& [column, row] : doubtful)
                if (!markedCell(column, row)) return refuse(THRESHOLD_NO_LAYOUT, SCAN_UNREAD_MARK_OFF_BUBBLE);
            if (marksBesideTheirGrid(key)) return refuse(THRESHOLD_NO_LAYOUT, SCAN_UNREAD_MARK_OFF_BUBBLE);
            if (!around) around = bubblePaper(key);
            if (!blankBubblesLookBlank(*around, matchedMarkGrey))
                return refuse(THRESHOLD_NO_LAYOUT, SCAN_UNREAD_DOUBTFUL_BUBBLES);
        }
    } else {
        // The count alone lets a card read upside down pass on a few marks
        // each matched many times: the marks must stand at their own places.
        fits = key->markCount - cameraMarkCountTolerance <= matchedMarkCount &&
               matchedMarkCount <= key->markCount + cameraMarkCountTolerance &&
               key->markCount - cameraMarkCountTolerance <= printedMarkPlaces(tracks);
    }
    if (!fits) return refuse(THRESHOLD_NO_LAYOUT, SCAN_UNREAD_NO_TIMING_MARKS);
    if (const SCAN_UNREAD_REASON why = bubblesAgainstTheirPaper(key, matchedMarkGrey); why != SCAN_UNREAD_NONE)
        return refuse(THRESHOLD_NO_LAYOUT, why);

    answer_key* student = cameraStudentKeys.createRecord();
    if (!student) return THRESHOLD_NO_LAYOUT;
    student->keyNumber = cameraStudentKeys.count + 1;
    for (int mode : {5, 1, 2, 3, 11, 4, 8, 12, 13}) readItems(mode, key, student, false, 0);
    cameraStudentKeys.add(student);

    if (key->keyNumber >= 7)
        dropSmallGridTracks(key);
    else
        markOddTracks(key);

    const answer_key* s = cameraStudentKeys.first;
    const std::string digits = std::to_string(s->numberCount);
    if (key->keyNumber >= 7)
        for (answer_key_item* item = s->firstItem; item; item = item->next) dropOffGridChoices(item);
    int number = 0;
    bool setFlag = false, sessionFlag = false;
    std::string answers, studentNumber, booklet, session, field4, binary, letters;
    buildFieldText(KEY_MODE_QUESTION, s, answers, 0, number, setFlag, sessionFlag);
    buildFieldText(KEY_MODE_NUMBER, s, studentNumber, 0, number, setFlag, sessionFlag);
    buildFieldText(KEY_MODE_SET, s, booklet, 0, number, setFlag, sessionFlag);
    buildFieldText(KEY_MODE_SESSION, s, session, 0, number, setFlag, sessionFlag);
    buildFieldText(KEY_MODE_4, s, field4, 0, number, setFlag, sessionFlag);
    buildFieldText(KEY_MODE_BINARY, s, binary, 0, number, setFlag, sessionFlag);
    buildFieldText(KEY_MODE_LETTERS, s, letters, 0, number, setFlag, sessionFlag);
    if (letters.empty()) letters.assign(28, ' ');
    for (int mode : {12, 13, 16}) insertAttachedAnswers(mode, s, answers);
    if (!setFlag) booklet.assign(1, 'n');
    for (const std::string& piece :
         {booklet, digits, studentNumber, answers, field4, binary, letters, formCodeOf(key->keyNumber), session})
        text.append(piece);
    return THRESHOLD_READ;
}

void EvaluateZembrikTrack::dropSmallGridTracks(const answer_key* key)
{
    double sum = 0;
    int n = 0;
    for (const pix_track* t = tracks.first; t; t = t->next)
        if (t->choice && t->pixelCount < 500 && t->choice->valueCode != 0 && isCellBubble(t->choice->type)) {
            sum += t->pixelCount;
            ++n;
        }
    const double avg = n > 0 ? sum / n : 0;
    const int columns = std::min(key->columnCount, kTableSize);
    const int rows = std::min(key->rowCount, kTableSize);
    if (columns < 1 || rows < 1) return;
    for (pix_track* t = tracks.first; t;) {
        pix_track* next = t->next;
        const answer_key_choice* c = t->choice;
        if (!c || t->pixelCount < 2 || t->pixelCount > 499 || !(columnMarkX[0] - 0.01 < c->centreX) ||
            !(c->centreX < columnMarkX[columns - 1] + 0.01) || !(rowMarkY[0] - 0.01 < c->centreY) ||
            !(c->centreY < rowMarkY[rows - 1] + 0.01) || c->valueCode != 0 || c->type == CHOICE_TYPE_ROW_TIMING ||
            c->type == CHOICE_TYPE_COLUMN_TIMING || c->type == CHOICE_TYPE_PRINTED_16 ||
            c->type == CHOICE_TYPE_MODE_10) {
            t = next;
            continue;
        }
        int nearColumn = -1, nearRow = -1;
        double dx = 1e9, dy = 1e9;
        for (int i = 0; i < columns; ++i)
            if (std::fabs(columnMarkX[i] - c->centreX) < dx)
                dx = std::fabs(columnMarkX[i] - c->centreX), nearColumn = i;
        for (int j = 0; j < rows; ++j)
            if (std::fabs(rowMarkY[j] - c->centreY) < dy) dy = std::fabs(rowMarkY[j] - c->centreY), nearRow = j;
        if (!(dx < 0.01 || dy < 0.01)) {
            t = next;
            continue;
        }
        double big = std::max(t->width, t->height);
        const double small = std::max(1.0, std::min(t->width, t->height));
        const double raw = big / small;
        if (raw > 4)
            big -= 6;
        else if (raw > 3)
            big -= 4;
        else if (raw > 2)
            big -= 2;
        const double r = std::round(big / small);
        const double count = t->pixelCount;
        const bool stays = (r >= 3 && count > 1.5 * avg) || (r > 1 && count > 1.4 * avg) || count >= avg;
        if (!stays) {
            const bool inGrid =
                c->centreX <= columnMarkX[columns - 1] && c->centreY <= rowMarkY[rows - 1] && dx < 0.015 && dy < 0.015;
            if (!(inGrid && cellIndex.find(key, nearColumn + 1, nearRow + 1))) tracks.remove(t);
        }
        t = next;
    }
}

void EvaluateZembrikTrack::markOddTracks(const answer_key* key)
{
    const int questions = key->questionCount;
    const bool many = questions >= 80;
    double sum = 0;
    int n = 0;
    for (const pix_track* t = tracks.first; t; t = t->next) {
        if (!t->choice || t->pixelCount >= 500 || t->choice->valueCode == 0) continue;
        const int type = t->choice->type;
        if (type == CHOICE_TYPE_QUESTION || type == CHOICE_TYPE_NUMBER ||
            (many && (type == CHOICE_TYPE_SET || type == CHOICE_TYPE_MODE_4 || type == CHOICE_TYPE_BINARY ||
                      type == CHOICE_TYPE_SESSION))) {
            sum += t->pixelCount;
            ++n;
        }
    }
    const double avg = n > 0 ? sum / n : 0;

    // Bands of x from the key's choices; a missing item or choice gives none.
    std::vector<std::pair<double, double>> bands;
    auto addChoice = [&](const answer_key_item* item, int index) {
        if (!item) return;
        const answer_key_choice* c = item->firstChoice;
        for (int i = 1; c && i < index; ++i) c = c->next;
        if (c) bands.emplace_back(c->centreX - c->width / 2, c->centreX + c->width / 2);
    };
    auto item = [&](int mode, int number) { return AnswerKeyDB::findItem(key, mode, number); };
    if (!many) {
        if (questions == 20 || questions == 30 || questions == 40) {
            for (int i = 1; i <= 4; ++i) addChoice(item(KEY_MODE_NUMBER, i), 1);
            const int second = questions == 20 ? 11 : questions == 30 ? 16 : 21;
            for (int q : {1, second})
                for (int c : {1, 3, 5, 7})
                    if (!(c == 7 && questions == 30)) addChoice(item(KEY_MODE_QUESTION, q), c);
        }
    } else {
        if (const answer_key_item* set = item(KEY_MODE_SET, 1)) {
            addChoice(set, set->choiceCount == 4 ? 3 : 2);
            addChoice(set, 1);
        }
        for (int i = 1; i <= 4; ++i) addChoice(item(KEY_MODE_NUMBER, i), 1);
        for (int c = 1; c <= 5; ++c) addChoice(item(KEY_MODE_BINARY, 1), c);
        for (int i = 1; i <= 8; ++i) addChoice(item(KEY_MODE_4, i), 1);
        if (const answer_key_item* q1 = item(KEY_MODE_QUESTION, 1)) {
            if (q1->choiceCount == 7)
                for (int q : {1, 26, 51, 76})
                    for (int c : {1, 3, 5, 7}) addChoice(item(KEY_MODE_QUESTION, q), c);
            if (q1->choiceCount == 4)
                for (int q : {1, 26, 51, 76, 101})
                    for (int c = 1; c <= 4; ++c) addChoice(item(KEY_MODE_QUESTION, q), c);
        }
    }
    auto bubbleUnder = [&](double x, double y) {
        for (const answer_key_item* it = key->firstItem; it; it = it->next)
            for (const answer_key_choice* c = it->firstChoice; c; c = c->next) {
                const int type = c->type;
                if (!(type == CHOICE_TYPE_QUESTION || type == CHOICE_TYPE_NUMBER || type == CHOICE_TYPE_SET ||
                      type == CHOICE_TYPE_MODE_4 || type == CHOICE_TYPE_BINARY || type == CHOICE_TYPE_SESSION))
                    continue;
                if (std::fabs(x - c->centreX) < 0.4 * c->width && std::fabs(y - c->centreY) < 0.4 * c->height)
                    return true;
            }
        return false;
    };
    for (pix_track* t = tracks.first; t; t = t->next) {
        const answer_key_choice* c = t->choice;
        if (!c || t->pixelCount < 2 || t->pixelCount > 499 || c->valueCode != 0) continue;
        bool inBand = false;
        for (const auto& [lo, hi] : bands) inBand = inBand || (lo < c->centreX && c->centreX < hi);
        if (!inBand) continue;
        const double count = t->pixelCount;
        double f = 0;
        if (count > 1.5 * avg)
            f = 2;
        else if (count > avg)
            f = 1.1;
        else if (count < avg / 1.5 && bubbleUnder(c->centreX, c->centreY))
            f = 1 / 2.0;
        else if (count >= avg / 1.5 && count < avg && bubbleUnder(c->centreX, c->centreY))
            f = 1 / 1.1;
        if (f == 0) continue;
        const int x1 = truncToInt(t->meanX - 3), x2 = truncToInt(t->meanX + 3);
        const int y1 = truncToInt(t->meanY - 3), y2 = truncToInt(t->meanY + 3);
        if (th_region* r = regions.findRegionContaining(truncToInt(t->meanX), truncToInt(t->meanY))) {
            r->x1 = x1;
            r->x2 = x2;
            r->y1 = y1;
            r->y2 = y2;
            r->threshold *= f;
        } else if (th_region* nr = regions.createRecord()) {
            nr->x1 = x1;
            nr->x2 = x2;
            nr->y1 = y1;
            nr->y2 = y2;
            nr->type = 0;
            nr->threshold = bandFactorA * f;
            regions.add(nr);
        }
    }
}

} // namespace zembrik::engine

namespace zembrik::engine {

bool EvaluateZembrikTrack::bubbleSteps(const answer_key* key, cv::Point2d& stepX, cv::Point2d& stepY) const
{
    if (!frameTrack || workImage.empty()) return false;
    const int columns = std::min(key->columnCount, kTableSize), rows = std::min(key->rowCount, kTableSize);
    // Half a step to the next bubble either way, in the frame's fractions.
    double halfX = 0, halfY = 0;
    if (key->keyNumber >= 7) {
        if (columns < 2 || rows < 2) return false;
        halfX = (match.columnMarkSeenX[columns - 1] - match.columnMarkSeenX[0]) / (columns - 1) / 2;
        halfY = (match.rowMarkSeenY[rows - 1] - match.rowMarkSeenY[0]) / (rows - 1) / 2;
    } else {
        // The printed-mark card: the nearest other bubble of a row and of a column.
        double nearX = 1, nearY = 1;
        for (const answer_key_item* item = key->firstItem; item; item = item->next)
            for (const answer_key_choice* c = item->firstChoice; c; c = c->next)
                for (const answer_key_choice* d = c->next; d; d = d->next) {
                    const double dx = std::fabs(c->centreX - d->centreX), dy = std::fabs(c->centreY - d->centreY);
                    if (dy < 1e-3 && dx > 1e-3) nearX = std::min(nearX, dx);
                    if (dx < 1e-3 && dy > 1e-3) nearY = std::min(nearY, dy);
                }
        if (nearX >= 1 || nearY >= 1) return false;
        halfX = nearX / 2;
        halfY = nearY / 2;
    }
    // Half a step in pixels, taken once over eight steps across the middle of the card (the frame
    // is near enough a parallelogram there, and whole pixels err less over eight).
    const auto pixelAt = [&](double fx, double fy, cv::Point2d& p) {
        int x = 0, y = 0;
        if (!TracksDB::frameRelativeToPixel(frameTrack, fx, fy, x, y, workImage.rows)) return false;
        p = cv::Point2d(x, y);
        return true;
    };
    cv::Point2d middle, right, below;
    if (!pixelAt(0.5 - 4 * halfX, 0.5 - 4 * halfY, middle) || !pixelAt(0.5 + 4 * halfX, 0.5 - 4 * halfY, right) ||
        !pixelAt(0.5 - 4 * halfX, 0.5 + 4 * halfY, below))
        return false;
    stepX = (right - middle) / 8;
    stepY = (below - middle) / 8;
    return true;
}

int EvaluateZembrikTrack::paperRound(int x, int y, cv::Point2d stepX, cv::Point2d stepY) const
{
    std::array<int, 8> ring{};
    std::size_t n = 0;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            if (i != 0 || j != 0)
                ring[n++] = workGrey(x + static_cast<int>(std::lround(i * stepX.x + j * stepY.x)),
                                     y + static_cast<int>(std::lround(i * stepX.y + j * stepY.y)));
    const auto mid = ring.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::nth_element(ring.begin(), mid, ring.end());
    return *mid;
}

bool EvaluateZembrikTrack::marksBesideTheirGrid(const answer_key* key) const
{
    const int columns = std::min(key->columnCount, kTableSize), rows = std::min(key->rowCount, kTableSize);
    if (key->keyNumber < 7 || columns < 2 || rows < 2) return false;
    const double pitchX = (match.columnMarkSeenX[columns - 1] - match.columnMarkSeenX[0]) / (columns - 1);
    const double pitchY = (match.rowMarkSeenY[rows - 1] - match.rowMarkSeenY[0]) / (rows - 1);
    if (!(pitchX > 0) || !(pitchY > 0)) return false;
    // Each taken mark's place against its cell's, in steps of the grid: the track's own distances
    // from the frame's edges, not the cell's place its choice was given.
    struct Offset {
        int column, row;
        double x, y;
    };
    std::vector<Offset> offsets;
    for (const pix_track* t = tracks.first; t; t = t->next) {
        const answer_key_choice* c = t->choice;
        if (!c || c->valueCode == 0 || !isCellBubble(c->type) || c->gridX < 1 || c->gridX > columns || c->gridY < 1 ||
            c->gridY > rows || !(t->distLeft + t->distRight > 0) || !(t->distTop + t->distBottom > 0))
            continue;
        offsets.push_back({c->gridX, c->gridY,
                           (t->distLeft / (t->distLeft + t->distRight) - match.columnMarkSeenX[c->gridX - 1]) / pitchX,
                           (t->distTop / (t->distTop + t->distBottom) - match.rowMarkSeenY[c->gridY - 1]) / pitchY});
    }
    // A pupil's mark may stand off its bubble alone; marks that stand off together, all one way, tell
    // that the grid lies off there (a frame corner found wrong), and a mark near them may have been
    // cut away or a bubble judged blank at the wrong place.
    constexpr int kNear = 3;
    constexpr double kOff = 0.22;
    std::vector<double> xs, ys;
    for (const Offset& o : offsets) {
        xs.clear();
        ys.clear();
        for (const Offset& p : offsets)
            if (std::abs(p.column - o.column) <= kNear && std::abs(p.row - o.row) <= kNear) {
                xs.push_back(p.x);
                ys.push_back(p.y);
            }
        if (xs.size() < 2) continue;
        const auto median = [](std::vector<double>& v) {
            const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
            std::nth_element(v.begin(), mid, v.end());
            return *mid;
        };
        if (std::fabs(median(xs)) > kOff || std::fabs(median(ys)) > kOff) return true;
    }
    return false;
}

bool EvaluateZembrikTrack::lightMarkStandsApart(const answer_key* key, const pix_track* t, double paper) const
{
    const answer_key_choice* c = t->choice;
    const int columns = std::min(key->columnCount, kTableSize), rows = std::min(key->rowCount, kTableSize);
    if (!c || key->keyNumber < 7 || !(paper > matchedMarkGrey)) return false;
    cv::Point2d stepX, stepY;
    if (!bubbleSteps(key, stepX, stepY)) return false;
    // How far a bubble's centre stands below the paper round it.
    const auto standsOut = [&](int column, int row, double& by) {
        if (column < 1 || column > columns || row < 1 || row > rows) return false;
        int x = 0, y = 0;
        if (!TracksDB::frameRelativeToPixel(frameTrack, match.columnMarkSeenX[column - 1], match.rowMarkSeenY[row - 1],
                                            x, y, workImage.rows))
            return false;
        int sum = 0, count = 0;
        for (int yy = y - workScale; yy <= y + workScale; ++yy)
            for (int xx = x - workScale; xx <= x + workScale; ++xx, ++count) sum += workGrey(xx, yy);
        by = paperRound(x, y, stepX, stepY) - static_cast<double>(sum) / count;
        return true;
    };
    double mark = 0;
    // Most of what the slider asks of a mark against the sheet's paper, asked here of the paper
    // right round it, where neither shadow nor glare lends a mark contrast.
    if (!standsOut(c->gridX, c->gridY, mark) || mark < 0.8 * (paper - matchedMarkGrey) / (1 + darkThresholdFactor))
        return false;
    // The blank bubbles beside it stand out far less: a shadow or a smear darkens them alike.
    std::vector<double> beside;
    for (int dc = -2; dc <= 2; ++dc)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((dc != 0 && dr != 0) || (dc == 0 && dr == 0)) continue;
            const answer_key_choice* other = cellIndex.find(key, c->gridX + dc, c->gridY + dr);
            double by = 0;
            if (other && isCellBubble(other->type) && standsOut(c->gridX + dc, c->gridY + dr, by)) beside.push_back(by);
        }
    if (beside.size() < 2) return false;
    const auto mid = beside.begin() + static_cast<std::ptrdiff_t>(beside.size() / 2);
    std::nth_element(beside.begin(), mid, beside.end());
    return *mid <= 0.4 * mark;
}

SCAN_UNREAD_REASON EvaluateZembrikTrack::bubblesAgainstTheirPaper(const answer_key* key, double ink) const
{
    const bool onGrid = key->keyNumber >= 7;
    const int columns = std::min(key->columnCount, kTableSize), rows = std::min(key->rowCount, kTableSize);
    cv::Point2d stepX, stepY;
    if (!bubbleSteps(key, stepX, stepY)) return SCAN_UNREAD_NONE;
    std::vector<Bubble> bubbles;
    const int reach = workScale;
    for (const answer_key_item* item = key->firstItem; item; item = item->next)
        for (const answer_key_choice* c = item->firstChoice; c; c = c->next) {
            if (!isCellBubble(c->type) || c->valueCode == 0) continue;
            double fx = c->centreX, fy = c->centreY;
            if (onGrid) {
                if (c->gridX < 1 || c->gridX > columns || c->gridY < 1 || c->gridY > rows) continue;
                fx = match.columnMarkSeenX[c->gridX - 1];
                fy = match.rowMarkSeenY[c->gridY - 1];
            }
            int x = 0, y = 0;
            if (!TracksDB::frameRelativeToPixel(frameTrack, fx, fy, x, y, workImage.rows)) continue;
            const int around = paperRound(x, y, stepX, stepY);
            int darkest = 255;
            for (int yy = y - reach; yy <= y + reach; ++yy)
                for (int xx = x - reach; xx <= x + reach; ++xx) darkest = std::min(darkest, workGrey(xx, yy));
            bubbles.push_back(
                {{onGrid ? c->gridX : c->centreX, onGrid ? c->gridY : c->centreY}, x, y, around, darkest, false});
        }
    if (bubbles.empty()) return SCAN_UNREAD_NONE;
    // The sheet's paper: the middle of the paper round every bubble.
    std::vector<int> rounds;
    rounds.reserve(bubbles.size());
    for (const Bubble& b : bubbles) rounds.push_back(b.around);
    const auto mid = rounds.begin() + static_cast<std::ptrdiff_t>(rounds.size() / 2);
    std::nth_element(rounds.begin(), mid, rounds.end());
    const double paper = *mid;
    std::vector<std::pair<double, double>> marked;
    for (const pix_track* t = tracks.first; t; t = t->next)
        if (const answer_key_choice* c = t->choice; c && c->valueCode != 0 && isCellBubble(c->type))
            marked.emplace_back(onGrid ? c->gridX : c->centreX, onGrid ? c->gridY : c->centreY);
    for (Bubble& b : bubbles) b.marked = std::find(marked.begin(), marked.end(), b.cell) != marked.end();
    if (!(paper > ink)) return SCAN_UNREAD_NONE;
    const double lost = (paper - ink) / 2;
    for (const Bubble& b : bubbles)
        if (b.around - b.darkest > lost && !b.marked) return SCAN_UNREAD_DOUBTFUL_BUBBLES;
    return glareHidesNoMark(bubbles, stepX, stepY, paper - ink);
}

SCAN_UNREAD_REASON EvaluateZembrikTrack::glareHidesNoMark(const std::vector<Bubble>& bubbles, cv::Point2d stepX,
                                                          cv::Point2d stepY, double contrast)
{
    // Paper at white hides how strong the light is there: a mark under it may be lifted nearly as
    // light as the paper, and stand out of it by little more than a blank bubble's print.
    constexpr int kWhite = 250;
    // A blank bubble's print against its paper, noise and all, where the light shows it whole.
    std::vector<int> prints, lit;
    for (const Bubble& b : bubbles)
        if (!b.marked) (b.around < kWhite ? lit : prints).push_back(b.around - b.darkest);
    // Paper white all over is an evenly lit sheet (a clean print, a scan): every mark on it shows
    // that light, and its print shows nothing to judge by.
    constexpr std::size_t kEnough = 10;
    const bool even = lit.size() < kEnough;
    if (even)
        prints.insert(prints.end(), lit.begin(), lit.end());
    else
        prints = std::move(lit);
    if (prints.empty()) return SCAN_UNREAD_NONE;
    const auto top = prints.begin() + static_cast<std::ptrdiff_t>(prints.size() * 9 / 10);
    std::nth_element(prints.begin(), top, prints.end());
    constexpr int kNoise = 8;
    const int print = *top + kNoise;
    // The marks within a few bubbles, under the same white, show how far the light there lifts
    // ink: a blank bubble is taken as blank only where they still stand well below the white.
    constexpr double kNear = 3.5, kTold = 0.6;
    const double across = 4 * (stepX.x * stepY.y - stepX.y * stepY.x);
    if (across == 0) return SCAN_UNREAD_WASHED_OUT;
    const auto near = [&](const Bubble& a, const Bubble& b) {
        const double dx = a.x - b.x, dy = a.y - b.y;
        return even || (std::fabs(2 * (dx * stepY.y - dy * stepY.x) / across) <= kNear &&
                        std::fabs(2 * (stepX.x * dy - stepX.y * dx) / across) <= kNear);
    };
    for (const Bubble& b : bubbles) {
        if (b.marked || b.around < kWhite) continue;
        if (!even && b.around - b.darkest > print) return SCAN_UNREAD_DOUBTFUL_BUBBLES;
        bool seen = false;
        for (const Bubble& m : bubbles)
            if (m.marked && m.around >= kWhite && near(m, b)) {
                if (m.around - m.darkest < kTold * contrast) return SCAN_UNREAD_WASHED_OUT;
                seen = true;
            }
        if (!seen) return SCAN_UNREAD_WASHED_OUT;
    }
    return SCAN_UNREAD_NONE;
}

} // namespace zembrik::engine
