// The result trees on generated, scored data: build order and row counts,
// the depth control, the grid kept in step with the visible nodes, the
// colours against the parent level and the cells' detail requests.

#include "app/support/judged_marks.h"
#include "app/support/report_fixture.h"

#include "report_model/frame_rules.h"
#include "report_model/result_trees.h"

#include "model/exam_links.h"
#include "model/exam_lookups.h"
#include "model/record_copies.h"
#include "model/utf.h"
#include "scoring/rollups.h"
#include "scoring/sheet_scoring.h"
#include "scoring/statistics_formulas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

namespace zembrik {
namespace {

// Marker texts for the trees' own forms, plus the label of question nodes.
std::shared_ptr<TextTableSet> InstallTreeTexts()
{
    std::string xml = "<Zembrik><Language>";
    // A caption is the form name and its index, such as "ShowSubsectResultsFrm/5", so a heading in
    // a grid tells which form and which entry it was taken from.
    for (const char* form : {"ShowSubsectResultsFrm", "ShowTopicResultsFrm"}) {
        xml += std::string("<Form><Encoding>utf-8</Encoding><Name>") + form + "</Name><Caption/>";
        xml += "<Object><Name>ListColumn</Name>";
        for (int n = 0; n < 10; ++n) xml += "<Caption>" + std::string(form) + "/" + std::to_string(n) + "</Caption>";
        xml += "</Object></Form>";
    }
    xml += "<Form><Encoding>utf-8</Encoding><Name>NoForm</Name><Caption/><Object><Name>MiscItems</Name>";
    // Entry 20 is the label the question nodes begin with; the others are fillers that keep it at
    // that index.
    for (int n = 0; n < 30; ++n)
        xml += n == 20 ? "<Caption>Soru</Caption>" : "<Caption>misc" + std::to_string(n) + "</Caption>";
    xml += "</Object></Form></Language></Zembrik>";
    auto set = TextsFromXml(xml);
    InstallTextTables(set);
    return set;
}

Exam* ExamByInfo(std::string_view info)
{
    // Returns the first exam whose Info matches, or null, which SetUp checks before going on.
    for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
        if (e->Info.utf8() == info) return e;
    return nullptr;
}

// Takes a ratio, not a percentage: 0.25 is passed on as 25.
std::u16string Pct(double ratio) { return FrameNumber(100.0 * ratio, 4, 2); }

// The exam and instance point into the global lists that the generated data fills. They are not
// owned here and are invalid once FreeReportData has run.
struct TreeFixture : ::testing::Test {
    ReportData data;
    std::shared_ptr<TextTableSet> texts;
    Exam* exam = nullptr;
    ExamInstance* instance = nullptr;

    void SetUp() override
    {
        // The texts are installed before a test builds its first frame, because headings and
        // question labels are taken from them.
        texts = InstallTreeTexts();
        data = GenerateReportData(datagen::Preset::ReportTrees);
        exam = ExamByInfo(datagen::kTreeExamInfo);
        // The assertion has to come before the exam is dereferenced. A fatal failure in SetUp also
        // keeps the test body from running.
        ASSERT_NE(exam, nullptr);
        instance = exam->instances.head;
        ASSERT_NE(instance, nullptr);
    }
    void TearDown() override
    {
        FreeReportData();
        ClearTextTables();
    }
    const School* school(int i) const
    {
        // Counts from 0 and gives null when the list is shorter than asked for.
        const School* s = Lists().Schools.head;
        for (; s != nullptr && i > 0; --i) s = s->next;
        return s;
    }
    const Class* classOf(const School* s) const
    {
        // The first class of the school in list order, or null if it has none.
        for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next)
            if (c->ScID == s->ScID) return c;
        return nullptr;
    }
    Scan* sheet() const
    {
        // The first sheet whose SID has both a statistics record and a student record, or null if
        // there is none.
        for (Scan* s = instance->scans.head; s != nullptr; s = s->next)
            if (FindEval(instance, s->SID) != nullptr && FindStudent(Lists(), s->SID) != nullptr) return s;
        return nullptr;
    }
    // Up to n students of the sitting with statistics and a sheet of the
    // first one's booklet.
    std::vector<std::pair<const Student*, Scan*>> sittersOfOneBooklet(std::size_t n) const
    {
        // The first accepted sheet fixes the booklet, and later sheets with another Set are passed
        // over. The result can be shorter than n, so callers check its size.
        std::vector<std::pair<const Student*, Scan*>> out;
        for (Scan* s = instance->scans.head; s != nullptr && out.size() < n; s = s->next)
            if (const Student* st = FindStudent(Lists(), s->SID);
                st != nullptr && FindEval(instance, s->SID) != nullptr && (out.empty() || s->Set == out[0].second->Set))
                out.emplace_back(st, s);
        return out;
    }
    ResultTreeFrame coordinator(TreeMapKind k, int depth, int userType = 8)
    {
        // The last pair is the user type and the success option. Type 8, the default, gets the
        // general column.
        return FillCoordinatorResultTree(k, Lists(), exam, instance, 1, request(), 0, 0, depth, {userType, 1});
    }
    static ReportRequest request()
    {
        ReportRequest r{};
        r.Kind = 3;
        r.Session = 0;
        r.StudentSel = 17;
        r.TeacherID = 5;
        r.ExamID = 40;
        r.InstanceID = 41;
        r.ScoreType = 2;
        return r;
    }
};

int VisibleCount(const FrameModel& f)
{
    int n = 0;
    for (bool v : VisibleTreeNodes(f)) n += v ? 1 : 0;
    return n;
}

// Refers to the frame's own grid, so it lasts no longer than the frame. Tests that compare before
// and after take a copy of the GridModel. Both the tree and a grid of its name must exist.
const GridModel& GridOf(const ResultTreeFrame& t) { return *t.frame.grid(t.tree->gridName()); }

// Questions of booklet A linked to an id, counted from the key itself; a
// cancelled question keeps its link but is linked to nothing.
int LinkedQuestions(const Exam* exam, int id, bool topics)
{
    // Booklet A is the head of the key list, and the map trees take their questions from it.
    const AnswerKey* a = exam->answerKeys.head;
    int n = 0;
    // The id match and the check for a cancelled question together form the condition, so a linked
    // but cancelled question adds 0.
    for (int i = 0; i < KeyLength(*a); ++i)
        n += (topics ? a->Topics[i] : a->Subsects[i]) == id && !IsCancelledQuestion(*a, i) ? 1 : 0;
    return n;
}

TEST_F(TreeFixture, SubsectionTreeHoldsSectionsSubsectionsAndTheirQuestionsInBuildOrder)
{
    // Depth 2 opens sections, subsections and questions, so nothing in this tree stays hidden.
    ResultTreeFrame t = coordinator(TreeMapKind::Subsections, 2);
    const FrameModel& f = t.frame;
    // Independent count: every section and subsection, and each subsection's linked questions.
    int expected = 0;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
        ++expected;
        for (const SubSect* sub = s->subsections.head; sub != nullptr; sub = sub->next)
            expected += 1 + LinkedQuestions(exam, sub->ID, false);
    }
    ASSERT_EQ(static_cast<int>(f.tree.size()), expected);
    // One row more than there are nodes, for the heading in row 0.
    EXPECT_EQ(GridOf(t).rowCount(), expected + 1);
    // Pre-order: a subsection's questions follow it directly, ascending, and
    // their numbers are node data, not text.
    for (std::size_t i = 0; i < f.tree.size(); ++i) {
        const TreeNodeModel& n = f.tree[i];
        // Only question nodes carry question numbers, so an empty list marks a section or
        // subsection.
        if (n.questionNumbers.empty()) continue;
        // Guards the index below: i is unsigned, and i - 1 would wrap around at 0.
        ASSERT_GT(i, 0u);
        const TreeNodeModel& before = f.tree[i - 1];
        EXPECT_EQ(n.level, 2);
        EXPECT_EQ(n.icon, 7);
        // The first question after a subsection must be the first one linked to it; each further
        // one must have a higher number than the question before it.
        if (before.questionNumbers.empty()) {
            EXPECT_EQ(before.level, 1);
            EXPECT_EQ(QuestionsOfSubSect(exam, before.id, 1).front(), n.questionNumbers[0]);
        } else {
            EXPECT_LT(before.questionNumbers[0], n.questionNumbers[0]);
        }
        QuestionPlace place;
        // Fills place with the section's name and the question's number inside that section, which
        // differs from its number in the whole booklet once an earlier section has questions.
        SectionOfQuestion(exam, n.questionNumbers[0], place);
        // The comparison frames write the label and number together.
        EXPECT_EQ(n.text, u"Soru" + Utf8ToUtf16(std::to_string(n.questionNumbers[0])) + u" ( " + place.sectionName +
                              u" " + Utf8ToUtf16(std::to_string(place.number)) + u" )");
    }
    EXPECT_EQ(f.tree.front().icon, 3);
    // A map node's text ends with its question count in brackets, here 40. The depth test below
    // cuts the count out of this text.
    EXPECT_EQ(f.tree.front().text, exam->sections.head->Name.str() + u" [40]");
    EXPECT_EQ(f.tree[1].icon, 3) << "test 1 has no subsections, the next node is test 2";
}

TEST_F(TreeFixture, TopicTreeHasSevenLevelsAndQuestionsBeforeChildNodes)
{
    // Depth 7 is more than the deepest level, 6, so every level is open.
    ResultTreeFrame t = coordinator(TreeMapKind::Topics, 7);
    const FrameModel& f = t.frame;
    ASSERT_FALSE(f.tree.empty());
    int maxLevel = 0, mapNodes = 0, questions = 0;
    for (std::size_t i = 0; i < f.tree.size(); ++i) {
        const TreeNodeModel& n = f.tree[i];
        const bool question = !n.questionNumbers.empty();
        if (!question) {
            maxLevel = std::max(maxLevel, n.level);
            // Levels are counted from 0, so seven levels make a highest level of 6. Question nodes
            // are left out of this count.
            ++mapNodes;
            // Its questions come right after it, before any child node.
            const int linked = n.level >= 1 ? LinkedQuestions(exam, n.id, true) : 0;
            // The linked questions must fill the places i + 1 to i + linked without a gap.
            for (int q = 1; q <= linked; ++q)
                ASSERT_FALSE(f.tree[i + static_cast<std::size_t>(q)].questionNumbers.empty());
            questions += linked;
            // Steps over the node's questions. If the node found there is deeper, this one has
            // children; a leaf is followed by a node of its own level or a higher one, or by the
            // end of the tree.
            const std::size_t next = i + static_cast<std::size_t>(linked) + 1;
            const bool children = next < f.tree.size() && f.tree[next].level > n.level;
            if (n.level >= 2) {
                // From level 2 down the icon tells inner nodes from leaves: 5 with child nodes, 2
                // without. Having questions doesn't make a node an inner one.
                EXPECT_EQ(n.icon, children ? 5 : 2) << i;
            }
        }
    }
    EXPECT_EQ(maxLevel, 6);
    // 2 roots, 4 nodes on level 1 and 8 on each of the levels 2 to 6: 2 + 4 + 40 = 46.
    EXPECT_EQ(mapNodes, 46);
    // Every linked question of booklet A appears once.
    int linked = 0;
    const AnswerKey* a = exam->answerKeys.head;
    // A topic of 0 means that the question is linked to none.
    for (int i = 0; i < KeyLength(*a); ++i) linked += a->Topics[i] != 0 && !IsCancelledQuestion(*a, i) ? 1 : 0;
    // Makes sure that the data has enough linked questions for the equality below to mean
    // something.
    EXPECT_GT(linked, 150);
    EXPECT_EQ(questions, linked);
    EXPECT_EQ(static_cast<int>(f.tree.size()), 46 + linked);
}

TEST_F(TreeFixture, DepthShowsLevelsAndTheGridFollowsTheVisibleNodes)
{
    struct Case {
        int depth;
        int visibleSubsect, visibleTopic;
    };
    // Subsections: 4 tests, 9 subsections, 120 questions under them.
    // Topics: 2 roots, 4, 8 and 8 on each deeper level; depth d shows d + 1 levels plus
    // the questions of open nodes of level 2 and below.
    ResultTreeFrame sub = coordinator(TreeMapKind::Subsections, 0);
    ResultTreeFrame top = coordinator(TreeMapKind::Topics, 0);
    // Moves the depth control of the given frame and counts what is then open. The change stays,
    // so each case starts from the state the last one left.
    const auto visibleAt = [](ResultTreeFrame& t, int d) {
        t.tree->TrackBarChange(t.frame, d);
        return VisibleCount(t.frame);
    };
    // The tree holds its nodes whether they are shown or not, so its size at depth 0 is already
    // the count for the fully open tree.
    const int allSub = static_cast<int>(sub.frame.tree.size());
    const int allTop = static_cast<int>(top.frame.tree.size());
    // Depth 1 shows 4 + 9 = 13 nodes of the subsection tree and 2 + 4 = 6 of the topic tree. -3 is
    // taken as 0, and 12 as the tree's greatest depth. The topic figure given for depth 2 is not
    // compared, since that case is counted from the nodes instead.
    for (const Case& c : {Case{0, 4, 2}, Case{1, 13, 6}, Case{-3, 4, 2}, Case{2, allSub, 6 + 8 + 0},
                          Case{7, allSub, allTop}, Case{12, allSub, allTop}}) {
        SCOPED_TRACE(c.depth);
        if (c.depth == 2) {
            // Depth 2 on the topic tree: the level-2 nodes' questions open too.
            int expected = 0;
            // Counts the map nodes down to level 2, and of the question nodes those whose own
            // level is 2.
            for (const TreeNodeModel& n : top.frame.tree)
                expected += n.level <= 2 && (n.questionNumbers.empty() || n.level == 2) ? 1 : 0;
            EXPECT_EQ(visibleAt(top, 2), expected);
        } else {
            EXPECT_EQ(visibleAt(top, c.depth), c.visibleTopic);
        }
        EXPECT_EQ(visibleAt(sub, c.depth), c.visibleSubsect);
        for (ResultTreeFrame* t : {&sub, &top}) {
            const int visible = VisibleCount(t->frame);
            const GridModel& g = GridOf(*t);
            // Rows 1..visible hold the visible nodes; map rows carry their count.
            const std::vector<bool> vis = VisibleTreeNodes(t->frame);
            // Row 0 is the heading, so the first visible node is in row 1.
            int row = 1;
            for (std::size_t i = 0; i < t->frame.tree.size(); ++i) {
                // A hidden node takes no row, so from the first hidden node on, row falls behind
                // the node index.
                if (!vis[i]) continue;
                const TreeNodeModel& n = t->frame.tree[i];
                // The expected count is cut from the node's own text, between the last "[" and the
                // closing bracket: a text ending in " [40]" gives "40". Searching from the end
                // keeps a bracket in the name from being taken for it.
                if (n.questionNumbers.empty())
                    EXPECT_EQ(g.text(0, row),
                              n.text.substr(n.text.rfind(u'[') + 1, n.text.size() - n.text.rfind(u'[') - 2));
                else
                    EXPECT_TRUE(g.text(0, row).empty());
                ++row;
            }
            // Closing nodes doesn't shorten the grid. The rows behind the last visible node remain
            // and must be blank, or texts of the deeper view would be left standing.
            for (int r = visible + 1; r < g.rowCount(); ++r) EXPECT_TRUE(g.text(0, r).empty()) << r;
            // The control shows the depth in effect, not the one asked for: -3 gives 0.
            EXPECT_EQ(t->frame.item("TrackBar1")->itemIndex, std::clamp(c.depth, 0, t->tree->maxDepth));
        }
    }
}

TEST_F(TreeFixture, ExpansionRedrawsOnlyAfterAClickInTheTree)
{
    ResultTreeFrame t = coordinator(TreeMapKind::Topics, 0);
    FrameModel& f = t.frame;
    // A copy, because the frame's own grid is what the following calls may redraw.
    const GridModel before = GridOf(t);
    // A root expanded before any click: the tree changes, the grid does not.
    t.tree->NodeExpansionChanged(f, 0, true);
    // The two roots and the two children of the first one.
    EXPECT_EQ(VisibleCount(f), 4);
    // Row 2 still shows the second root. A redraw would have put the first root's child there and
    // filled row 4 too.
    EXPECT_EQ(GridOf(t).text(0, 2), before.text(0, 2));
    EXPECT_TRUE(GridOf(t).text(0, 4).empty());
    // After a click every expand or collapse redraws at once.
    t.tree->TreeClick();
    // Closing and opening the root ends with the same four visible nodes as before, but this time
    // the grid has to follow.
    t.tree->NodeExpansionChanged(f, 0, false);
    t.tree->NodeExpansionChanged(f, 0, true);
    const std::vector<bool> vis = VisibleTreeNodes(f);
    int row = 1;
    // The visible nodes must fill the rows from 1 on without a gap.
    for (std::size_t i = 0; i < f.tree.size(); ++i)
        if (vis[i]) {
            EXPECT_FALSE(GridOf(t).text(0, row).empty()) << row;
            ++row;
        }
    EXPECT_EQ(row - 1, 4);
    // A depth change clears the flag again.
    t.tree->TrackBarChange(f, 1);
    // With the flag down, opening a node changes the tree alone again until the next click.
    EXPECT_FALSE(t.tree->RedrawOnExpand);
}

TEST_F(TreeFixture, SchoolPercentagesAreRedOnlyStrictlyBelowTheGeneralOne)
{
    ResultTreeFrame t = coordinator(TreeMapKind::Subsections, 2);
    const GridModel& g = GridOf(t);
    const ExamTreeMap* map = exam->sectionMap;
    // The roll-ups below are computed from the map, so the test can't go on without it.
    ASSERT_NE(map, nullptr);
    std::vector<const School*> schools;
    // A school has its column through its record with SectionID 0; records of single sections are
    // passed over.
    for (const EvalSchool* r = instance->evalSchools.head; r != nullptr; r = r->next)
        if (r->SectionID == 0) schools.push_back(FindSchool(Lists(), r->ScID));
    // The count column on the left and the general column on the right come on top of the schools.
    ASSERT_EQ(g.colCount(), static_cast<int>(schools.size()) + 2);
    // The roll-up lists are allocated for the caller, so the general one and those of the schools
    // are freed at the end of the test.
    RollUpList* general = RollUpSubsectsForGeneral(map, instance, 1);
    std::vector<RollUpList*> perSchool;
    perSchool.reserve(schools.size());
    for (const School* s : schools) perSchool.push_back(RollUpSubsectsForSchool(map, instance, s->ScID));
    // Walk the map nodes (rows with a count) against the roll-ups in pre-order.
    const std::vector<bool> vis = VisibleTreeNodes(t.frame);
    int row = 1, reds = 0;
    // A roll-up has one cell per map node, in the order of the tree but without the questions.
    // Each list therefore gets its own cursor, moved along with the nodes.
    const EvalTopic* gc = general->cells.head;
    std::vector<const EvalTopic*> sc;
    sc.reserve(perSchool.size());
    for (RollUpList* l : perSchool) sc.push_back(l->cells.head);
    for (std::size_t i = 0; i < t.frame.tree.size(); ++i) {
        const bool map_node = t.frame.tree[i].questionNumbers.empty();
        if (vis[i] && map_node) {
            // The expected numbers come straight from the statistics formulas, not from the frame.
            const double gr = EvalTopicSuccessRatio(*gc, exam->NumWPT);
            EXPECT_EQ(g.text(static_cast<int>(schools.size()) + 1, row), Pct(gr));
            for (std::size_t k = 0; k < schools.size(); ++k) {
                const double r = EvalTopicSuccessRatio(*sc[k], exam->NumWPT);
                const int col = static_cast<int>(k) + 1;
                EXPECT_EQ(g.text(col, row), Pct(r));
                // The ratios are compared before rounding and with a strict less-than: a school
                // equal to the general value stays black, while one just below it is red even if
                // both print the same percentage.
                EXPECT_EQ(g.colorOf(col, row), r < gr ? colours::kRed : colours::kBlack);
                reds += r < gr ? 1 : 0;
            }
        }
        // The row and the cursors move by different rules. A visible node takes a row, question or
        // not; a map node uses up a cell, visible or not. Mixing the two would compare a node with
        // another node's figures.
        if (vis[i]) ++row;
        if (map_node) {
            gc = gc->next;
            for (auto& c : sc) c = c->next;
        }
    }
    // Without at least one red cell the colour check would also pass on a grid that is black
    // throughout.
    EXPECT_GT(reds, 0);
    FreeRollUpList(general);
    for (RollUpList* l : perSchool) FreeRollUpList(l);
}

TEST_F(TreeFixture, CellsResolveToTheDetailReportOfTheirColumn)
{
    ResultTreeFrame t = coordinator(TreeMapKind::Topics, 7);
    const GridModel& g = GridOf(t);
    // What remains after the count column and the general column is the number of schools.
    const int n = g.colCount() - 2;
    ASSERT_GE(n, 2);
    // Row 1 is the first root; row 2 its first child (level 1).
    const int nodeRow = 2;
    const int nodeId = t.frame.tree[1].id;
    int questionRow = 0;
    const std::vector<bool> vis = VisibleTreeNodes(t.frame);
    // The condition also counts: ++row runs for visible nodes only and is nonzero after it, so the
    // chain goes on. The last part keeps the first question row and ignores later ones.
    for (std::size_t i = 0, row = 0; i < t.frame.tree.size(); ++i)
        if (vis[i] && ++row && !t.frame.tree[i].questionNumbers.empty() && questionRow == 0)
            questionRow = static_cast<int>(row);
    ASSERT_GT(questionRow, 0);
    // Column 1 belongs to the first school in the instance's statistics, not to the first one in
    // the school list.
    const School* firstSchool = FindSchool(Lists(), instance->evalSchools.head->ScID);
    struct Case {
        int col, row;
        bool found;
        int classSel, schoolSel;
    };
    // The count column, a column past the right edge, a question row and a row below the grid open
    // nothing. The first school's column asks for that school, and the general column n + 1 asks
    // with both selections at 0.
    for (const Case& c : {Case{0, nodeRow, false, 0, 0}, Case{1, nodeRow, true, 0, firstSchool->ScID},
                          Case{n + 1, nodeRow, true, 0, 0}, Case{n + 2, nodeRow, false, 0, 0},
                          Case{1, questionRow, false, 0, 0}, Case{1, g.rowCount() + 3, false, 0, 0}}) {
        // Packs the cell into one number for the failure message: column 1, row 2 reads 1002.
        SCOPED_TRACE(c.col * 1000 + c.row);
        const CellTarget target = t.tree->ResolveCell(t.frame, c.col, c.row);
        EXPECT_EQ(target.found, c.found);
        if (!c.found) continue;
        EXPECT_EQ(target.kind, 23);
        EXPECT_EQ(target.classSel, c.classSel);
        EXPECT_EQ(target.schoolSel, c.schoolSel);
        // The request carries the id of the map node in that row, so the detail report opens for
        // the right topic.
        EXPECT_EQ(target.nodeId, nodeId);
    }
}

TEST_F(TreeFixture, ClassAndSchoolFrameColumnsFollowTheUserType)
{
    const School* s = school(1);
    const Class* c = classOf(s);
    ASSERT_NE(c, nullptr);
    struct Case {
        int userType;
        int cols;
    };
    // Type 8 gets count, class, school and general columns, which makes 4; type 2 goes without the
    // general one.
    for (const Case& k : {Case{8, 4}, Case{2, 3}}) {
        SCOPED_TRACE(k.userType);
        ResultTreeFrame t = FillClassSchoolResultTree(TreeMapKind::Subsections, Lists(), exam, instance, c, s,
                                                      request(), 0, 0, 2, {k.userType, 1});
        const GridModel& g = GridOf(t);
        EXPECT_EQ(g.colCount(), k.cols);
        EXPECT_EQ(g.text(1, 0), u"ShowSubsectResultsFrm/5");
        EXPECT_EQ(g.text(2, 0), u"ShowSubsectResultsFrm/6");
        const CellTarget cls = t.tree->ResolveCell(t.frame, 1, 1);
        EXPECT_TRUE(cls.found);
        // This frame opens kind 24, where the coordinator's frame opens 23. A class cell carries
        // the school as well, while a school cell leaves classSel at 0.
        EXPECT_EQ(cls.kind, 24);
        EXPECT_EQ(cls.classSel, c->CID);
        EXPECT_EQ(cls.schoolSel, s->ScID);
        const CellTarget sch = t.tree->ResolveCell(t.frame, 2, 1);
        EXPECT_EQ(sch.classSel, 0);
        EXPECT_EQ(sch.schoolSel, s->ScID);
        // Column 3 is the general column, so for type 2 it lies outside the grid and opens
        // nothing.
        EXPECT_EQ(t.tree->ResolveCell(t.frame, 3, 1).found, k.userType == 8);
        // The school column is never red without the general column.
        for (int r = 1; r < g.rowCount() && k.userType != 8; ++r) EXPECT_NE(g.colorOf(2, r), colours::kRed) << r;
        // The name is made of the exam, class and school ids and is the same for both user types.
        EXPECT_EQ(t.frame.objectName,
                  "STR_" + std::to_string(exam->EID) + "_" + std::to_string(c->CID) + "_" + std::to_string(s->ScID));
    }
    // Without a class its column stays empty and opens nothing.
    ResultTreeFrame noClass =
        FillClassSchoolResultTree(TreeMapKind::Topics, Lists(), exam, instance, nullptr, s, request(), 0, 0, 7, {8, 1});
    EXPECT_TRUE(GridOf(noClass).text(1, 0).empty());
    EXPECT_TRUE(GridOf(noClass).text(1, 1).empty());
    EXPECT_FALSE(noClass.tree->ResolveCell(noClass.frame, 1, 1).found);
    // Without a class its id is left out of the name instead of being written as 0. The topic tree
    // has its own prefix.
    EXPECT_EQ(noClass.frame.objectName, "STRSUBJECT_" + std::to_string(exam->EID) + "_" + std::to_string(s->ScID));
}

TEST_F(TreeFixture, SchoolComparisonHasAColumnPerClassAndNamesThatDiffer)
{
    const School* s = school(0);
    ResultTreeFrame a =
        FillSchoolComparisonTree(TreeMapKind::Subsections, Lists(), exam, instance, s, request(), 0, 0, 1, {2, 1});
    ResultTreeFrame b =
        FillSchoolComparisonTree(TreeMapKind::Subsections, Lists(), exam, instance, s, request(), 0, 0, 1, {8, 1});
    // The two frames differ in the user type alone, and so in their columns; their names have to
    // keep them apart.
    EXPECT_NE(a.frame.objectName, b.frame.objectName);
    int classes = 0;
    // Counts the classes of this school that have a record with SectionID 0. Classes of other
    // schools get no column here.
    for (const EvalClass* r = instance->evalClasses.head; r != nullptr; r = r->next)
        if (r->SectionID == 0 && FindClass(Lists(), r->CID)->ScID == s->ScID) ++classes;
    ASSERT_EQ(classes, 2);
    // With 2 classes this is 4 columns: count, two classes and the school. Type 8 has the general
    // column as a fifth.
    EXPECT_EQ(GridOf(a).colCount(), classes + 2);
    EXPECT_EQ(GridOf(b).colCount(), classes + 3);
    EXPECT_EQ(GridOf(a).text(classes + 1, 0), u"ShowSubsectResultsFrm/6");
    EXPECT_EQ(GridOf(b).text(classes + 2, 0), u"ShowSubsectResultsFrm/8");
    // A non-administrator's school column is never red.
    for (int r = 1; r < GridOf(a).rowCount(); ++r) EXPECT_NE(GridOf(a).colorOf(classes + 1, r), colours::kRed);
    // The school follows the class columns directly, and the general column comes after it. The
    // first asks for the school without a class, the second for neither.
    const CellTarget schoolCell = b.tree->ResolveCell(b.frame, classes + 1, 1);
    EXPECT_EQ(schoolCell.classSel, 0);
    EXPECT_EQ(schoolCell.schoolSel, s->ScID);
    const CellTarget general = b.tree->ResolveCell(b.frame, classes + 2, 1);
    EXPECT_TRUE(general.found);
    EXPECT_EQ(general.schoolSel, 0);
}

TEST_F(TreeFixture, StudentFrameMarksQuestionsAndHonoursTheSuccessOption)
{
    Scan* sh = sheet();
    ASSERT_NE(sh, nullptr);
    const Student* st = FindStudent(Lists(), sh->SID);
    // Runs the four combinations of user type and success option, since the columns depend on
    // both.
    for (int userType : {8, 3}) {
        for (int show : {1, 0}) {
            SCOPED_TRACE(userType * 10 + show);
            ResultTreeFrame t = FillStudentResultTree(TreeMapKind::Subsections, Lists(), exam, instance, st, sh, 0, 0,
                                                      2, {userType, show});
            const GridModel& g = GridOf(t);
            // The general column makes the ninth; type 3 has 8.
            EXPECT_EQ(g.colCount(), userType == 8 ? 9 : 8);
            // Without the success option column 6 stays in the grid, but its heading and its cells
            // are empty. The columns behind it don't move.
            EXPECT_EQ(g.text(6, 0).empty(), show != 1);
            const std::vector<bool> vis = VisibleTreeNodes(t.frame);
            // A sheet has to be read against the key of its own booklet, so the key with the same
            // Set is looked up.
            const AnswerKey* key = exam->answerKeys.head;
            while (key != nullptr && key->Set != sh->Set) key = key->next;
            ASSERT_NE(key, nullptr);
            int row = 0, marked = 0;
            for (std::size_t i = 0; i < t.frame.tree.size(); ++i) {
                if (!vis[i]) continue;
                // Raised before use, so the first visible node is in row 1, below the heading.
                ++row;
                const TreeNodeModel& n = t.frame.tree[i];
                if (n.questionNumbers.empty()) {
                    // For map nodes column 5 is filled with either setting, while column 6 depends
                    // on the success option.
                    EXPECT_FALSE(g.text(5, row).empty());
                    EXPECT_EQ(g.text(6, row).empty(), show != 1);
                    continue;
                }
                // Question numbers start at 1, positions in the answer strings at 0.
                const int q = n.questionNumbers[0] - 1;
                // The items are booklet A's questions, found through the key's order.
                const int j = KeyOrderAt(*key, q);
                // The check below compares answer letters, so questions found by either of these
                // lookups are passed over.
                if (FindFibQuestionByNumber(exam, j) != nullptr || FindEssayQuestionByNumber(exam, j) != nullptr)
                    continue;
                const char16_t k = key->Answers.view()[static_cast<std::size_t>(q)];
                const char16_t a = sh->Answers.view()[static_cast<std::size_t>(q)];
                // A "*" in the key leaves the four mark columns empty, whatever the student
                // answered.
                if (k == u'*') {
                    for (int c = 1; c <= 4; ++c) EXPECT_TRUE(g.text(c, row).empty());
                    continue;
                }
                // "_" on the sheet is a blank and goes to column 3. Otherwise a match with the key
                // gives column 1 and a difference column 2: key B with answer C is wrong, so
                // column 2.
                const int col = a == u'_' ? 3 : a == k ? 1 : 2;
                EXPECT_FALSE(g.text(col, row).empty()) << q;
                ++marked;
            }
            // Makes sure that enough questions reached the check and were not skipped.
            EXPECT_GT(marked, 50);
        }
    }
}

// The cards of a page share their booklet's tree nodes: opening or closing
// one card's tree must leave the others, and the cards built after it, as
// they were.
TEST_F(TreeFixture, CardsOfAPageKeepTheirOwnTreeWhenAnotherCardIsOpened)
{
    std::vector<std::pair<const Student*, Scan*>> sitters;
    for (Scan* s = instance->scans.head; s != nullptr && sitters.size() < 3; s = s->next)
        if (const Student* st = FindStudent(Lists(), s->SID); st != nullptr && FindEval(instance, s->SID) != nullptr)
            sitters.emplace_back(st, s);
    ASSERT_EQ(sitters.size(), 3U);
    for (TreeMapKind kind : {TreeMapKind::Subsections, TreeMapKind::Topics}) {
        // One cache for the three cards, so they can share nodes; a new one is made for each kind
        // of tree.
        StudentTreeCache cache;
        const auto card = [&](std::size_t i) {
            return FillStudentResultTree(kind, Lists(), exam, instance, sitters[i].first, sitters[i].second, 0, 0, 1,
                                         {8, 1}, nullptr, &cache);
        };
        ResultTreeFrame a = card(0);
        ResultTreeFrame b = card(1);
        // Both are copies of the second card's state before another card is touched.
        const std::vector<bool> shown = VisibleTreeNodes(b.frame);
        const GridModel grid = GridOf(b);
        ASSERT_GT(b.frame.tree.size(), 10U);
        // Some nodes must be hidden at depth 1, or opening the first card fully could not show in
        // the second.
        ASSERT_LT(VisibleCount(b.frame), static_cast<int>(b.frame.tree.size()));

        // Opens the first card completely. If this wrote into shared nodes, the second card and
        // the cache would open too.
        a.tree->TrackBarChange(a.frame, a.tree->maxDepth);
        EXPECT_EQ(VisibleCount(a.frame), static_cast<int>(a.frame.tree.size()));
        // After a click each change redraws the grid at once. The two toggles bring node 0 back to
        // its first state, so the nodes and the redrawn grid must equal the copies.
        b.tree->TreeClick();
        b.tree->NodeExpansionChanged(b.frame, 0, !b.frame.tree[0].expanded);
        b.tree->NodeExpansionChanged(b.frame, 0, !b.frame.tree[0].expanded);
        EXPECT_EQ(VisibleTreeNodes(b.frame), shown);
        // The other direction: the toggles on the second card have not closed anything in the
        // first.
        EXPECT_EQ(VisibleCount(a.frame), static_cast<int>(a.frame.tree.size()));
        for (int r = 0; r < grid.rowCount(); ++r)
            for (int c = 0; c < grid.colCount(); ++c) EXPECT_EQ(GridOf(b).text(c, r), grid.text(c, r));

        // Built from the cache after both cards were changed, so it shows whether the cached nodes
        // are still as they were first opened.
        const ResultTreeFrame later = card(2);
        EXPECT_EQ(VisibleTreeNodes(later.frame), shown);
        // Built without a cache, as the measure for what a card at this depth shows.
        const ResultTreeFrame alone =
            FillStudentResultTree(kind, Lists(), exam, instance, sitters[0].first, sitters[0].second, 0, 0, 1, {8, 1});
        EXPECT_EQ(VisibleTreeNodes(alone.frame), shown);
    }
}

TEST_F(TreeFixture, FramesKeepTheirNodesWhenALaterFrameRebuildsTheMap)
{
    ResultTreeFrame first = coordinator(TreeMapKind::Topics, 7);
    const GridModel before = GridOf(first);
    // The nodes and the grid are kept as copies from before the second frame.
    const TreeNodes nodes = first.frame.tree;
    // A second frame for the same exam and the same kind of tree, opened to another depth.
    ResultTreeFrame second = coordinator(TreeMapKind::Topics, 3);
    // Redraws the first frame from its own nodes. The result must not depend on the map that the
    // second frame has replaced, nor take over its depth of 3.
    first.tree->TrackBarChange(first.frame, 7);
    ASSERT_EQ(first.frame.tree.size(), nodes.size());
    for (int r = 0; r < before.rowCount(); ++r)
        for (int c = 0; c < before.colCount(); ++c) EXPECT_EQ(GridOf(first).text(c, r), before.text(c, r));
}

std::vector<std::u16string> GridTexts(const ResultTreeFrame& t)
{
    // The texts are copied row by row, heading included, so two frames can be compared as a whole
    // and the result doesn't depend on the grid afterwards.
    std::vector<std::u16string> out;
    const GridModel& g = GridOf(t);
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < g.colCount(); ++c) out.emplace_back(g.text(c, r));
    return out;
}

// A report build reads the sheets and never writes them: a sheet whose
// booklet is not known yet is shown in the booklet it reads as, and keeps
// its Set of 0.
TEST_F(TreeFixture, TheStudentTreeLeavesItsSheetAsItWasRead)
{
    Scan* sh = sheet();
    ASSERT_NE(sh, nullptr);
    const Student* st = FindStudent(Lists(), sh->SID);
    // The sheet belongs to the shared data, so its value is kept and put back at the end.
    const int read = sh->Set;
    const int detected = DetectBookletSet(exam, sh);
    // The test needs a sheet whose booklet can be told from its answers; with 0 there would be
    // nothing to compare.
    ASSERT_NE(detected, 0);
    for (TreeMapKind kind : {TreeMapKind::Subsections, TreeMapKind::Topics}) {
        sh->Set = detected;
        // The reference: the same tree with the booklet already known.
        const ResultTreeFrame known = FillStudentResultTree(kind, Lists(), exam, instance, st, sh, 0, 0, 2, {8, 1});
        sh->Set = 0;
        StudentTreeCache cache;
        // Runs once without a cache and once with an empty one, since the booklet has to be worked
        // out on both paths.
        for (StudentTreeCache* c : {static_cast<StudentTreeCache*>(nullptr), &cache}) {
            const ResultTreeFrame t =
                FillStudentResultTree(kind, Lists(), exam, instance, st, sh, 0, 0, 2, {8, 1}, nullptr, c);
            EXPECT_EQ(sh->Set, 0);
            EXPECT_EQ(GridTexts(t), GridTexts(known));
        }
    }
    sh->Set = read;
}

// The cards of a build share the nodes of their booklet's tree opened to
// their depth; a card of another depth gets the tree opened to its own.
TEST_F(TreeFixture, CardsOfOneBookletAndDepthShareTheirNodes)
{
    const auto sitters = sittersOfOneBooklet(4);
    ASSERT_EQ(sitters.size(), 4U);
    for (TreeMapKind kind : {TreeMapKind::Subsections, TreeMapKind::Topics}) {
        StudentTreeCache cache;
        std::vector<ResultTreeFrame> cards;
        // The depths go 1, 2, 1, 2, so cards 0 and 2 belong together, and so do cards 1 and 3.
        const auto depthOf = [](std::size_t i) { return 1 + static_cast<int>(i % 2); };
        for (std::size_t i = 0; i < sitters.size(); ++i)
            cards.push_back(FillStudentResultTree(kind, Lists(), exam, instance, sitters[i].first, sitters[i].second, 0,
                                                  0, depthOf(i), {8, 1}, nullptr, &cache));
        ASSERT_GT(cards[0].frame.tree.size(), 0U);
        // The two depths must show different nodes, or cards sharing across depths would go
        // unnoticed.
        ASSERT_NE(VisibleTreeNodes(cards[0].frame), VisibleTreeNodes(cards[1].frame));
        // Compares addresses, not contents: the two cards must refer to the same node in memory.
        EXPECT_EQ(&cards[0].frame.tree[0], &cards[2].frame.tree[0]);
        EXPECT_EQ(&cards[1].frame.tree[0], &cards[3].frame.tree[0]);
        for (std::size_t i = 0; i < sitters.size(); ++i) {
            // A card built without the cache must look the same, so sharing saves memory but
            // changes nothing that is shown.
            const ResultTreeFrame alone = FillStudentResultTree(kind, Lists(), exam, instance, sitters[i].first,
                                                                sitters[i].second, 0, 0, depthOf(i), {8, 1});
            EXPECT_EQ(VisibleTreeNodes(cards[i].frame), VisibleTreeNodes(alone.frame)) << i;
            EXPECT_EQ(GridTexts(cards[i]), GridTexts(alone)) << i;
        }
    }
}

// The exam's map rebuilt between two cards (another frame of the page does
// it) is another map even where it is made at the freed one's address: the
// next card shows the exam as it is now.
TEST_F(TreeFixture, ACardAfterTheMapIsRebuiltShowsTheNewMap)
{
    const auto sitters = sittersOfOneBooklet(2);
    ASSERT_EQ(sitters.size(), 2U);
    StudentTreeCache cache;
    const auto card = [&](std::size_t i) {
        return FillStudentResultTree(TreeMapKind::Subsections, Lists(), exam, instance, sitters[i].first,
                                     sitters[i].second, 0, 0, 1, {8, 1}, nullptr, &cache);
    };
    // Fills the cache from the map as it is before the rename.
    const ResultTreeFrame first = card(0);
    ASSERT_NE(exam->sectionMap, nullptr);
    // The new name is what tells nodes of the rebuilt map from cached ones.
    exam->sections.head->Name = u"Yeni Test";
    ExamTreeMap* rebuilt = BuildSubsectionMap(exam);
    ASSERT_NE(rebuilt, nullptr);
    // The new map in the old one's place, as an allocator may place it.
    std::swap(*exam->sectionMap, *rebuilt);
    // After the swap rebuilt holds the old contents, and these are freed. The exam's map keeps its
    // address but has the new contents, so a cache that went by the address alone would hand out
    // the old nodes.
    FreeExamTreeMap(rebuilt);
    const ResultTreeFrame second = card(1);
    ASSERT_FALSE(second.frame.tree.empty());
    // Compares the beginning only, because the question count follows the name.
    EXPECT_TRUE(second.frame.tree[0].text.starts_with(u"Yeni Test")) << Utf16ToUtf8(second.frame.tree[0].text);
    // The first card keeps the nodes it was built with and isn't renamed afterwards.
    EXPECT_FALSE(first.frame.tree[0].text.starts_with(u"Yeni Test"));
}

// The mark a question row of a student's tree shows: a tick in the right
// column, "x" in the wrong one, "b" in the blank one or a credit in the last.
JudgedMark MarkOfRow(const GridModel& g, int row)
{
    using Kind = JudgedMark::Kind;
    const std::u16string tick(1, kTick);
    const std::pair<int, std::u16string_view> marks[] = {{1, tick}, {2, u"x"}, {3, u"b"}};
    const Kind kinds[] = {Kind::Right, Kind::Wrong, Kind::Blank};
    // The first filled column decides. If it holds a sign that doesn't belong there, the result is
    // None with -1, which differs from the plain result of an unmarked row, so the comparison can
    // tell the two apart.
    for (int i = 0; i < 3; ++i)
        if (!g.text(marks[i].first, row).empty())
            return g.text(marks[i].first, row) == marks[i].second ? JudgedMark{kinds[i]} : JudgedMark{Kind::None, -1};
    const std::string credit = Utf16ToUtf8(g.text(4, row));
    if (credit.empty()) return {};
    // The credit is read as a whole number; stoi throws if the text doesn't begin with one.
    return {Kind::Credit, std::stoi(credit)};
}

// The answer tree draws each question's mark from the one judge the engines
// and the list use: on every sheet of the presets, and on a sheet whose
// answers stop short of its key, where the rest is blank.
TEST(StudentTreeMarks, EveryQuestionRowShowsTheJudgesVerdict)
{
    // This test has no fixture, so it installs the texts itself and clears them at the end.
    const auto texts = InstallTreeTexts();
    // One cache for each of the two kinds of tree, kept from one sheet to the next.
    std::unique_ptr<StudentTreeCache> caches[2];
    ExpectMarksOfTheJudge([&](const JudgedSheet& s) {
        DrawnMarks drawn;
        int k = 0;
        for (TreeMapKind kind : {TreeMapKind::Subsections, TreeMapKind::Topics}) {
            std::unique_ptr<StudentTreeCache>& cache = caches[k++];
            // The cache is renewed at the first sheet of an exam, so nodes are shared among sheets
            // of one exam and not carried into the next.
            if (s.firstOfExam) cache = std::make_unique<StudentTreeCache>();
            // Every node open (the depth is clamped to the tree's).
            const ResultTreeFrame t = FillStudentResultTree(kind, Lists(), s.exam, s.instance, s.student, s.sheet, 0, 0,
                                                            99, {8, 1}, nullptr, cache.get());
            const std::vector<bool> shown = VisibleTreeNodes(t.frame);
            const GridModel& g = GridOf(t);
            int row = 0;
            for (std::size_t i = 0; i < t.frame.tree.size(); ++i) {
                if (!shown[i]) continue;
                ++row;
                // info runs parallel to the tree nodes and is read with the node index, not with
                // the row. Its numbers start at 1, while the judge's list counts from 0.
                if (t.tree->info[i].isQuestion) drawn.emplace_back(t.tree->info[i].number - 1, MarkOfRow(g, row));
            }
        }
        return drawn;
    });
    ClearTextTables();
}

// Shared tree nodes are read through const references only: a reference
// kept from before a copy cannot write into the copy.
static_assert(std::is_same_v<decltype(std::declval<TreeNodes&>()[0]), const TreeNodeModel&>);
static_assert(std::is_same_v<decltype(std::declval<TreeNodes&>().front()), const TreeNodeModel&>);
static_assert(std::is_same_v<decltype(std::declval<TreeNodes&>().back()), const TreeNodeModel&>);
// A loop over a list that isn't const gets const nodes as well, so changing a node has to go
// through edit().
static_assert(std::is_same_v<decltype(*std::declval<TreeNodes&>().begin()), const TreeNodeModel&>);

TEST(SharedNodes, ACopyTakenAfterAnEditNeverSeesLaterWrites)
{
    TreeNodes a;
    for (int id : {1, 2, 3}) a.push_back(TreeNodeModel{0, id, u"n", 3, false, {}});
    // The edit comes before the copy, so b has to start with node 0 expanded.
    a.edit(0, [](TreeNodeModel& n) { n.expanded = true; });
    const TreeNodes b = a;
    // Now a is changed in three ways: a node edited before, a node not touched so far, and a new
    // one at the end. None of them may reach b, which keeps 3 nodes, the text "n" and no question
    // numbers.
    a.edit(0, [](TreeNodeModel& n) {
        n.expanded = false;
        n.text = u"changed";
    });
    a.edit(2, [](TreeNodeModel& n) { n.questionNumbers.push_back(7); });
    a.push_back(TreeNodeModel{1, 4, u"n", 7, false, {}});
    ASSERT_EQ(b.size(), 3U);
    EXPECT_TRUE(b[0].expanded);
    EXPECT_EQ(b[0].text, u"n");
    EXPECT_TRUE(b[2].questionNumbers.empty());
    // And the other way: writes to the copy leave the original.
    TreeNodes c = b;
    c.edit(1, [](TreeNodeModel& n) { n.icon = 0; });
    // b is itself a copy of a, and changing the copy c must leave it at icon 3.
    EXPECT_EQ(b[1].icon, 3);
    EXPECT_EQ(c[1].icon, 0);
    // The later edits did take effect in a: node 0 is closed again and the list has 4 nodes.
    EXPECT_FALSE(a[0].expanded);
    EXPECT_EQ(a.size(), 4U);
}

TEST_F(TreeFixture, WithoutAMapTheFrameStaysEmpty)
{
    // Without this id the exam has no topic map to build the tree from.
    exam->ATTID = 0;
    ResultTreeFrame t = coordinator(TreeMapKind::Topics, 3);
    EXPECT_TRUE(t.frame.tree.empty());
    // The grid exists but has no rows, not even the heading.
    EXPECT_EQ(GridOf(t).rowCount(), 0);
    EXPECT_EQ(t.frame.h, 835);
    // Row and column 1 exist in a filled grid; here the lookup must report nothing found instead
    // of reading a node that isn't there.
    EXPECT_FALSE(t.tree->ResolveCell(t.frame, 1, 1).found);
    // Moving the depth control must also work with no nodes to open and nothing to draw.
    t.tree->TrackBarChange(t.frame, 2);
    EXPECT_TRUE(t.frame.tree.empty());
}

} // namespace
} // namespace zembrik
