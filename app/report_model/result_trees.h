#pragma once
// The result trees: an exam's section/subsection map or topic map as a tree
// of nodes (with the questions of each node under it) beside a grid that
// holds exactly one row per visible tree line. One design serves the
// student, class/school, coordinator and school comparison frames; they
// differ only in their columns. The frame model's `tree` holds the nodes in
// pre-order (level, id, text, icon, expansion; a question node keeps its
// running number as its one question number and id 0); the grid
// "SubsectResultsGrid" or "TopicResultsGrid" holds the rows.

#include "report_model/frame_model.h"

#include "model/exam_records.h"
#include "model/list_registry.h"
#include "model/roster_records.h"
#include "scoring/instance_evaluation.h"
#include "scoring/sheet_scoring.h"

#include <memory>
#include <string>
#include <vector>

namespace zembrik {

enum class TreeMapKind { Subsections, Topics };
enum class TreeFrameKind { Student, ClassSchool, Coordinator, SchoolComparison };

struct TreeFrameOptions {
    int userType = 0;
    int showClassSchoolSuccess = 1;
};

// One percentage column: its sums per map node (pre-order) and the
// selectors a click on it sends.
struct TreeColumn {
    bool present = false; // the roll-up exists (a missing class or school: empty)
    // One per map node, pre-order; a class's, school's or the overall column
    // is shared by the cards of its students.
    std::shared_ptr<const std::vector<EvalTopic>> cells;
    int compareTo = -1;  // the column it is red against (strictly below), -1 none
    bool written = true; // its values are shown
    bool clickable = false;
    int classSel = 0, schoolSel = 0;
};

// What each tree node is besides its model entry.
struct TreeNodeInfo {
    bool isQuestion = false;
    int mapIndex = -1; // pre-order index among map nodes
    int count = 0;     // the map node's question count
    int number = 0;    // a question node's running question number
    bool hasChildren = false;
    int expandedIcon = -1;
};

// The facts of a tree's nodes, fixed once the tree is shaped: the copies of
// a tree (the cards of a page) share them, and only reading is offered, so
// no access makes a copy its own.
class TreeNodeInfos {
public:
    std::size_t size() const { return nodes_.size(); }
    const TreeNodeInfo& operator[](std::size_t i) const { return nodes_[i]; }
    void push_back(const TreeNodeInfo& node) { nodes_.push_back(node); }

private:
    SharedVector<TreeNodeInfo> nodes_;
};

struct CellTarget {
    bool found = false;
    int kind = 0; // 24 subsections, 23 topics
    int classSel = 0, schoolSel = 0, nodeId = 0;
};

// The state a result tree frame keeps while it lives: values and ids only,
// never pointers into the exam's map, which later frames free and rebuild.
class ResultTree {
public:
    TreeFrameKind frameKind = TreeFrameKind::Student;
    TreeMapKind mapKind = TreeMapKind::Subsections;
    TreeFrameOptions options;
    int numWpt = 0;
    int maxDepth = 2;
    bool RedrawOnExpand = false;
    TreeNodeInfos info;              // parallel to the model's tree
    std::vector<TreeColumn> columns; // percentage columns, grid column = first + index
    int firstPercentColumn = 1;
    // Student frames: the marks of the question rows, in booklet `set`.
    const Exam* exam = nullptr;
    const Scan* sheet = nullptr;
    int set = 0;
    std::shared_ptr<SheetItems> items; // the exam's fill-in and open-ended items

    std::string gridName() const;
    int drillKind() const { return mapKind == TreeMapKind::Subsections ? 24 : 23; }

    // Expands the nodes above depth d and collapses the others (d clamped to 0..maxDepth).
    void ApplyDepth(FrameModel& frame, int d) const;
    // Clears the data rows and fills one row per visible node, in order.
    void RedrawGrid(FrameModel& frame) const;
    // The track bar's change: clears RedrawOnExpand, applies the depth, redraws.
    void TrackBarChange(FrameModel& frame, int position);
    // A click or key in the tree.
    void TreeClick() { RedrawOnExpand = true; }
    // An expand or collapse of node i (by hand or by ApplyDepth's widget echo).
    void NodeExpansionChanged(FrameModel& frame, int node, bool expanded);
    // What a click on grid cell (col, row) opens.
    CellTarget ResolveCell(const FrameModel& frame, int col, int row) const;

private:
    // `ratios`: the node's success ratio in each column, when worked out
    // beforehand (else null).
    void FillNodeRow(GridModel& g, int row, const TreeNodeInfo& node, const double* ratios) const;
    void FillQuestionRow(GridModel& g, int row, int question) const;
};

// Whether tree node i is visible (every ancestor expanded).
std::vector<bool> VisibleTreeNodes(const FrameModel& frame);

// The height of what a frame shows: a result tree's frame is sized for its
// fully expanded tree, but a reader of the page needs only its heading and
// visible rows. Any other frame's own height.
int ShownFrameHeight(const FrameModel& frame);

struct ResultTreeFrame {
    FrameModel frame;
    std::shared_ptr<ResultTree> tree;
};

// What the student trees of one page build share: the exam's map, built
// once instead of per card, the tree and grid of each booklet and depth
// before any student's figures, and the class, school and overall columns
// by id. It starts anew when the exam holds another map (told by its
// revision), or the sitting or its evaluation changes under it.
class StudentTreeCache {
public:
    StudentTreeCache();
    ~StudentTreeCache();
    StudentTreeCache(const StudentTreeCache&) = delete;
    StudentTreeCache& operator=(const StudentTreeCache&) = delete;

private:
    friend ResultTreeFrame FillStudentResultTree(TreeMapKind, const ListRegistry&, Exam*, const ExamInstance*,
                                                 const Student*, const Scan*, int, int, int, const TreeFrameOptions&,
                                                 const StudentRecordLookup*, StudentTreeCache*);
    struct Kind;
    std::unique_ptr<Kind> kinds_[2];
};

// The frames. Each rebuilds the exam's map of its kind (freeing the old one)
// and stores it in the exam. Without a map the frame keeps its design size,
// an empty tree and an empty grid. `lookup` (null: the list is walked)
// finds the student's statistics; `cache` (null: none) is shared by the
// student frames of one build, which then rebuild the map only once.
ResultTreeFrame FillStudentResultTree(TreeMapKind map, const ListRegistry& lists, Exam* exam,
                                      const ExamInstance* instance, const Student* student, const Scan* sheet, int left,
                                      int top, int depth, const TreeFrameOptions& options,
                                      const StudentRecordLookup* lookup = nullptr, StudentTreeCache* cache = nullptr);
ResultTreeFrame FillClassSchoolResultTree(TreeMapKind map, const ListRegistry& lists, Exam* exam,
                                          const ExamInstance* instance, const Class* cls, const School* school,
                                          const ReportRequest& request, int left, int top, int depth,
                                          const TreeFrameOptions& options, const StudentRecordLookup* lookup = nullptr);
ResultTreeFrame FillCoordinatorResultTree(TreeMapKind map, const ListRegistry& lists, Exam* exam,
                                          const ExamInstance* instance, int generalKey, const ReportRequest& request,
                                          int left, int top, int depth, const TreeFrameOptions& options,
                                          const StudentRecordLookup* lookup = nullptr);
// `lookup` (null: the list is walked) finds the school's classes; the
// group records come from it when it holds them.
ResultTreeFrame FillSchoolComparisonTree(TreeMapKind map, const ListRegistry& lists, Exam* exam,
                                         const ExamInstance* instance, const School* school,
                                         const ReportRequest& request, int left, int top, int depth,
                                         const TreeFrameOptions& options, const StudentRecordLookup* lookup = nullptr);

// The frames' class names, for readers.
bool IsResultTreeClass(std::string_view className);

} // namespace zembrik
