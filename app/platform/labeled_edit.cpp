/*
 * Stacks a label over a line edit without outer margins and makes the edit the label's buddy, so
 * that the label's mnemonic key focuses the edit.
 */
#include "platform/labeled_edit.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zembrik {

LabeledEdit::LabeledEdit(QWidget* parent) : QWidget(parent), label_(new QLabel(this)), edit_(new QLineEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(label_);
    layout->addWidget(edit_);
    label_->setBuddy(edit_);
}

} // namespace zembrik
