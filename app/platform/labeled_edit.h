#pragma once
// A line edit with its own label above it; the language files set the
// label's text and the edit's tool tip.

#include <QWidget>

class QLabel;
class QLineEdit;

namespace zembrik {

class LabeledEdit : public QWidget {
    Q_OBJECT
public:
    explicit LabeledEdit(QWidget* parent = nullptr);

    QLabel* editLabel() const { return label_; }
    QLineEdit* edit() const { return edit_; }

private:
    QLabel* label_;
    QLineEdit* edit_;
};

} // namespace zembrik
