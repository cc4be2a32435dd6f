#pragma once
// The scanner form types read by a column of row timing marks: the school models 'D' (68) and '@'
// (64), and ':' (58) and '<' (60). Each is our scanner sheet with the row marks of its type down
// its left edge, and a layout that places the sheet's fields in the frame those marks define.
//
// The program prints on these models through the layout of the model's code: a choice's centre,
// as a fraction of the model's fixed frame, gives the pixel of the 300-dpi picture where a
// student's digits and session are pre-filled. The frame the reader builds from the row marks
// (one row pitch above the first mark to one below the last, 271/290 of the page wide from the
// marks' centre line) is that same frame, so one layout serves the printing and a reading by the
// marks. Timing row 1 of a model is a row of the scanner grid; the fields keep their columns.
//
// The scanner reads every sheet with layout 70 and template 50 all the same: the marks lie left
// of its frame, outside its corner-search bands.

#include <utility>
#include <vector>

#include "sheetgen/sheet_geometry.h"

namespace zembrik::sheetgen {

struct StripForm {
    int code = 0;         // the model's form-type code: the layout's number
    int rows = 0;         // row timing marks the reader counts for the code
    int columns = 0;      // timing columns the reader takes from the layout
    int firstGridRow = 0; // scanner-grid row of timing row 1
    double frameLeft = 0; // the printing's frame on the upright page (300 dpi)
    double frameTop = 0;
    double frameWidth = 0;
    double frameHeight = 0;
    bool landscape = false; // the picture holds the page a quarter turn counter-clockwise
    // Right edge of the printed timing frame (reference-page pixels). The reader takes a frame
    // narrower than its model's as a squeezed scan and narrows its grid: '@' expects 2171 px.
    double timingFrameRight = scanner::kFrameRight;
};

const std::vector<StripForm>& stripForms();
const StripForm& stripForm(int code); // throws std::out_of_range

// Centre of row timing mark `row` (1-based) on the upright 300-dpi page: on the frame's left edge,
// level with the ink of its grid row.
PagePoint stripMarkCentre(const StripForm& form, int row);
inline constexpr double kStripMarkWidth = 36.0;
inline constexpr double kStripMarkHeight = 20.0;
// The first mark is twice as wide, reaching right: the reader opens the timing line on it.
inline constexpr double kStripStartMarkWidth = 2.0 * kStripMarkWidth;

// The school models 'D' and '@' carry the school id's digits in their exam code (items 1-6).
bool carriesSchoolCode(const StripForm& form);

// Where the printing fills the '@' model's sessions 5 and 6: it takes their centres as on an
// upright page, so they fall on the turned picture away from the session column. The picture
// prints a bubble of its own at each of these points of the turned picture.
std::vector<std::pair<int, PagePoint>> uprightSessionPlaces(const StripForm& form);

// Cells whose choices give the reader the column positions of a model.
std::vector<sheet::Cell> stripColumnCells(const StripForm& form);

// The sheet's fields in the model's timing grid and frame. Choices outside the grid are left out;
// where the reader takes a column position from an empty cell, a position choice (a printed mark,
// in an item of no mode that no reading counts) stands there.
Layout stripLayout(const StripForm& form);

// Where a point of the upright page lands on the model's picture (of height `pictureHeight`):
// a landscape picture holds the page a quarter turn counter-clockwise.
PagePoint uprightToPicture(const StripForm& form, PagePoint upright, double pictureHeight);

} // namespace zembrik::sheetgen
