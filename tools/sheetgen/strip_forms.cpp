#include "sheetgen/strip_forms.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace zembrik::sheetgen {

const std::vector<StripForm>& stripForms()
{
    // '@' takes the printing's frame; at the grid's 50 px row pitch it holds the reader's row
    // count plus one pitch above and below, timing row 1 on grid row 1. The '@' timing frame
    // reaches further right, to the width its reader expects; the others keep the sheet's. The
    // other frames follow from their marks, and the printing takes that of 'D' (timing row 1 on
    // grid row 3, the name's first letter; its 58 rows reach the questions' last row, 60).
    static const std::vector<StripForm> forms = [] {
        std::vector<StripForm> f = {
            {68, 58, 43, 3, 82, 0, 2317, 0, false},
            {64, 61, 41, 1, 81, 209, 2316, 3100, true, scanner::kFrameLeft + 2171},
            {58, 56, 40, 3, 82, 0, 2317, 0, false},
            {60, 58, 10, 2, 82, 0, 2317, 0, false},
        };
        for (StripForm& form : f)
            if (form.frameHeight == 0) {
                const double first = scannerInkPoint(scanner::cellCentre(1, form.firstGridRow)).y;
                const double pitch = scannerInkPoint(scanner::cellCentre(1, form.firstGridRow + 1)).y - first;
                // The reader spans (rows + 1) / 2 steps either side of the marks' mean row: for an
                // even count that is half a pitch beyond the first and the last mark.
                const int half = (form.rows + 1) / 2;
                form.frameTop = std::round(first + ((form.rows - 1) / 2.0 - half) * pitch);
                form.frameHeight = std::round(2 * half * pitch);
            }
        return f;
    }();
    return forms;
}

const StripForm& stripForm(int code)
{
    for (const StripForm& f : stripForms())
        if (f.code == code) return f;
    throw std::out_of_range("no strip-timed model with code " + std::to_string(code));
}

PagePoint stripMarkCentre(const StripForm& form, int row)
{
    return {form.frameLeft, scannerInkPoint(scanner::cellCentre(1, form.firstGridRow + row - 1)).y};
}

std::vector<sheet::Cell> stripColumnCells(const StripForm& form)
{
    std::vector<sheet::Cell> cells;
    const int n = form.rows;
    for (int j = 0; j < form.columns; ++j) {
        const int column = j + 1;
        switch (form.code) {
        case 'D':
            cells.push_back({column, j <= 13 ? 20 : j == 14 ? n : 29});
            break;
        case '@':
            cells.push_back({column, j == 0 ? 29 : 61});
            break;
        case ':':
            cells.push_back({column, j <= 9 ? 20 : (j == 10 || j == 25) ? n : 29});
            break;
        case '<':
            cells.push_back({column, n});
            break;
        default:
            throw std::logic_error("no column cells for code " + std::to_string(form.code));
        }
    }
    return cells;
}

Layout stripLayout(const StripForm& form)
{
    const Layout fields = sheet::fieldsLayout();
    Layout layout;
    layout.keyNumber = form.code;
    layout.columnCount = form.columns;
    layout.rowCount = form.rows;
    const double bw = scanner::kBubbleWidth / form.frameWidth, bh = scanner::kBubbleHeight / form.frameHeight;
    auto place = [&](Choice& c, int gridColumn, int gridRow) {
        const PagePoint ink = scannerInkPoint(scanner::cellCentre(gridColumn, gridRow));
        c.centreX = (ink.x - form.frameLeft) / form.frameWidth;
        c.centreY = (ink.y - form.frameTop) / form.frameHeight;
        c.width = bw;
        c.height = bh;
    };
    for (const Item& source : fields.items) {
        Item item = source;
        item.choices.clear();
        for (Choice c : source.choices) {
            const int gridRow = c.gridY;
            c.gridY = gridRow - form.firstGridRow + 1;
            if (c.gridX > form.columns || c.gridY < 1 || c.gridY > form.rows) continue;
            place(c, c.gridX, gridRow);
            item.choices.push_back(c);
        }
        if (item.choices.empty()) continue;
        if (item.mode == kModeQuestion) ++layout.questionCount;
        if (item.mode == kModeNumber) ++layout.numberCount;
        layout.items.push_back(item);
    }
    if (carriesSchoolCode(form))
        for (int p = 0; p < sheet::kSchoolDigits; ++p) {
            Item item;
            item.number = p + 1;
            item.mode = kModeBinary;
            for (int d = 0; d <= 9; ++d) {
                const sheet::Cell cell = sheet::schoolDigitCell(p, d);
                Choice c;
                c.itemNumber = item.number;
                c.gridX = cell.column;
                c.gridY = cell.row - form.firstGridRow + 1;
                c.type = kTypeBinary;
                c.mode = kModeBinary;
                c.label = std::string(1, char('0' + d));
                c.valueCode = choiceValueCode(c.label, kTypeBinary);
                place(c, cell.column, cell.row);
                item.choices.push_back(c);
            }
            layout.items.push_back(item);
        }
    Item positions;
    positions.number = 1;
    positions.mode = kModeQuestion;
    for (const sheet::Cell& cell : stripColumnCells(form)) {
        if (layout.findChoiceAtCell(cell.column, cell.row) != nullptr) continue;
        // A printed mark to the reader: ink it finds there (a timing frame's line crossing the
        // cell) is matched and left alone, not taken for a mark it cannot read.
        Choice c;
        c.itemNumber = 0;
        c.gridX = cell.column;
        c.gridY = cell.row;
        c.type = kTypePrintedMark;
        c.mode = kModeNone;
        c.valueCode = 1;
        place(c, cell.column, cell.row + form.firstGridRow - 1);
        positions.choices.push_back(c);
    }
    if (!positions.choices.empty()) {
        // An item of its own, numbered past the questions, so that no reading counts it.
        positions.number = 0;
        positions.mode = 0;
        layout.items.push_back(positions);
    }
    return layout;
}

bool carriesSchoolCode(const StripForm& form) { return form.code == 'D' || form.code == '@'; }

std::vector<std::pair<int, PagePoint>> uprightSessionPlaces(const StripForm& form)
{
    std::vector<std::pair<int, PagePoint>> places;
    if (!form.landscape) return places;
    const Layout layout = stripLayout(form);
    const Item* sessions = layout.findItem(kModeSession, 1);
    if (sessions == nullptr) return places;
    for (const Choice& c : sessions->choices) {
        const int session = c.label.empty() ? 0 : c.label[0] - '0';
        if (session < 5) continue;
        // The printing's rule for a frame's point, left unturned.
        places.push_back({session,
                          {std::trunc(form.frameLeft + 0.5 + form.frameWidth * c.centreX),
                           std::trunc(form.frameTop + 0.5 + form.frameHeight * c.centreY)}});
    }
    return places;
}

PagePoint uprightToPicture(const StripForm& form, PagePoint upright, double pictureHeight)
{
    if (!form.landscape) return upright;
    return {upright.y, pictureHeight - upright.x};
}

} // namespace zembrik::sheetgen
