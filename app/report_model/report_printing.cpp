#include "report_model/report_printing.h"

#include "report_model/frame_classes.h"

#include "common/readable_type.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <span>

namespace zembrik {

namespace {

using R = PrintRule;

using Rules = std::vector<PrintClassRule>;

// The rules of several pieces of a page; a class keeps its first rule.
Rules Joined(std::initializer_list<Rules> pieces)
{
    Rules out;
    for (const Rules& piece : pieces)
        for (const PrintClassRule& c : piece)
            if (std::none_of(out.begin(), out.end(),
                             [&](const PrintClassRule& o) { return o.className == c.className; }))
                out.push_back(c);
    return out;
}

// The score lists of the national four-test format.
Rules FourTestLists()
{
    return {{frame_class::kReportsHdrFrm, R::SectionStart},
            {frame_class::kYGSHeaderFrame, R::Stacked, true},
            {frame_class::kYGSAvrgFrame, R::Stacked},
            {frame_class::kYGSFooterFrame, R::Stacked, true},
            {frame_class::kYGSFrame, R::Flowing}};
}

// The combined YGS+LYS or TYT+AYT list (or the note why it has no row),
// then the cards of its students.
Rules CombinedList(bool tytAyt)
{
    namespace fc = frame_class;
    return {{tytAyt ? fc::kCombinedTYTAYTReportsHdrFrm : fc::kCombinedYGSLYSReportsHdrFrm, R::SectionStart},
            {tytAyt ? fc::kCombinedTYTAYTFooterFrame : fc::kCombinedYGSLYSFooterFrame, R::Stacked},
            {tytAyt ? fc::kCombinedTYTAYTAvrgFrame : fc::kCombinedYGSLYSAvrgFrame, R::Flowing},
            {tytAyt ? fc::kCombinedTYTAYTHeaderFrame : fc::kCombinedYGSLYSHeaderFrame, R::Stacked, true},
            {tytAyt ? fc::kCombinedTYTAYTFrame : fc::kCombinedYGSLYSFrame, R::Flowing},
            {fc::kTextItemFrm, R::Stacked},
            {fc::kStReportsHdrFrm, R::SectionStart},
            {tytAyt ? fc::kShowResultsSectionedCombinedTYTAYTFrm : fc::kShowResultsSectionedCombinedFrm, R::Stacked}};
}

std::vector<PrintRoutine> MakeRoutines()
{
    const Rules scores = {
        {frame_class::kReportsHdrFrm, R::SectionStart},    {frame_class::kScoresHeaderFrame, R::Stacked, true},
        {frame_class::kScoresAvrgFrame, R::Stacked},       {frame_class::kScoresFooterFrame, R::Stacked, true},
        {frame_class::kScoresFrame, R::Flowing},           {frame_class::kShowCSTopicResultsFrm, R::Banded},
        {frame_class::kShowCSSubsectResultsFrm, R::Banded}};
    const Rules schoolTrees = {{frame_class::kShowSchoolCompTopicResultsFrm, R::Banded},
                               {frame_class::kShowSchoolCompSubsectResultsFrm, R::Banded}};
    const Rules coordTrees = {{frame_class::kShowCoordCompTopicResultsFrm, R::Banded},
                              {frame_class::kShowCoordCompSubsectResultsFrm, R::Banded}};
    const Rules stats = {{frame_class::kReportsHdrFrm, R::Stacked}, {frame_class::kExamStatsFrame, R::Stacked}};
    const Rules difficulty = {{frame_class::kReportsHdrFrm, R::Stacked},
                              {frame_class::kQuestionDifficultyHeaderFrame, R::Stacked, true},
                              {frame_class::kQuestionDifficultyFrame, R::Flowing}};
    const Rules classAnswers = {{frame_class::kReportsHdrFrm, R::SectionStart},
                                {frame_class::kClassTextFrame, R::Stacked, true},
                                {frame_class::kClassItemsFrame2, R::Flowing}};
    const Rules cards = {{frame_class::kStReportsHdrFrm, R::SectionStart},
                         {frame_class::kShowResultsSectionedFrm, R::Stacked},
                         {frame_class::kShowResultsSectionedYGSFrm, R::Stacked},
                         {frame_class::kShowSubsectResultsFrm, R::Banded},
                         {frame_class::kShowTopicResultsFrm, R::Banded}};
    const Rules details = {{frame_class::kReportsHdrFrm, R::SectionStart},
                           {frame_class::kTextItemFrm, R::Stacked},
                           {frame_class::kTopicItemDetailHeaderFrame, R::Stacked, true},
                           {frame_class::kTopicItemDetailFrame, R::Flowing},
                           {frame_class::kTopicDetailHeaderFrame, R::Stacked, true},
                           {frame_class::kTopicDetailFrame, R::Flowing}};
    return {
        {1, {{frame_class::kReportsHdrFrm, R::Stacked}, {frame_class::kItemsFrame, R::FlowingPairs}}},
        {2, classAnswers},
        {3, cards},
        {4, scores},
        {5, {{frame_class::kReportsHdrFrm, R::SectionStart}, {frame_class::kTextItemFrm, R::Flowing}}},
        {6, stats},
        {7,
         {{frame_class::kStExamSummaryHdrFrm, R::SectionStart},
          {frame_class::kStudentExamSummaryHeaderFrame, R::Stacked, true},
          {frame_class::kStudentExamSummaryFrame, R::Flowing}},
         190},
        {8, {{frame_class::kRootReportFrame, R::Stacked}}},
        {9, {{frame_class::kSelectItemFrame, R::RowLimited}}},
        {10, difficulty},
        {11, Joined({scores, schoolTrees})},
        // The full reports: each piece from a page of its own, as their
        // title blocks open the pieces.
        {12, Joined({scores, schoolTrees, FourTestLists(), stats, difficulty, classAnswers, cards})},
        {14, Joined({scores, coordTrees})},
        {15, Joined({scores, coordTrees, FourTestLists(), stats, difficulty})},
        {16,
         {{frame_class::kReportsHdrFrm, R::SectionStart},
          {frame_class::kSchoolTextFrame, R::Stacked, true},
          {frame_class::kSchoolItemsFrame2, R::Flowing}}},
        {17, {{frame_class::kCombinedYGSLYSSelectFrame, R::RowLimited}}},
        {18, CombinedList(false)},
        {19, FourTestLists()},
        // Both combined cards, so a TYT+AYT page prints more than its titles.
        {20,
         {{frame_class::kStReportsHdrFrm, R::SectionStart},
          {frame_class::kShowResultsSectionedCombinedFrm, R::Stacked},
          {frame_class::kShowResultsSectionedCombinedTYTAYTFrm, R::Stacked}}},
        // The summary's own title block and section headers print with its rows.
        {21,
         {{frame_class::kStExamSummaryHdrFrm, R::SectionStart},
          {frame_class::kCombinedYGSLYSReportsHdrFrm, R::SectionStart},
          {frame_class::kCombinedExamSummaryHeaderFrame, R::Stacked, true, true},
          {frame_class::kCombinedExamSummaryFrame, R::Flowing, false, true}},
         190},
        // Each comparison: its title block, then each of its views from a page of its own.
        {22, Joined({{{frame_class::kReportsHdrFrm, R::SectionStart},
                      {frame_class::kShowCSSubsectResultsFrm, R::Banded},
                      {frame_class::kShowCSTopicResultsFrm, R::Banded}},
                     schoolTrees,
                     coordTrees})},
        {23, details},
        {24, details},
        // A school's list from a page of its own, its headings atop each page it goes on to.
        {25, {{frame_class::kSMSListFrame, R::Banded}}},
        {26, CombinedList(true)},
        {27, {{frame_class::kCombinedTYTAYTSelectFrame, R::RowLimited}}},
    };
}

} // namespace

const PrintClassRule* PrintRoutine::find(std::string_view className) const
{
    for (const PrintClassRule& c : classes)
        if (c.className == className) return &c;
    return nullptr;
}

const PrintRoutine* PrintRoutineOf(int kind, int evaluation)
{
    static const PrintRoutine fourTestLists{4, FourTestLists()};
    if (evaluation == 2 && (kind == 4 || kind == 11 || kind == 14)) return &fourTestLists;
    return PrintRoutineOf(kind);
}

const PrintRoutine* PrintRoutineOf(int kind)
{
    static const std::vector<PrintRoutine> routines = MakeRoutines();
    for (const PrintRoutine& r : routines)
        if (r.kind == kind) return &r;
    return nullptr;
}

int PrintResolutionFactor(bool qualityKnown, int quality)
{
    if (!qualityKnown) return 1;
    // Below 300 dots per inch, and the negative codes of quality levels, give 0.
    return quality > 0 ? quality / 300 : 0;
}

double MinimumPrintScale(const PrintRoutine& routine, std::span<const PrintFrame> frames, int f)
{
    // The readable size of 72 to the inch at 300 f dots per inch, from type
    // `textPixels` high.
    double least = 0;
    for (const PrintFrame& frame : frames)
        if (frame.textPixels > 0 && routine.find(frame.className) != nullptr)
            least = std::max(least, kReadablePoints * 300.0 * f / (72.0 * frame.textPixels));
    return least;
}

double FitPrintScale(const PrintRoutine& routine, std::span<const PrintFrame> frames, int f, int pageWidth)
{
    const double full = 3.0 * f;
    int right = 0;
    for (const PrintFrame& frame : frames)
        if (routine.find(frame.className) != nullptr) right = std::max(right, frame.left + frame.width);
    // The margin stays on both sides; a page too narrow for even that keeps the scale.
    const int room = pageWidth - 2 * routine.margin * f;
    if (right <= 0 || room <= 0 || full * right <= room) return full;
    return static_cast<double>(room) / right;
}

double PrintScale(const PrintRoutine& routine, std::span<const PrintFrame> frames, int f, int pageWidth)
{
    // Type smaller than the usual scale keeps at 7 pt raises the scale
    // even on a page that fits.
    return std::max(FitPrintScale(routine, frames, f, pageWidth), MinimumPrintScale(routine, frames, f));
}

namespace {

// Screen pixels of a band's width on the paper, frame's own left included.
int BandRoom(const PrintFrame& frame, double s, int room) { return static_cast<int>(room / s) - frame.left; }

bool Fits(const PrintFrame& frame, double s, int room)
{
    return room <= 0 || s * (frame.left + frame.width) <= room + 0.5;
}

// The key is repeated only where it leaves a third of the band to columns.
bool KeyFits(const PrintFrame& frame, int key, double s, int room)
{
    return key > 0 && 3 * key <= 2 * BandRoom(frame, s, room);
}

} // namespace

std::vector<PrintColumns> ColumnBands(const PrintFrame& frame, double s, int room, int keyRoom)
{
    if (Fits(frame, s, room)) return {{0, 0, 0, frame.width}};
    const int width = frame.cuts.empty() ? frame.width : std::min(frame.width, frame.cuts.back());
    const int bandRoom = std::max(BandRoom(frame, s, room), 1);
    const bool keyed = frame.keyWidth > 0 && frame.keyRoom() <= keyRoom && KeyFits(frame, keyRoom, s, room);
    std::vector<PrintColumns> bands;
    int x = 0;
    while (x < width) {
        const bool key = keyed && !bands.empty() && x >= frame.keyWidth;
        const int lead = key ? keyRoom : 0;
        const int limit = x + bandRoom - lead;
        int next = std::min(limit, width);
        if (limit < width) {
            // The last cut within the room; a column wider than the room is cut where the room ends.
            const auto after = std::upper_bound(frame.cuts.begin(), frame.cuts.end(), limit);
            if (after != frame.cuts.begin() && *std::prev(after) > x) next = *std::prev(after);
        }
        bands.push_back({key ? frame.keyWidth : 0, lead, x, next, key ? frame.keyLeft : 0});
        x = next;
    }
    if (bands.empty()) return {{0, 0, 0, frame.width}};
    return bands;
}

namespace {

// The last of `cuts` in (from, limit]; `from` when there is none.
int LastCut(const std::vector<int>& cuts, int from, int limit)
{
    const auto after = std::upper_bound(cuts.begin(), cuts.end(), limit);
    return after != cuts.begin() && *std::prev(after) > from ? *std::prev(after) : from;
}

// Where a part of the frame's rows from `from` that fills at most `room` of
// them ends: between the frame's parts when that still fills half the room,
// else between rows; `from` when no cut fits.
int LastRowCut(const PrintFrame& frame, int from, int room)
{
    const int part = LastCut(frame.partCuts, from, from + room);
    if (part > from && 2 * (part - from) >= room) return part;
    return LastCut(frame.rowCuts, from, from + room);
}

// Page breaks are made only when something is drawn after them, so no page
// is printed without content: a break asked for on a page that holds nothing
// yet keeps that page.
class PageBreaks {
public:
    explicit PageBreaks(PrintTarget& target) : target_(target) {}
    void newPage()
    {
        if (drawn_) pending_ = true;
    }
    PrintTarget& draw()
    {
        if (pending_) target_.newPage();
        pending_ = false;
        drawn_ = true;
        return target_;
    }

private:
    PrintTarget& target_;
    bool pending_ = false, drawn_ = false;
};

// A heading frame at `i` and the rows it heads: the printed frames of one
// class right after it, before `end`, standing at its left. Empty unless
// `i` is a heading.
std::span<const PrintFrame> HeadedRun(const PrintRoutine& routine, const std::vector<PrintFrame>& frames, std::size_t i,
                                      std::size_t end)
{
    const PrintClassRule* rule = routine.find(frames[i].className);
    if (rule == nullptr || !rule->heading || i + 1 >= end) return {};
    const PrintClassRule* rows = routine.find(frames[i + 1].className);
    if (rows == nullptr || rows->heading || rows->rule == PrintRule::SectionStart || rows->rule == PrintRule::Banded)
        return {};
    std::size_t j = i + 1;
    while (j < end && frames[j].className == frames[i + 1].className && frames[j].left == frames[i].left) ++j;
    return {frames.begin() + static_cast<std::ptrdiff_t>(i), frames.begin() + static_cast<std::ptrdiff_t>(j)};
}

// The column bands a heading and its rows are all cut into, so each caption
// prints over its column: the rows' columns decide, at the cuts every row
// shares (a row whose content ends before a cut is not cut by it), led by
// the rows' key; one band of them all when the rows' content fits the
// paper. The heading is cut there too; where that cuts one of its
// captions, the caption prints in the band holding most of it. Empty when
// every frame of the run fits the paper whole.
std::vector<PrintColumns> RunBands(std::span<const PrintFrame> run, double s, int room, int keyRoom)
{
    if (std::all_of(run.begin(), run.end(), [&](const PrintFrame& frame) { return Fits(frame, s, room); })) return {};
    const auto content = [](const PrintFrame& frame) { return frame.cuts.empty() ? frame.width : frame.cuts.back(); };
    const std::span<const PrintFrame> rows = run.subspan(1);
    const PrintFrame* widest = nullptr;
    for (const PrintFrame& row : rows)
        if (row.height > 0 && (widest == nullptr || content(row) > content(*widest))) widest = &row;
    if (widest == nullptr || widest->cuts.empty()) return {};
    // The run ends with the rows' content: a heading reaching a little past
    // it opens no band of its own.
    PrintFrame shared = *widest;
    shared.width = content(*widest);
    // Rows of one shape are alike: each shape is looked at once.
    const PrintFrame* last = widest;
    const auto cutsRow = [](const PrintFrame& row, int cut) {
        return cut >= (row.cuts.empty() ? row.width : row.cuts.back()) ||
               std::binary_search(row.cuts.begin(), row.cuts.end(), cut);
    };
    for (const PrintFrame& row : rows) {
        if (row.height <= 0 || row.cuts == last->cuts) continue;
        last = &row;
        std::erase_if(shared.cuts, [&](int cut) { return cut != content(*widest) && !cutsRow(row, cut); });
        if (shared.keyWidth > 0 && !cutsRow(row, shared.keyWidth)) shared.keyWidth = 0;
        if (shared.keyLeft > 0 && !cutsRow(row, shared.keyLeft)) shared.keyLeft = 0;
    }
    return ColumnBands(shared, s, room, keyRoom);
}

} // namespace

void PlaceReportPrint(const PrintRoutine& routine, const std::vector<PrintFrame>& frames, int f, int pageHeight,
                      int pageWidth, int copies, PrintTarget& target)
{
    const int m = routine.margin * f;
    const int room = pageWidth - 2 * m;
    // Each part of the page that begins on a sheet of its own (a section, a
    // tree) prints at its own scale, so a full report's cards are not set at
    // the size its score list's small rank rows need. The first title block
    // shares the sheet before it, and so its scale.
    std::vector<std::size_t> parts{0};
    bool sectionSeen = false;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const PrintClassRule* rule = routine.find(frames[i].className);
        if (rule == nullptr || frames[i].height <= 0) continue;
        const bool opens = rule->rule == PrintRule::Banded || (rule->rule == PrintRule::SectionStart && sectionSeen);
        if (rule->rule == PrintRule::SectionStart) sectionSeen = true;
        if (opens && i > parts.back()) parts.push_back(i);
    }
    parts.push_back(frames.size());
    // Frames wider than the paper at the least readable scale print in
    // column bands; the key columns of all of a part's take the same room,
    // so the bands of frames with the same columns line up.
    std::vector<double> scaleOf(frames.size(), 3.0 * f);
    std::vector<std::vector<PrintColumns>> bands(frames.size());
    // A title block too wide for the paper at its part's scale prints whole
    // and smaller, while its type stays 7 pt, so each caption stands by its
    // value rather than the values bands later (0: the part's scale).
    std::vector<double> ownScale(frames.size(), 0.0);
    // How many of a frame's bands print one under the other (1: none).
    std::vector<std::size_t> wrapOf(frames.size(), 1);
    for (std::size_t p = 0; p + 1 < parts.size(); ++p) {
        const std::span<const PrintFrame> part(frames.begin() + static_cast<std::ptrdiff_t>(parts[p]),
                                               frames.begin() + static_cast<std::ptrdiff_t>(parts[p + 1]));
        const double partScale = PrintScale(routine, part, f, pageWidth);
        int keyRoom = 0;
        for (const PrintFrame& frame : part)
            if (routine.find(frame.className) != nullptr && !Fits(frame, partScale, room) &&
                KeyFits(frame, frame.keyRoom(), partScale, room))
                keyRoom = std::max(keyRoom, frame.keyRoom());
        for (std::size_t i = parts[p]; i < parts[p + 1]; ++i) {
            scaleOf[i] = partScale;
            if (routine.find(frames[i].className) != nullptr)
                bands[i] = ColumnBands(frames[i], partScale, room, keyRoom);
        }
        for (std::size_t i = parts[p]; i < parts[p + 1]; ++i) {
            const PrintClassRule* rule = routine.find(frames[i].className);
            if (rule == nullptr || rule->rule != PrintRule::SectionStart || bands[i].size() < 2) continue;
            const PrintFrame& title = frames[i];
            const int content = title.cuts.empty() ? title.width : title.cuts.back();
            const double fit = static_cast<double>(room) / (title.left + content);
            if (content <= 0 || fit < MinimumPrintScale(routine, std::span(&title, 1), f)) continue;
            ownScale[i] = std::min(fit, partScale);
            bands[i] = {{0, 0, 0, content}};
        }
        for (std::size_t i = parts[p]; i < parts[p + 1]; ++i) {
            const std::span<const PrintFrame> run = HeadedRun(routine, frames, i, parts[p + 1]);
            if (run.size() < 2) continue;
            const std::vector<PrintColumns> shared = RunBands(run, partScale, room, keyRoom);
            if (shared.empty()) continue;
            for (std::size_t k = i; k < i + run.size(); ++k) bands[k] = shared;
            i += run.size() - 1;
        }
        // Bands stacked on one page while two such frames still share a
        // page; a frame of more bands prints them on pages of their own.
        bool stack = true;
        for (std::size_t i = parts[p]; i < parts[p + 1]; ++i) {
            const PrintClassRule* rule = routine.find(frames[i].className);
            if (rule == nullptr || !rule->wrap || bands[i].size() < 2) continue;
            const double tall = partScale * frames[i].height * static_cast<double>(bands[i].size());
            stack = stack && 2 * tall <= pageHeight - 2 * m;
        }
        for (std::size_t i = parts[p]; i < parts[p + 1]; ++i) {
            const PrintClassRule* rule = routine.find(frames[i].className);
            if (stack && rule != nullptr && rule->wrap && bands[i].size() > 1) wrapOf[i] = bands[i].size();
        }
    }
    // The scale of the part now placed.
    double s = 3.0 * f;
    const auto px = [&s](int screen) { return static_cast<int>(std::lround(s * screen)); };
    const auto pxOf = [&](std::size_t k, int screen) {
        return ownScale[k] > 0 ? static_cast<int>(std::lround(ownScale[k] * screen)) : px(screen);
    };
    struct Flow {
        int used = 0, origin = 0, sections = 0, pairs = 0, rows = 0;
        // The heading frame over the rows now flowing; -1 when none.
        std::ptrdiff_t heading = -1;
    };
    PageBreaks pages(target);
    // Draws frame k's rows, whole or its column band (a frame wider than the
    // paper whose content fits it is one band: up to its content).
    const auto drawPart = [&](std::size_t k, std::size_t band, int sourceTop, int sourceRows, int x, int y, int h) {
        const PrintColumns& c = bands[k][band];
        if (bands[k].size() == 1 && c.to >= frames[k].width) {
            pages.draw().drawFrame(k, sourceTop, sourceRows, {x, y, pxOf(k, frames[k].width), h});
            return;
        }
        pages.draw().drawFrameColumns(k, sourceTop, sourceRows, c, {x, y, pxOf(k, c.keyRoom + c.to - c.from), h});
    };
    // Whether the flowing frame i, `used` screen pixels down the page, goes
    // on the next page.
    // A frame whose rule stacks its column bands on one page (each pupil's
    // chart and figures together) stands as tall as they all are.
    const auto wrapped = [&](std::size_t k) { return wrapOf[k]; };
    const auto tall = [&](std::size_t k) { return frames[k].height * static_cast<int>(wrapped(k)); };
    const auto breaksBefore = [&](std::size_t i, int used) { return pageHeight - (tall(i) + 400) * f < s * used; };
    // Draws every band of a wrapped frame's rows, one under the other.
    const auto drawWrapped = [&](std::size_t k, int x, int y) {
        for (std::size_t b = 0; b < bands[k].size(); ++b)
            drawPart(k, b, 0, frames[k].height, x, y + static_cast<int>(b) * px(frames[k].height),
                     px(frames[k].height));
    };
    // Places frame i's band (when it has one) and moves the flow on.
    const auto place = [&](std::size_t i, std::size_t band, Flow& flow) {
        const PrintFrame& frame = frames[i];
        const PrintClassRule* rule = routine.find(frame.className);
        // A frame with nothing to show (a result tree without rows) prints
        // nothing and opens no page.
        if (rule == nullptr || frame.height <= 0) return;
        const bool shown = band < bands[i].size();
        const auto flowingTest = [&] {
            if (breaksBefore(i, flow.used)) {
                pages.newPage();
                flow.origin = frame.top;
                flow.used = 0;
                // The rows go on under their column headings.
                if (flow.heading < 0) return;
                const auto k = static_cast<std::size_t>(flow.heading);
                const PrintFrame& heading = frames[k];
                if (!shown || band >= bands[k].size()) return;
                if (wrapped(k) > 1)
                    drawWrapped(k, m + px(heading.left), m);
                else
                    drawPart(k, band, 0, heading.height, m + px(heading.left), m, px(heading.height));
                flow.origin = frame.top - tall(k);
                flow.used = tall(k);
            }
        };
        const auto draw = [&](int sourceTop, int sourceRows, int x, int y, int h) {
            drawPart(i, band, sourceTop, sourceRows, x, y, h);
        };
        const int h = frame.height;
        // Screen pixels the frame takes on the page.
        const int took = tall(i);
        if (rule->heading) {
            // Kept on a page with the first of its rows.
            if (i + 1 < frames.size() && flow.used > 0) {
                const PrintClassRule* next = routine.find(frames[i + 1].className);
                if (next != nullptr && (next->rule == PrintRule::Flowing || next->rule == PrintRule::FlowingPairs) &&
                    frames[i + 1].height > 0 && breaksBefore(i + 1, flow.used + took + tall(i + 1))) {
                    pages.newPage();
                    flow.origin = frame.top;
                    flow.used = 0;
                }
            }
            flow.heading = static_cast<std::ptrdiff_t>(i);
        } else if (rule->rule != PrintRule::Flowing && rule->rule != PrintRule::FlowingPairs) {
            flow.heading = -1;
        }
        switch (rule->rule) {
        case PrintRule::Stacked:
            flow.used += took;
            break;
        case PrintRule::Flowing:
            flow.used += took;
            flowingTest();
            break;
        case PrintRule::FlowingPairs:
            if (flow.pairs % 2 == 0) flow.used += h;
            ++flow.pairs;
            flowingTest();
            break;
        case PrintRule::SectionStart:
            flow.used = h;
            if (flow.sections > 0) {
                pages.newPage();
                flow.origin = frame.top;
            }
            break;
        case PrintRule::RowLimited:
            if (flow.rows > 30) {
                pages.newPage();
                flow.origin = frame.top;
                flow.rows = 0;
            }
            break;
        case PrintRule::Banded:
            if (shown) pages.newPage();
            flow.origin = frame.top;
            break;
        }
        if (rule->rule == PrintRule::SectionStart) ++flow.sections;
        if (rule->rule == PrintRule::RowLimited) ++flow.rows;
        if (ownScale[i] > 0) {
            if (shown) draw(0, h, m + pxOf(i, frame.left), m + px(frame.top - flow.origin), pxOf(i, h));
            // What follows moves up by what the smaller title leaves free.
            const int saved = h - static_cast<int>(std::lround(ownScale[i] * h / s));
            flow.origin += saved;
            flow.used -= saved;
            return;
        }
        if (!shown) return;
        if (wrapped(i) > 1 && rule->rule != PrintRule::Banded) {
            // Printed whole in the first pass; later passes leave it out.
            if (band == 0) drawWrapped(i, m + px(frame.left), m + px(frame.top - flow.origin));
            // The frames after it move down by the bands it added.
            flow.origin -= took - h;
            return;
        }
        if (rule->rule != PrintRule::Banded) {
            const int x = m + px(frame.left);
            int y = m + px(frame.top - flow.origin);
            const int bottom = pageHeight - m;
            // Only a stacked frame is placed without a test of the room left:
            // one that runs past the bottom margin goes on on the next page,
            // and the frames after it follow it there.
            if (rule->rule != PrintRule::Stacked || y + px(h) <= bottom || bottom - m < s) {
                draw(0, h, x, y, px(h));
                return;
            }
            for (int from = 0;;) {
                const int room = static_cast<int>((bottom - y) / s);
                if (h - from <= room) {
                    draw(from, h - from, x, y, px(h - from));
                    break;
                }
                // Whole rows on this page; without a cut that fits, the rest
                // waits for the next page, and is cut where the page ends only
                // when it is taller than a page.
                int to = LastRowCut(frame, from, room);
                if (to == from && y <= m) to = from + std::max(room, 1);
                if (to > from) draw(from, to - from, x, y, px(to - from));
                pages.newPage();
                flow.origin = frame.top + to;
                flow.used = h - to;
                y = m;
                from = to;
            }
            return;
        }
        const int left = 100 * f + px(frame.left);
        const int roomDown = pageHeight - 420 * f;
        int y = 200 * f + px(frame.top - flow.origin);
        if (px(h) <= roomDown || roomDown < s) {
            draw(0, h, left, y, px(h));
            return;
        }
        // In parts of a page each, split between rows, each part after the
        // first under the column headings.
        const int rows = std::max(static_cast<int>(roomDown / s), 1);
        const int head = frame.headRows > 0 && 2 * frame.headRows < rows ? frame.headRows : 0;
        for (int from = 0; from < h;) {
            int room = rows;
            if (from > 0) {
                pages.newPage();
                y = 200 * f;
                if (head > 0) {
                    draw(0, head, left, y, px(head));
                    y += px(head);
                    room -= head;
                }
            }
            int to = std::min(from + room, h);
            if (const int cut = LastRowCut(frame, from, room); to < h && cut > from) to = cut;
            draw(from, to - from, left, y, px(to - from));
            from = to;
        }
    };
    // The page runs in stretches that each begin on a page of their own (a
    // section, a tree); a stretch with frames wider than the paper is
    // printed once per column band, the later bands on the pages after it.
    const auto opensPage = [&](std::size_t i) {
        const PrintClassRule* rule = routine.find(frames[i].className);
        return rule != nullptr && (rule->rule == PrintRule::Banded || rule->rule == PrintRule::SectionStart);
    };
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0) pages.newPage();
        Flow flow;
        for (std::size_t begin = 0; begin < frames.size();) {
            std::size_t end = begin + 1;
            while (end < frames.size() && !opensPage(end)) ++end;
            s = scaleOf[begin];
            std::size_t bandCount = 1;
            for (std::size_t i = begin; i < end; ++i)
                if (wrapped(i) == 1) bandCount = std::max(bandCount, bands[i].size());
            const Flow before = flow;
            for (std::size_t i = begin; i < end; ++i) place(i, 0, flow);
            for (std::size_t band = 1; band < bandCount; ++band) {
                Flow again = before;
                pages.newPage();
                for (std::size_t i = begin; i < end; ++i) place(i, band, again);
            }
            begin = end;
        }
    }
}

} // namespace zembrik
