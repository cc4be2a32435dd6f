#pragma once
// Geometry model of Zembrik's own answer sheets: the one source from which the template file,
// the printed form pictures and the test scans are made.
//
// Page coordinates are pixels of the page drawn at 300 dpi, x to the right, y down, origin at the
// top-left corner of the page. Grid cells are 1-based (column, row). Scanner-sheet points are
// where the reader measures things; the renderer puts the ink about 4 px right of and below them
// (scannerInkPoint in sheet_renderer.h explains why).
//
// Scanner sheet (layout 70, A4 portrait, 2480 x 3508 px):
// - Four black corner squares of 36 x 36 px centred at (231, 68), (2331, 68), (231, 3407) and
//   (2331, 3407). The reader takes their centres as the sheet's corners and lays the grid out from
//   them, so these positions fix everything else. 36 px keeps a square between 11 and 25 pixels of
//   the reader's 290 x 410 work image while staying narrower than its 5.85-pixel limit.
// - The 63-row, 43-column grid: column j at x = 231 + (j - 1) * 0.0238526116314608 * 2100, row i at
//   y = 68 + 0.0418994326123594 * 3339 + (i - 1) * 0.0149759181781124 * 3339 (a pitch of about 50 px,
//   1/6 inch, both ways). 2100 and 3339 are the horizontal and vertical corner distances.
// - The reader's frame around the grid: one row pitch left of column 1, one pitch above row 1,
//   one pitch right of column 43 and one below row 63; choice centres and sizes are fractions of it.
// - The timing frame: a black rectangle outline 2146 x 1233 px, 16 px thick, drawn inwards. The
//   reader checks every sheet's corners on it and takes its corners when a corner square is lost.
//   In that case it moves the frame onto its reference place (157, 2057)-(2302, 3289) and lays the
//   grid out 6 work-image pixels (about 51 px here) left of and below the squares' grid; so the
//   frame sits 6 work pixels right of and above that place, at (208.3, 2005.6)-(2353.3, 3237.6),
//   and the grid read from it is the squares' grid. Its lines cross row 37, column 1 and column 43
//   and run between rows 61 and 62; no answer field uses those cells.
// - Bubbles are 44 x 34 px ellipses, small enough to stay apart at the work image's 5.85-pixel
//   pitch and large enough for a pencil. Everything printed apart from the corner squares and the
//   timing frame is light grey, so that a blank bubble or a label never reads as a mark.
//
// Fields of the scanner sheet (generic template 50 on layout 70), as (column, row) cells:
// - student number: 4 digits in columns 2-5, digit d on row 9 + d, write-in boxes on row 8;
// - booklet A-D: column 8, rows 9-12; session 1-4: column 11, rows 9-12;
// - exam code: six instance-id digits and two form-id digits (the reader's BINARY items 7-14) in
//   columns 14-21, digit d on row 9 + d; the form id is 50 for this sheet;
// - QR code: from cell (35, 3) to the right, about 290 px square;
// - questions 1-120 in six blocks of 20 rows (rows 40-59): block b has its number column at
//   2 + 7b and choices A-E in the five columns after it.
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

// ---- Scanner sheet, layout 70 --------------------------------------------------------------

namespace scanner {

inline constexpr int kLayoutNumber = 70;
inline constexpr int kColumns = 43;
inline constexpr int kRows = 63;
inline constexpr PageSize kPage{2480.0, 3508.0};

// Corner squares in the order top-left, top-right, bottom-left, bottom-right.
inline constexpr std::array<PagePoint, 4> kCornerSquares{PagePoint{231.0, 68.0}, PagePoint{2331.0, 68.0},
                                                         PagePoint{231.0, 3407.0}, PagePoint{2331.0, 3407.0}};
inline constexpr double kCornerSquareSide = 36.0;

// Timing frame, outer edges: the reference place shifted by (6, -6) pixels of the work image.
inline constexpr double kFrameShiftX = 6.0 * 2481.0 / 290.0;
inline constexpr double kFrameShiftY = -6.0 * 3509.0 / 410.0;
inline constexpr double kFrameLeft = 157.0 + kFrameShiftX;
inline constexpr double kFrameTop = 2057.0 + kFrameShiftY;
inline constexpr double kFrameRight = 2302.0 + kFrameShiftX;
inline constexpr double kFrameBottom = 3289.0 + kFrameShiftY;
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

// ---- Fields of our scanner answer sheet (generic template 50 on layout 70) -----------------

namespace sheet {

inline constexpr int kTemplateId = 50;
inline constexpr int kQuestionCount = 120;
inline constexpr int kStudentDigits = 4;
inline constexpr int kInstanceDigits = 6;
inline constexpr int kFormIdDigits = 2;
inline constexpr std::array<char, 5> kAnswerLetters{'A', 'B', 'C', 'D', 'E'};
inline constexpr std::array<char, 4> kBooklets{'A', 'B', 'C', 'D'};
inline constexpr int kSessions = 4;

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
Cell sessionCell(int session);                       // 1..4
Cell binaryDigitCell(int position, int digit);       // position 0..7: six instance digits, two form-id digits
int binaryItemNumber(int position);                  // items 7..14 carry the form id digits
Cell studentWriteInCell(int digitPosition);
Cell qrTopLeftCell();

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
