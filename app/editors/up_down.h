#pragma once
// A horizontal up-down control: two arrow buttons over a position in a
// range. It reports a press only when the position actually moves.

#include <QWidget>

class QToolButton;

namespace zembrik {

class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(int minimum, int maximum, QWidget* parent = nullptr);

    int position() const { return position_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }

    // A press of the left (false) or right (true) button.
    void press(bool forward);

signals:
    void stepped(bool forward);

private:
    int minimum_;
    int maximum_;
    int position_;
    QToolButton* previous_;
    QToolButton* next_;
};

} // namespace zembrik
