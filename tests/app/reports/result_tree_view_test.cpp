// The result trees on screen and as an exporter reads them: the slider and
// keys drive the tree, the grid follows, percentages show the hand and
// queue their detail report; a reader walks the visible nodes and rows.

#include "app/support/report_fixture.h"

#include "report_model/score_lists.h"

#include "app/platform/qt_app.h"

#include "report_render/frame_painter.h"
#include "reports/report_page.h"
#include "reports/result_tree_view.h"
#include "reports/score_list_kinds.h"

#include "report_model/ygs_lists.h"

#include "model/utf.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace zembrik {
namespace {

// A page with a history and a pending flag of its own, so requests can be checked without a
// controller or a timer. The spine only points at history and pending, which are declared before
// it and outlive it and the page.
struct ViewFixture : ::testing::Test {
    test::QtApp app;
    ReportData data;
    Exam* exam = nullptr;
    ExamInstance* instance = nullptr;
    RecordList<ReportRequest> history;
    bool pending = false;
    ReportSpine spine;
    ReportPage page;

    void SetUp() override
    {
        InstallMarkerTexts();
        data = GenerateReportData(datagen::Preset::ReportTrees);
        // The generated data may hold several exams; the tree tests need the one whose info text
        // matches the preset.
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
            if (e->Info.utf8() == datagen::kTreeExamInfo) exam = e;
        ASSERT_NE(exam, nullptr);
        instance = exam->instances.head;
        spine.history = &history;
        spine.pending = &pending;
        // Frames get a widget only while they are in view, so the page needs a size large enough
        // for the ones placed at its top.
        page.resize(1200, 900);
    }
    void TearDown() override
    {
        // The frames go first, while the requests and the exam data behind them still exist.
        page.clearPage();
        ClearReportHistory(history);
        FreeReportData();
        ClearTextTables();
    }
    // A coordinator topic frame placed on the page; its view.
    ResultTreeView* place(int depth)
    {
        // The ids and the teacher set here are what a detail request opened from the tree is
        // expected to carry on.
        ReportRequest r{};
        r.ExamID = exam->EID;
        r.InstanceID = instance->InstanceID;
        r.TeacherID = 3;
        ResultTreeFrame t =
            FillCoordinatorResultTree(TreeMapKind::Topics, Lists(), exam, instance, 1, r, 0, 0, depth, {8, 1});
        std::vector<PageFrame> frames;
        // The frame and its tree travel together: the frame model is what gets drawn, and the tree
        // object drives it once a widget exists.
        frames.push_back({std::move(t.frame), std::move(t.tree)});
        PlaceReportFrames(&page, std::move(frames), spine, 0);
        // A frame outside the visible part has no widget, and the result is then null.
        const ReportFrameWidget* shown = page.frames().back()->widget();
        return shown != nullptr ? shown->findChild<ResultTreeView*>() : nullptr;
    }
    // The tree frame, the first on the page.
    const FrameModel& model() const { return page.frames().front()->model(); }
    // Counts rows with text in column 0, leaving out the heading row 0. Question nodes keep that
    // cell empty, so they take up a row but are not counted.
    int filledRows() const
    {
        const GridModel& g = *model().grid("TopicResultsGrid");
        int n = 0;
        for (int r = 1; r < g.rowCount(); ++r) n += g.text(0, r).empty() ? 0 : 1;
        return n;
    }
};

TEST_F(ViewFixture, TheSliderDrivesTheTreeAndTheGridFollowsOnce)
{
    ResultTreeView* view = place(0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->slider()->maximum(), 7);
    EXPECT_EQ(filledRows(), 2);
    // Two roots show at depth 0. Depth 1 adds their 4 children and depth 2 adds 8 more, which
    // makes the 14 rows expected below.
    view->slider()->setValue(2);
    EXPECT_EQ(model().item("TrackBar1")->itemIndex, 2);
    // The widget's items and the model's nodes share one index, and both must agree on what is
    // open.
    for (std::size_t i = 0; i < model().tree.size(); ++i)
        EXPECT_EQ(view->itemOf(static_cast<int>(i))->isExpanded(), model().tree[i].expanded) << i;
    EXPECT_EQ(filledRows(), 2 + 4 + 8);
    // The slider opens nodes by program, so it must leave this flag down; the expansions it causes
    // are then not taken for clicks that each refill the grid.
    EXPECT_FALSE(view->tree().RedrawOnExpand);
}

// Scrolled far off, the frame's widget is dropped; back in view, a new one
// shows the depth and the expansion the old one left, and still opens the
// detail reports.
TEST_F(ViewFixture, ARebuiltTreeKeepsItsDepthAndExpansion)
{
    ResultTreeView* view = place(0);
    ASSERT_NE(view, nullptr);
    FrameModel far;
    // A frame this far down stretches the scroll range, so the bottom of the page lies well away
    // from the tree.
    far.y = 200'000;
    far.w = far.h = 10;
    page.addFrame(std::move(far));
    page.show();
    view->slider()->setValue(2);
    // A copy, since the rebuilt widget writes to the same model and the comparison needs the state
    // from before.
    const TreeNodes nodes = model().tree;
    ReportFrame* frame = page.frames().front();
    QPointer<ReportFrameWidget> old = frame->widget();
    page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum());
    EXPECT_EQ(frame->widget(), nullptr);
    // The dropped widget is deleted later, through an event. No event loop runs here, so the event
    // has to be sent by hand before the pointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    page.verticalScrollBar()->setValue(0);
    ASSERT_NE(frame->widget(), nullptr);
    EXPECT_NE(frame->widget(), old.data());
    // The earlier view went with the old widget, so it must be looked up again before use.
    view = frame->widget()->findChild<ResultTreeView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->slider()->value(), 2);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(view->itemOf(static_cast<int>(i))->isExpanded(), nodes[i].expanded) << i;
    EXPECT_EQ(filledRows(), 2 + 4 + 8);
    // A click on a percentage proves that the new widget is connected to the spine and does more
    // than draw.
    view->clickCell(1, 1);
    EXPECT_TRUE(pending);
}

TEST_F(ViewFixture, AKeyInTheTreeCountsAsAClick)
{
    ResultTreeView* view = place(0);
    QTreeWidget* tree = view->treeWidget();
    page.show();
    tree->setFocus();
    // Arrow keys act on the current item, and the tree needs the focus to receive them.
    tree->setCurrentItem(view->itemOf(0));
    // Before any click or key a programmatic expand leaves the grid alone.
    view->itemOf(0)->setExpanded(true);
    EXPECT_EQ(filledRows(), 2);
    // Closed again so that the Right key has something to open.
    view->itemOf(0)->setExpanded(false);
    QTest::keyClick(tree, Qt::Key_Right);
    EXPECT_TRUE(view->itemOf(0)->isExpanded());
    EXPECT_TRUE(model().tree[0].expanded);
    // Each of the two roots has two children, so opening one gives 2 + 2 rows, and the Left key
    // takes them away again.
    EXPECT_EQ(filledRows(), 4);
    QTest::keyClick(tree, Qt::Key_Left);
    EXPECT_EQ(filledRows(), 2);
}

TEST_F(ViewFixture, PercentagesShowTheHandAndQueueTheirDetailReport)
{
    ResultTreeView* view = place(1);
    ReportFrameWidget* frame = page.frames().back()->widget();
    ASSERT_NE(frame, nullptr);
    const GridModel& g = *model().grid("TopicResultsGrid");
    // The point is in frame coordinates: past the first column and the heading row, then 5 pixels
    // into the cell.
    const QPoint cell(g.x + g.colWidths[0] + 5, g.y + g.rowHeights[0] + 5); // column 1, row 1
    int col = 0, row = 0;
    ASSERT_TRUE(view->cellAt(cell, col, row));
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 1);
    // The move is sent straight to the frame, so the hand cursor does not depend on where the real
    // pointer is.
    QMouseEvent move(QEvent::MouseMove, cell, frame->mapToGlobal(cell), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &move);
    EXPECT_EQ(frame->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(frame, Qt::LeftButton, Qt::NoModifier, cell);
    ASSERT_NE(history.cursor, nullptr);
    EXPECT_TRUE(pending);
    EXPECT_EQ(history.cursor->Kind, 23);
    // Row 1 belongs to the first visible node, and column 1 to the first evaluated school.
    EXPECT_EQ(history.cursor->NodeID, model().tree[0].id);
    EXPECT_EQ(history.cursor->SchoolSel, instance->evalSchools.head->ScID);
    EXPECT_EQ(history.cursor->TeacherID, 3);
    // Column 0 opens nothing and a second click waits for the pending build.
    const int count = history.count;
    view->clickCell(0, 1);
    view->clickCell(1, 2);
    EXPECT_EQ(history.count, count);
}

TEST_F(ViewFixture, AReaderWalksTheVisibleNodesAndTheirRows)
{
    ResultTreeView* view = place(3);
    view->slider()->setValue(3);
    int read = 0, questions = 0;
    for (const FrameModel* f : page.models()) {
        if (!IsResultTreeClass(f->className)) continue;
        const GridModel* g = f->grid("TopicResultsGrid");
        ASSERT_NE(g, nullptr);
        // One flag per tree node, in the order of the nodes. k follows the grid row: it grows for
        // visible nodes only, because a hidden node takes no row.
        const std::vector<bool> visible = VisibleTreeNodes(*f);
        int k = 0;
        for (std::size_t i = 0; i < f->tree.size(); ++i) {
            if (!visible[i]) continue;
            ++k;
            const TreeNodeModel& n = f->tree[i];
            EXPECT_GE(n.icon, 2);
            EXPECT_LE(n.icon, 7);
            // The slider stands at 3, so a deeper node must not be visible.
            EXPECT_LE(n.level, 3);
            // A map node's text ends in its count in brackets. The last bracket is searched for
            // because a name may contain one too; for "Abc [12]" it is at 4, and the 8 - 4 - 2 = 2
            // characters from 5 on are "12".
            if (n.questionNumbers.empty()) {
                // A map node's row: its count, one percentage per school and the general one.
                EXPECT_EQ(g->text(0, k), n.text.substr(n.text.rfind(u'[') + 1, n.text.size() - n.text.rfind(u'[') - 2));
                for (int c = 1; c < g->colCount(); ++c) EXPECT_FALSE(g->text(c, k).empty()) << k;
            } else {
                // The question number is node data, and the text carries the same number.
                const std::u16string number = Utf8ToUtf16(std::to_string(n.questionNumbers[0]));
                EXPECT_NE(n.text.find(number + u" ( "), std::u16string::npos);
                // A question still uses up its grid row, but leaves it blank, so the rows after it
                // stay level with their nodes.
                for (int c = 0; c < g->colCount(); ++c) EXPECT_TRUE(g->text(c, k).empty());
                ++questions;
            }
            ++read;
        }
        // Rows past the last visible node must have been cleared, or they would show results of
        // nodes that are now closed.
        for (int r = k + 1; r < g->rowCount(); ++r) EXPECT_TRUE(g->text(0, r).empty());
    }
    // Each node read is either a map node with a filled row or a question with a blank one.
    EXPECT_EQ(read, filledRows() + questions);
    EXPECT_GT(questions, 0);
}

// Printing and the pictures of a frame have no tree widget: the painter
// draws each visible node's name beside its grid row, and nothing below.
TEST_F(ViewFixture, OffScreenTheTreeRowsCarryTheirNames)
{
    ResultTreeView* view = place(1);
    view->slider()->setValue(1);
    const FrameModel& f = model();
    const FrameItem* treeItem = nullptr;
    for (const FrameItem& item : f.items)
        if (item.type == ControlType::Tree) treeItem = &item;
    ASSERT_NE(treeItem, nullptr);
    const QImage image = FrameImage(f);
    const GridModel& g = *f.grid("TopicResultsGrid");
    // Counts the dark pixels in a band across the width of the tree's area, staying within the
    // picture.
    auto inkInRow = [&](int top, int height) {
        int dark = 0;
        for (int y = top; y < top + height && y < image.height(); ++y)
            for (int x = treeItem->x; x < treeItem->x + treeItem->w && x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    const std::vector<bool> visible = VisibleTreeNodes(f);
    const int shown = static_cast<int>(std::count(visible.begin(), visible.end(), true));
    ASSERT_GT(shown, 1);
    // The tree's area begins level with grid row 1, below the heading, so the heights are added
    // from index 1 on. Depth 1 shows 2 + 4 = 6 rows.
    int y = treeItem->y;
    for (int row = 1; row <= shown; ++row) {
        EXPECT_GT(inkInRow(y, g.rowHeights[static_cast<std::size_t>(row)]), 20) << "row " << row;
        y += g.rowHeights[static_cast<std::size_t>(row)];
    }
    // After the loop y is the lower edge of the last visible row, and the rest of the area down to
    // its end must hold no ink.
    EXPECT_EQ(inkInRow(y, treeItem->y + treeItem->h - y), 0);
}

TEST_F(ViewFixture, ListClicksAndTheScoreTypeChooserQueueTheirRequests)
{
    PageSerials serials;
    ReportRequest shown{};
    shown.Kind = 11;
    shown.SchoolSel = 2;
    shown.ScoreType = 0;
    std::vector<PageFrame> frames;
    frames.push_back({FillYGSFooterFrame(11, 0, 0, 0, shown, colours::kInfoBk, nullptr, nullptr, exam), nullptr});
    frames.push_back(
        {FillScoresAvrgFrame(serials, 70, 0, shown, colours::kWhite, nullptr, nullptr, instance, exam, {8, 0}),
         nullptr});
    PlaceReportFrames(&page, std::move(frames), spine, 0);
    // The combo exists only in the frame's widget, not in its model.
    ASSERT_NE(page.frames()[0]->widget(), nullptr);
    auto* combo = page.frames()[0]->widget()->findChild<QComboBox*>(QStringLiteral("YGSScoreType"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), u"YGS-1");
    // Choosing an entry queues a copy of the shown request with only the score type changed: kind
    // 11 and school 2 stay, and 0 becomes 2.
    combo->setCurrentIndex(2);
    ASSERT_NE(history.cursor, nullptr);
    EXPECT_EQ(history.cursor->Kind, 11);
    EXPECT_EQ(history.cursor->ScoreType, 2);
    EXPECT_EQ(history.cursor->SchoolSel, 2);
    // Lowered as if the report had been built, because a link click is ignored while a request
    // waits.
    pending = false;
    page.frames()[1]->clickLink("ItemNameTxt");
    EXPECT_EQ(history.count, 2);
    EXPECT_EQ(history.cursor->Kind, 14);
}

} // namespace
} // namespace zembrik
