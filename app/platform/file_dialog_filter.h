#pragma once
// What a form keeps for a file dialog it opens later: the name filter, in
// Qt's form. The language files write filters as "Text files|*.txt|All|*.*".

#include <QObject>
#include <QString>

namespace zembrik {

// "Text|*.txt;*.csv|All|*.*" becomes "Text (*.txt *.csv);;All (*.*)". A
// description without its pattern is taken as a pattern of its own.
QString ToQtFileFilter(const QString& pipeFilter);

class FileDialogFilter : public QObject {
    Q_OBJECT
public:
    explicit FileDialogFilter(QObject* parent = nullptr) : QObject(parent) {}

    // In Qt's form, ready for QFileDialog.
    QString filter() const { return filter_; }
    void setFilter(const QString& qtFilter) { filter_ = qtFilter; }

private:
    QString filter_;
};

} // namespace zembrik
