#pragma once
// The four-test national score list as worksheet rows, for every Excel
// family that writes it: the averages heading and rows, the students'
// heading and rows. Each screen row of values becomes two sheet rows, the
// values above and, smaller, the ranks or counts shown under them.

#include "platform/workbook.h"
#include "report_model/frame_model.h"

#include <cstdint>
#include <string_view>

namespace zembrik {

struct YgsSheetColumns {
    // Eleven (the six score types, the four tests, the total) or all twenty
    // (with the subsection places), as the list's columns run.
    int count = 11;
    // The first and last column of the bold and wrapped row blocks; the
    // lessons' headings end at `lastCol` in the students' heading.
    int firstCol = 1;
    int lastCol = 19;
    // Whether the text under a student's value is centred down too.
    bool centreLowerInStudentRows = false;
};

// A value with the text under it, in row r and r + 1: a figure as a number
// shown with the decimals it had, any other text ("-") as text; a score
// type only when it is positive or in words ("no score"). Nothing goes
// under a value that is not written.
void WriteValueOverText(Worksheet& s, int r, int c, bool scoreType, std::uint32_t colour, std::u16string_view value,
                        std::u16string_view below, bool centreBelow = false);

// Each writes from `row` on and returns the row after what it wrote.
int WriteYgsAveragesHeading(Worksheet& s, int row, const FrameModel& frame, const YgsSheetColumns& c);
int WriteYgsAveragesRow(Worksheet& s, int row, const FrameModel& frame, const YgsSheetColumns& c);
// Leaves one row empty above the heading.
int WriteYgsStudentHeading(Worksheet& s, int row, const FrameModel& frame, const YgsSheetColumns& c);
int WriteYgsStudentRow(Worksheet& s, int row, const FrameModel& frame, const YgsSheetColumns& c);

} // namespace zembrik
