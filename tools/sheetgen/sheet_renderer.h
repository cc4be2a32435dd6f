#pragma once
// Pictures of the scanner answer sheet (layout 70 with the fields of template 50), drawn from the
// geometry model: the blank printed form and the marks a student makes on it.

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "sheetgen/sheet_geometry.h"

namespace zembrik::sheetgen {

inline constexpr double kPageDpi = 300.0;

// What a student filled in on a sheet.
struct SheetMarks {
    std::string answers; // one character per question: A-E, or '_', '-', ' ' for none
    std::string student; // digits; shorter numbers are marked with leading zeros
    char booklet = 0;    // 'A'..'D', or 0 for none
    int session = 0;     // 1..4, or 0 for none
    int instanceId = -1; // exam instance id marked in the exam-code area; -1 leaves it empty
    int formId = sheet::kTemplateId;
    std::string name; // UTF-8 capitals of the Turkish alphabet, ' ' for none (scanner sheet only)
};

// Alphabet indexes of a name's letters, -1 for a blank; throws std::invalid_argument naming what
// the sheet's name field cannot hold.
std::vector<int> nameLetters(const std::string& name);

enum class MarkStyle { Pen, Pencil };

// Throws std::invalid_argument naming the first field that the sheet cannot hold.
void validateMarks(const SheetMarks& marks, int questionCount, int studentDigits);

// Student number as marked: `digits` characters, padded with leading zeros.
std::string paddedStudentNumber(const std::string& student, int digits);

// Blank form at 300 dpi, 8-bit grey, its timing frame's right edge where the reader should measure
// `frameRight` (reference-page pixels): the sheet's own, or that of a model whose reader expects a
// wider frame.
cv::Mat renderScannerFormPage(double frameRight = scanner::kFrameRight);

// Row timing marks of a strip-timed school model, drawn on an upright 300-dpi page of the sheet.
struct StripForm;
void drawStripMarks(cv::Mat& page300, const StripForm& form);

// The school id's digit columns of the school models' exam code, with their write-in boxes,
// drawn on an upright 300-dpi page of the sheet.
void drawSchoolCodeBubbles(cv::Mat& page300);

// Bubbles of the '@' model's sessions 5 and 6 where the printing fills them on its turned
// picture; throws std::logic_error when one would fall on something printed.
void drawUprightSessionBubbles(cv::Mat& turned300, const StripForm& form);

// Picture size of a page at `dpi`, and a 300-dpi page resized to it.
cv::Size pageSizeAtDpi(PageSize page, double dpi);
cv::Mat resizeToDpi(const cv::Mat& page300, PageSize page, double dpi);

// Draws the student's marks on a 300-dpi page of the scanner sheet.
void drawScannerMarks(cv::Mat& page300, const SheetMarks& marks, MarkStyle style, cv::RNG& rng);

// Draws the QR code of `text` in its place on a 300-dpi page of the scanner sheet.
void drawScannerQr(cv::Mat& page300, const std::string& text);

// One filled bubble centred at `centre` (page pixels) for a bubble of w x h.
void drawMark(cv::Mat& page, PagePoint centre, double w, double h, MarkStyle style, cv::RNG& rng);

// Light grey bubble outline with its label; `letterHeight` is the label's size in pixels.
void drawBubble(cv::Mat& page, PagePoint centre, double w, double h, const std::string& label,
                double letterHeight = 22.0);

// Inks of the printed parts. Bubbles and their letters, and every text in the corner marks' search
// bands, stay far lighter than any threshold the reader picks; captions elsewhere lie outside the
// answer cells and may be darker so that pupils read them easily.
inline constexpr int kBubbleGrey = 226;
inline constexpr int kBandTextGrey = 200;
inline constexpr int kCaptionGrey = 110;

// Where the QR code's top-left corner goes on the scanner sheet (picture pixels at 300 dpi): the
// template's QR label area.
PagePoint scannerQrOrigin();

// The timing frame's outer edges on the 300-dpi picture (left, top, right, bottom; the right and
// bottom ones exclusive). The reader measures the frame by its outermost dark pixels on the work
// image, which samples the 150-dpi scan every 1240/290 pixels: each edge lies in the middle of the
// span that makes the work pixel nearest the reference corner the outermost dark one.
cv::Rect2d scannerFrameEdges(double frameRight = scanner::kFrameRight);

} // namespace zembrik::sheetgen
