#pragma once
// The live parts of a result tree frame on screen: the tree widget and the
// depth slider over the frame's painted grid. Both write their state back
// into the frame's model; a programmatic expand raises the same events as
// one by hand, so the grid follows the tree only after a click or key in it.

#include "reports/frame_widget.h"

#include "report_model/result_trees.h"
#include "report_render/tree_icons.h"

#include <QObject>
#include <QPixmap>

#include <functional>
#include <memory>
#include <vector>

class QSlider;
class QTreeWidget;
class QTreeWidgetItem;

namespace zembrik {

class ResultTreeView : public QObject {
    Q_OBJECT
public:
    ResultTreeView(ReportFrameWidget* frame, std::shared_ptr<ResultTree> tree);

    QTreeWidget* treeWidget() const { return treeWidget_; }
    QSlider* slider() const { return slider_; }
    ResultTree& tree() const { return *tree_; }
    // Tree item of model node i.
    QTreeWidgetItem* itemOf(int node) const;

    // A click on a grid cell that opens a detail report.
    std::function<void(const CellTarget&)> onDrillDown;
    // The grid cell under a frame position; false outside the grid.
    bool cellAt(const QPoint& pos, int& col, int& row) const;
    // Clicks grid cell (col, row) as the user would.
    void clickCell(int col, int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncExpansion();
    void expansionChanged(QTreeWidgetItem* item, bool expanded);

    ReportFrameWidget* frame_;
    std::shared_ptr<ResultTree> tree_;
    QTreeWidget* treeWidget_ = nullptr;
    QSlider* slider_ = nullptr;
    std::vector<QTreeWidgetItem*> items_;
};

} // namespace zembrik
