/*
 * Draws two arrow buttons and keeps a position that starts at the minimum. Both buttons lead to
 * press, which moves it one step and emits stepped.
 */
#include "editors/up_down.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace zembrik {

UpDown::UpDown(int minimum, int maximum, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), position_(minimum), previous_(new QToolButton(this)),
      next_(new QToolButton(this))
{
    previous_->setArrowType(Qt::LeftArrow);
    next_->setArrowType(Qt::RightArrow);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(previous_);
    layout->addWidget(next_);
    connect(previous_, &QToolButton::clicked, this, [this] { press(false); });
    connect(next_, &QToolButton::clicked, this, [this] { press(true); });
}

void UpDown::press(bool forward)
{
    const int to = position_ + (forward ? 1 : -1);
    // At either end the press is dropped without a signal; the position does not wrap around.
    if (to < minimum_ || to > maximum_) return;
    // Stored before the signal, so a slot that asks for position() gets the new value.
    position_ = to;
    emit stepped(forward);
}

} // namespace zembrik
