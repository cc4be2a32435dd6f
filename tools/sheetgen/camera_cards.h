#pragma once
// The family of camera cards: one card per form-type code that the program hands the camera
// reader, each laid out from a few numbers on the same plan as card 66.
//
// A card is its black frame: the picture is the frame's outer box (so the printing's frame is the
// whole picture). Inside, from the left: the student-number columns (digit d on row d + 1), the
// booklet column (A-D on rows 1-4) when the card has one, and the answer blocks: block b holds
// questions b * blockRows + 1 to (b + 1) * blockRows, one per row, in `choices` columns. One empty
// column separates the fields; further empty columns and rows pad the grid until its columns and
// rows add up to the reader's mark count for the code. Row timing marks stand in a column one pitch
// right of the grid, column timing marks in a row below it; the frame's width against its height is
// the ratio the reader expects of the code.

#include <string>
#include <vector>

#include "sheetgen/sheet_geometry.h"

namespace zembrik::sheetgen {

struct CameraCard {
    int code = 0; // form-type code: the layout's number
    int questions = 0;
    int choices = 0;   // A.. up to E
    int blockRows = 0; // questions per block, also the row length of a key read by camera
    int studentDigits = 0;
    bool booklet = false;
    int markCount = 0;       // printed timing marks: the reader's group of the code
    double aspect = 0;       // frame width / height the reader expects
    int formCode = 0;        // the five-bit code the reader gives for the layout
    int pictureHeight = 0;   // 300-dpi picture (= frame) height
    const char* grades = ""; // who the card is for
};

// Every card of the family but 66, in file order.
const std::vector<CameraCard>& cameraCards();
// The printed-mark card: a layout number below 7, whose marks the reader
// finds by their place and counts instead of taking them as timing marks.
// Drawn like the family's cards; its layout lists the marks as printed marks.
const CameraCard& printedMarkCard();
const CameraCard& cameraCard(int code); // also the printed-mark card; throws std::out_of_range

// Grid and picture of a card.
struct CardGeometry {
    int columns = 0, rows = 0;
    int answerColumn = 0;  // first column of block 0
    int bookletColumn = 0; // 0: no booklet
    int choices = 0, blockRows = 0;
    PageSize picture;
    double left = 0, top = 0; // centre of cell (1, 1)
    double pitchX = 0, pitchY = 0;
    double bubbleWidth = 0, bubbleHeight = 0;
    double markWidth = 0, markHeight = 0;
    double frameThickness = 0;

    PagePoint cellCentre(int column, int row) const;
    PagePoint rowMarkCentre(int row) const;
    PagePoint columnMarkCentre(int column) const;
    PagePoint toFrameFraction(PagePoint p) const;
    // Cell of question q's choice i (0-based), of student digit position p's digit d, of booklet b.
    std::pair<int, int> questionCell(int q, int i) const;
    std::pair<int, int> digitCell(int p, int d) const;
    std::pair<int, int> bookletCell(int b) const;
};
CardGeometry cardGeometry(const CameraCard& card);

Layout cameraCardLayout(const CameraCard& card);

} // namespace zembrik::sheetgen
