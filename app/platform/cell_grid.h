#pragma once
// The list grids: a model of cells (text, font, colours, alignment, icon)
// with column widths, and a painted view over it. Row 0 is the header row.
// UI thread only.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace zembrik {

struct GridCell {
    QString text;
    std::optional<QFont> font;
    std::optional<QColor> color;
    std::optional<QColor> background;
    std::optional<Qt::Alignment> alignment;
    QIcon icon;
};

struct GridColumn {
    int width = 64;
    std::optional<QFont> font;
    std::optional<QColor> color;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

class CellGridModel {
public:
    CellGridModel(int columns = 1, int rows = 1);

    int columnCount() const { return static_cast<int>(columns_.size()); }
    int rowCount() const { return rows_; }
    void setColumnCount(int columns);
    void setRowCount(int rows);

    GridCell& cell(int column, int row);
    const GridCell& cell(int column, int row) const;
    QString text(int column, int row) const { return cell(column, row).text; }
    void setText(int column, int row, const QString& text) { cell(column, row).text = text; }

    GridColumn& column(int c) { return columns_.at(static_cast<std::size_t>(c)); }
    const GridColumn& column(int c) const { return columns_.at(static_cast<std::size_t>(c)); }

    // The cell's own setting, else its column's, else the given default.
    Qt::Alignment alignmentOf(int column, int row) const;
    QFont fontOf(int column, int row, const QFont& base) const;

private:
    std::vector<GridColumn> columns_;
    int rows_ = 0;
    // Row-major, rows_ x columns.
    std::vector<GridCell> cells_;
};

// Paints the model with a fixed header row; a click selects a row.
class CellGridView : public QWidget {
    Q_OBJECT
public:
    explicit CellGridView(QWidget* parent = nullptr);

    CellGridModel& model() { return model_; }
    const CellGridModel& model() const { return model_; }
    // Call after changing the model.
    void refresh();

    int selectedRow() const { return selectedRow_; }
    void setSelectedRow(int row);
    int rowHeight() const { return rowHeight_; }

    QSize sizeHint() const override;

signals:
    void rowSelected(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CellGridModel model_;
    int selectedRow_ = -1;
    int rowHeight_ = 22;
};

} // namespace zembrik
