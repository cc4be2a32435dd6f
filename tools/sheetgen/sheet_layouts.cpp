/*
 * Turns the cell arithmetic of the scanner sheet and the camera card into Layout objects: items
 * holding choices, each with a grid cell, a centre and size as fractions of the reader's frame,
 * and a value code. The small cell functions are the one place where a field's position is set;
 * the crop areas and fieldsLayout both derive from them, so moving a field there moves its choices
 * too. Each builder makes an item, fills its choices through makeChoice, and then copies it into
 * the layout. templateLayouts gathers the base grid, the strip forms and the camera cards in file
 * order, and relativeCellCentre answers position queries from the same geometry. fieldsLayout
 * shares number 70 with the base grid but is not part of that list.
 */
#include "sheetgen/sheet_geometry.h"

#include "sheetgen/camera_cards.h"
#include "sheetgen/strip_forms.h"

#include <stdexcept>
#include <string>

namespace zembrik::sheetgen {

namespace {

// Copies the item's number, mode and attachment into the choice, so these must be set on the item
// before its first choice is made; later changes to the item do not reach choices already built.
Choice makeChoice(const Item& item, int type, int gridX, int gridY, PagePoint fraction, double width, double height,
                  const std::string& label)
{
    Choice c;
    c.itemNumber = item.number;
    c.gridX = gridX;
    c.gridY = gridY;
    c.type = type;
    c.mode = item.mode;
    c.attachedMode = item.attachedMode;
    c.attachedItem = item.attachedItem;
    c.centreX = fraction.x;
    c.centreY = fraction.y;
    c.width = width;
    c.height = height;
    c.label = label;
    // Timing marks get code 1 here because choiceValueCode has no case for their types and would
    // return 0. Other types depend on the label: question 'A' gives 65 - 64 = 1, number '0' gives
    // 48 - 42 = 6.
    c.valueCode = (type == kTypeRowMark || type == kTypeColumnMark) ? 1 : choiceValueCode(label, type);
    return c;
}

// Centre and size are both divided by the same reader frame, which starts one row pitch before the
// first cell and is 64 row pitches high. Row r therefore lies at the fraction r / 64: row 1 at
// 0.015625 and row 32 at 0.5.
Choice scannerChoice(const Item& item, int type, sheet::Cell cell, const std::string& label)
{
    const scanner::ReaderFrame f = scanner::readerFrame();
    return makeChoice(item, type, cell.column, cell.row,
                      scanner::toFrameFraction(scanner::cellCentre(cell.column, cell.row)),
                      scanner::kBubbleWidth / f.width, scanner::kBubbleHeight / f.height, label);
}

// The attachment fields keep their default of 0, so every item built through here, and every
// choice made from it, is unattached.
Item makeItem(int mode, int number)
{
    Item item;
    item.mode = mode;
    item.number = number;
    return item;
}

// Valid for 0 to 9 only: the result is a single character, and a larger value would run past '9'
// in the character set.
std::string digitLabel(int d) { return std::string(1, static_cast<char>('0' + d)); }

} // namespace

// ---- fields of the scanner sheet ----

namespace sheet {

// Questions are 1-based, so 1 is subtracted before the integer division that picks the block:
// question 20 stays at column 7, question 21 moves to 13, and question 120 reaches 37, whose
// choice E falls on column 42 of 43.
int questionLabelColumn(int question) { return 7 + 6 * ((question - 1) / 20); }
int questionRow(int question) { return 41 + (question - 1) % 20; }
// Example: question 45 is in the third block, with its number at column 7 + 6 * 2 = 19 and its row
// at 41 + 44 % 20 = 45, so choice C (index 2) is at column 22, row 45.
Cell questionChoiceCell(int question, int choiceIndex)
{
    return {questionLabelColumn(question) + 1 + choiceIndex, questionRow(question)};
}
Cell studentWriteInCell(int digitPosition) { return {2 + digitPosition, 44}; }
Cell studentDigitCell(int digitPosition, int digit) { return {2 + digitPosition, 45 + digit}; }
Cell bookletCell(int bookletIndex) { return {16, 22 + bookletIndex}; }
// Sessions count from 1 while booklets count from 0, hence 21 here against 22 above; both fields
// start on row 22.
Cell sessionCell(int session) { return {18, 21 + session}; }
Cell nameLetterCell(int position, int letterIndex) { return {20 + position, 2 + letterIndex}; }
Cell binaryDigitCell(int position, int digit) { return {7 + position, 22 + digit}; }
Cell binaryWriteInCell(int position) { return {7 + position, 21}; }
// Items start at 7 so that numbers 1 to 6 stay free for the school digits, whose columns 1 to 6
// directly precede these.
int binaryItemNumber(int position) { return 7 + position; }
Cell schoolDigitCell(int position, int digit) { return {1 + position, 22 + digit}; }
Cell schoolWriteInCell(int position) { return {1 + position, 21}; }

std::vector<LabelArea> labelAreas()
{
    // Where the school models print the same data, so that one picture serves both.
    return {
        {kLabelQrCode1, 380, 920, kQrSide, kQrSide, 0, 0}, {kLabelSchoolName, 300, 275, 436, 250, 0, 0},
        {kLabelClassName, 352, 560, 600, 45, 0, 0},        {kLabelStudentName, 1130, 170, 1300, 45, 0, 0},
        {kLabelExamName, 894, 1872, 1400, 45, 0, 0},       {kLabelSectionName, 465, 2120, 1765, 42, 0, 0},
    };
}

// Returns a reference into a list that is built once and kept for the rest of the program, so
// callers may hold on to it. A reference into a fresh labelAreas() result would dangle on return.
const LabelArea& labelArea(int type)
{
    static const std::vector<LabelArea> areas = labelAreas();
    for (const LabelArea& a : areas)
        if (a.type == type) return a;
    throw std::out_of_range("the sheet has no label area of type " + std::to_string(type));
}

std::vector<CropArea> cropAreas()
{
    std::vector<CropArea> crops;
    for (int first = 1; first <= kQuestionCount; first += 20) {
        // The id counts questions from 1 within each section, so the blocks get 101, 201 and so on
        // up to 601, not the running question number.
        const int section = (first - 1) / 20 + 1;
        // For the first block the rows are 41 and 60, giving an area from (7, 40.1) to (12.5,
        // 60.5): half a cell beyond choice E and the last row, but nearly a whole cell above the
        // first.
        const double top = questionRow(first), bottom = questionRow(first + 19);
        // The top-left cell is the empty row above the block: its label lands there, clear of the bubbles.
        crops.push_back({section * 100 + 1, double(questionLabelColumn(first)), top - 0.9,
                         double(questionChoiceCell(first, 4).column) + 0.5, bottom + 0.5});
    }
    return crops;
}

std::vector<PrintPlace> printingPlaces()
{
    // Boxes reach as far as the printed texts can: a 26-point name line is about 45 px high. The
    // '@' model prints on the same places of the sheet it holds a quarter turn on its picture.
    std::vector<PrintPlace> places = {
        {"D: QR code", 380, 920, 580, 1120},
        {"D: first name", 1130, 170, 1840, 215},
        {"D: last name", 1850, 170, 2450, 215},
        {"D: class", 352, 560, 1000, 605},
        {"D: school lines", 181, 275, 736, 560},
        {"D: exam title", 894, 1872, 2440, 1917},
        {"D: section names", 465, 2120, 2230, 2162},
        {"D: student number digits 1-4", 220, 2390, 400, 2430},
        {"D: student number digits 5-6", 504, 488, 640, 528},
        {"D: sheet code digits", 169, 1238, 845, 1278},
    };
    // Label areas are stored as position and size, while a PrintPlace holds edges, so the right
    // and bottom edges are computed here. Deriving them from labelAreas() keeps this list in step
    // when an area moves.
    for (const LabelArea& a : labelAreas())
        places.push_back({"template label area", double(a.x), double(a.y), double(a.x + a.w), double(a.y + a.h)});
    return places;
}

// Item numbers are unique only within a mode: question 1, number 1, booklet 1, session 1 and
// letter 1 all exist, so a lookup needs both values, as findItem takes them. Only the question and
// number counts are raised; the mark, label and crop counts stay 0.
Layout fieldsLayout()
{
    Layout layout;
    layout.keyNumber = scanner::kLayoutNumber;
    layout.columnCount = scanner::kColumns;
    layout.rowCount = scanner::kRows;

    for (int q = 1; q <= kQuestionCount; ++q) {
        Item item = makeItem(kModeQuestion, q);
        for (int i = 0; i < static_cast<int>(kAnswerLetters.size()); ++i)
            item.choices.push_back(
                scannerChoice(item, kTypeQuestion, questionChoiceCell(q, i), std::string(1, kAnswerLetters[i])));
        layout.items.push_back(item);
        ++layout.questionCount;
    }
    for (int p = 0; p < kStudentDigits; ++p) {
        Item item = makeItem(kModeNumber, p + 1);
        for (int d = 0; d <= 9; ++d)
            item.choices.push_back(scannerChoice(item, kTypeNumber, studentDigitCell(p, d), digitLabel(d)));
        layout.items.push_back(item);
        ++layout.numberCount;
    }
    {
        Item item = makeItem(kModeSet, 1);
        for (int b = 0; b < static_cast<int>(kBooklets.size()); ++b)
            item.choices.push_back(scannerChoice(item, kTypeSet, bookletCell(b), std::string(1, kBooklets[b])));
        layout.items.push_back(item);
    }
    {
        Item item = makeItem(kModeSession, 1);
        for (int s = 1; s <= kSessions; ++s)
            item.choices.push_back(scannerChoice(item, kTypeSession, sessionCell(s), digitLabel(s)));
        layout.items.push_back(item);
    }
    // One item per letter of the name, as the field text holds one character per item.
    for (int p = 0; p < kNameLetters; ++p) {
        // The label must be the letter's whole UTF-8 string, because choiceValueCode compares it
        // with the alphabet entry by entry and some letters take two bytes. Letter index k then
        // gets code 31 + k on row 2 + k.
        Item item = makeItem(kModeLetters, p + 1);
        for (int k = 0; k < static_cast<int>(letterAlphabet().size()); ++k)
            item.choices.push_back(
                scannerChoice(item, kTypeLetter, nameLetterCell(p, k), std::string(letterAlphabet()[std::size_t(k)])));
        layout.items.push_back(item);
    }
    for (int p = 0; p < kInstanceDigits + kFormIdDigits; ++p) {
        Item item = makeItem(kModeBinary, binaryItemNumber(p));
        for (int d = 0; d <= 9; ++d)
            item.choices.push_back(scannerChoice(item, kTypeBinary, binaryDigitCell(p, d), digitLabel(d)));
        layout.items.push_back(item);
    }
    return layout;
}

// Each value is padded with zeros on the left to its field's width. Example: 123, 45, 50, 7 and 1
// give 000123, 000045, 50, 0007 and 1, joined as 0001230000455000071.
std::string codeString(int schoolId, int instanceId, int formId, int studentNumber, int session)
{
    struct Field {
        const char* name;
        int value;
        int width;
    };
    // The order of this table is the order of the digits in the string, and the widths add up to
    // its 19 characters.
    const Field fields[] = {{"school id", schoolId, 6},
                            {"instance id", instanceId, 6},
                            {"form id", formId, 2},
                            {"student number", studentNumber, 4},
                            {"session", session, 1}};
    std::string out;
    for (const Field& f : fields) {
        const std::string digits = std::to_string(f.value);
        // The sign needs its own test, since "-5" is short enough to pass the width check of most
        // fields. The width check also keeps the unsigned subtraction in the padding below from
        // wrapping round.
        if (f.value < 0 || static_cast<int>(digits.size()) > f.width)
            throw std::invalid_argument(std::string(f.name) + " does not fit " + std::to_string(f.width) +
                                        " digits: " + digits);
        out += std::string(static_cast<std::size_t>(f.width) - digits.size(), '0') + digits;
    }
    return out;
}

} // namespace sheet

// ---- template layouts ----

Layout baseLayout70()
{
    Layout layout;
    layout.keyNumber = scanner::kLayoutNumber;
    layout.columnCount = scanner::kColumns;
    layout.rowCount = scanner::kRows;
    for (int row = 1; row <= scanner::kRows; ++row) {
        // The item number is the grid row, so questionCount ends at 63. With an empty label
        // choiceValueCode would yield 0 - 64 = -64 for these cells, which is why the codes are set
        // to 0 once the row is filled.
        Item item = makeItem(kModeQuestion, row);
        for (int column = 1; column <= scanner::kColumns; ++column)
            item.choices.push_back(scannerChoice(item, kTypeQuestion, {column, row}, ""));
        // An unlabelled cell stands for no value.
        for (Choice& c : item.choices) c.valueCode = 0;
        layout.items.push_back(item);
        ++layout.questionCount;
    }
    return layout;
}

Layout cameraLayout66()
{
    using namespace camera;
    Layout layout;
    layout.keyNumber = kLayoutNumber;
    layout.columnCount = kColumns;
    layout.rowCount = kRows;
    // Counts the 18 printed marks only; the two corner entries added further down are left out,
    // although they make 20 timing items.
    layout.markCount = kColumns + kRows;

    const double bw = kBubbleWidth / kFrameWidth;
    const double bh = kBubbleHeight / kFrameHeight;
    for (int q = 1; q <= kQuestionCount; ++q) {
        Item item = makeItem(kModeQuestion, q);
        for (int i = 0; i < 5; ++i) {
            // Answers start right of the three student-number columns, so A to E fall on columns 4
            // to 8, and the question number serves directly as the grid row.
            const int column = kStudentDigits + 1 + i;
            item.choices.push_back(makeChoice(item, kTypeQuestion, column, q, toFrameFraction(cellCentre(column, q)),
                                              bw, bh, std::string(1, sheet::kAnswerLetters[i])));
        }
        layout.items.push_back(item);
        ++layout.questionCount;
    }
    for (int p = 0; p < kStudentDigits; ++p) {
        Item item = makeItem(kModeNumber, p + 1);
        for (int d = 0; d <= 9; ++d)
            item.choices.push_back(makeChoice(item, kTypeNumber, p + 1, d + 1,
                                              toFrameFraction(cellCentre(p + 1, d + 1)), bw, bh, digitLabel(d)));
        layout.items.push_back(item);
        ++layout.numberCount;
    }

    // Timing marks sit on an extra column (kColumns + 1) right of the grid and an extra row
    // (kRows + 1) below it. The corner cell where they meet holds no printed mark; its two entries
    // give the reader's nearest-line search a row for the column marks and a column for the row
    // marks, numbered past the mark counts so nothing is ever matched there.
    const int markColumn = kColumns + 1;
    const int markRow = kRows + 1;
    // Takes x from the row marks and y from the column marks, which puts the corner at (1495,
    // 1007) on the card, or about (0.927, 0.912) of the frame.
    const PagePoint corner{rowMarkCentre(1).x, columnMarkCentre(1).y};
    const double rw = kRowMarkWidth / kFrameWidth, rh = kRowMarkHeight / kFrameHeight;
    const double cw = kColumnMarkWidth / kFrameWidth, ch = kColumnMarkHeight / kFrameHeight;
    // Runs one past the printed marks: rows 1 to 10 are real and row 11 is the corner. The column
    // loop below ends on the same cell (9, 11), so findChoiceAtCell returns the row entry there,
    // being the first added.
    for (int row = 1; row <= markRow; ++row) {
        Item item = makeItem(kModeRowTiming, row);
        const PagePoint centre = row <= kRows ? rowMarkCentre(row) : corner;
        item.choices.push_back(makeChoice(item, kTypeRowMark, markColumn, row, toFrameFraction(centre), rw, rh, ""));
        layout.items.push_back(item);
    }
    for (int column = 1; column <= markColumn; ++column) {
        Item item = makeItem(kModeColumnTiming, column);
        const PagePoint centre = column <= kColumns ? columnMarkCentre(column) : corner;
        item.choices.push_back(makeChoice(item, kTypeColumnMark, column, markRow, toFrameFraction(centre), cw, ch, ""));
        layout.items.push_back(item);
    }
    return layout;
}

// Builds every layout anew on each call, so a caller that needs them repeatedly should keep the
// result, as relativeCellCentre does.
std::vector<Layout> templateLayouts()
{
    std::vector<Layout> layouts{baseLayout70()};
    for (const StripForm& form : stripForms()) layouts.push_back(stripLayout(form));
    layouts.push_back(cameraLayout66());
    for (const CameraCard& card : cameraCards()) layouts.push_back(cameraCardLayout(card));
    layouts.push_back(cameraCardLayout(printedMarkCard()));
    return layouts;
}

bool relativeCellCentre(int layoutNumber, int column, int row, double& fx, double& fy)
{
    if (layoutNumber == scanner::kLayoutNumber || layoutNumber == 1000) {
        // The range test is needed because cellCentre extrapolates and would return a plausible
        // point for a cell off the grid. On every false return fx and fy are left untouched.
        if (column < 1 || column > scanner::kColumns || row < 1 || row > scanner::kRows) return false;
        const PagePoint p = scanner::toFrameFraction(scanner::cellCentre(column, row));
        fx = p.x;
        fy = p.y;
        return true;
    }
    // Built on the first query for a number other than 70 or 1000 and reused afterwards.
    static const std::vector<Layout> layouts = templateLayouts();
    for (const Layout& layout : layouts) {
        if (layout.keyNumber != layoutNumber || layoutNumber == scanner::kLayoutNumber) continue;
        const Choice* c = layout.findChoiceAtCell(column, row);
        // The first layout with the requested number decides: if it lacks the cell, the search
        // ends without trying a later layout of the same number.
        if (c == nullptr) return false;
        fx = c->centreX;
        fy = c->centreY;
        return true;
    }
    return false;
}

} // namespace zembrik::sheetgen
