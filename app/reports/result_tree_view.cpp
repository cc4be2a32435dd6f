/*
 * Puts a live tree and a depth slider over a painted report frame and keeps them in step with the
 * frame's model. The constructor makes one tree item per model node, in node order, so a node's
 * index finds its item. State runs two ways: syncExpansion carries the model's flags to the tree,
 * and expansionChanged hands the tree's state to the ResultTree. A slider move goes through the
 * model first. The event filter passes on clicks and keys in the tree, and turns mouse positions
 * over the frame into grid cells whose detail report onDrillDown opens.
 */
#include "reports/result_tree_view.h"

#include "report_render/frame_painter.h"
#include "report_render/tree_icons.h"

#include "platform/qt_text.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace zembrik {

namespace {

constexpr int kLine = 17;

// Fixes the row height at kLine whatever the font or icon would ask for; the width stays the one
// the base class works out.
class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(kLine);
        return s;
    }
};

} // namespace

ResultTreeView::ResultTreeView(ReportFrameWidget* frame, std::shared_ptr<ResultTree> tree)
    : QObject(frame), frame_(frame), tree_(std::move(tree))
{
    FrameModel& m = frame_->model();
    const std::vector<QPixmap>& icons = ResultTreeIcons();
    // An index outside the icon set gives an empty icon, so a node without a picture needs no case
    // of its own.
    auto icon = [&](int i) { return i >= 0 && i < static_cast<int>(icons.size()) ? QIcon(icons[i]) : QIcon(); };
    for (const FrameItem& item : m.items) {
        if (item.type == ControlType::Tree) {
            treeWidget_ = new QTreeWidget(frame_);
            treeWidget_->setObjectName(QString::fromStdString(item.name));
            treeWidget_->setGeometry(item.x, item.y, item.w, std::max(item.h, kLine));
            treeWidget_->setHeaderHidden(true);
            treeWidget_->setIndentation(19);
            treeWidget_->setFont(ToQFont(item.font));
            treeWidget_->setFrameShape(QFrame::NoFrame);
            treeWidget_->setUniformRowHeights(true);
            treeWidget_->setItemDelegate(new LineDelegate(treeWidget_));
            treeWidget_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            treeWidget_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            treeWidget_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        } else if (item.name == "TrackBar1") {
            slider_ = new QSlider(Qt::Horizontal, frame_);
            slider_->setObjectName(QStringLiteral("TrackBar1"));
            slider_->setGeometry(item.x, item.y, item.w, item.h);
            slider_->setRange(0, tree_->maxDepth);
            slider_->setPageStep(1);
            slider_->setTickPosition(QSlider::TicksBelow);
            slider_->setTickInterval(1);
            // Set before valueChanged is connected, so the starting depth does not run
            // TrackBarChange.
            slider_->setValue(item.itemIndex);
        }
    }
    // Both widgets are required. A frame that lacks one gets no tree items, connections or event
    // filters, which is why eventFilter can use treeWidget_ without a check.
    if (treeWidget_ == nullptr || slider_ == nullptr) return;
    // Pre-order nodes: a node's parent is the last node one level up. The
    // nodes are built apart and joined to the tree at once: each one added to
    // a live tree restarts the widget's layout timer, and with no event loop
    // during a report's build those timers pile up over every tree placed.
    std::vector<QTreeWidgetItem*> parents;
    QList<QTreeWidgetItem*> tops;
    for (std::size_t i = 0; i < m.tree.size(); ++i) {
        const TreeNodeModel& n = m.tree[i];
        // With levels 0, 1, 2, 1 the fourth node takes parents[0], the first node. A level deeper
        // than the chain so far finds no parent and becomes a top-level item.
        QTreeWidgetItem* parent = n.level > 0 && n.level <= static_cast<int>(parents.size())
                                      ? parents[static_cast<std::size_t>(n.level - 1)]
                                      : nullptr;
        auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem();
        if (parent == nullptr) tops.append(item);
        item->setText(0, toQString(n.text));
        item->setIcon(0, icon(n.icon));
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        items_.push_back(item);
        // Cutting the chain to this level drops deeper entries, so a later node cannot be hung
        // under a branch that has already ended.
        parents.resize(static_cast<std::size_t>(n.level) + 1);
        parents[static_cast<std::size_t>(n.level)] = item;
    }
    treeWidget_->addTopLevelItems(tops);
    {
        // Expansion can be set only once the items belong to the tree, hence after
        // addTopLevelItems. Signals are held back because this state comes from the model and need
        // not be written back to it.
        const QSignalBlocker block(treeWidget_);
        syncExpansion();
    }
    connect(treeWidget_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) { expansionChanged(i, true); });
    connect(treeWidget_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* i) { expansionChanged(i, false); });
    connect(treeWidget_, &QTreeWidget::itemPressed, this, [this] { tree_->TreeClick(); });
    // The slider acts only on a change of its position.
    connect(slider_, &QSlider::valueChanged, this, [this](int v) {
        // The model takes the new depth before syncExpansion reads its flags; the other way round
        // the tree would show the previous depth.
        tree_->TrackBarChange(frame_->model(), v);
        syncExpansion();
        frame_->update();
    });
    // Keys arrive at the tree widget but mouse presses at its viewport, so each needs the filter.
    // On the viewport it sees a press before the tree acts on it.
    treeWidget_->installEventFilter(this);
    treeWidget_->viewport()->installEventFilter(this);
    frame_->installEventFilter(this);
}

QTreeWidgetItem* ResultTreeView::itemOf(int node) const
{
    // items_ is filled in node order, so the node number is the index; a number outside it gives
    // null.
    return node >= 0 && node < static_cast<int>(items_.size()) ? items_[static_cast<std::size_t>(node)] : nullptr;
}

void ResultTreeView::syncExpansion()
{
    const FrameModel& m = frame_->model();
    const std::vector<QPixmap>& icons = ResultTreeIcons();
    for (std::size_t i = 0; i < items_.size() && i < m.tree.size(); ++i) {
        const bool open = m.tree[i].expanded;
        // Called from the slider, this emits itemExpanded or itemCollapsed, so expansionChanged
        // runs inside the loop. Skipping items already in the right state avoids needless signals.
        if (items_[i]->isExpanded() != open) items_[i]->setExpanded(open);
        // An open node shows its expandedIcon, a closed one its own icon. An index outside the
        // icon set leaves the present icon in place.
        const int shown = open && i < tree_->info.size() ? tree_->info[i].expandedIcon : m.tree[i].icon;
        if (shown >= 0 && shown < static_cast<int>(icons.size())) items_[i]->setIcon(0, QIcon(icons[shown]));
    }
}

void ResultTreeView::expansionChanged(QTreeWidgetItem* item, bool expanded)
{
    // The node number was stored under UserRole when the item was built; it links the widget's
    // item to the model's node.
    const int node = item->data(0, Qt::UserRole).toInt();
    tree_->NodeExpansionChanged(frame_->model(), node, expanded);
    const std::vector<QPixmap>& icons = ResultTreeIcons();
    const FrameModel& m = frame_->model();
    if (node >= 0 && node < static_cast<int>(m.tree.size())) {
        const int shown = expanded ? tree_->info[static_cast<std::size_t>(node)].expandedIcon
                                   : m.tree[static_cast<std::size_t>(node)].icon;
        if (shown >= 0 && shown < static_cast<int>(icons.size())) item->setIcon(0, QIcon(icons[shown]));
    }
    frame_->update();
}

bool ResultTreeView::cellAt(const QPoint& pos, int& col, int& row) const
{
    const GridModel* g = frame_->model().grid(tree_->gridName());
    if (g == nullptr) return false;
    int x = pos.x() - g->x, y = pos.y() - g->y;
    if (x < 0 || y < 0) return false;
    col = -1;
    // Widths are taken off x until it turns negative. With widths 50 and 30, x = 60 leaves 10,
    // then -20, so the column is 1. Beyond the last column col stays -1.
    for (int c = 0; c < g->colCount(); ++c) {
        x -= g->colWidths[static_cast<std::size_t>(c)];
        if (x < 0) {
            col = c;
            break;
        }
    }
    row = -1;
    for (int r = 0; r < g->rowCount(); ++r) {
        y -= g->rowHeights[static_cast<std::size_t>(r)];
        if (y < 0) {
            row = r;
            break;
        }
    }
    return col >= 0 && row >= 0;
}

void ResultTreeView::clickCell(int col, int row)
{
    const CellTarget t = tree_->ResolveCell(frame_->model(), col, row);
    // The handler is optional, and calling an empty std::function would throw.
    if (t.found && onDrillDown) onDrillDown(t);
}

bool ResultTreeView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == treeWidget_ && event->type() == QEvent::KeyPress) {
        // A key in the tree counts as a click, so keyboard expansion redraws.
        tree_->TreeClick();
        return false;
    }
    if (watched == treeWidget_->viewport() && event->type() == QEvent::MouseButtonPress) {
        tree_->TreeClick();
        return false;
    }
    if (watched != frame_) return false;
    if (event->type() == QEvent::MouseMove) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        int col = 0, row = 0;
        if (cellAt(pos, col, row) && tree_->ResolveCell(frame_->model(), col, row).found) {
            frame_->setCursor(Qt::PointingHandCursor);
            // Taking the event keeps the frame's own mouse-move handling from running after the
            // cursor is set. Elsewhere the frame gets the move as usual.
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        int col = 0, row = 0;
        // Only a left release inside the grid opens a report; the event still goes on to the
        // frame.
        if (e->button() == Qt::LeftButton && cellAt(e->position().toPoint(), col, row)) clickCell(col, row);
        return false;
    }
    return false;
}

} // namespace zembrik
