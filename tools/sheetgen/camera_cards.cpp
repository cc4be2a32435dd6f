/*
 * Turns a card's few numbers into a grid, a pixel geometry and finally the layout that describes
 * where every bubble and mark lies. cardGeometry is the centre of it: it shares out the spare
 * columns and rows, fixes the picture size and derives the pitches. The cell and mark methods of
 * CardGeometry then place things in picture pixels, and cameraCardLayout converts those places to
 * fractions of the picture. Column, row and question numbers start at 1, while choices, digits and
 * booklets count from 0.
 */
#include "sheetgen/camera_cards.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace zembrik::sheetgen {

namespace {

// Space around the grid, in pitches: the title band above row 1, the column-mark row below the
// last row, the question numbers left of column 1 and the row-mark column right of the last one.
constexpr double kTopPitches = 1.6;
// Measured from the centre of the last row to the centres of the column marks, so that row stands
// a little further off than an ordinary grid row.
constexpr double kMarkRowPitches = 1.3;
constexpr double kBottomPitches = 0.9;
constexpr double kLeftPitches = 1.7;
constexpr double kRightPitches = 0.9;
// Pixels per row for cards whose picture height is 0; the other cards get their pitch from the
// given height.
constexpr double kTargetRowPitch = 42.0;
constexpr double kCellAspect = 1.25;

// Columns the fields need without any gaps. The block count is rounded up: card 15 has 125
// questions in blocks of 25, so 5 blocks, and 4 + 1 + 5 * 5 = 30 columns. blockRows must not be
// zero.
int contentColumns(const CameraCard& c)
{
    const int blocks = (c.questions + c.blockRows - 1) / c.blockRows;
    return c.studentDigits + (c.booklet ? 1 : 0) + blocks * c.choices;
}

// The tallest field decides: ten digits need 10 rows and four booklets need 4, even where the
// answer blocks are shorter.
int contentRows(const CameraCard& c)
{
    return std::max({c.blockRows, c.studentDigits > 0 ? 10 : 0, c.booklet ? 4 : 0});
}

int separatorColumns(const CameraCard& c)
{
    // Empty columns between the number, the booklet and the answers, as far as the marks allow.
    const int spare = c.markCount - contentColumns(c) - contentRows(c);
    // Card 16 needs 14 columns and 20 rows of its 44 marks, so 10 are spare and both gaps fit.
    // Card 15 uses up all 55 and gets none.
    const int wanted = (c.studentDigits > 0 ? 1 : 0) + (c.booklet ? 1 : 0);
    return std::clamp(spare, 0, wanted);
}

} // namespace

// The table is built once, on first use, and stays constant, so references to its entries remain
// valid.
const std::vector<CameraCard>& cameraCards()
{
    // code, questions, choices, block rows, digits, booklet, marks, aspect, form code, picture
    // height (0: from the pitch), pupils.
    static const std::vector<CameraCard> cards = {
        {15, 125, 5, 25, 4, true, 55, 1.494, 12, 0, "lise, ortaokul"},
        {67, 120, 5, 20, 4, false, 54, 1.7405, 29, 1233, "tüm sınıflar"},
        {48, 160, 3, 20, 4, false, 48, 1.7405, 0, 0, "ilkokul"},
        {42, 60, 4, 20, 4, false, 36, 1.7405, 1, 0, "ortaokul"},
        {31, 100, 5, 25, 4, true, 53, 1.494, 24, 0, "lise, ortaokul"},
        {16, 60, 3, 20, 4, true, 44, 1.494, 13, 0, "ilkokul"},
        {46, 75, 3, 15, 4, false, 34, 1.7405, 2, 0, "ilkokul"},
        {40, 60, 3, 15, 4, false, 31, 1.7405, 30, 0, "ilkokul 2. sınıf"},
        {41, 60, 3, 20, 4, false, 33, 1.7405, 31, 0, "ilkokul"},
        {27, 40, 4, 20, 4, false, 32, 1.133, 11, 1452, "ortaokul"},
        {47, 40, 3, 20, 4, false, 30, 1.133, 3, 1452, "ilkokul"},
        {10, 30, 3, 10, 4, false, 25, 1.425, 10, 0, "ilkokul"},
        {19, 20, 4, 10, 4, false, 22, 2.067, 9, 796, "ortaokul"},
        {17, 20, 4, 10, 4, false, 22, 1.763, 14, 595, "ortaokul"},
        {45, 20, 5, 10, 4, false, 24, 1.763, 14, 0, "lise, ortaokul"},
        {29, 20, 4, 10, 4, false, 22, 2.176, 23, 757, "ortaokul"},
        {23, 20, 3, 10, 4, false, 20, 1.526, 18, 595, "ilkokul"},
        {30, 20, 3, 10, 4, false, 20, 2.176, 22, 757, "ilkokul"},
        {52, 160, 5, 40, 4, false, 64, 1.3935, 28, 1558, "lise"},
        {33, 160, 4, 40, 4, true, 61, 1.468, 26, 0, "lise"},
        {32, 160, 4, 40, 4, false, 60, 1.493, 20, 0, "lise, ortaokul"},
        {36, 60, 5, 20, 4, false, 39, 1.204, 17, 1370, "lise"},
        {54, 50, 5, 10, 4, false, 39, 3.52773, 5, 595, "lise"},
        {26, 30, 5, 10, 4, false, 29, 2.351, 21, 595, "lise"},
        {21, 20, 5, 10, 4, false, 27, 1.578, 16, 1045, "lise"},
        {24, 20, 5, 10, 4, false, 24, 1.763, 19, 595, "lise"},
        {44, 20, 5, 10, 4, true, 26, 1.763, 19, 0, "lise"},
        {59, 125, 5, 25, 4, false, 54, 1.7405, 27, 0, "ulusal sınavlar"},
    };
    return cards;
}

const CameraCard& printedMarkCard()
{
    // 15 columns (4 digits, a gap, two blocks of 5) and 10 rows: 25 marks.
    static const CameraCard card{3, 20, 5, 10, 4, false, 25, 1.526, 0, 595, "ortaokul"};
    return card;
}

// Looks at the printed-mark card first, then scans the table. Card 66 is not in the table, so
// asking for it ends in the exception.
const CameraCard& cameraCard(int code)
{
    if (code == printedMarkCard().code) return printedMarkCard();
    for (const CameraCard& c : cameraCards())
        if (c.code == code) return c;
    throw std::out_of_range("no camera card with code " + std::to_string(code));
}

// Settles the grid first and the pixels second, because the pitches depend on how many columns and
// rows there are. Columns and rows always add up to markCount: what one side does not get, the
// other does.
CardGeometry cardGeometry(const CameraCard& card)
{
    CardGeometry g;
    const int padding = card.markCount - contentColumns(card) - contentRows(card);
    if (padding < 0)
        throw std::logic_error("card " + std::to_string(card.code) + " needs more marks than the reader counts");
    const int separators = separatorColumns(card);
    // The marks left over pad the side whose pitch is the larger, so that neither pitch shrinks
    // far below the other: rows packed into a wide card leave timing marks too thin to find.
    const int spare = padding - separators;
    int extraColumns = 0;
    double bestSkew = 1e9;
    // Tries every split of the spare marks. Card 16 has 16 columns with its gaps, 20 rows and 8
    // spare marks; k = 8 comes closest to the wanted cell shape, giving 24 columns and 20 rows, 44
    // in all.
    for (int k = 0; k <= spare; ++k) {
        const int columns = contentColumns(card) + separators + k;
        const int rows = contentRows(card) + spare - k;
        // The full column count, not one less, is right here: it includes the step from the last
        // column to the row marks.
        const double columnPitches = kLeftPitches + columns + kRightPitches;
        const double rowPitches = kTopPitches + (rows - 1) + kMarkRowPitches + kBottomPitches;
        // Bubbles are wider than tall: a cell a quarter wider than tall is the aim.
        const double skew = std::fabs(std::log(card.aspect * rowPitches / columnPitches / kCellAspect));
        // The logarithm makes a cell twice too wide count as much as one twice too narrow. The
        // small tolerance keeps the lower k on a tie, so rounding noise does not move the grid.
        if (skew < bestSkew - 1e-9) bestSkew = skew, extraColumns = k;
    }
    g.columns = contentColumns(card) + separators + extraColumns;
    g.rows = contentRows(card) + spare - extraColumns;
    // `column` is the last column used so far. A single gap goes after the number: card 44 gets
    // booklet column 6 and answers from 7. Card 16 has two gaps, so its booklet is in 6 and its
    // answers start at 8; padding columns end up on the right.
    int column = card.studentDigits;
    int sepLeft = separators;
    if (card.studentDigits > 0 && sepLeft > 0) {
        ++column;
        --sepLeft;
    }
    if (card.booklet) {
        g.bookletColumn = ++column;
        if (sepLeft > 0) ++column;
    }
    g.answerColumn = column + 1;
    g.choices = card.choices;
    g.blockRows = card.blockRows;
    const double rowPitches = kTopPitches + (g.rows - 1) + kMarkRowPitches + kBottomPitches;
    const double columnPitches = kLeftPitches + g.columns + kRightPitches;
    double height = card.pictureHeight;
    g.frameThickness = 0;
    // Card 16 has 20 rows, which make 22.8 row pitches, so the height is 48 + 42 * 22.8, rounded
    // to 1006. The frame is then 18 thick, the width 1503 and the row pitch about 42.5.
    if (height <= 0) height = std::round(2 * 24.0 + kTargetRowPitch * rowPitches);
    // The lower limit matters for small pictures: at a height of 595 the proportion alone would
    // give 11.
    g.frameThickness = std::max(12.0, std::round(height * 0.018));
    const double width = std::round(card.aspect * height);
    g.picture = {width, height};
    // The pitches share out the inside of the frame, so its thickness must be final before this
    // point.
    g.pitchY = (height - 2 * g.frameThickness) / rowPitches;
    g.pitchX = (width - 2 * g.frameThickness) / columnPitches;
    g.left = g.frameThickness + kLeftPitches * g.pitchX;
    g.top = g.frameThickness + kTopPitches * g.pitchY;
    g.bubbleHeight = 0.62 * g.pitchY;
    // Filled, a bubble must stay well inside the reader's 1.7 limit on a mark's length over width.
    g.bubbleWidth = std::min(0.62 * g.pitchX, 1.3 * g.bubbleHeight);
    // The second bound keeps a mark's width to about 2.2 times its height when columns are far
    // apart.
    g.markWidth = std::min(0.5 * g.pitchX, 1.2 * g.pitchY);
    g.markHeight = 0.55 * g.pitchY;
    return g;
}

PagePoint CardGeometry::cellCentre(int column, int row) const
{
    return {left + (column - 1) * pitchX, top + (row - 1) * pitchY};
}

// This is the centre of the cell one column past the grid, so row marks line up exactly with their
// rows.
PagePoint CardGeometry::rowMarkCentre(int row) const { return {left + columns * pitchX, cellCentre(1, row).y}; }

PagePoint CardGeometry::columnMarkCentre(int column) const
{
    return {cellCentre(column, 1).x, top + (rows - 1 + kMarkRowPitches) * pitchY};
}

// Dividing by the picture size is enough because the frame's outer box and the picture are the
// same rectangle.
PagePoint CardGeometry::toFrameFraction(PagePoint p) const { return {p.x / picture.width, p.y / picture.height}; }

// On card 16, question 45 with choice 2 is in block 2, so its column is 8 + 2 * 3 + 2 = 16 and its
// row 44 % 20 + 1 = 5.
std::pair<int, int> CardGeometry::questionCell(int q, int i) const
{
    // Blocks follow each other without a gap: the question numbers sit between them.
    const int block = (q - 1) / blockRows;
    return {answerColumn + block * choices + i, (q - 1) % blockRows + 1};
}

std::pair<int, int> CardGeometry::digitCell(int p, int d) const { return {p + 1, d + 1}; }

// Meaningful only for a card with a booklet; otherwise the column is 0, outside the grid.
std::pair<int, int> CardGeometry::bookletCell(int b) const { return {bookletColumn, b + 1}; }

// Adds items in a fixed order: questions, number positions, booklet, then marks. Cards with a code
// below 7 leave early with their marks gathered in one item; the others get one item per timing
// mark.
Layout cameraCardLayout(const CameraCard& card)
{
    const CardGeometry g = cardGeometry(card);
    Layout layout;
    layout.keyNumber = card.code;
    layout.columnCount = g.columns;
    layout.rowCount = g.rows;
    layout.markCount = g.columns + g.rows;
    const double bw = g.bubbleWidth / g.picture.width, bh = g.bubbleHeight / g.picture.height;
    // Copies number and mode from the item, so both must be set before the first call.
    auto choice = [&](const Item& item, int type, std::pair<int, int> cell, const std::string& label) {
        Choice c;
        c.itemNumber = item.number;
        c.gridX = cell.first;
        c.gridY = cell.second;
        c.type = type;
        c.mode = item.mode;
        const PagePoint f = g.toFrameFraction(g.cellCentre(cell.first, cell.second));
        c.centreX = f.x;
        c.centreY = f.y;
        c.width = bw;
        c.height = bh;
        c.label = label;
        c.valueCode = choiceValueCode(label, type);
        return c;
    };
    for (int q = 1; q <= card.questions; ++q) {
        Item item;
        item.number = q;
        item.mode = kModeQuestion;
        for (int i = 0; i < card.choices; ++i)
            item.choices.push_back(choice(item, kTypeQuestion, g.questionCell(q, i), std::string(1, char('A' + i))));
        layout.items.push_back(item);
        ++layout.questionCount;
    }
    for (int p = 0; p < card.studentDigits; ++p) {
        Item item;
        item.number = p + 1;
        item.mode = kModeNumber;
        for (int d = 0; d <= 9; ++d)
            item.choices.push_back(choice(item, kTypeNumber, g.digitCell(p, d), std::string(1, char('0' + d))));
        layout.items.push_back(item);
        ++layout.numberCount;
    }
    if (card.booklet) {
        Item item;
        item.number = 1;
        item.mode = kModeSet;
        for (int b = 0; b < 4; ++b)
            item.choices.push_back(choice(item, kTypeSet, g.bookletCell(b), std::string(1, char('A' + b))));
        layout.items.push_back(item);
    }
    if (card.code < 7) {
        // The same marks, as printed marks of one item found by their place.
        Item marks;
        marks.number = 1;
        marks.mode = kModeNone;
        auto mark = [&](PagePoint centre, double w, double h, std::pair<int, int> cell) {
            Choice c;
            c.itemNumber = 1;
            c.gridX = cell.first;
            c.gridY = cell.second;
            c.type = kTypePrintedMark;
            c.mode = kModeNone;
            const PagePoint f = g.toFrameFraction(centre);
            c.centreX = f.x;
            c.centreY = f.y;
            c.width = w / g.picture.width;
            c.height = h / g.picture.height;
            c.valueCode = 1;
            marks.choices.push_back(c);
        };
        // Each in the cell a timing mark would have.
        for (int row = 1; row <= g.rows; ++row)
            mark(g.rowMarkCentre(row), g.markWidth, g.markHeight, {g.columns + 1, row});
        // Width and height are swapped, since the marks below the grid are the row marks turned on
        // their side.
        for (int column = 1; column <= g.columns; ++column)
            mark(g.columnMarkCentre(column), g.markHeight, g.markWidth, {column, g.rows + 1});
        layout.items.push_back(marks);
        return layout;
    }
    // Timing marks, with the corner entries of card 66 (see cameraLayout66).
    const PagePoint corner{g.rowMarkCentre(1).x, g.columnMarkCentre(1).y};
    const double rw = g.markWidth / g.picture.width, rh = g.markHeight / g.picture.height;
    // Runs one past the last row to add the corner entry, as the column loop does. The timing
    // items therefore number two more than markCount, which leaves the corners out.
    for (int row = 1; row <= g.rows + 1; ++row) {
        Item item;
        item.number = row;
        item.mode = kModeRowTiming;
        // The position set by choice() is replaced below, as the corner does not lie on a cell
        // centre: the column marks' row is 1.3 pitches down.
        Choice c = choice(item, kTypeRowMark, {g.columns + 1, row}, "");
        const PagePoint f = g.toFrameFraction(row <= g.rows ? g.rowMarkCentre(row) : corner);
        c.centreX = f.x;
        c.centreY = f.y;
        c.width = rw;
        c.height = rh;
        c.valueCode = 1;
        item.choices.push_back(c);
        layout.items.push_back(item);
    }
    for (int column = 1; column <= g.columns + 1; ++column) {
        Item item;
        item.number = column;
        item.mode = kModeColumnTiming;
        Choice c = choice(item, kTypeColumnMark, {column, g.rows + 1}, "");
        const PagePoint f = g.toFrameFraction(column <= g.columns ? g.columnMarkCentre(column) : corner);
        c.centreX = f.x;
        c.centreY = f.y;
        // rw and rh are fractions of different sides, so turning the mark means going back to
        // pixels first: rh times the picture height is markHeight, which is then divided by the
        // picture width.
        c.width = rh * g.picture.height / g.picture.width;
        c.height = rw * g.picture.width / g.picture.height;
        c.valueCode = 1;
        item.choices.push_back(c);
        layout.items.push_back(item);
    }
    return layout;
}

} // namespace zembrik::sheetgen
