#pragma once
// The rows of one list of the booklet order editor as a table model, and a
// tree view that takes drops from the editor's other lists.

#include "editors/booklet_orders.h"

#include <QAbstractTableModel>
#include <QTreeView>

#include <functional>

namespace zembrik {

// id -1: the master list (booklet A's questions left); 0 to 2: booklet B to D.
class BookletListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    BookletListModel(const BookletOrders& orders, int id, QObject* parent = nullptr);

    int id() const { return id_; }
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    static constexpr const char* kMimeType = "application/x-zembrik-booklet-list";
    // The list a drag came from; nullopt for a drag from elsewhere.
    static std::optional<int> SourceOf(const QMimeData* data);

private:
    const BookletOrders& orders_;
    int id_;
    QStringList headers_;
};

class BookletListView : public QTreeView {
    Q_OBJECT
public:
    // `accepts`(source) says whether this list takes a drop from that list;
    // `dropped`(source, row under the drop point or -1) performs it.
    BookletListView(BookletListModel* model, std::function<bool(int)> accepts, std::function<void(int, int)> dropped,
                    QWidget* parent = nullptr);

    // The selected rows, ascending.
    std::vector<int> selectedRows() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::function<bool(int)> accepts_;
    std::function<void(int, int)> dropped_;
};

} // namespace zembrik
