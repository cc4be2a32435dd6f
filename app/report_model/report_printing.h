#pragma once
// Printing of the report on screen as a plain placement: the page's frames
// are walked in creation order, each listed class placed by its rule onto
// printer pages at s = 3 f printer pixels per screen pixel, less when the
// page is narrower than the widest frame, but never below the scale that
// keeps the type at 7 pt (more than 3 f for type that small on screen):
// then the frames wider than the paper are printed
// in column bands on following pages, as a spreadsheet prints, each band
// led by the frame's key columns (number, name); a heading and its rows
// share their bands, so every figure prints under its caption. A print target
// receives page breaks and the frames' destination rectangles; the Qt
// printer and the tests are such targets.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

enum class PrintRule { Stacked, Flowing, FlowingPairs, SectionStart, RowLimited, Banded };

struct PrintClassRule {
    std::string className;
    PrintRule rule = PrintRule::Stacked;
    // The column headings of the rows after it (the frames of one class):
    // cut into the same column bands as they are; printed again atop each
    // page flowing rows go on to, and kept on a page with the first.
    bool heading = false;
    // The frame's column bands print one under the other on its page, not
    // on the pages after it: a row that must be read whole.
    bool wrap = false;
};

struct PrintRoutine {
    int kind = 0;
    std::vector<PrintClassRule> classes;
    int margin = 200; // printer pixels per f
    const PrintClassRule* find(std::string_view className) const;
};

// The kind's routine; null for kinds that print nothing.
const PrintRoutine* PrintRoutineOf(int kind);
// The routine of a page of `kind` for an exam of `evaluation`: the score
// lists (kinds 4, 11 and 14) of a four-test national exam are made of
// frames of their own.
const PrintRoutine* PrintRoutineOf(int kind, int evaluation);

// Where a frame stands on the report page, in screen pixels.
struct PrintFrame {
    std::string className;
    int left = 0, top = 0, width = 0, height = 0;
    // The smallest reading type of the frame in screen pixels: every text
    // but the card's fill-in marks (0: none, then no minimum scale holds).
    int textPixels = 0;
    // Where a band may end (frame x, ascending): the edges between columns
    // that cut no column or cell. The last is the right edge of the content.
    std::vector<int> cuts{};
    // The key columns (number, name), repeated on each band: [keyLeft,
    // keyWidth) of the frame; keyWidth 0 when none. What stands left of the
    // number (a school's, a class's column) prints in the first band only.
    int keyWidth = 0;
    int keyLeft = 0;
    // The key's room on paper, in screen pixels.
    int keyRoom() const { return keyWidth - keyLeft; }
    // Where the frame may be split between pages (frame y, ascending): the
    // edges between its rows that cut no row, caption or picture. Without
    // one that fits, the frame waits for the next page, and one taller than
    // a page is cut where the page ends.
    std::vector<int> rowCuts{};
    // Those of the row cuts that fall between the frame's parts (a grid, a
    // picture, a caption): a split there keeps a table with its headings.
    std::vector<int> partCuts{};
    // The frame's column headings, its rows [0, headRows): printed again
    // atop each page a tree taller than a page goes on to (0: none).
    int headRows = 0;
};

// A column band of a frame (frame x): the key columns [keyLeft, keyWidth)
// at the left, then [from, to) starting at keyRoom.
struct PrintColumns {
    int keyWidth = 0;
    int keyRoom = 0;
    int from = 0, to = 0;
    int keyLeft = 0;
    friend bool operator==(const PrintColumns&, const PrintColumns&) = default;
};

struct PrintRect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const PrintRect&, const PrintRect&) = default;
};

class PrintTarget {
public:
    virtual ~PrintTarget() = default;
    virtual void newPage() = 0;
    // Draws the frame's source rows [sourceTop, sourceTop + sourceRows) into
    // `dest` (printer pixels). The whole frame has sourceRows == its height.
    virtual void drawFrame(std::size_t frame, int sourceTop, int sourceRows, const PrintRect& dest) = 0;
    // The same for a column band of a frame wider than the paper.
    virtual void drawFrameColumns(std::size_t frame, int sourceTop, int sourceRows, const PrintColumns& columns,
                                  const PrintRect& dest)
    {
        (void)columns;
        drawFrame(frame, sourceTop, sourceRows, dest);
    }
};

// The resolution factor: a positive print quality / 300 (integer
// division); 1 without a known quality. 0 means the printer cannot serve.
int PrintResolutionFactor(bool qualityKnown, int quality);

// Printer pixels per screen pixel: 3 f, or less when the widest printed
// frame would reach past the page's right margin, so every column is on the
// paper. `pageWidth` in printer pixels.
double FitPrintScale(const PrintRoutine& routine, std::span<const PrintFrame> frames, int f, int pageWidth);
// The scale printed at: `FitPrintScale` (3 f on a page that fits at it),
// but never below `MinimumPrintScale`.
double PrintScale(const PrintRoutine& routine, std::span<const PrintFrame> frames, int f, int pageWidth);

// The least scale at which the smallest type of the printed frames is 7 pt
// on paper of 300 f dots per inch (0 when no type is known).
double MinimumPrintScale(const PrintRoutine& routine, std::span<const PrintFrame> frames, int f);

// The column bands of a frame at scale `s` on paper `room` printer pixels
// wide between the margins: the whole frame (one band, from 0 to its width) when it fits; otherwise bands
// ending at its cuts, all but the first led by the key columns in
// `keyRoom` screen pixels (the widest key of the page's banded frames).
std::vector<PrintColumns> ColumnBands(const PrintFrame& frame, double s, int room, int keyRoom);

// Places every copy of the page onto the target (the job is begun and
// ended by the caller), each part that begins on a sheet of its own (a
// section, a tree) at its `PrintScale`. Page sizes in printer pixels. A
// frame of no height prints nothing; a stacked frame that would run past the
// bottom margin goes on on the next page, split at a row cut; no page is
// begun unless something is drawn on it.
void PlaceReportPrint(const PrintRoutine& routine, const std::vector<PrintFrame>& frames, int f, int pageHeight,
                      int pageWidth, int copies, PrintTarget& target);

} // namespace zembrik
