/*
 * Draws blank cards, fills in a pupil's marks and places the result in a simulated camera picture.
 * Card 66 uses the constants of the camera namespace and is a page with a frame inside it, while
 * the family's cards take their places from cardGeometry and are all frame. The usual path is a
 * rendered page, marks drawn onto that page at the same resolution, and then the view, which both
 * kinds of card share through placeFrameInCameraView.
 */
#include "sheetgen/camera_renderer.h"

#include <cmath>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "sheetgen/degradations.h"
#include "sheetgen/sheet_text.h"

namespace zembrik::sheetgen {

namespace {

constexpr double kFrameWidthInView = 470.0;
constexpr int kDeskGrey = 200;
// The greatest turn, in degrees, that the scale of a view-filling card allows for; a larger
// rotation can push corners out of the view.
constexpr double kMostTurn = 5.0;
constexpr double kViewMargin = 20.0;
constexpr int kCardCaptionGrey = 170;

cv::Point px(PagePoint p) { return {int(std::lround(p.x)), int(std::lround(p.y))}; }

void fillBox(cv::Mat& page, PagePoint centre, double w, double h)
{
    // cv::rectangle includes both corner pixels, hence the - 1: a box 10 wide centred on 20 runs
    // from 15 to 24.
    cv::rectangle(page, px({centre.x - w / 2, centre.y - h / 2}), px({centre.x + w / 2 - 1, centre.y + h / 2 - 1}),
                  cv::Scalar(0), cv::FILLED);
}

} // namespace

cv::Mat renderCameraCardPage()
{
    using namespace camera;
    cv::Mat card(pageSizeAtDpi(kCard, kPageDpi), CV_8UC1, cv::Scalar(255));
    const int t = int(kFrameThickness);
    const cv::Rect outer{int(kFrameLeft), int(kFrameTop), int(kFrameWidth), int(kFrameHeight)};
    // The frame is a black box with a smaller white one laid over it, so this must come before
    // anything drawn inside.
    card(outer).setTo(cv::Scalar(0));
    card(cv::Rect(outer.x + t, outer.y + t, outer.width - 2 * t, outer.height - 2 * t)).setTo(cv::Scalar(255));

    drawText(card, "ZEMBRİK  KAMERA KARTI", {kFrameLeft, kFrameTop - 75}, {52.0, kCaptionGrey, true},
             TextAnchor::TopLeft);
    for (int row = 1; row <= kRows; ++row) fillBox(card, rowMarkCentre(row), kRowMarkWidth, kRowMarkHeight);
    for (int column = 1; column <= kColumns; ++column)
        fillBox(card, columnMarkCentre(column), kColumnMarkWidth, kColumnMarkHeight);

    for (int p = 0; p < kStudentDigits; ++p)
        for (int d = 0; d <= 9; ++d)
            drawBubble(card, cellCentre(p + 1, d + 1), kBubbleWidth, kBubbleHeight, std::string(1, char('0' + d)));
    // Card 66 has a single answer block, so the question number is also the row.
    for (int q = 1; q <= kQuestionCount; ++q) {
        const PagePoint first = cellCentre(kStudentDigits + 1, q);
        drawText(card, std::to_string(q), {first.x - 75, first.y}, {30.0, kCaptionGrey, true}, TextAnchor::Centre);
        for (int i = 0; i < 5; ++i)
            drawBubble(card, cellCentre(kStudentDigits + 1 + i, q), kBubbleWidth, kBubbleHeight,
                       std::string(1, sheet::kAnswerLetters[i]));
    }
    return card;
}

// The checks come before the first stroke, so marks refused here leave the picture unchanged.
void drawCameraMarks(cv::Mat& card300, const SheetMarks& marks, MarkStyle style, cv::RNG& rng)
{
    using namespace camera;
    validateMarks(marks, kQuestionCount, kStudentDigits);
    if (marks.booklet != 0 || marks.session != 0 || marks.instanceId >= 0 || !marks.name.empty())
        throw std::invalid_argument("the camera card has no booklet, session, exam-code or name field");
    for (int q = 1; q <= static_cast<int>(marks.answers.size()); ++q) {
        const char a = marks.answers[q - 1];
        // Any other character leaves the question blank, and so does an answer string that ends
        // early.
        if (a >= 'A' && a <= 'E')
            drawMark(card300, cellCentre(kStudentDigits + 1 + (a - 'A'), q), kBubbleWidth, kBubbleHeight, style, rng);
    }
    const std::string number = paddedStudentNumber(marks.student, kStudentDigits);
    // Digit d sits on row d + 1, so a '7' is marked on row 8 of its position's column.
    for (int p = 0; p < static_cast<int>(number.size()); ++p)
        drawMark(card300, cellCentre(p + 1, number[p] - '0' + 1), kBubbleWidth, kBubbleHeight, style, rng);
}

cv::Mat placeCardInCameraView(const cv::Mat& card300, double rotateDegrees, double perspective, cv::RNG& rng,
                              cv::Mat* cardToFrame)
{
    using namespace camera;
    return placeFrameInCameraView(card300, {kFrameLeft, kFrameTop, kFrameWidth, kFrameHeight}, rotateDegrees,
                                  perspective, rng, cardToFrame, false);
}

// Scales the card, centres its frame in the view, tilts it and draws it over a desk background.
// cardToFrame, if given, receives the matrix from full-size card pixels to view pixels.
cv::Mat placeFrameInCameraView(const cv::Mat& card300, const cv::Rect2d& frame, double rotateDegrees,
                               double perspective, cv::RNG& rng, cv::Mat* cardToFrame, bool fillView)
{
    // Card 66 sits about 470 pixels wide. The family's cards fill the view as far as a card turned
    // by 5 degrees and tilted still shows its whole frame: their dense grids need every pixel.
    double s = std::min(kFrameWidthInView / frame.width, (kCameraHeight - 60.0) / frame.height);
    if (fillView) {
        const double c = std::cos(kMostTurn * CV_PI / 180), n = std::sin(kMostTurn * CV_PI / 180);
        // A turned rectangle needs width * cos + height * sin across, and the reverse down. A
        // frame of 1503 by 1006 turned by 5 degrees takes about 1585 by 1133, and the tighter
        // direction sets the scale.
        s = std::min((kCameraWidth - 2 * kViewMargin) / (frame.width * c + frame.height * n),
                     (kCameraHeight - 2 * kViewMargin) / (frame.height * c + frame.width * n));
    }
    const PagePoint frameCentre{frame.x + frame.width / 2, frame.y + frame.height / 2};
    // Card pixels to an upright view with the frame centred.
    cv::Mat place = (cv::Mat_<double>(3, 3) << s, 0, kCameraWidth / 2.0 - s * frameCentre.x, 0, s,
                     kCameraHeight / 2.0 - s * frameCentre.y, 0, 0, 1);
    const cv::Mat tilt = sheetWarpMatrix({kCameraWidth, kCameraHeight}, rotateDegrees, perspective, rng);
    // The right-hand matrix acts first: the card is scaled and centred, then tilted in view
    // coordinates. Swapping them would apply the tilt to card pixels.
    const cv::Mat m = tilt * place;

    // The desk: a soft left-to-right gradient around a mid-light grey.
    cv::Mat view(kCameraHeight, kCameraWidth, CV_8UC1);
    // Runs from 190 at the left edge to just under 210 at the right.
    for (int x = 0; x < kCameraWidth; ++x) view.col(x).setTo(cv::Scalar(kDeskGrey - 10 + 20.0 * x / kCameraWidth));
    // Resample the card at view size first so the warp does not alias its fine print.
    cv::Mat small;
    cv::resize(card300, small, cv::Size(), s, s, cv::INTER_AREA);
    // The resized picture has whole pixel dimensions, so the real factors can differ slightly from
    // s and between the axes.
    const double kx = double(small.cols) / card300.cols, ky = double(small.rows) / card300.rows;
    // Maps pixel centres, not corners, back to the full-size card. At a factor of 0.25, small
    // pixel 0 covers card pixels 0 to 3 and must land on 1.5, which is 2 - 0.5.
    const cv::Mat scaleBack = (cv::Mat_<double>(3, 3) << 1 / kx, 0, 0.5 / kx - 0.5, 0, 1 / ky, 0.5 / ky - 0.5, 0, 0, 1);
    // The transparent border leaves the desk visible around the card. That works only because the
    // view is already filled and has the size and type asked for; otherwise it would be allocated
    // anew.
    cv::warpPerspective(small, view, m * scaleBack, view.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    // Leaves out scaleBack, since callers measure in pixels of the card they passed in, not of the
    // reduced copy.
    if (cardToFrame != nullptr) *cardToFrame = m;
    return view;
}

// Takes its places from the same cardGeometry as drawCardMarks and cameraCardLayout, so print, pen
// marks and layout agree. A position changed here alone would break that.
cv::Mat renderCardPage(const CameraCard& card)
{
    const CardGeometry g = cardGeometry(card);
    cv::Mat page(cv::Size(int(g.picture.width), int(g.picture.height)), CV_8UC1, cv::Scalar(255));
    const int t = int(g.frameThickness);
    page.setTo(cv::Scalar(0));
    page(cv::Rect(t, t, page.cols - 2 * t, page.rows - 2 * t)).setTo(cv::Scalar(255));

    const double text = std::min(0.55 * g.pitchY, 0.3 * g.pitchX);
    const std::string title =
        "ZEMBRİK  " + std::to_string(card.questions) + " SORU  (" + std::to_string(card.code) + ")";
    const PagePoint answers = g.cellCentre(g.answerColumn, 1);
    // Captions and question numbers are printed light, well above the reader's dark threshold:
    // the numbers stand in the cells of the block before, the captions just above row 1.
    drawText(page, title, {answers.x - 0.5 * g.pitchX, g.frameThickness + 0.15 * g.pitchY},
             {0.55 * g.pitchY, kCardCaptionGrey, true}, TextAnchor::TopLeft);
    for (int row = 1; row <= g.rows; ++row) fillBox(page, g.rowMarkCentre(row), g.markWidth, g.markHeight);
    // Sides are swapped for the marks below the grid. The corner where both mark lines meet stays
    // empty, although the layout can have entries for it.
    for (int column = 1; column <= g.columns; ++column)
        fillBox(page, g.columnMarkCentre(column), g.markHeight, g.markWidth);

    const double letter = std::min(0.5 * g.pitchY, 0.4 * g.pitchX);
    for (int p = 0; p < card.studentDigits; ++p)
        for (int d = 0; d <= 9; ++d) {
            const auto [c, r] = g.digitCell(p, d);
            drawBubble(page, g.cellCentre(c, r), g.bubbleWidth, g.bubbleHeight, std::string(1, char('0' + d)), letter);
        }
    if (card.studentDigits > 0) {
        const PagePoint first = g.cellCentre(1, 1);
        drawText(page, "ÖĞRENCİ NO", {first.x - 0.3 * g.pitchX, first.y - 1.35 * g.pitchY},
                 {std::min(text, 0.45 * g.pitchY), kCardCaptionGrey, true}, TextAnchor::TopLeft);
    }
    if (card.booklet) {
        for (int b = 0; b < 4; ++b) {
            const auto [c, r] = g.bookletCell(b);
            drawBubble(page, g.cellCentre(c, r), g.bubbleWidth, g.bubbleHeight, std::string(1, char('A' + b)), letter);
        }
        // Row 5 is the first one below the four booklet bubbles.
        const PagePoint first = g.cellCentre(g.bookletColumn, 5);
        drawText(page, "KİTAPÇIK", {first.x, first.y}, {0.8 * text, kCardCaptionGrey, true}, TextAnchor::Centre);
    }
    for (int q = 1; q <= card.questions; ++q) {
        const auto [c0, r0] = g.questionCell(q, 0);
        const PagePoint first = g.cellCentre(c0, r0);
        // Right-aligned before the A bubble, smaller when the number is long.
        const std::string number = std::to_string(q);
        TextStyle style{text, kCardCaptionGrey, true};
        const double room = g.pitchX - g.bubbleWidth / 2 - 6;
        const double width = textSize(number, style).width;
        // With 32 pixels of room, a number 40 wide is scaled by 0.8. Its width is measured again
        // afterwards, because the right alignment needs the size actually drawn.
        if (width > room) style.pixelHeight *= room / width;
        const double w = textSize(number, style).width;
        drawText(page, number, {first.x - g.bubbleWidth / 2 - 4 - w / 2, first.y}, style, TextAnchor::Centre);
        for (int i = 0; i < card.choices; ++i) {
            const auto [c, r] = g.questionCell(q, i);
            drawBubble(page, g.cellCentre(c, r), g.bubbleWidth, g.bubbleHeight, std::string(1, char('A' + i)), letter);
        }
    }
    return page;
}

// Expects a picture at the size renderCardPage gives, as cell centres are used as pixel positions
// directly. All refusals come before the drawing starts.
void drawCardMarks(cv::Mat& card300, const CameraCard& card, const SheetMarks& marks, MarkStyle style, cv::RNG& rng)
{
    const CardGeometry g = cardGeometry(card);
    validateMarks(marks, card.questions, card.studentDigits);
    // Catches letters the card does not print: with three choices, D and E are refused. Characters
    // outside A to E pass this loop and are skipped when drawing.
    for (char a : marks.answers)
        if (a >= 'A' + card.choices && a <= 'E')
            throw std::invalid_argument(std::string("answers: the card has choices A to ") +
                                        char('A' + card.choices - 1));
    if (marks.booklet != 0 && !card.booklet) throw std::invalid_argument("the card has no booklet field");
    if (marks.session != 0 || marks.instanceId >= 0 || !marks.name.empty())
        throw std::invalid_argument("the camera card has no session, exam-code or name field");
    for (int q = 1; q <= static_cast<int>(marks.answers.size()); ++q) {
        const char a = marks.answers[std::size_t(q - 1)];
        if (a < 'A' || a > 'E') continue;
        const auto [c, r] = g.questionCell(q, a - 'A');
        drawMark(card300, g.cellCentre(c, r), g.bubbleWidth, g.bubbleHeight, style, rng);
    }
    const std::string number = paddedStudentNumber(marks.student, card.studentDigits);
    for (int p = 0; p < static_cast<int>(number.size()); ++p) {
        const auto [c, r] = g.digitCell(p, number[std::size_t(p)] - '0');
        drawMark(card300, g.cellCentre(c, r), g.bubbleWidth, g.bubbleHeight, style, rng);
    }
    if (marks.booklet != 0) {
        // The booklet is a letter, with 0 for none: 'C' becomes 2 and lands on row 3.
        const auto [c, r] = g.bookletCell(marks.booklet - 'A');
        drawMark(card300, g.cellCentre(c, r), g.bubbleWidth, g.bubbleHeight, style, rng);
    }
}

} // namespace zembrik::sheetgen
