/*
 * Shows one list of BookletOrders as a three-column table and lets its rows be dragged to another
 * list or within the list. The model keeps only a reference to the orders and reads them on every
 * request, so refresh() has to follow a change there. A drag carries nothing but the id of its
 * source list. The view checks that id with accepts_ at each stage of the drag and hands the drop
 * to dropped_, bypassing the model's own drop handling.
 */
#include "editors/booklet_list_model.h"

#include "platform/qt_text.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>

#include <algorithm>

namespace zembrik {

BookletListModel::BookletListModel(const BookletOrders& orders, int id, QObject* parent)
    : QAbstractTableModel(parent), orders_(orders), id_(id)
{
    if (id < 0)
        headers_ = {QStringLiteral("No"), QStringLiteral("Bölüm"), QStringLiteral("Soru")};
    else
        headers_ = {QStringLiteral("No (A)"), QStringLiteral("No"), QStringLiteral("Bölüm")};
}

void BookletListModel::refresh()
{
    // No rows are stored here, so an empty reset is enough to make the views ask again for counts
    // and contents. It also clears their selection, so selected rows have to be read before it.
    beginResetModel();
    endResetModel();
}

int BookletListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: without this test the tree view would find the whole list again as
    // children of each row.
    if (parent.isValid()) return 0;
    return static_cast<int>(id_ < 0 ? orders_.master().size() : orders_.booklet(id_).size());
}

int BookletListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant BookletListModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the present count, so an index kept from a longer list yields an
    // empty value instead of reading past the vector.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    if (role == Qt::TextAlignmentRole) {
        const bool right = id_ < 0 ? index.column() == 2 : index.column() == 1;
        return QVariant::fromValue(
            Qt::Alignment(right ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter));
    }
    if (role != Qt::DisplayRole) return {};
    if (id_ < 0) {
        const MasterRow& r = orders_.master()[row];
        switch (index.column()) {
        case 0:
            return r.number;
        case 1:
            return toQString(r.section);
        default:
            return r.numberInSection;
        }
    }
    const BookletRow& r = orders_.booklet(id_)[row];
    switch (index.column()) {
    case 0:
        return r.number;
    case 1:
        // The position in the booklet is not stored but follows from the row: question 7 of
        // booklet A in the first row shows 7 and 1.
        return index.row() + 1;
    default:
        return toQString(r.section);
    }
}

QVariant BookletListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headers_.size())
        return {};
    return headers_[section];
}

bool BookletListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 || section >= headers_.size())
        return false;
    headers_[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags BookletListModel::flags(const QModelIndex& index) const
{
    // An invalid index stands for the space below the rows and for an empty list, so it has to
    // allow drops too.
    Qt::ItemFlags f = Qt::ItemIsDropEnabled;
    if (index.isValid()) f |= Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    return f;
}

QStringList BookletListModel::mimeTypes() const { return {QString::fromLatin1(kMimeType)}; }

QMimeData* BookletListModel::mimeData(const QModelIndexList&) const
{
    // The caller takes ownership of the object. The payload is the id as decimal text, "-1" for
    // the master list; the dragged indexes are not passed on, so whoever performs the drop has to
    // find the rows itself.
    auto* data = new QMimeData;
    data->setData(kMimeType, QByteArray::number(id_));
    return data;
}

std::optional<int> BookletListModel::SourceOf(const QMimeData* data)
{
    if (data == nullptr || !data->hasFormat(kMimeType)) return std::nullopt;
    bool ok = false;
    // Text that is no number, or a number outside -1 to 2, counts as a foreign drag. An id that
    // passes is therefore either the master list or a valid booklet index.
    const int id = data->data(kMimeType).toInt(&ok);
    if (!ok || id < -1 || id > 2) return std::nullopt;
    return id;
}

BookletListView::BookletListView(BookletListModel* model, std::function<bool(int)> accepts,
                                 std::function<void(int, int)> dropped, QWidget* parent)
    : QTreeView(parent), accepts_(std::move(accepts)), dropped_(std::move(dropped))
{
    setModel(model);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // A copy: the source's rows are taken out by the drop, never by the view.
    setDefaultDropAction(Qt::CopyAction);
    header()->setSectionsClickable(false);
    setStyleSheet("QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }");
}

std::vector<int> BookletListView::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(i.row());
    // The selection model gives no promise about order, while BookletOrders erases rows from the
    // back and relies on ascending ones.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void BookletListView::dragEnterEvent(QDragEnterEvent* event)
{
    const auto source = BookletListModel::SourceOf(event->mimeData());
    if (source && accepts_(*source)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void BookletListView::dragMoveEvent(QDragMoveEvent* event)
{
    const auto source = BookletListModel::SourceOf(event->mimeData());
    if (source && accepts_(*source)) {
        // The base class handles auto-scrolling and the drop indicator, but may also ignore the
        // event by its own rules. The acceptance therefore has to come after it.
        QTreeView::dragMoveEvent(event);
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void BookletListView::dropEvent(QDropEvent* event)
{
    const auto source = BookletListModel::SourceOf(event->mimeData());
    if (!source || !accepts_(*source)) {
        event->ignore();
        return;
    }
    const QModelIndex at = indexAt(event->position().toPoint());
    // Reporting a copy keeps the source view from removing its selected rows when the drag ends,
    // as it would after a move.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The base dropEvent is not called, so its closing steps are done here: scrolling stops, the
    // dragging state ends and the repaint removes the drop indicator. This comes before the
    // callback, which may change the lists.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    dropped_(*source, at.isValid() ? at.row() : -1);
}

} // namespace zembrik
