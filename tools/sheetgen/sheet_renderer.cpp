#include "sheetgen/sheet_renderer.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "sheetgen/qr_image.h"

namespace zembrik::sheetgen {

namespace {

constexpr int kTextGrey = 140;
constexpr int kBubbleGrey = 200;
constexpr int kQrModule = 10;

cv::Point px(PagePoint p) { return {int(std::lround(p.x)), int(std::lround(p.y))}; }

PagePoint centreOf(sheet::Cell c) { return scannerInkPoint(scanner::cellCentre(c.column, c.row)); }

bool isBlankAnswer(char c) { return c == '_' || c == '-' || c == ' '; }

void drawFieldTitle(cv::Mat& page, const std::string& title, int column, int row)
{
    const PagePoint c = scannerInkPoint(scanner::cellCentre(column, row));
    drawText(page, title, {c.x - 20.0, c.y + 10.0}, 0.9, 2, false);
}

} // namespace

PagePoint scannerInkPoint(PagePoint p)
{
    // The work image is the 150-dpi sheet scaled by 290/1240 both ways (410 rows); its pixel
    // indices are scaled back by 1240/290 and 1754/410 and compared with 2481 x 3509 points.
    constexpr double kWorkScale = 290.0 / 1240.0;
    constexpr double kPictureScale = kPageDpi / 150.0;
    const double workX = p.x * 290.0 / 2481.0;
    const double workY = p.y * 410.0 / 3509.0;
    return {(workX + 0.5) / kWorkScale * kPictureScale, (workY + 0.5) / kWorkScale * kPictureScale};
}

void validateMarks(const SheetMarks& marks, int questionCount, int studentDigits)
{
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
    if (marks.session < 0 || marks.session > sheet::kSessions)
        throw std::invalid_argument("session: 1 to " + std::to_string(sheet::kSessions));
    if (marks.instanceId < -1 || marks.instanceId > 999999) throw std::invalid_argument("instance: 0 to 999999");
    if (marks.formId < 0 || marks.formId > 99) throw std::invalid_argument("form id: 0 to 99");
}

std::string paddedStudentNumber(const std::string& student, int digits)
{
    if (student.empty()) return {};
    return std::string(static_cast<std::size_t>(digits) - student.size(), '0') + student;
}

cv::Size pageSizeAtDpi(PageSize page, double dpi)
{
    return {int(std::lround(page.width * dpi / kPageDpi)), int(std::lround(page.height * dpi / kPageDpi))};
}

cv::Mat resizeToDpi(const cv::Mat& page300, PageSize page, double dpi)
{
    if (dpi <= 0) throw std::invalid_argument("dpi must be positive");
    const cv::Size size = pageSizeAtDpi(page, dpi);
    if (size == page300.size()) return page300.clone();
    cv::Mat out;
    cv::resize(page300, out, size, 0, 0, dpi < kPageDpi ? cv::INTER_AREA : cv::INTER_LINEAR);
    return out;
}

void drawText(cv::Mat& page, const std::string& text, PagePoint at, double scale, int thickness, bool centred)
{
    int baseline = 0;
    const cv::Size sz = cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, scale, thickness, &baseline);
    cv::Point org = px(at);
    if (centred) org = {org.x - sz.width / 2, org.y + sz.height / 2};
    cv::putText(page, text, org, cv::FONT_HERSHEY_SIMPLEX, scale, cv::Scalar::all(kTextGrey), thickness, cv::LINE_8);
}

void drawBubble(cv::Mat& page, PagePoint centre, double w, double h, const std::string& label)
{
    cv::ellipse(page, px(centre), cv::Size(int(w / 2), int(h / 2)), 0, 0, 360, cv::Scalar::all(kBubbleGrey), 2,
                cv::LINE_8);
    if (!label.empty()) {
        int baseline = 0;
        const cv::Size sz = cv::getTextSize(label, cv::FONT_HERSHEY_SIMPLEX, 0.6, 1, &baseline);
        const cv::Point org = px(centre) + cv::Point(-sz.width / 2, sz.height / 2);
        cv::putText(page, label, org, cv::FONT_HERSHEY_SIMPLEX, 0.6, cv::Scalar::all(kBubbleGrey), 1, cv::LINE_8);
    }
}

void drawMark(cv::Mat& page, PagePoint centre, double w, double h, MarkStyle style, cv::RNG& rng)
{
    if (style == MarkStyle::Pen) {
        cv::ellipse(page, px(centre), cv::Size(int(w * 0.48), int(h * 0.48)), 0, 0, 360, cv::Scalar::all(25),
                    cv::FILLED, cv::LINE_8);
        return;
    }
    // A pencil mark: lighter, a little off centre and uneven in size and tone.
    const PagePoint c{centre.x + rng.uniform(-3.0, 3.0), centre.y + rng.uniform(-3.0, 3.0)};
    const cv::Size axes(int(w * 0.5 * rng.uniform(0.85, 1.02)), int(h * 0.5 * rng.uniform(0.85, 1.02)));
    const double tone = rng.uniform(80.0, 110.0);
    const cv::Rect box(px(c) - cv::Point(axes.width + 1, axes.height + 1),
                       cv::Size(2 * axes.width + 3, 2 * axes.height + 3));
    const cv::Rect clipped = box & cv::Rect(0, 0, page.cols, page.rows);
    if (clipped.empty()) return;
    cv::Mat mask(clipped.size(), CV_8UC1, cv::Scalar(0));
    cv::ellipse(mask, px(c) - clipped.tl(), axes, rng.uniform(-10.0, 10.0), 0, 360, cv::Scalar(255), cv::FILLED,
                cv::LINE_8);
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x)
            if (mask.at<uchar>(y, x)) {
                uchar& ink = page.at<uchar>(clipped.y + y, clipped.x + x);
                ink = cv::saturate_cast<uchar>(std::min<double>(tone + rng.gaussian(18.0), ink));
            }
}

PagePoint scannerQrOrigin()
{
    const sheet::Cell c = sheet::qrTopLeftCell();
    const PagePoint centre = scannerInkPoint(scanner::cellCentre(c.column, c.row + 2));
    return {centre.x - scanner::columnPitch() / 2, centre.y - scanner::rowPitch() / 2};
}

cv::Mat renderScannerFormPage()
{
    const cv::Size size = pageSizeAtDpi(scanner::kPage, kPageDpi);
    cv::Mat page(size, CV_8UC1, cv::Scalar(255));

    for (const PagePoint& model : scanner::kCornerSquares) {
        const PagePoint c = scannerInkPoint(model);
        const double half = scanner::kCornerSquareSide / 2;
        cv::rectangle(page, px({c.x - half, c.y - half}), px({c.x + half - 1, c.y + half - 1}), cv::Scalar(0),
                      cv::FILLED);
    }
    const int t = int(scanner::kFrameThickness);
    const cv::Point frameTl = px(scannerInkPoint({scanner::kFrameLeft, scanner::kFrameTop}));
    const cv::Point frameBr = px(scannerInkPoint({scanner::kFrameRight, scanner::kFrameBottom}));
    const cv::Rect outer(frameTl, frameBr + cv::Point(1, 1));
    page(outer).setTo(cv::Scalar(0));
    page(cv::Rect(outer.x + t, outer.y + t, outer.width - 2 * t, outer.height - 2 * t)).setTo(cv::Scalar(255));

    // Header, below the band the corner search looks at.
    const PagePoint title = scannerInkPoint(scanner::cellCentre(1, 3));
    drawText(page, "ZEMBRIK  CEVAP KAGIDI", {title.x, title.y + 15}, 1.6, 3, false);
    const PagePoint name = scannerInkPoint(scanner::cellCentre(1, 5));
    drawText(page, "AD SOYAD: ................................................", {name.x, name.y + 12}, 0.9, 2, false);

    drawFieldTitle(page, "OGRENCI NO", sheet::studentWriteInCell(0).column, 7);
    for (int p = 0; p < sheet::kStudentDigits; ++p) {
        const PagePoint c = centreOf(sheet::studentWriteInCell(p));
        cv::rectangle(page, px({c.x - 22, c.y - 21}), px({c.x + 22, c.y + 21}), cv::Scalar::all(kBubbleGrey), 2);
        for (int d = 0; d <= 9; ++d)
            drawBubble(page, centreOf(sheet::studentDigitCell(p, d)), scanner::kBubbleWidth, scanner::kBubbleHeight,
                       std::string(1, char('0' + d)));
    }
    drawFieldTitle(page, "KITAPCIK", sheet::bookletCell(0).column, 7);
    for (int b = 0; b < static_cast<int>(sheet::kBooklets.size()); ++b)
        drawBubble(page, centreOf(sheet::bookletCell(b)), scanner::kBubbleWidth, scanner::kBubbleHeight,
                   std::string(1, sheet::kBooklets[b]));
    drawFieldTitle(page, "OTURUM", sheet::sessionCell(1).column, 7);
    for (int s = 1; s <= sheet::kSessions; ++s)
        drawBubble(page, centreOf(sheet::sessionCell(s)), scanner::kBubbleWidth, scanner::kBubbleHeight,
                   std::string(1, char('0' + s)));
    drawFieldTitle(page, "SINAV KODU", sheet::binaryDigitCell(0, 0).column, 7);
    for (int p = 0; p < sheet::kInstanceDigits + sheet::kFormIdDigits; ++p)
        for (int d = 0; d <= 9; ++d)
            drawBubble(page, centreOf(sheet::binaryDigitCell(p, d)), scanner::kBubbleWidth, scanner::kBubbleHeight,
                       std::string(1, char('0' + d)));

    drawFieldTitle(page, "CEVAPLAR", 1, 35);
    for (int q = 1; q <= sheet::kQuestionCount; ++q) {
        const PagePoint label =
            scannerInkPoint(scanner::cellCentre(sheet::questionLabelColumn(q), sheet::questionRow(q)));
        drawText(page, std::to_string(q), label, 0.7, 2, true);
        for (int i = 0; i < static_cast<int>(sheet::kAnswerLetters.size()); ++i)
            drawBubble(page, centreOf(sheet::questionChoiceCell(q, i)), scanner::kBubbleWidth, scanner::kBubbleHeight,
                       std::string(1, sheet::kAnswerLetters[i]));
    }
    return page;
}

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
    if (marks.instanceId >= 0) {
        char code[16];
        std::snprintf(code, sizeof code, "%06d%02d", marks.instanceId, marks.formId);
        for (int p = 0; p < sheet::kInstanceDigits + sheet::kFormIdDigits; ++p)
            drawMark(page300, centreOf(sheet::binaryDigitCell(p, code[p] - '0')), w, h, style, rng);
    }
}

void drawScannerQr(cv::Mat& page300, const std::string& text)
{
    const cv::Mat qr = qrImage(text, kQrModule);
    const cv::Point origin = px(scannerQrOrigin());
    const cv::Rect where(origin, qr.size());
    // Beyond 420 px the code would run into the corner square's column and the exam-code area.
    if (qr.cols > 420 || (where & cv::Rect(0, 0, page300.cols, page300.rows)) != where)
        throw std::invalid_argument("QR text too long for its place on the sheet");
    qr.copyTo(page300(where));
}

} // namespace zembrik::sheetgen
