/*
 * Draws a blank answer sheet as an 8-bit grey picture and adds a student's marks, a QR code or a
 * school model's extra parts. Printed bubbles and marks take their places from the same sheet::
 * cell functions, which centreOf and px turn into pixels, so a mark lands on the bubble printed
 * for it. renderScannerFormPage makes the page, and the other drawing functions add to a picture
 * handed to them. resizeToDpi belongs after the drawing, because places are counted in 300-dpi
 * pixels. Input that does not fit is reported by exceptions, and randomness comes only from the
 * caller's cv::RNG.
 */
#include "sheetgen/sheet_renderer.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "sheetgen/qr_image.h"
#include "sheetgen/sheet_text.h"
#include "sheetgen/strip_forms.h"

namespace zembrik::sheetgen {

namespace {

// Rounds to the nearest pixel instead of truncating, so 10.6 becomes 11 and shapes do not drift
// towards the top left.
cv::Point px(PagePoint p) { return {int(std::lround(p.x)), int(std::lround(p.y))}; }

PagePoint centreOf(sheet::Cell c) { return scannerInkPoint(scanner::cellCentre(c.column, c.row)); }

// Shared by validateMarks and drawScannerMarks: a character that passes the check is either
// skipped here or a letter from A to E, so a - 'A' stays within 0 to 4.
bool isBlankAnswer(char c) { return c == '_' || c == '-' || c == ' '; }

// Callers pass a cell above the field's first one. The offsets put the title's left edge 24 pixels
// left of the cell's centre, close to the edge of a write-in box, which starts at 22.
void drawFieldTitle(cv::Mat& page, const std::string& title, sheet::Cell firstCell)
{
    const PagePoint c = centreOf(firstCell);
    drawText(page, title, {c.x - 24.0, c.y - 14.0}, {30.0, kCaptionGrey, true}, TextAnchor::TopLeft);
}

void drawWriteInBox(cv::Mat& page, sheet::Cell cell)
{
    const PagePoint c = centreOf(cell);
    cv::rectangle(page, px({c.x - 22, c.y - 22}), px({c.x + 22, c.y + 22}), cv::Scalar::all(kBubbleGrey), 2);
}

void drawBubbleAt(cv::Mat& page, sheet::Cell cell, const std::string& label)
{
    drawBubble(page, centreOf(cell), scanner::kBubbleWidth, scanner::kBubbleHeight, label);
}

// Holds for 0 to 9 only; a larger value would give the character after '9' and not two digits.
std::string digit(int d) { return std::string(1, char('0' + d)); }

} // namespace

// Checks everything but the name, which nameLetters checks while it converts it. Later code turns
// these characters into cell indexes by plain subtraction, so this has to run before any mark is
// drawn.
void validateMarks(const SheetMarks& marks, int questionCount, int studentDigits)
{
    // Fewer answers than questions are fine: the remaining questions simply get no mark.
    if (static_cast<int>(marks.answers.size()) > questionCount)
        throw std::invalid_argument("answers: at most " + std::to_string(questionCount) + " answers fit the sheet");
    for (char c : marks.answers)
        if (!isBlankAnswer(c) && (c < 'A' || c > 'E'))
            throw std::invalid_argument(std::string("answers: '") + c + "' is not one of A-E, '_', '-' or ' '");
    if (static_cast<int>(marks.student.size()) > studentDigits)
        throw std::invalid_argument("student: at most " + std::to_string(studentDigits) + " digits");
    for (char c : marks.student)
        if (c < '0' || c > '9') throw std::invalid_argument("student: only digits are allowed");
    if (marks.booklet != 0 && (marks.booklet < 'A' || marks.booklet > 'D'))
        throw std::invalid_argument("booklet: one of A, B, C, D");
    // Session 0 passes because it means that none is marked, although the message names only the
    // values a student can choose.
    if (marks.session < 0 || marks.session > sheet::kSessions)
        throw std::invalid_argument("session: 1 to " + std::to_string(sheet::kSessions));
    // The upper limits here and for the form id keep the exam code at six plus two digits, the
    // widths that drawScannerMarks prints.
    if (marks.instanceId < -1 || marks.instanceId > 999999) throw std::invalid_argument("instance: 0 to 999999");
    if (marks.formId < 0 || marks.formId > 99) throw std::invalid_argument("form id: 0 to 99");
}

// Walks the name by bytes but emits one entry per letter, since a Turkish capital such as Ş takes
// two bytes in UTF-8. The position in the result is the letter's column on the sheet, and the
// value is its index in letterAlphabet().
std::vector<int> nameLetters(const std::string& name)
{
    std::vector<int> out;
    std::size_t i = 0;
    while (i < name.size()) {
        if (name[i] == ' ' || name[i] == '_') {
            // A blank still takes up a position, so the letters after it keep their own columns.
            out.push_back(-1);
            ++i;
            continue;
        }
        int found = -1;
        for (std::size_t k = 0; k < letterAlphabet().size(); ++k)
            if (name.compare(i, letterAlphabet()[k].size(), letterAlphabet()[k]) == 0) {
                found = int(k);
                // Steps over the whole letter, however many bytes it has, so the next comparison
                // starts at a letter boundary.
                i += letterAlphabet()[k].size();
                break;
            }
        // Lower-case letters, digits and stray bytes end up here. Without the throw, i would not
        // move and the loop would never end.
        if (found < 0) throw std::invalid_argument("name: only the capitals A-Z of the Turkish alphabet and spaces");
        out.push_back(found);
    }
    // Counted after the conversion, because name.size() counts bytes; blanks count as well, also
    // those at the end.
    if (static_cast<int>(out.size()) > sheet::kNameLetters)
        throw std::invalid_argument("name: at most " + std::to_string(sheet::kNameLetters) + " letters");
    return out;
}

// Needs student.size() <= digits, which validateMarks ensures: the subtraction is unsigned and
// would wrap round. With 5 digits, "123" becomes "00123".
std::string paddedStudentNumber(const std::string& student, int digits)
{
    // No number means no marks at all, not a row of zeros.
    if (student.empty()) return {};
    return std::string(static_cast<std::size_t>(digits) - student.size(), '0') + student;
}

cv::Size pageSizeAtDpi(PageSize page, double dpi)
{
    // Scales from 300 dpi and rounds each side separately: a width of 2480 at 150 dpi gives 1240.
    return {int(std::lround(page.width * dpi / kPageDpi)), int(std::lround(page.height * dpi / kPageDpi))};
}

cv::Mat resizeToDpi(const cv::Mat& page300, PageSize page, double dpi)
{
    if (dpi <= 0) throw std::invalid_argument("dpi must be positive");
    const cv::Size size = pageSizeAtDpi(page, dpi);
    // A clone, so that the result has its own pixels here too and drawing on it leaves page300
    // alone.
    if (size == page300.size()) return page300.clone();
    cv::Mat out;
    // Shrinking averages the covered pixels, which keeps thin lines from dropping out between
    // samples; enlarging interpolates between neighbours.
    cv::resize(page300, out, size, 0, 0, dpi < kPageDpi ? cv::INTER_AREA : cv::INTER_LINEAR);
    return out;
}

void drawBubble(cv::Mat& page, PagePoint centre, double w, double h, const std::string& label, double letterHeight)
{
    // OpenCV takes half-axes, hence the halved sizes, and the 2-pixel outline runs along the
    // bubble's nominal edge.
    cv::ellipse(page, px(centre), cv::Size(int(w / 2), int(h / 2)), 0, 0, 360, cv::Scalar::all(kBubbleGrey), 2,
                cv::LINE_AA);
    if (!label.empty()) drawText(page, label, centre, {letterHeight, kBubbleGrey, false}, TextAnchor::Centre);
}

// A pen mark is the same each time and leaves rng untouched. A pencil mark draws its offset, size,
// tone, tilt and grain from rng, so the same seed gives the same picture only if the marks are
// drawn in the same order.
void drawMark(cv::Mat& page, PagePoint centre, double w, double h, MarkStyle style, cv::RNG& rng)
{
    if (style == MarkStyle::Pen) {
        cv::ellipse(page, px(centre), cv::Size(int(w * 0.48), int(h * 0.48)), 0, 0, 360, cv::Scalar::all(25),
                    cv::FILLED, cv::LINE_8);
        return;
    }
    // A pencil mark: lighter, a little off centre and uneven in size and tone.
    const PagePoint c{centre.x + rng.uniform(-3.0, 3.0), centre.y + rng.uniform(-3.0, 3.0)};
    // Between 85 and 102 percent of the bubble's half-size: a width of 40 gives a half-axis of 17
    // to 20 pixels.
    const cv::Size axes(int(w * 0.5 * rng.uniform(0.85, 1.02)), int(h * 0.5 * rng.uniform(0.85, 1.02)));
    const double tone = rng.uniform(80.0, 110.0);
    // One spare pixel on each side: a half-axis of 10 needs 21 pixels with the centre, and the box
    // is 23 wide.
    const cv::Rect box(px(c) - cv::Point(axes.width + 1, axes.height + 1),
                       cv::Size(2 * axes.width + 3, 2 * axes.height + 3));
    // Near the page's border only the part on the page is kept, since at<uchar> below does no
    // bounds check in release builds.
    const cv::Rect clipped = box & cv::Rect(0, 0, page.cols, page.rows);
    if (clipped.empty()) return;
    cv::Mat mask(clipped.size(), CV_8UC1, cv::Scalar(0));
    // The centre is relative to the clipped box, whose corner differs from that of box when the
    // mark hangs over the border.
    cv::ellipse(mask, px(c) - clipped.tl(), axes, rng.uniform(-10.0, 10.0), 0, 360, cv::Scalar(255), cv::FILLED,
                cv::LINE_8);
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x)
            if (mask.at<uchar>(y, x)) {
                uchar& ink = page.at<uchar>(clipped.y + y, clipped.x + x);
                // Takes the darker of pencil and paper, so a mark never lightens print. With a
                // tone of 95 and a grain of +20, white paper becomes 115 while black stays 0.
                ink = cv::saturate_cast<uchar>(std::min<double>(tone + rng.gaussian(18.0), ink));
            }
}

PagePoint scannerQrOrigin()
{
    const sheet::LabelArea& a = sheet::labelArea(sheet::kLabelQrCode1);
    return {double(a.x), double(a.y)};
}

cv::Rect2d scannerFrameEdges(double frameRight)
{
    // Work pixel i samples the 300-dpi picture at (i + 0.5) * step; the reader takes index i for
    // the reference point i * 2481 / 290 (x) or i * 3509 / 410 (y).
    constexpr double step = 2.0 * 1240.0 / 290.0;
    // Finds the work pixel nearest the reference edge; the four edges are whole work-pixel indexes
    // from here on.
    const double left = std::round(scanner::kFrameLeft * scanner::kWorkWidth / scanner::kReferenceWidth);
    const double top = std::round(scanner::kFrameTop * scanner::kWorkHeight / scanner::kReferenceHeight);
    const double right = std::round(frameRight * scanner::kWorkWidth / scanner::kReferenceWidth);
    const double bottom = std::round(scanner::kFrameBottom * scanner::kWorkHeight / scanner::kReferenceHeight);
    // Pixel i covers i * step up to (i + 1) * step, so the far edges need the + 1. With a step of
    // about 8.55, a left index of 10 puts the edge at 85.5, halfway between the samples at 81.2
    // and 89.8.
    return {left * step, top * step, (right + 1 - left) * step, (bottom + 1 - top) * step};
}

cv::Mat renderScannerFormPage(double frameRight)
{
    const cv::Size size = pageSizeAtDpi(scanner::kPage, kPageDpi);
    cv::Mat page(size, CV_8UC1, cv::Scalar(255));

    const int r = int(scanner::kCornerMarkDiameter / 2);
    for (const PagePoint& model : scanner::kCornerMarks)
        cv::circle(page, px(scannerInkPoint(model)), r, cv::Scalar(0), cv::FILLED, cv::LINE_AA);
    const cv::Rect2d e = scannerFrameEdges(frameRight);
    // Rounds both edges and subtracts, so that the far edge is rounded only once. A start of 10.6
    // and a width of 20.6 end at 31.2: the edges are 11 and 31 and the width 20, where rounding
    // the width itself would give 21.
    const cv::Rect outer(int(std::lround(e.x)), int(std::lround(e.y)),
                         int(std::lround(e.x + e.width)) - int(std::lround(e.x)),
                         int(std::lround(e.y + e.height)) - int(std::lround(e.y)));
    const int t = int(scanner::kFrameThickness);
    // The frame is a black block with a white one inside it. The white fill wipes whatever is
    // there, so the contents of the frame have to be drawn after it. OpenCV throws if frameRight
    // pushes the block off the page.
    page(outer).setTo(cv::Scalar(0));
    page(cv::Rect(outer.x + t, outer.y + t, outer.width - 2 * t, outer.height - 2 * t)).setTo(cv::Scalar(255));

    // Header, in the band where the corner marks are searched: light.
    drawText(page, "ZEMBRİK  CEVAP KAĞIDI", {1240.0, 60.0}, {64.0, kBandTextGrey, true}, TextAnchor::TopCentre);
    const sheet::LabelArea& student = sheet::labelArea(sheet::kLabelStudentName);
    drawText(page, "AD SOYAD", {student.x - 240.0, student.y + 2.0}, {34.0, kBandTextGrey, true}, TextAnchor::TopLeft);
    cv::line(page, {student.x, student.y + student.h}, {student.x + student.w, student.y + student.h},
             cv::Scalar::all(kBubbleGrey), 2);
    const sheet::LabelArea& school = sheet::labelArea(sheet::kLabelSchoolName);
    drawText(page, "OKUL", {181.0, double(school.y)}, {30.0, kCaptionGrey, true}, TextAnchor::TopLeft);
    for (int i = 0; i < 4; ++i) {
        const int y = school.y + 75 * i + 45;
        cv::line(page, {i == 0 ? school.x : 181, y}, {school.x + school.w, y}, cv::Scalar::all(kBubbleGrey), 2);
    }
    const sheet::LabelArea& klass = sheet::labelArea(sheet::kLabelClassName);
    drawText(page, "SINIF", {181.0, double(klass.y)}, {30.0, kCaptionGrey, true}, TextAnchor::TopLeft);
    cv::line(page, {klass.x, klass.y + klass.h}, {klass.x + klass.w, klass.y + klass.h}, cv::Scalar::all(kBubbleGrey),
             2);
    const sheet::LabelArea& exam = sheet::labelArea(sheet::kLabelExamName);
    drawText(page, "SINAV", {exam.x - 150.0, double(exam.y)}, {30.0, kCaptionGrey, true}, TextAnchor::TopLeft);
    cv::line(page, {exam.x, exam.y + exam.h}, {exam.x + exam.w, exam.y + exam.h}, cv::Scalar::all(kBubbleGrey), 2);
    const sheet::LabelArea& qr = sheet::labelArea(sheet::kLabelQrCode1);
    // Both corners are drawn, and the area's last pixel is x + w - 1, so + 5 gives the same
    // distance of 6 as on the left.
    cv::rectangle(page, {qr.x - 6, qr.y - 6}, {qr.x + qr.w + 5, qr.y + qr.h + 5}, cv::Scalar::all(kBubbleGrey), 2);

    drawFieldTitle(page, "ÖĞRENCİ NO", {sheet::studentWriteInCell(0).column, sheet::studentWriteInCell(0).row - 1});
    for (int p = 0; p < sheet::kStudentDigits; ++p) {
        drawWriteInBox(page, sheet::studentWriteInCell(p));
        for (int d = 0; d <= 9; ++d) drawBubbleAt(page, sheet::studentDigitCell(p, d), digit(d));
    }
    drawFieldTitle(page, "SINAV KODU", {sheet::binaryWriteInCell(0).column, sheet::binaryWriteInCell(0).row - 1});
    // The instance digits come first and the form id's digits follow in the same run of columns,
    // the order in which drawScannerMarks prints its code.
    for (int p = 0; p < sheet::kInstanceDigits + sheet::kFormIdDigits; ++p) {
        drawWriteInBox(page, sheet::binaryWriteInCell(p));
        for (int d = 0; d <= 9; ++d) drawBubbleAt(page, sheet::binaryDigitCell(p, d), digit(d));
    }
    const TextStyle small{20.0, kCaptionGrey, true};
    // Two pitches apart the captions would run into each other: the booklet's stands a row higher.
    const PagePoint bookletTitle = centreOf({sheet::bookletCell(0).column, sheet::bookletCell(0).row - 2});
    drawText(page, "KİTAPÇIK", bookletTitle, small, TextAnchor::Centre);
    for (int b = 0; b < static_cast<int>(sheet::kBooklets.size()); ++b)
        drawBubbleAt(page, sheet::bookletCell(b), std::string(1, sheet::kBooklets[b]));
    const PagePoint sessionTitle = centreOf({sheet::sessionCell(1).column, sheet::sessionCell(1).row - 1});
    drawText(page, "OTURUM", sessionTitle, small, TextAnchor::Centre);
    for (int s = 1; s <= sheet::kSessions; ++s) drawBubbleAt(page, sheet::sessionCell(s), digit(s));

    drawFieldTitle(page, "AD SOYAD (HARFLERLE)", {sheet::nameLetterCell(0, 0).column, 1});
    // k is the same alphabet index that nameLetters returns, which ties each printed letter to its
    // mark.
    for (int p = 0; p < sheet::kNameLetters; ++p)
        for (int k = 0; k < static_cast<int>(letterAlphabet().size()); ++k)
            drawBubbleAt(page, sheet::nameLetterCell(p, k), std::string(letterAlphabet()[std::size_t(k)]));

    drawFieldTitle(page, "CEVAPLAR", {sheet::questionLabelColumn(1), sheet::questionRow(1) - 5});
    for (int q = 1; q <= sheet::kQuestionCount; ++q) {
        const PagePoint label = centreOf({sheet::questionLabelColumn(q), sheet::questionRow(q)});
        // Right-aligned, clear of the A bubble.
        const TextStyle number{24.0, kCaptionGrey, true};
        const double width = textSize(std::to_string(q), number).width;
        // The ink ends at label.x + 18 whatever the number's width: with a width of 30 the centre
        // is at label.x + 3 and the ink runs from -12 to +18.
        drawText(page, std::to_string(q), {label.x + 18 - width / 2, label.y}, number, TextAnchor::Centre);
        for (int i = 0; i < static_cast<int>(sheet::kAnswerLetters.size()); ++i)
            drawBubbleAt(page, sheet::questionChoiceCell(q, i), std::string(1, sheet::kAnswerLetters[i]));
    }
    drawText(page, "Yalnızca kurşun kalem veya siyah tükenmez kalem kullanınız. Yuvarlakları tam doldurunuz.",
             {1240.0, 3440.0}, {30.0, kBandTextGrey, false}, TextAnchor::TopCentre);
    return page;
}

void drawStripMarks(cv::Mat& page300, const StripForm& form)
{
    for (int row = 1; row <= form.rows; ++row) {
        const PagePoint c = stripMarkCentre(form, row);
        // The left edge comes from the ordinary width in each row, so the start mark in row 1
        // shares it and differs only on the right.
        const double left = c.x - kStripMarkWidth / 2;
        const double right = left + (row == 1 ? kStripStartMarkWidth : kStripMarkWidth);
        // cv::rectangle fills both corner pixels, so one is taken off: a mark from 100 with a
        // width of 20 covers 100 to 119.
        cv::rectangle(page300, px({left, c.y - kStripMarkHeight / 2}),
                      px({right, c.y + kStripMarkHeight / 2}) - cv::Point(1, 1), cv::Scalar(0), cv::FILLED);
    }
}

void drawSchoolCodeBubbles(cv::Mat& page300)
{
    drawFieldTitle(page300, "OKUL KODU", {sheet::schoolWriteInCell(0).column, sheet::schoolWriteInCell(0).row - 1});
    for (int p = 0; p < sheet::kSchoolDigits; ++p) {
        drawWriteInBox(page300, sheet::schoolWriteInCell(p));
        for (int d = 0; d <= 9; ++d) drawBubbleAt(page300, sheet::schoolDigitCell(p, d), digit(d));
    }
}

void drawUprightSessionBubbles(cv::Mat& turned300, const StripForm& form)
{
    const cv::Rect whole(0, 0, turned300.cols, turned300.rows);
    for (const auto& [session, centre] : uprightSessionPlaces(form)) {
        // The bubble's box and a few pixels around it.
        const int w = int(scanner::kBubbleWidth) + 8, h = int(scanner::kBubbleHeight) + 8;
        const cv::Rect box(px(centre) - cv::Point(w / 2, h / 2), cv::Size(w, h));
        const cv::Rect area = box & whole;
        double least = 0;
        // The darkest pixel must be 255, so even light grey print counts as occupied. Bubbles
        // drawn in earlier rounds count too, which catches two sessions that overlap.
        if (area == box) cv::minMaxLoc(turned300(area), &least);
        if (area != box || least < 255)
            throw std::logic_error("session " + std::to_string(session) + " of model " + std::to_string(form.code) +
                                   " would be filled on something printed at " + std::to_string(int(centre.x)) + "," +
                                   std::to_string(int(centre.y)));
        drawBubble(turned300, centre, scanner::kBubbleWidth, scanner::kBubbleHeight, digit(session));
    }
}

// Marks go in a fixed order: answers, student number, booklet, session, name, exam code. Changing
// it changes which random values each pencil mark gets.
void drawScannerMarks(cv::Mat& page300, const SheetMarks& marks, MarkStyle style, cv::RNG& rng)
{
    validateMarks(marks, sheet::kQuestionCount, sheet::kStudentDigits);
    const double w = scanner::kBubbleWidth, h = scanner::kBubbleHeight;
    for (int q = 1; q <= static_cast<int>(marks.answers.size()); ++q) {
        const char a = marks.answers[q - 1];
        if (!isBlankAnswer(a)) drawMark(page300, centreOf(sheet::questionChoiceCell(q, a - 'A')), w, h, style, rng);
    }
    const std::string number = paddedStudentNumber(marks.student, sheet::kStudentDigits);
    for (int p = 0; p < static_cast<int>(number.size()); ++p)
        drawMark(page300, centreOf(sheet::studentDigitCell(p, number[p] - '0')), w, h, style, rng);
    if (marks.booklet != 0) drawMark(page300, centreOf(sheet::bookletCell(marks.booklet - 'A')), w, h, style, rng);
    if (marks.session > 0) drawMark(page300, centreOf(sheet::sessionCell(marks.session)), w, h, style, rng);
    const std::vector<int> letters = nameLetters(marks.name);
    for (int p = 0; p < static_cast<int>(letters.size()); ++p)
        if (letters[std::size_t(p)] >= 0)
            drawMark(page300, centreOf(sheet::nameLetterCell(p, letters[std::size_t(p)])), w, h, style, rng);
    // An instanceId of -1 leaves the form id's columns empty as well.
    if (marks.instanceId >= 0) {
        char code[16];
        // Instance 1234 with form 50 gives "00123450", one character per column; the limits in
        // validateMarks keep it inside the buffer.
        std::snprintf(code, sizeof code, "%06d%02d", marks.instanceId, marks.formId);
        for (int p = 0; p < sheet::kInstanceDigits + sheet::kFormIdDigits; ++p)
            drawMark(page300, centreOf(sheet::binaryDigitCell(p, code[p] - '0')), w, h, style, rng);
    }
}

void drawScannerQr(cv::Mat& page300, const std::string& text)
{
    // The largest whole module that fits the template's square.
    const cv::Mat probe = qrImage(text, 1);
    // Whole pixels per module keep the edges sharp. If the square were 300 wide and the code 41
    // modules, a module would get 7 pixels, the code 287, and the offset below would be 6.
    const int module = sheet::kQrSide / probe.cols;
    if (module < 4) throw std::invalid_argument("QR text too long for its place on the sheet");
    const cv::Mat qr = qrImage(text, module);
    const cv::Point origin =
        px(scannerQrOrigin()) + cv::Point((sheet::kQrSide - qr.cols) / 2, (sheet::kQrSide - qr.rows) / 2);
    // Replaces the pixels outright, white ones included, unlike text and pencil marks, which only
    // darken.
    qr.copyTo(page300(cv::Rect(origin, qr.size())));
}

} // namespace zembrik::sheetgen
