/*
 * Builds the frames that set an exam's subsection or topic tree beside a grid of success
 * percentages, for a student, a class with its school, all schools of a sitting, or the classes of
 * one school. Each fill function designs the frame, gets the exam's map, rolls results up into one
 * column per group, walks the map into tree nodes and lets ResultTree draw the grid. The node's
 * number in map order ties the parts together: it indexes every column's cells. The tree and its
 * info list run in parallel, and the grid holds a row per visible node, so a change of depth means
 * a redraw. Columns must be complete before that first drawing.
 */
#include "report_model/result_trees.h"

#include "report_model/answer_marks.h"
#include "report_model/build_steps.h"
#include "report_model/frame_classes.h"
#include "report_model/frame_rules.h"
#include "report_model/frame_texts.h"
#include "report_model/report_frames.h"

#include "model/exam_links.h"
#include "model/exam_lookups.h"
#include "model/id_table.h"
#include "model/record_copies.h"
#include "model/topic_maps.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "scoring/rollups.h"
#include "scoring/sheet_scoring.h"
#include "scoring/statistics_formulas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <unordered_map>

namespace zembrik {

namespace {

// The deepest map level that is walked. MapNodeCount and TreeBuilder must stop at the same level,
// or the node numbers would run past the cells counted for them; VisibleTreeNodes sizes its array
// by it too.
constexpr int kMaxLevels = 7;
constexpr int kMaxQuestions = 200;
constexpr int kLineHeight = 17;
constexpr FrameColor kGray{128, 128, 128};

std::u16string Int(int v) { return Utf8ToUtf16(std::to_string(v)); }

// The comparison frames take their texts from these same two forms; there are no separate entries
// for their own class names.
const char* FormOf(TreeMapKind k)
{
    return k == TreeMapKind::Subsections ? "ShowSubsectResultsFrm" : "ShowTopicResultsFrm";
}

// The format may use up to three %d; arguments it has no place for are ignored, which lets names
// of one, two and three ids share this. Text beyond 95 characters is cut.
std::string Named(const char* format, int a, int b = 0, int c = 0)
{
    char text[96];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// Frees the map the exam holds and puts a new one in its place, so every pointer to the old map or
// its nodes is dead after this call. The result can be null, which the callers test.
ExamTreeMap* RebuildMap(TreeMapKind k, const ListRegistry& lists, Exam* exam)
{
    if (k == TreeMapKind::Subsections) {
        if (exam->sectionMap != nullptr) FreeExamTreeMap(exam->sectionMap);
        exam->sectionMap = BuildSubsectionMap(exam);
        return exam->sectionMap;
    }
    if (exam->topicMap != nullptr) FreeExamTreeMap(exam->topicMap);
    exam->topicMap = BuildExamTopicMap(lists, exam);
    return exam->topicMap;
}

// Counts a node, its following siblings and all below them down to kMaxLevels. Two roots of which
// the first has three children give 2 + 3 = 5, the number of cells a column needs.
int MapNodeCount(const Topic* node, int level)
{
    int n = 0;
    for (; node != nullptr; node = node->next) {
        ++n;
        if (level < kMaxLevels) n += MapNodeCount(node->firstChild, level + 1);
    }
    return n;
}

using RollUpFn = RollUpList* (*)(const ExamTreeMap*, const ExamInstance*, int, const GroupRecords*);

using StudentRollUpFn = RollUpList* (*)(const ExamTreeMap*, const Eval*);

// The four roll-ups that belong to one map kind, so that a fill function picks the kind once and
// cannot mix subsection and topic figures.
struct RollUps {
    StudentRollUpFn student;
    RollUpFn cls, school, general;
};

RollUps RollUpsOf(TreeMapKind k)
{
    if (k == TreeMapKind::Subsections)
        return {RollUpSubsectsForStudent, RollUpSubsectsForClass, RollUpSubsectsForSchool, RollUpSubsectsForGeneral};
    return {RollUpTopicsForStudent, RollUpTopicsForClass, RollUpTopicsForSchool, RollUpTopicsForGeneral};
}

// The roll-up's cells, one per map node; the list is freed here.
TreeColumn ColumnOf(RollUpList* list, int nodes)
{
    auto cells = std::make_shared<std::vector<EvalTopic>>(TakeRollUpCells(list));
    // A list shorter than the map is filled up with empty cells, as every map index is later read
    // without a check: 12 nodes and a list of 9 give 12 cells. A longer list keeps its length.
    cells->resize(static_cast<std::size_t>(std::max(nodes, static_cast<int>(cells->size()))));
    TreeColumn c;
    c.present = true;
    c.cells = std::move(cells);
    return c;
}

// `key` is the id of the class or school, or the key of the general record, depending on which
// roll-up is passed.
TreeColumn ColumnOf(RollUpFn fn, const ExamTreeMap* map, const ExamInstance* instance, int key, int nodes,
                    const GroupRecords* groups)
{
    return ColumnOf(fn(map, instance, key, groups), nodes);
}

// The lookup's group records of the sitting, else ones made into `made` for
// a frame of many groups.
const GroupRecords* GroupsFor(const StudentRecordLookup* lookup, const ExamInstance* instance,
                              std::optional<GroupRecords>& made)
{
    // The result may point into `made`, so the caller's optional must live as long as the columns
    // are being rolled up.
    if (const GroupRecords* g = lookup != nullptr ? lookup->groupsIn(instance) : nullptr) return g;
    return &made.emplace(instance);
}

FrameItem Caption(std::string name, int x, int y, int w, std::u16string text)
{
    FrameItem i;
    i.name = std::move(name);
    i.type = ControlType::Label;
    i.x = x;
    i.y = y;
    i.w = w;
    i.h = 16;
    i.caption = std::move(text);
    i.font = FrameFont(13, true);
    i.transparent = true;
    return i;
}

// Pixel positions that differ between the frames; each fill function overrides what it needs. The
// heights and the tree's top hold only for a frame returned without a tree, since SizeFor replaces
// them once the nodes are known.
struct Layout {
    int frameW = 0, frameH = 835;
    int label2X = 0;
    int treeX = 3, treeY = 21, treeW = 390;
    int gridX = 0, colWidth = 43, headerH = 21;
    int trackX = 0, trackW = 79;
};

// The frame's fixed parts: labels, tree, track bar and the empty grid.
FrameModel DesignFrame(const char* className, TreeMapKind k, const Layout& l, int maxDepth)
{
    // The grid gets a name and a place but no cells here; SizeFor gives it rows and columns after
    // the tree has been walked.
    FrameModel f;
    f.className = className;
    f.w = l.frameW;
    f.h = l.frameH;
    f.add(Caption("Label1", 12, 0, 124, u"Sınav Konu Ağacı"));
    f.add(Caption("Label2", l.label2X, 0, 135, u"Gösterim  Seviyesi"));
    FrameItem tree;
    tree.name = k == TreeMapKind::Subsections ? "ExamSubsectTreeView" : "ExamTopicTreeView";
    tree.type = ControlType::Tree;
    tree.x = l.treeX;
    tree.y = l.treeY;
    tree.w = l.treeW;
    tree.h = l.frameH - l.treeY;
    tree.font = FrameFont(11);
    tree.transparent = true;
    f.add(std::move(tree));
    // The depth control: its position is the item's index, 0 to its items' count - 1.
    FrameItem track;
    track.name = "TrackBar1";
    track.type = ControlType::Label;
    track.x = l.trackX;
    track.y = 0;
    track.w = l.trackW;
    track.h = 28;
    track.transparent = true;
    // One empty item per position, 0 included: a greatest depth of 2 gives three items.
    track.items = std::vector<std::u16string>(static_cast<std::size_t>(maxDepth) + 1);
    track.itemIndex = 0;
    f.add(std::move(track));
    GridModel g;
    g.name = k == TreeMapKind::Subsections ? "SubsectResultsGrid" : "TopicResultsGrid";
    g.x = l.gridX;
    g.y = 0;
    g.font = FrameFont(11);
    f.grids.push_back(std::move(g));
    return f;
}

// Sizes the frame for the fully expanded tree: collapsing never shrinks it.
void SizeFor(FrameModel& f, int rows, int cols, int colWidth, int headerH, int gridExtra)
{
    // Row 0 is the heading, hence one row more than there are nodes. With 40 nodes and a heading
    // of 21 the grid is 21 + 40 * 17 = 701 high and the frame 710.
    GridModel& g = f.grids.front();
    g.resize(cols, rows + 1, colWidth, kLineHeight);
    g.rowHeights[0] = headerH;
    g.w = colWidth * cols + gridExtra;
    g.h = headerH + rows * kLineHeight;
    for (int r = 0; r < cols; ++r) g.cell(r, 0).font = g.font;
    f.h = std::max(headerH + rows * kLineHeight + 9, 30);
    for (FrameItem& i : f.items)
        if (i.type == ControlType::Tree) {
            // The tree starts below the heading and has the grid's row height, so each node stands
            // level with its figures.
            i.y = g.y + headerH;
            i.h = rows * kLineHeight;
        }
}

// The cell must exist, so headings are set after SizeFor. They outlast redraws, which clear from
// row 1 down.
void SetHeading(GridModel& g, int col, std::u16string text)
{
    FrameCell& c = g.cell(col, 0);
    c.text = std::move(text);
    c.hasFont = true;
    c.font = g.font;
    c.font.bold = true;
}

// Turns the map into the flat node list, parents before children. One builder must do the whole
// walk, because its counter numbers the map nodes in the order met. `set` is the booklet whose
// question numbers are listed, and `blankAfterLabel` puts a space between the question label and
// its number.
class TreeBuilder {
public:
    TreeBuilder(FrameModel& f, ResultTree& rt, const Exam* exam, int set, bool blankAfterLabel)
        : f_(f), rt_(rt), exam_(exam), set_(set), blank_(blankAfterLabel), label_(GetText("NoForm", "MiscItems", 20))
    {}

    void walk(const Topic* node, int level)
    {
        for (; node != nullptr; node = node->next) add(node, level);
    }

private:
    void add(const Topic* node, int level)
    {
        // Children below kMaxLevels are not walked, so a node at that level counts as one without
        // map children.
        const bool mapChildren = node->firstChild != nullptr && level < kMaxLevels;
        std::vector<int> questions;
        // Top-level nodes list no questions of their own; these appear from the second level down.
        if (level >= 2)
            questions = rt_.mapKind == TreeMapKind::Subsections ? QuestionsOfSubSect(exam_, node->ID, set_)
                                                                : QuestionsOfTopic(exam_, node->ID, set_);
        if (static_cast<int>(questions.size()) > kMaxQuestions) questions.resize(kMaxQuestions);
        TreeNodeModel m;
        // Map levels count from 1, the tree's from 0.
        m.level = level - 1;
        m.id = node->ID;
        m.text = std::u16string(node->Desc.view()) + u" [" + Int(node->QuestionCount) + u"]";
        TreeNodeInfo info;
        // Numbered before its children and without counting question rows: a root is 0, its first
        // child 1, and the second child 2 even when the first lists ten questions in between.
        info.mapIndex = mapIndex_++;
        info.count = node->QuestionCount;
        // Question rows count as children here, so a node with nothing but questions can still be
        // opened by ApplyDepth.
        info.hasChildren = mapChildren || !questions.empty();
        const bool topics = rt_.mapKind == TreeMapKind::Topics;
        // A topic without map children takes icon 2 at any level, while subsection nodes of the
        // first two levels keep 3 and 4 either way. Questions do not matter to the choice.
        if (level == 1)
            m.icon = topics && !mapChildren ? 2 : 3;
        else if (level == 2)
            m.icon = topics && !mapChildren ? 2 : 4;
        else
            m.icon = mapChildren ? 5 : 2;
        // Only nodes of the third level and deeper with map children change their icon when
        // opened.
        info.expandedIcon = level >= 3 && mapChildren ? 6 : m.icon;
        push(std::move(m), info);
        for (int q : questions) {
            QuestionPlace place;
            SectionOfQuestion(exam_, q, place);
            TreeNodeModel qn;
            // One deeper than the node it belongs to, whose own level is `level` - 1. The
            // questions come before the node's map children.
            qn.level = level;
            qn.text =
                label_ + (blank_ ? u" " : u"") + Int(q) + u" ( " + place.sectionName + u" " + Int(place.number) + u" )";
            qn.icon = 7;
            qn.questionNumbers = {q};
            TreeNodeInfo qi;
            // The map index of a question row means nothing, so readers must test this flag before
            // they use it.
            qi.isQuestion = true;
            qi.number = q;
            qi.expandedIcon = 7;
            push(std::move(qn), qi);
        }
        if (mapChildren) walk(node->firstChild, level + 1);
    }

    // The one place where nodes are added: both lists grow together, so index i names the same row
    // in each.
    void push(TreeNodeModel m, const TreeNodeInfo& info)
    {
        f_.tree.push_back(std::move(m));
        rt_.info.push_back(info);
    }

    FrameModel& f_;
    ResultTree& rt_;
    const Exam* exam_;
    int set_;
    bool blank_;
    std::u16string label_;
    // The number the next map node will get; question rows leave it alone.
    int mapIndex_ = 0;
};

// Sets the depth control, opens the nodes and draws the grid. The columns, their flags and the
// first percentage column must be in place by now, or the grid would be drawn without them.
void Finish(FrameModel& f, ResultTree& rt, int depth)
{
    rt.RedrawOnExpand = false;
    rt.TrackBarChange(f, depth);
}

// The first key of that booklet; null when the exam has none, and then question rows stay blank.
const AnswerKey* KeyOfSet(const Exam* exam, int set)
{
    for (const AnswerKey* k = exam->answerKeys.head; k != nullptr; k = k->next)
        if (k->Set == set) return k;
    return nullptr;
}

void Mark(GridModel& g, int col, int row, std::u16string text, FrameColor colour, FontSpec font)
{
    FrameCell& c = g.cell(col, row);
    c.text = std::move(text);
    c.hasColor = true;
    c.color = colour;
    c.hasFont = true;
    c.font = font;
}

} // namespace

// Must give the same names as DesignFrame, because the grid is looked up by name and a miss leaves
// it undrawn.
std::string ResultTree::gridName() const
{
    return mapKind == TreeMapKind::Subsections ? "SubsectResultsGrid" : "TopicResultsGrid";
}

// One pass is enough because parents come before their children: open[level] tells whether the
// latest node of that level is both shown and expanded. With an open root and a closed child, both
// are shown, and the child's questions are hidden.
std::vector<bool> VisibleTreeNodes(const FrameModel& frame)
{
    std::vector<bool> visible(frame.tree.size());
    bool open[kMaxLevels + 2] = {};
    for (std::size_t i = 0; i < frame.tree.size(); ++i) {
        // Questions under a node of the deepest map level stand at tree level 7, the greatest the
        // clamp lets through.
        const int level = std::clamp(frame.tree[i].level, 0, kMaxLevels);
        const bool v = level == 0 || open[level - 1];
        visible[i] = v;
        open[level] = v && frame.tree[i].expanded;
    }
    return visible;
}

// The height the frame needs for its visible rows, at most the full height. With a grid at 0, a
// heading of 21 and three shown rows it is 21 + 3 * 17 + 9 = 81, unless a label or the depth
// control reaches lower. A frame without tree or grid keeps its own height.
int ShownFrameHeight(const FrameModel& frame)
{
    if (frame.tree.empty() || frame.grids.empty()) return frame.h;
    const GridModel& g = frame.grids.front();
    const std::vector<bool> visible = VisibleTreeNodes(frame);
    const auto shown = static_cast<std::size_t>(std::count(visible.begin(), visible.end(), true));
    int bottom = g.y;
    for (std::size_t row = 0; row <= shown && row < g.rowHeights.size(); ++row) bottom += g.rowHeights[row];
    for (const FrameItem& item : frame.items)
        if (item.type != ControlType::Tree && item.visible) bottom = std::max(bottom, item.y + item.h);
    return std::min(frame.h, bottom + 9);
}

void ResultTree::ApplyDepth(FrameModel& frame, int d) const
{
    d = std::clamp(d, 0, maxDepth);
    // Only a change takes the nodes from the trees that share them.
    const TreeNodes& nodes = frame.tree;
    for (std::size_t i = 0; i < nodes.size() && i < info.size(); ++i) {
        if (!info[i].hasChildren) continue;
        // A depth of 2 opens levels 0 and 1, which brings level 2 into view; 0 closes everything
        // down to the roots.
        const bool open = nodes[i].level < d;
        if (nodes[i].expanded != open) frame.tree.edit(i, [open](TreeNodeModel& n) { n.expanded = open; });
    }
}

// The nodes are opened or closed before the grid is drawn, since its rows follow the visible
// nodes. The redraw flag is down when this returns, so later single expansions do not redraw until
// it is raised.
void ResultTree::TrackBarChange(FrameModel& frame, int position)
{
    position = std::clamp(position, 0, maxDepth);
    if (FrameItem* track = frame.item("TrackBar1")) track->itemIndex = position;
    RedrawOnExpand = false;
    ApplyDepth(frame, position);
    RedrawGrid(frame);
}

void ResultTree::NodeExpansionChanged(FrameModel& frame, int node, bool expanded)
{
    // A node number outside the tree is ignored. With the redraw flag down the new state is
    // recorded, but the grid keeps its old rows until the next redraw.
    if (node < 0 || node >= static_cast<int>(frame.tree.size())) return;
    frame.tree.edit(static_cast<std::size_t>(node), [expanded](TreeNodeModel& n) { n.expanded = expanded; });
    if (RedrawOnExpand) RedrawGrid(frame);
}

void ResultTree::RedrawGrid(FrameModel& frame) const
{
    GridModel* g = frame.grid(gridName());
    if (g == nullptr) return;
    // Every row below the heading is emptied first: when nodes close, fewer rows are filled, and
    // the rest would keep old figures beside no node.
    for (int r = 1; r < g->rowCount() && r < static_cast<int>(g->cells.size()); ++r)
        for (FrameCell& c : g->cells[static_cast<std::size_t>(r)]) c = FrameCell{};
    const std::vector<bool> visible = VisibleTreeNodes(frame);
    // The institution's tree has a column per school, each column's cells in
    // a block of their own, and its rows go across them all: each node's
    // ratios are worked out first, column by column, and lie side by side.
    std::vector<double> ratios;
    std::size_t nodes = 0;
    if (frameKind != TreeFrameKind::Student) {
        // The shortest present column bounds the table, so no column is read past its end.
        // SIZE_MAX stands for no present column yet and becomes 0 when there is none.
        nodes = SIZE_MAX;
        for (const TreeColumn& c : columns)
            if (c.present) nodes = std::min(nodes, c.cells->size());
        if (nodes == SIZE_MAX) nodes = 0;
        ratios.resize(nodes * columns.size());
        for (std::size_t j = 0; j < columns.size(); ++j) {
            if (!columns[j].present) continue;
            const std::vector<EvalTopic>& cells = *columns[j].cells;
            // The table is laid out node by node: with 3 columns, the ratio of node 4 in column 1
            // lies at 4 * 3 + 1 = 13.
            for (std::size_t m = 0; m < nodes; ++m)
                ratios[m * columns.size() + j] = EvalTopicSuccessRatio(cells[m], numWpt);
        }
    }
    int row = 1;
    for (std::size_t i = 0; i < frame.tree.size() && i < info.size(); ++i) {
        if (!visible[i]) continue;
        if (row >= g->rowCount()) break;
        // A row of the institution's tree holds a cell per school.
        BuildStep();
        // In the comparison frames a question row stays blank but still takes its row, so the rows
        // below remain level with the tree.
        if (info[i].isQuestion) {
            if (frameKind == TreeFrameKind::Student) FillQuestionRow(*g, row, info[i].number);
        } else {
            const auto node = static_cast<std::size_t>(info[i].mapIndex);
            // Without worked-out ratios, as in the student's frame, null is passed and FillNodeRow
            // works them out itself.
            FillNodeRow(*g, row, info[i], node < nodes ? ratios.data() + node * columns.size() : nullptr);
        }
        ++row;
    }
}

void ResultTree::FillNodeRow(GridModel& g, int row, const TreeNodeInfo& node, const double* ratios) const
{
    const int mapIndex = node.mapIndex;
    const auto cellOf = [&](const TreeColumn& c) -> const EvalTopic& {
        return (*c.cells)[static_cast<std::size_t>(mapIndex)];
    };
    if (frameKind == TreeFrameKind::Student) {
        const TreeColumn& st = columns.front();
        // Without the student's own column the whole row stays blank, group percentages included.
        if (!st.present) return;
        const EvalTopic& c = cellOf(st);
        g.cell(0, row).text = Int(EvalTopicQuestionCount(c));
        // Right, wrong and empty each add the two kinds of counts the cell keeps apart; open
        // questions have a column of their own.
        g.cell(1, row).text = Int(c.NCorr + c.NFibCorr);
        g.cell(2, row).text = Int(c.NWrong + c.NFibWrong);
        g.cell(3, row).text = Int(c.NEmpty + c.NFibEmpty);
        g.cell(4, row).text = Int(c.NOpen);
    } else {
        g.cell(0, row).text = Int(node.count);
    }
    const auto ratioOf = [&](std::size_t j) {
        return ratios != nullptr ? ratios[j] : EvalTopicSuccessRatio(cellOf(columns[j]), numWpt);
    };
    for (std::size_t j = 0; j < columns.size(); ++j) {
        const TreeColumn& col = columns[j];
        // An absent column must be skipped before its cell is touched. The student's grid without
        // general results has 8 columns, and the absent fourth one would fall on 5 + 3 = 8, past
        // the last.
        if (!col.present) continue;
        const double r = ratioOf(j);
        bool below = false;
        // `compareTo` is the index of the column to measure against, negative for none. A parent
        // that is absent leaves the figure black; one that is present but not written still
        // counts.
        if (col.compareTo >= 0) {
            const auto parent = static_cast<std::size_t>(col.compareTo);
            if (columns[parent].present) below = BelowParent(r, ratioOf(parent));
        }
        FrameCell& cell = g.cell(firstPercentColumn + static_cast<int>(j), row);
        cell.hasColor = true;
        cell.color = below ? colours::kRed : colours::kBlack;
        // The ratio is a fraction, shown as a percentage: 0.5 is passed on as 50. An unwritten
        // column gets a colour but no text.
        if (col.written) cell.text = FrameNumber(100.0 * r, 4, 2);
    }
}

// Judges the question afresh on each redraw from the exam, the key and the sheet. A missing one of
// these leaves the row blank.
void ResultTree::FillQuestionRow(GridModel& g, int row, int question) const
{
    if (exam == nullptr || sheet == nullptr || items == nullptr) return;
    const AnswerKey* key = KeyOfSet(exam, set);
    if (key == nullptr) return;
    // Questions are numbered from 1 on the frame, but judged by an index from 0.
    const AnswerMark m = MarkOfVerdict(JudgeQuestion(exam, *items, *key, *sheet, question - 1));
    const FontSpec plain = FrameFont(11, true);
    switch (m.kind) {
    case ShownMark::Right:
        // The marks go under the matching counts of the node rows: right in column 1, wrong in 2,
        // blank in 3 and credit in 4.
        Mark(g, 1, row, std::u16string(1, kTick), colours::kGreen, plain);
        break;
    case ShownMark::Wrong:
        Mark(g, 2, row, u"x", colours::kRed, plain);
        break;
    case ShownMark::Blank:
        Mark(g, 3, row, u"b", kGray, plain);
        break;
    case ShownMark::Credit: {
        FontSpec small = FrameFont(PointsToPixels(6));
        small.mark = true;
        Mark(g, 4, row, Int(m.credit), CreditTextColour(m.credit), small);
        break;
    }
    case ShownMark::None:
        break;
    }
}

// Finds what a click on a percentage should open. The result stays not found for headings, the
// count column, question rows, and columns that are absent, unwritten or not clickable; the
// student's frame has no such cells at all.
CellTarget ResultTree::ResolveCell(const FrameModel& frame, int col, int row) const
{
    CellTarget t;
    if (frameKind == TreeFrameKind::Student || col <= 0 || row <= 0) return t;
    const GridModel* g = frame.grid(gridName());
    // Node rows have their question count in column 0, so an empty text there means a question row
    // or an unused one.
    if (g == nullptr || g->text(0, row).empty()) return t;
    const std::vector<bool> visible = VisibleTreeNodes(frame);
    int seen = 0;
    std::size_t node = frame.tree.size();
    for (std::size_t i = 0; i < frame.tree.size(); ++i)
        if (visible[i] && ++seen == row) {
            node = i;
            break;
        }
    if (node >= frame.tree.size() || info[node].isQuestion) return t;
    // Columns are counted from the first percentage: with that at 1, grid column 2 is the second
    // group.
    const int j = col - firstPercentColumn;
    if (j < 0 || j >= static_cast<int>(columns.size())) return t;
    const TreeColumn& c = columns[static_cast<std::size_t>(j)];
    if (!c.present || !c.clickable || !c.written) return t;
    t.found = true;
    t.kind = drillKind();
    t.classSel = c.classSel;
    t.schoolSel = c.schoolSel;
    t.nodeId = frame.tree[node].id;
    return t;
}

// True for the two classes, subsection and topic, of each of the four frame kinds; the whole name
// must match.
bool IsResultTreeClass(std::string_view className)
{
    for (std::string_view c :
         {frame_class::kShowSubsectResultsFrm, frame_class::kShowTopicResultsFrm, frame_class::kShowCSSubsectResultsFrm,
          frame_class::kShowCSTopicResultsFrm, frame_class::kShowCoordCompSubsectResultsFrm,
          frame_class::kShowCoordCompTopicResultsFrm, frame_class::kShowSchoolCompSubsectResultsFrm,
          frame_class::kShowSchoolCompTopicResultsFrm})
        if (c == className) return true;
    return false;
}

namespace {

std::shared_ptr<ResultTree> NewTree(TreeFrameKind frameKind, TreeMapKind map, const Exam* exam,
                                    const TreeFrameOptions& options)
{
    auto rt = std::make_shared<ResultTree>();
    rt->frameKind = frameKind;
    rt->mapKind = map;
    rt->options = options;
    rt->numWpt = exam->NumWPT;
    // The greatest position of the depth control. For subsections 2 already opens the first two
    // levels.
    rt->maxDepth = map == TreeMapKind::Subsections ? 2 : kMaxLevels;
    return rt;
}

} // namespace

namespace {

// The student frame's design and texts, before its map is read.
ResultTreeFrame StudentTreeDesign(TreeMapKind map, const Exam* exam, const TreeFrameOptions& options)
{
    const bool subs = map == TreeMapKind::Subsections;
    const bool admin = ShowsGeneralResults(options.userType);
    Layout l;
    // Wider when general results are shown, for the ninth grid column.
    l.frameW = admin ? 867 : 822;
    l.label2X = subs ? 157 : 146;
    l.gridX = subs ? 397 : 395;
    l.trackX = subs ? 312 : 286;
    l.trackW = subs ? 79 : 103;
    ResultTreeFrame out;
    out.tree = NewTree(TreeFrameKind::Student, map, exam, options);
    out.frame = DesignFrame(subs ? frame_class::kShowSubsectResultsFrm : frame_class::kShowTopicResultsFrm, map, l,
                            out.tree->maxDepth);
    ApplyFrameTexts(out.frame, FormOf(map), options.userType);
    return out;
}

// The map's nodes with booklet `set`'s questions as the tree, and the grid
// sized and headed for them: what every student of that booklet shares.
void ShapeStudentTree(ResultTreeFrame& out, const Exam* exam, const ExamTreeMap* tm, int set)
{
    FrameModel& f = out.frame;
    ResultTree& rt = *out.tree;
    const TreeMapKind map = rt.mapKind;
    const bool subs = map == TreeMapKind::Subsections;
    const bool admin = ShowsGeneralResults(rt.options.userType);
    // The walk comes first, as the grid gets its row count from the number of tree nodes.
    TreeBuilder(f, rt, exam, set, true).walk(tm->firstRoot, 1);
    const int cols = admin ? 9 : 8;
    SizeFor(f, static_cast<int>(f.tree.size()), cols, 43, 21, 0);
    GridModel& g = f.grids.front();
    static constexpr int kSubWidths[] = {50, 40, 40, 36, 52, 50, 50, 43, 43};
    static constexpr int kTopicWidths[] = {50, 40, 40, 36, 36, 52, 50, 50, 43};
    // The even width given to SizeFor is replaced by one for each column, so the grid's width is
    // summed anew: nine subsection columns make 404.
    g.w = 0;
    for (int c = 0; c < cols; ++c) {
        g.colWidths[static_cast<std::size_t>(c)] = subs ? kSubWidths[c] : kTopicWidths[c];
        g.w += g.colWidths[static_cast<std::size_t>(c)];
    }
    g.colAlign.assign(static_cast<std::size_t>(cols), FrameAlign::Right);
    for (int c = 0; c <= 4; ++c) g.colAlign[static_cast<std::size_t>(c)] = FrameAlign::Centre;
    const char* form = FormOf(map);
    // The text entries are not in column order: column 4 takes entry 9 and column 5 entry 4.
    static constexpr int kEntries[] = {0, 1, 2, 3, 9, 4};
    for (int c = 0; c < 6; ++c) SetHeading(g, c, GetText(form, "ListColumn", kEntries[c]));
    // With the option off the group columns keep their place in the grid but have no heading, just
    // as their figures are left out.
    if (rt.options.showClassSchoolSuccess == 1) {
        SetHeading(g, 6, GetText(form, "ListColumn", 5));
        SetHeading(g, 7, GetText(form, "ListColumn", 6));
        if (admin) SetHeading(g, 8, GetText(form, "ListColumn", 8));
    }
    // The design width is a minimum: 397 + 404 = 801 fits in 867, so the frame keeps 867.
    f.w = std::max(f.w, g.x + g.w);
}

} // namespace

// What the cards of one exam share for one map kind. The shapes depend on the map and the options,
// the group columns also on the sitting, so mapOf drops everything and groupsOf the group columns
// alone.
struct StudentTreeCache::Kind {
    const Exam* exam = nullptr;
    const ExamTreeMap* map = nullptr;
    std::uint64_t mapRevision = 0; // of the map everything below is made from
    TreeFrameOptions options;
    std::shared_ptr<SheetItems> items; // the exam's, for the question rows
    int nodes = 0;
    std::map<std::pair<int, int>, ResultTreeFrame> shapes; // by booklet and depth
    // The group columns are of this sitting's evaluation.
    const ExamInstance* instance = nullptr;
    decltype(ExamInstance::EvaluatedRevision) evaluated = 0;
    // An empty optional remembers that the lookup failed, so a missing class or school is not
    // searched for again on each card.
    std::unordered_map<int, std::optional<TreeColumn>> classes, schools; // empty: no such class or school
    std::optional<TreeColumn> general;

    // The exam's map of kind `k`, rebuilt when it is not the one this cache
    // was made for; everything else goes with an old one.
    const ExamTreeMap* mapOf(TreeMapKind k, const ListRegistry& lists, Exam* e, const TreeFrameOptions& o)
    {
        // The cached pointer may be to a map freed since, so it is compared but not followed; the
        // revision is read through the exam's own pointer. The revision is needed because a new
        // map can get the address of the old one.
        const ExamTreeMap* inExam = k == TreeMapKind::Subsections ? e->sectionMap : e->topicMap;
        if (map != nullptr && e == exam && inExam == map && inExam->Revision == mapRevision &&
            o.userType == options.userType && o.showClassSchoolSuccess == options.showClassSchoolSuccess)
            return map;
        *this = Kind{};
        // A map that could not be built leaves `map` null, so the next call tries again.
        exam = e;
        options = o;
        map = RebuildMap(k, lists, e);
        mapRevision = map != nullptr ? map->Revision : 0;
        nodes = map != nullptr ? MapNodeCount(map->firstRoot, 1) : 0;
        return map;
    }
    void groupsOf(const ExamInstance* sitting)
    {
        // A new sitting or a new evaluation of the same one drops the group columns; the shapes
        // stay, as they hold no results. Without a sitting they are dropped on every call.
        if (sitting == instance && sitting != nullptr && sitting->EvaluatedRevision == evaluated) return;
        instance = sitting;
        evaluated = sitting != nullptr ? sitting->EvaluatedRevision : 0;
        classes.clear();
        schools.clear();
        general.reset();
    }
};

// Defined here, where Kind is complete, because the cache owns its kinds through unique_ptr.
StudentTreeCache::StudentTreeCache() = default;
StudentTreeCache::~StudentTreeCache() = default;

// Makes one student's card. With a cache, the tree and grid shape are copied from the first card
// of the same booklet and depth and the group columns are reused; without one, all is made anew.
// The exam and sheet are kept by pointer in the result and read on each redraw, so they must
// outlive it.
ResultTreeFrame FillStudentResultTree(TreeMapKind map, const ListRegistry& lists, Exam* exam,
                                      const ExamInstance* instance, const Student* student, const Scan* sheet, int left,
                                      int top, int depth, const TreeFrameOptions& options,
                                      const StudentRecordLookup* lookup, StudentTreeCache* cache)
{
    const bool subs = map == TreeMapKind::Subsections;
    const bool admin = ShowsGeneralResults(options.userType);
    StudentTreeCache::Kind* shared = nullptr;
    if (cache != nullptr) {
        std::unique_ptr<StudentTreeCache::Kind>& k = cache->kinds_[subs ? 0 : 1];
        if (k == nullptr) k = std::make_unique<StudentTreeCache::Kind>();
        shared = k.get();
    }
    const ExamTreeMap* tm = shared != nullptr ? shared->mapOf(map, lists, exam, options) : RebuildMap(map, lists, exam);
    ResultTreeFrame out;
    // Must be called after `out` is assigned, since the assignment replaces the whole frame, name
    // and position included.
    const auto label = [&] {
        FrameModel& f = out.frame;
        f.objectName = Named(subs ? "SSR_%d_%d" : "STR_%d_%d", exam->EID, student != nullptr ? student->SID : 0);
        f.x = left;
        f.y = top;
        f.fields.ShownExam = exam->EID;
        f.fields.StudentId = student != nullptr ? student->SID : 0;
    };
    // With no map, student or sheet the bare design is returned, named with student id 0 when
    // there is no student, and nothing is rolled up.
    if (tm == nullptr || student == nullptr || sheet == nullptr) {
        out = StudentTreeDesign(map, exam, options);
        label();
        return out;
    }
    // A sheet without its booklet yet is shown in the one it reads as; the
    // sheet itself stays as it was read.
    const int set = BookletOfSheet(exam, sheet).set;
    if (shared != nullptr) {
        auto [it, added] = shared->shapes.try_emplace({set, depth});
        // The first card of a booklet and depth makes the shape, later ones copy it. The stored
        // frame gets no name, position or results, so nothing of one student reaches another's
        // card.
        if (added) {
            it->second = StudentTreeDesign(map, exam, options);
            ShapeStudentTree(it->second, exam, tm, set);
            // Opened as the cards open it, the cards share its nodes.
            it->second.tree->ApplyDepth(it->second.frame, depth);
        }
        out.frame = it->second.frame;
        // A copy of its own, because the sheet and columns set below belong to this card.
        out.tree = std::make_shared<ResultTree>(*it->second.tree);
    } else {
        out = StudentTreeDesign(map, exam, options);
        ShapeStudentTree(out, exam, tm, set);
    }
    label();
    FrameModel& f = out.frame;
    ResultTree& rt = *out.tree;
    rt.exam = exam;
    rt.sheet = sheet;
    rt.set = set;
    if (shared != nullptr && shared->items == nullptr) shared->items = std::make_shared<SheetItems>(exam);
    rt.items = shared != nullptr ? shared->items : std::make_shared<SheetItems>(exam);
    const int nodes = shared != nullptr ? shared->nodes : MapNodeCount(tm->firstRoot, 1);
    const RollUps fns = RollUpsOf(map);
    // In order: student, class, school and general; those with no results to show stay absent.
    rt.columns.resize(4);
    const Eval* eval = lookup != nullptr ? lookup->evalIn(instance, student->SID) : FindEval(instance, student->SID);
    rt.columns[0] = ColumnOf(fns.student(tm, eval), nodes);
    const GroupRecords* groups = lookup != nullptr ? lookup->groupsIn(instance) : nullptr;
    // A group's column is the same on every card of its students.
    if (shared != nullptr) shared->groupsOf(instance);
    using Memo = std::unordered_map<int, std::optional<TreeColumn>>;
    const auto group = [&](Memo* memo, int id, bool (*exists)(const ListRegistry&, int), RollUpFn fn, TreeColumn& to) {
        if (memo == nullptr) {
            if (exists(lists, id)) to = ColumnOf(fn, tm, instance, id, nodes, groups);
            return;
        }
        // try_emplace adds an entry just for a new id, so each group is rolled up once per
        // sitting.
        auto [it, added] = memo->try_emplace(id);
        if (added && exists(lists, id)) it->second = ColumnOf(fn, tm, instance, id, nodes, groups);
        if (it->second) to = *it->second;
    };
    group(
        shared != nullptr ? &shared->classes : nullptr, student->CID,
        [](const ListRegistry& l, int id) { return FindClass(l, id) != nullptr; }, fns.cls, rt.columns[1]);
    group(
        shared != nullptr ? &shared->schools : nullptr, student->ScID,
        [](const ListRegistry& l, int id) { return FindSchool(l, id) != nullptr; }, fns.school, rt.columns[2]);
    if (admin && shared == nullptr) rt.columns[3] = ColumnOf(fns.general, tm, instance, 1, nodes, groups);
    if (admin && shared != nullptr) {
        if (!shared->general) shared->general = ColumnOf(fns.general, tm, instance, 1, nodes, groups);
        rt.columns[3] = *shared->general;
    }
    const bool shown = options.showClassSchoolSuccess == 1;
    // Each column is measured against the next wider group: student against class, class against
    // school, school against general.
    for (int j = 0; j < 3; ++j) rt.columns[static_cast<std::size_t>(j)].compareTo = j + 1;
    // Group columns that are not to be shown are still present, so the student's figure is
    // coloured against the class even when the class's own figure is left out.
    rt.columns[1].written = rt.columns[2].written = shown;
    rt.columns[3].written = shown && admin;
    // The first five columns hold the question, right, wrong, empty and open counts.
    rt.firstPercentColumn = 5;
    Finish(f, rt, depth);
    return out;
}

namespace {

// The common end of the three comparison frames: tree, grid and first drawing. The exam's map must
// exist and the columns be filled. Questions are numbered as in booklet 1, as no single sheet
// stands behind these frames.
void FinishComparison(FrameModel& f, ResultTree& rt, const Exam* exam, int cols, int colWidth, int headerH,
                      int gridExtra, int depth)
{
    TreeBuilder(f, rt, exam, 1, false)
        .walk((rt.mapKind == TreeMapKind::Subsections ? exam->sectionMap : exam->topicMap)->firstRoot, 1);
    SizeFor(f, static_cast<int>(f.tree.size()), cols, colWidth, headerH, gridExtra);
    GridModel& g = f.grids.front();
    g.colAlign.assign(static_cast<std::size_t>(cols), FrameAlign::Right);
    g.colAlign[0] = FrameAlign::Centre;
    rt.firstPercentColumn = 1;
    Finish(f, rt, depth);
}

} // namespace

// Shows a class, its school and the general results side by side. Each has a fixed column, so a
// missing class leaves an empty one instead of moving the others.
ResultTreeFrame FillClassSchoolResultTree(TreeMapKind map, const ListRegistry& lists, Exam* exam,
                                          const ExamInstance* instance, const Class* cls, const School* school,
                                          const ReportRequest& request, int left, int top, int depth,
                                          const TreeFrameOptions& options, const StudentRecordLookup* lookup)
{
    const bool subs = map == TreeMapKind::Subsections;
    const bool admin = ShowsGeneralResults(options.userType);
    Layout l;
    l.frameW = 803;
    l.label2X = subs ? 190 : 168;
    l.treeW = 453;
    l.gridX = 462;
    l.trackX = subs ? 344 : 312;
    l.trackW = subs ? 84 : 119;
    ResultTreeFrame out;
    out.tree = NewTree(TreeFrameKind::ClassSchool, map, exam, options);
    ResultTree& rt = *out.tree;
    out.frame = DesignFrame(subs ? frame_class::kShowCSSubsectResultsFrm : frame_class::kShowCSTopicResultsFrm, map, l,
                            rt.maxDepth);
    FrameModel& f = out.frame;
    f.keepRequest(request);
    ApplyFrameTexts(f, FormOf(map), options.userType);
    if (cls != nullptr)
        f.objectName = Named(subs ? "STR_%d_%d_%d" : "STRSUBJECT_%d_%d_%d", exam->EID, cls->CID,
                             school != nullptr ? school->ScID : 0);
    else if (school != nullptr)
        f.objectName = Named(subs ? "STRSUBSECT_%d_%d" : "STRSUBJECT_%d_%d", exam->EID, school->ScID);
    else
        f.objectName = Named(subs ? "STRSUBSECT_%d" : "STRSUBJECT_%d", exam->EID);
    f.x = left;
    f.y = top;
    f.fields.ShownExam = exam->EID;
    const ExamTreeMap* tm = RebuildMap(map, lists, exam);
    if (tm == nullptr) return out;
    const int nodes = MapNodeCount(tm->firstRoot, 1);
    const RollUps fns = RollUpsOf(map);
    rt.columns.resize(3);
    const GroupRecords* groups = lookup != nullptr ? lookup->groupsIn(instance) : nullptr;
    if (cls != nullptr) rt.columns[0] = ColumnOf(fns.cls, tm, instance, cls->CID, nodes, groups);
    if (school != nullptr) rt.columns[1] = ColumnOf(fns.school, tm, instance, school->ScID, nodes, groups);
    if (admin) rt.columns[2] = ColumnOf(fns.general, tm, instance, 1, nodes, groups);
    const int scId = school != nullptr ? school->ScID : 0;
    // Set even for absent columns, which is harmless: FillNodeRow and ResolveCell test that a
    // column is present before they use the rest.
    rt.columns[0].compareTo = 1;
    rt.columns[0].clickable = true;
    // A click on the class column carries class and school, one on the school column the school
    // alone.
    rt.columns[0].classSel = cls != nullptr ? cls->CID : 0;
    rt.columns[0].schoolSel = scId;
    rt.columns[1].compareTo = 2;
    rt.columns[1].clickable = true;
    rt.columns[1].schoolSel = scId;
    rt.columns[2].clickable = true;
    // The question count and three groups, or one fewer without general results. The absent
    // general column is then skipped in drawing, as its cell would lie outside the grid.
    const int cols = admin ? 4 : 3;
    const char* form = FormOf(map);
    FinishComparison(f, rt, exam, cols, 80, 21, admin ? 25 : 15, depth);
    GridModel& g = f.grids.front();
    SetHeading(g, 0, GetText(form, "ListColumn", 0));
    if (cls != nullptr) SetHeading(g, 1, GetText(form, "ListColumn", 5));
    SetHeading(g, 2, GetText(form, "ListColumn", 6));
    if (admin) SetHeading(g, 3, GetText(form, "ListColumn", 8));
    return out;
}

// Shows one column per school with results in the sitting, then the general one for `generalKey`.
// The sitting must not be null, as its school records are read directly.
ResultTreeFrame FillCoordinatorResultTree(TreeMapKind map, const ListRegistry& lists, Exam* exam,
                                          const ExamInstance* instance, int generalKey, const ReportRequest& request,
                                          int left, int top, int depth, const TreeFrameOptions& options,
                                          const StudentRecordLookup* lookup)
{
    const bool subs = map == TreeMapKind::Subsections;
    Layout l;
    l.frameW = 776;
    l.label2X = subs ? 191 : 189;
    l.treeW = 455;
    l.treeY = 22;
    l.gridX = 464;
    l.trackX = subs ? 344 : 336;
    l.trackW = subs ? 87 : 120;
    ResultTreeFrame out;
    out.tree = NewTree(TreeFrameKind::Coordinator, map, exam, options);
    ResultTree& rt = *out.tree;
    out.frame =
        DesignFrame(subs ? frame_class::kShowCoordCompSubsectResultsFrm : frame_class::kShowCoordCompTopicResultsFrm,
                    map, l, rt.maxDepth);
    FrameModel& f = out.frame;
    ApplyFrameTexts(f, FormOf(map), options.userType);
    f.keepRequest(request);
    f.objectName = Named(subs ? "SCOMPSUBSECT_%d_%d" : "SCOMP_%d_%d", exam->EID, generalKey);
    f.x = left;
    f.y = top;
    f.fields.ShownExam = exam->EID;
    const ExamTreeMap* tm = RebuildMap(map, lists, exam);
    if (tm == nullptr) return out;
    const int nodes = MapNodeCount(tm->firstRoot, 1);
    const RollUps fns = RollUpsOf(map);
    // A school per statistics record: the institution's thousand would walk
    // the school list a thousand times.
    IdTable<const School> byId;
    byId.reserve(static_cast<std::size_t>(std::max(lists.Schools.count, 0)));
    for (const School* s = lists.Schools.head; s != nullptr; s = s->next) byId.emplace(s->ScID, s);
    // Each school's id and heading are taken as the school is found: a
    // thousand schools' roll-ups would push the schools out of the cache
    // before their headings are written.
    std::vector<int> schoolIds;
    std::vector<std::u16string> headings;
    for (const EvalSchool* r = instance->evalSchools.head; r != nullptr; r = r->next) {
        // Records of a section are passed over, so that a school gets its column from its record
        // with section 0.
        if (r->SectionID != 0) continue;
        // A record whose school is no longer in the list gets no column; ids and headings are
        // added together so that they keep the same order.
        if (const School* s = byId.find(r->ScID)) {
            schoolIds.push_back(s->ScID);
            headings.push_back(SchoolDisplayName(s->Name.view()));
        }
    }
    const int n = static_cast<int>(schoolIds.size());
    std::optional<GroupRecords> made;
    const GroupRecords* groups = GroupsFor(lookup, instance, made);
    rt.columns.reserve(static_cast<std::size_t>(n) + 1);
    // A column per school: the institution's many make a long stretch.
    BuildCount count(n);
    for (const int id : schoolIds) {
        count.Step();
        TreeColumn c = ColumnOf(fns.school, tm, instance, id, nodes, groups);
        // The general column comes after the n schools, so its index is n: every school is
        // measured against it.
        c.compareTo = n;
        c.clickable = true;
        c.schoolSel = id;
        rt.columns.push_back(std::move(c));
    }
    BuildStep();
    TreeColumn general = ColumnOf(fns.general, tm, instance, generalKey, nodes, groups);
    BuildStep();
    general.clickable = true;
    rt.columns.push_back(std::move(general));
    constexpr int kW = 77;
    // Room for the question count, n schools and the general column: 3 schools give 77 * 5 + 475 =
    // 860, while the grid ends at 464 + 385 + 10 = 859.
    f.w = kW * (n + 2) + 475;
    FinishComparison(f, rt, exam, n + 2, kW, 75, 10, depth);
    GridModel& g = f.grids.front();
    const char* form = FormOf(map);
    SetHeading(g, 0, GetText(form, "ListColumn", 0));
    for (int k = 0; k < n; ++k) SetHeading(g, k + 1, std::move(headings[static_cast<std::size_t>(k)]));
    SetHeading(g, n + 1, GetText(form, "ListColumn", 8));
    return out;
}

// Shows the classes of one school, then the school itself and, where allowed, the general results.
// Without a school or a map the bare design is returned.
ResultTreeFrame FillSchoolComparisonTree(TreeMapKind map, const ListRegistry& lists, Exam* exam,
                                         const ExamInstance* instance, const School* school,
                                         const ReportRequest& request, int left, int top, int depth,
                                         const TreeFrameOptions& options, const StudentRecordLookup* lookup)
{
    static int nameCounter = 0;
    const bool subs = map == TreeMapKind::Subsections;
    const bool admin = ShowsGeneralResults(options.userType);
    Layout l;
    l.frameW = 800;
    l.label2X = subs ? 190 : 168;
    l.treeW = 455;
    l.treeY = subs ? 22 : 21;
    l.gridX = 464;
    l.trackX = subs ? 336 : 312;
    l.trackW = subs ? 95 : 119;
    ResultTreeFrame out;
    out.tree = NewTree(TreeFrameKind::SchoolComparison, map, exam, options);
    ResultTree& rt = *out.tree;
    out.frame =
        DesignFrame(subs ? frame_class::kShowSchoolCompSubsectResultsFrm : frame_class::kShowSchoolCompTopicResultsFrm,
                    map, l, rt.maxDepth);
    FrameModel& f = out.frame;
    ApplyFrameTexts(f, FormOf(map), options.userType);
    f.keepRequest(request);
    const int scId = school != nullptr ? school->ScID : 0;
    // The subsection name takes a running number, so two such frames of the same exam and school
    // differ in name; the counter does not move for topics.
    f.objectName =
        subs ? Named("SCOMPSUBSECT_%d_%d_%d", exam->EID, scId, nameCounter++) : Named("SCOMP_%d_%d", exam->EID, scId);
    f.x = left;
    f.y = top;
    f.fields.ShownExam = exam->EID;
    const ExamTreeMap* tm = RebuildMap(map, lists, exam);
    if (tm == nullptr || school == nullptr) return out;
    const int nodes = MapNodeCount(tm->firstRoot, 1);
    const RollUps fns = RollUpsOf(map);
    // A page of every school asks per school: the lookup keeps them by school.
    std::vector<const Class*> classes;
    if (lookup != nullptr) {
        classes = lookup->recordedClassesIn(instance, scId);
    } else {
        // Without a lookup the sitting's class records are searched: those with section 0 whose
        // class is still listed and belongs to this school.
        for (const EvalClass* r = instance->evalClasses.head; r != nullptr; r = r->next)
            if (const Class* c = r->SectionID == 0 ? FindClass(lists, r->CID) : nullptr;
                c != nullptr && c->ScID == scId)
                classes.push_back(c);
    }
    const int n = static_cast<int>(classes.size());
    std::optional<GroupRecords> made;
    const GroupRecords* groups = GroupsFor(lookup, instance, made);
    for (const Class* c : classes) {
        TreeColumn col = ColumnOf(fns.cls, tm, instance, c->CID, nodes, groups);
        // The school's column follows its n classes, so index n is the school, and n + 1 the
        // general column it is itself measured against.
        col.compareTo = n;
        col.clickable = true;
        col.classSel = c->CID;
        col.schoolSel = scId;
        rt.columns.push_back(std::move(col));
    }
    TreeColumn own = ColumnOf(fns.school, tm, instance, scId, nodes, groups);
    own.clickable = true;
    own.schoolSel = scId;
    own.compareTo = n + 1;
    rt.columns.push_back(std::move(own));
    TreeColumn general;
    if (admin) general = ColumnOf(fns.general, tm, instance, 1, nodes, groups);
    // Added even when general results are not shown, and then absent, so that the school's
    // comparison index n + 1 still names an existing column.
    general.clickable = true;
    rt.columns.push_back(std::move(general));
    constexpr int kW = 45;
    // Question count, n classes, school and, where shown, general: 4 classes give 7 columns and a
    // frame of 45 * 7 + 475 = 790.
    const int cols = admin ? n + 3 : n + 2;
    f.w = kW * cols + 475;
    FinishComparison(f, rt, exam, cols, kW, 21, 10, depth);
    GridModel& g = f.grids.front();
    const char* form = FormOf(map);
    SetHeading(g, 0, GetText(form, "ListColumn", 0));
    // Columns were added in the order of `classes`, so heading k + 1 stands over class k.
    for (int k = 0; k < n; ++k) SetHeading(g, k + 1, classes[static_cast<std::size_t>(k)]->ClassName.str());
    SetHeading(g, n + 1, GetText(form, "ListColumn", 6));
    if (admin) SetHeading(g, n + 2, GetText(form, "ListColumn", 8));
    return out;
}

} // namespace zembrik
