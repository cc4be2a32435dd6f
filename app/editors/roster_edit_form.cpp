/*
 * Carries the shared life of a modeless record dialog. A derived class adds its fields, then calls
 * FinishControls, and may call SetButtonStates only after that, since the buttons do not exist
 * earlier. The first showing records the field values, and a later close by the user compares
 * against them to decide whether to ask. Closing ends in done, which runs FormClose once. The free
 * functions at the end fill and read lists whose first entry stands for no record.
 */
#include "editors/roster_edit_form.h"

#include "editors/editor_close_question.h"
#include "model/ui_text_tables.h"
#include "platform/text_applier.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zembrik {

RosterEditForm::RosterEditForm(RosterEditorHost& host, QWidget* owner, const Names& names, const QString& caption)
    : QDialog(owner), host_(host), names_(names)
{
    setObjectName(QLatin1String(names.form));
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // Room for a full-width name.
    setMinimumWidth(380);
    // Has no parent yet; FinishControls hands it to the dialog's own layout.
    fields_ = new QGridLayout;
    fields_->setColumnStretch(1, 1);
}

QLineEdit* RosterEditForm::AddEdit(const char* labelName, const QString& label, const char* name, int maxLength)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    auto* l = new QLabel(label, this);
    l->setObjectName(QLatin1String(labelName));
    l->setBuddy(edit);
    // Read once before adding, because the label makes the grid grow and a second call would put
    // the field one row lower.
    const int row = fields_->rowCount();
    fields_->addWidget(l, row, 0);
    fields_->addWidget(edit, row, 1);
    return edit;
}

QComboBox* RosterEditForm::AddCombo(const char* labelName, const QString& label, const char* name)
{
    auto* box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* l = new QLabel(label, this);
    l->setObjectName(QLatin1String(labelName));
    l->setBuddy(box);
    const int row = fields_->rowCount();
    fields_->addWidget(l, row, 0);
    fields_->addWidget(box, row, 1);
    return box;
}

void RosterEditForm::AddLine(QWidget* control) { fields_->addWidget(control, fields_->rowCount(), 0, 1, 2); }

void RosterEditForm::FinishControls()
{
    // Made after the fields, so Tab goes down the fields and then along the
    // buttons, and the dialog opens in its first field.
    CreateBtn = new QPushButton(QStringLiteral("&Oluştur"), this);
    CreateBtn->setObjectName(QLatin1String(names_.create));
    ApplyBtn = new QPushButton(QStringLiteral("&Uygula"), this);
    ApplyBtn->setObjectName(QLatin1String(names_.apply));
    CancelBtn = new QPushButton(QStringLiteral("İ&ptal"), this);
    CancelBtn->setObjectName(QLatin1String(names_.cancel));
    connect(CancelBtn, &QPushButton::clicked, this, &RosterEditForm::CancelClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {CreateBtn, ApplyBtn, CancelBtn}) {
        // Push buttons in a dialog are auto-default otherwise, and Enter could then press one that
        // SetButtonStates did not choose.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields_);
    layout->addStretch(1);
    layout->addLayout(buttons);
    if (auto set = CurrentTextTables()) ApplyFormTexts(*set, this, names_.form, {});
}

void RosterEditForm::SetButtonStates(bool complete, bool listed)
{
    CreateBtn->setEnabled(complete);
    ApplyBtn->setEnabled(complete && listed);
    ApplyBtn->setDefault(complete && listed);
    CreateBtn->setDefault(complete && !listed);
}

void RosterEditForm::done(int result)
{
    if (!closed_) {
        // Set before FormClose runs, so a close that comes back here from inside it does not run
        // it twice.
        closed_ = true;
        FormClose();
    }
    QDialog::done(result);
}

// The line breaks keep neighbouring fields apart: "ab" and "c" must not compare equal to "a" and
// "bc". Lists count by position, so refilling one so that its choice moves to another index also
// shows as a change.
QString RosterEditForm::ShownValues() const
{
    QString out;
    for (const QLineEdit* e : findChildren<QLineEdit*>()) out += e->text() + QChar(u'\n');
    for (const QComboBox* b : findChildren<QComboBox*>()) out += QString::number(b->currentIndex()) + QChar(u'\n');
    return out;
}

bool RosterEditForm::HasUnstoredChanges() const { return shownOnce_ && !closed_ && ShownValues() != opened_; }

void RosterEditForm::showEvent(QShowEvent* event)
{
    // The dialog is filled before it is first shown.
    if (!shownOnce_) {
        shownOnce_ = true;
        // Taken once only; a new snapshot on a later showing would make earlier edits look
        // unchanged.
        opened_ = ShownValues();
    }
    QDialog::showEvent(event);
}

bool RosterEditForm::MayCloseOverChanges()
{
    return MayClose(this, HasUnstoredChanges(), [this] {
        // Apply is tried first, so edits to a listed record go into it and do not create a second
        // one. With both buttons disabled nothing can be stored.
        QPushButton* store = ApplyBtn->isEnabled() ? ApplyBtn : CreateBtn->isEnabled() ? CreateBtn : nullptr;
        if (store == nullptr) return false;
        // A refused store (a number in use) keeps the dialog open.
        store->click();
        // The dialog still exists here after a successful store, because Qt defers the deletion of
        // a delete-on-close dialog to the event loop.
        return closed_;
    });
}

void RosterEditForm::CancelClick()
{
    // A store made during the question has already closed the dialog, so it must not be rejected
    // again.
    if (MayCloseOverChanges() && !closed_) reject();
}

void RosterEditForm::closeEvent(QCloseEvent* event)
{
    if (!closed_ && !MayCloseOverChanges()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void RosterEditForm::keyPressEvent(QKeyEvent* event)
{
    // QDialog itself answers Esc with reject, which would drop the changes without asking.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Entry n of the box belongs to ids[n - 1], so both must be filled together. With the ids 7 and 9
// and 9 selected, index 2 is shown and RosterSelectId reads ids[1]. When an id occurs twice, its
// first entry is shown.
void FillRosterSelect(QComboBox* box, std::vector<int>& ids, const std::vector<std::pair<int, QString>>& entries,
                      int selected)
{
    box->clear();
    ids.clear();
    box->addItem(QStringLiteral("---"));
    int shown = 0;
    for (const auto& [id, text] : entries) {
        ids.push_back(id);
        box->addItem(text);
        if (shown == 0 && id == selected) shown = box->count() - 1;
    }
    box->setCurrentIndex(shown);
}

int RosterSelectId(const QComboBox* box, const std::vector<int>& ids)
{
    const int item = box->currentIndex();
    // An empty box has index -1 and also gives 0.
    if (item < 1 || item > static_cast<int>(ids.size())) return 0;
    return ids[static_cast<std::size_t>(item - 1)];
}

void ShowEditText(QLineEdit* edit, const QString& text)
{
    // setText moves the caret to the end and clears the undo history, so equal text is left alone.
    // A caret at 12 goes to 10 when the text is cut to 10 characters.
    if (edit->text() == text) return;
    const int caret = std::min(edit->cursorPosition(), static_cast<int>(text.size()));
    edit->setText(text);
    edit->setCursorPosition(caret);
}

} // namespace zembrik
