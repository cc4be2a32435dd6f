#pragma once
// Geometry model of Zembrik's own answer sheets: the one source from which the template file,
// the printed form pictures and the test scans are made.
//
// Page coordinates are pixels of the page drawn at 300 dpi, x to the right, y down, origin at the
// top-left corner of the page. Grid cells are 1-based (column, row). Scanner-sheet points are
// where the reader measures things; the renderer puts the ink about 4 px right of and below them
// (scannerInkPoint explains why).
//
// Scanner sheet (layout 70, A4 portrait, 2480 x 3508 px). Points of the model are on the reader's
// 2481 x 3509 reference page; the renderer puts the ink where the reader measures each point
// (scannerInkPoint and the frame edges in sheet_renderer.h explain how).
// - Four small black discs at the reader's small-mark places (438, 123), (2081, 123), (438, 3403)
//   and (2081, 3403), 62 px across (7 pixels of the reader's 290 x 410 work image, about 41 of its
//   pixels, inside its 35-49 pixel window). Their search windows reach about 250 px around each
//   place, so a sheet turned by 2 degrees or tilted by 0.015 keeps every disc in its window and in
//   the top and bottom 8 % bands, far from the band's side limits.
// - The timing frame: a black rectangle outline of 16 px whose outermost dark work-image pixels
//   are the ones nearest the reference place (157, 2057)-(2302, 3289); the reader checks every
//   sheet's corners on it and takes its corners when a small mark is lost.
// - From either landmark the reader lays the grid 6 work-image pixels left of and below the grid
//   of the reference corner squares (231, 68)...(2331, 3407): the grid corners are (179.7, 119.4)
//   ...(2279.7, 3458.4). The 63-row, 43-column grid: column j at x = 179.7 + (j - 1) * 0.0238526 *
//   2100, row i at y = 119.4 + 0.0418994 * 3339 + (i - 1) * 0.0149759 * 3339 (a pitch of about
//   50 px both ways). The reader's frame around the grid is one row pitch wider on each side:
//   (129.7, 209.3) with 2200 x 3200 px, where the printing of generic-template sheets puts its
//   mark frame (129, 212, 2195, 3200).
// - Bubbles are 44 x 34 px ellipses. Everything printed inside the answer fields is a light grey,
//   so that a blank bubble or its letter never reads as a mark.
//
// Fields of the scanner sheet (generic template 50 on layout 70), as (column, row) cells, laid out
// around the places where the program prints a student's data on a sheet (printingPlaces):
// - student number: 4 digits in columns 2-5, digit d on row 45 + d, write-in boxes on row 44;
// - exam code: six instance-id digits and two form-id digits (the reader's BINARY items 7-14) in
//   columns 7-14, digit d on row 22 + d, write-in boxes on row 21; the form id is 50;
// - booklet A-D: column 16, rows 22-25; session 1-6: column 18, rows 22-27;
// - name: 11 letters in columns 20-30, letter k of the alphabet on row 2 + k (LETTERS item 2);
// - QR code: the 200 x 200 px square at (380, 920);
// - questions 1-120 in six blocks of 20 rows (rows 41-60): block b has its number column at
//   7 + 6b and choices A-E in the five columns after it.
//
// Camera card (layout 66, landscape, 1700 x 1190 px): a black frame of 1510 x 1000 px (outer) with
// its top-left corner at (95, 95) and 28 px thick; width / height 1.51, the ratio the camera reader
// expects of layout 66. Inside: the 10 x 8 bubble grid (columns 150 px apart from x = 295, rows
// 78 px apart from y = 215; columns 1-3 a three-digit student number, columns 4-8 questions 1-10
// with choices A-E), 10 row timing marks in a column one pitch right of the grid and 8 column
// timing marks in a row 90 px below it. The camera reader cuts the picture to the polygon from the
// first bubble cell to the corner where that mark column and mark row meet, so the marks must lie
// right of and below the bubbles.

#include <zembrik/zembrik_web_engine.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik::sheetgen {

struct PagePoint {
    double x = 0.0;
    double y = 0.0;
};

struct PageSize {
    double width = 0.0;
    double height = 0.0;
};

// Item modes and choice types of the template file: the engine's own.
enum ItemMode : int {
    kModeNone = KEY_MODE_NONE,
    kModeQuestion = KEY_MODE_QUESTION,
    kModeNumber = KEY_MODE_NUMBER,
    kModeSet = KEY_MODE_SET,
    kModeBinary = KEY_MODE_BINARY,
    kModeRowTiming = KEY_MODE_ROW_TIMING,
    kModeColumnTiming = KEY_MODE_COLUMN_TIMING,
    kModeLetters = KEY_MODE_LETTERS,
    kModeSession = KEY_MODE_SESSION,
};

enum ChoiceType : int {
    kTypePrintedMark = CHOICE_TYPE_PRINTED_2,
    kTypeQuestion = CHOICE_TYPE_QUESTION,
    kTypeNumber = CHOICE_TYPE_NUMBER,
    kTypeSet = CHOICE_TYPE_SET,
    kTypeBinary = CHOICE_TYPE_BINARY,
    kTypeRowMark = CHOICE_TYPE_ROW_TIMING,
    kTypeColumnMark = CHOICE_TYPE_COLUMN_TIMING,
    kTypeLetter = CHOICE_TYPE_LETTER,
    kTypeSession = CHOICE_TYPE_SESSION,
};

struct Choice {
    int itemNumber = 0;
    int gridX = 0;
    int gridY = 0;
    int type = 0;
    int mode = 0;
    int attachedMode = 0;
    int attachedItem = 0;
    double centreX = 0.0; // fraction of the reader's frame width
    double centreY = 0.0; // fraction of the reader's frame height
    double width = 0.0;
    double height = 0.0;
    int valueCode = 0;
    std::string label; // at most one byte is stored in the template file
};

struct Item {
    int number = 0;
    int mode = 0;
    int attachedMode = 0;
    int attachedItem = 0;
    std::vector<Choice> choices;
};

struct Layout {
    int keyNumber = 0;
    int questionCount = 0;
    int numberCount = 0;
    int markCount = 0;
    int columnCount = 0;
    int rowCount = 0;
    int labelCount = 0;
    int cropCount = 0;
    std::vector<Item> items;

    const Choice* findChoiceAtCell(int gridX, int gridY) const;
    const Item* findItem(int mode, int number) const;
    int choiceCount() const;
};

// Value code of a choice label as the readers index their code tables.
int choiceValueCode(const std::string& label, int choiceType);

// The 29 letters of the letter fields, in UTF-8, in the readers' order.
const std::array<std::string_view, 29>& letterAlphabet();

// ---- Scanner sheet, layout 70 --------------------------------------------------------------

namespace scanner {

inline constexpr int kLayoutNumber = 70;
inline constexpr int kColumns = 43;
inline constexpr int kRows = 63;
inline constexpr PageSize kPage{2480.0, 3508.0};

// The reader's reference page and work image.
inline constexpr double kReferenceWidth = 2481.0;
inline constexpr double kReferenceHeight = 3509.0;
inline constexpr double kWorkWidth = 290.0;
inline constexpr double kWorkHeight = 410.0;

// Corner places in the order top-left, top-right, bottom-left, bottom-right. The reference corner
// squares fix the proportions; the grid corners are where the reader puts the sheet's corners when
// it reads it from the small marks or the timing frame (6 work pixels left and down).
inline constexpr std::array<PagePoint, 4> kSquareCorners{PagePoint{231.0, 68.0}, PagePoint{2331.0, 68.0},
                                                         PagePoint{231.0, 3407.0}, PagePoint{2331.0, 3407.0}};
inline constexpr double kGridShiftX = -6.0 * kReferenceWidth / kWorkWidth;
inline constexpr double kGridShiftY = 6.0 * kReferenceHeight / kWorkHeight;
inline constexpr std::array<PagePoint, 4> kGridCorners{
    PagePoint{231.0 + kGridShiftX, 68.0 + kGridShiftY}, PagePoint{2331.0 + kGridShiftX, 68.0 + kGridShiftY},
    PagePoint{231.0 + kGridShiftX, 3407.0 + kGridShiftY}, PagePoint{2331.0 + kGridShiftX, 3407.0 + kGridShiftY}};

// Small corner marks: the reader's places, measured on a 1785 x 2525 page.
inline constexpr double kMarkScaleX = kReferenceWidth / 1785.0;
inline constexpr double kMarkScaleY = kReferenceHeight / 2525.0;
inline constexpr std::array<PagePoint, 4> kCornerMarks{
    PagePoint{315.03 * kMarkScaleX, 88.65 * kMarkScaleY}, PagePoint{1497.18 * kMarkScaleX, 88.65 * kMarkScaleY},
    PagePoint{315.03 * kMarkScaleX, 2448.59 * kMarkScaleY}, PagePoint{1497.18 * kMarkScaleX, 2448.59 * kMarkScaleY}};
inline constexpr double kCornerMarkDiameter = 62.0;

// Timing frame: the outer corners the reader should measure.
inline constexpr double kFrameLeft = 157.0;
inline constexpr double kFrameTop = 2057.0;
inline constexpr double kFrameRight = 2302.0;
inline constexpr double kFrameBottom = 3289.0;
inline constexpr double kFrameThickness = 16.0;

inline constexpr double kBubbleWidth = 44.0;
inline constexpr double kBubbleHeight = 34.0;

double columnPitch();
double rowPitch();

// Centre of a grid cell on the page; cells outside the grid are extrapolated.
PagePoint cellCentre(int column, int row);

// The reader's frame around the grid (page pixels).
struct ReaderFrame {
    double left, top, width, height;
};
ReaderFrame readerFrame();

// Page point as fractions of the reader's frame.
PagePoint toFrameFraction(PagePoint p);

} // namespace scanner

// Where ink goes on the 300-dpi picture for a point of the scanner model. The reader measures
// marks by the mean index of their pixels on its 290 x 410 work image and compares them with
// the model's points scaled from a 2481 x 3509 page; this mapping draws every point so that the
// reader measures it where the model puts it (about 4 px right and down of the raw point).
PagePoint scannerInkPoint(PagePoint p);

// ---- Fields of our scanner answer sheet (generic template 50 on layout 70) -----------------

namespace sheet {

inline constexpr int kTemplateId = 50;
inline constexpr int kQuestionCount = 120;
inline constexpr int kStudentDigits = 4;
inline constexpr int kInstanceDigits = 6;
inline constexpr int kFormIdDigits = 2;
inline constexpr std::array<char, 5> kAnswerLetters{'A', 'B', 'C', 'D', 'E'};
inline constexpr std::array<char, 4> kBooklets{'A', 'B', 'C', 'D'};
inline constexpr int kSessions = 6;

// Cells of each field.
int questionLabelColumn(int question);
int questionRow(int question);
struct Cell {
    int column;
    int row;
};
Cell questionChoiceCell(int question, int choiceIndex);
Cell studentDigitCell(int digitPosition, int digit); // position 0..3 from the left
Cell bookletCell(int bookletIndex);                  // 0..3 for A..D
Cell sessionCell(int session);                       // 1..6
Cell binaryDigitCell(int position, int digit);       // position 0..7: six instance digits, two form-id digits
int binaryItemNumber(int position);                  // items 7..14 carry the form id digits
Cell studentWriteInCell(int digitPosition);
Cell binaryWriteInCell(int position);
// The school models also carry the school id in the exam code: six more digit columns left of
// the instance's, items 1-6, so that the whole 14-digit sheet code has its bubbles.
inline constexpr int kSchoolDigits = 6;
Cell schoolDigitCell(int position, int digit); // position 0..5
Cell schoolWriteInCell(int position);
inline constexpr int kNameLetters = 11;
Cell nameLetterCell(int position, int letterIndex); // position 0..10, letter 0..28 of the alphabet

// Label areas of the template, in pixels of the 300-dpi form picture: where the program prints the
// QR code (a 200 x 200 square from x, y) and the school, class, student and exam names.
enum LabelType : int {
    kLabelQrCode1 = 1,
    kLabelSchoolName = 5,
    kLabelClassName = 6,
    kLabelStudentName = 7,
    kLabelExamName = 8,
    kLabelSectionName = 9,
};
struct LabelArea {
    int type;
    int x, y, w, h;
    int fontSize;   // 0: the printing's own size
    int fontColour; // 0: the printing's own colour
};
std::vector<LabelArea> labelAreas();
const LabelArea& labelArea(int type); // throws std::out_of_range for a type the sheet lacks
inline constexpr int kQrSide = 200;

// Question crop areas: question id (section * 100 + question), and the area in grid columns and
// rows. Each block of 20 questions is one section and one crop, whose id names its first question:
// the printing writes a crop's label 140 px right of its top-left cell, and only the empty row
// above a block has room for it.
struct CropArea {
    int qid;
    double x1, y1, x2, y2;
};
std::vector<CropArea> cropAreas();

// The mark frame (left, top, width, height) that the printing of generic-template sheets uses on
// a portrait form picture.
inline constexpr std::array<double, 4> kPrintMarkFrame{129.0, 212.0, 2195.0, 3200.0};

// A place (pixels of the 300-dpi picture) where the program prints on the sheet when it serves as
// one of its school models, or on our template: texts, QR codes and write-in digits. No bubble may
// lie under one.
struct PrintPlace {
    const char* what;
    double left, top, right, bottom;
};
std::vector<PrintPlace> printingPlaces();

// The sheet's fields as a layout numbered 70, every choice placed on the scanner grid.
Layout fieldsLayout();

// The 19-character code string a sheet's QR code carries: school id (6 digits), exam instance
// id (6), form id (2), student number (4) and session (1). Throws std::invalid_argument when a
// value does not fit its field.
std::string codeString(int schoolId, int instanceId, int formId, int studentNumber, int session);

} // namespace sheet

// ---- Camera card, layout 66 -----------------------------------------------------------------

namespace camera {

inline constexpr int kLayoutNumber = 66;
inline constexpr int kColumns = 8;
inline constexpr int kRows = 10;
inline constexpr int kStudentDigits = 3;
inline constexpr int kQuestionCount = 10;
inline constexpr PageSize kCard{1700.0, 1190.0};
inline constexpr double kFrameLeft = 95.0;
inline constexpr double kFrameTop = 95.0;
inline constexpr double kFrameWidth = 1510.0;
inline constexpr double kFrameHeight = 1000.0;
inline constexpr double kFrameThickness = 28.0;
inline constexpr double kBubbleWidth = 56.0;
inline constexpr double kBubbleHeight = 40.0;
inline constexpr double kRowMarkWidth = 44.0;
inline constexpr double kRowMarkHeight = 30.0;
inline constexpr double kColumnMarkWidth = 30.0;
inline constexpr double kColumnMarkHeight = 44.0;

PagePoint cellCentre(int column, int row);
PagePoint rowMarkCentre(int row);
PagePoint columnMarkCentre(int column);
PagePoint toFrameFraction(PagePoint p);

} // namespace camera

// ---- Layouts of the template file -----------------------------------------------------------

// Base generic layout 70: one choice on every cell of the 63 x 43 grid, one item per grid row
// (mode QUESTION, choice type 3, no label, value code 0). Only the geometry of these choices is
// used: a generic template takes its cells' centres and sizes from them.
Layout baseLayout70();

// Camera layout 66.
Layout cameraLayout66();

// Every layout written to templeyt.tmt, in file order.
std::vector<Layout> templateLayouts();

// Centre of (layout, cell) as fractions of the reader's frame; false when the layout has no
// choice there. Layouts 70 and 1000 (the base after a template switch) share the scanner grid.
bool relativeCellCentre(int layoutNumber, int column, int row, double& fx, double& fy);

} // namespace zembrik::sheetgen
