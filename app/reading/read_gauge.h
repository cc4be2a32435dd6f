#pragma once
// The reading gauge: a bar filled to its progress in its fore colour.

#include <QColor>
#include <QWidget>

namespace zembrik {

class ReadGauge : public QWidget {
    Q_OBJECT
public:
    explicit ReadGauge(QWidget* parent = nullptr);
    int progress() const { return progress_; }
    QColor foreColor() const { return fore_; }
    void setProgress(int progress);
    void setForeColor(const QColor& colour);
    QSize sizeHint() const override { return {160, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int progress_ = 0;
    QColor fore_ = Qt::black;
};

} // namespace zembrik
