/*
 * Fills the dialog from one fill-in item at a time and checks the answer while it is typed. The
 * constructor builds the controls and starts at the head of the exam's item list, and the step
 * buttons move current_ along the list's links, with ShowItem loading the item reached. Typing and
 * ShowItem both end in MyFibAnswerEditChange, which puts the text through CheckFibAnswer and then
 * paints the box, corrects the text or stores the answer. Whether AnswerRefusedLabel is shown
 * doubles as the state that decides if the apply button may close the dialog.
 */
#include "editors/my_fib_edit_form.h"

#include "editors/editor_texts.h"
#include "editors/extra_items.h"
#include "editors/up_down.h"
#include "model/ui_text_tables.h"
#include "platform/qt_text.h"
#include "platform/text_applier.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace zembrik {

namespace {

// The buddy gives the label's mnemonic a target: with "&Cevap", Alt+C puts the focus in the answer
// box. The parent owns the label.
QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// current_ is null without an exam or with an empty item list; the handlers that use it then
// return early and the boxes stay blank.
MyFibEditForm::MyFibEditForm(QWidget* owner, Exam* exam)
    : QWidget(owner, Qt::Window), exam_(exam), current_(exam != nullptr ? exam->fibs.head : nullptr)
{
    setObjectName(kFibEditFormName);
    setWindowTitle(QStringLiteral("Boşluk Doldurma Sorusu Girişi"));

    MySectionSelect = new QComboBox(this);
    MySectionSelect->setObjectName("MySectionSelect");
    MySectionSelect->setEnabled(false);
    MyFibNoEdit = new QLineEdit(this);
    MyFibNoEdit->setObjectName("MyFibNoEdit");
    MyFibNoEdit->setEnabled(false);
    FibTypeSelect = new QComboBox(this);
    FibTypeSelect->setObjectName("FibTypeSelect");
    // The order is relied on: an item's Type is the row plus one, so Type 1 is "Sayısal" and Type
    // 2 "Sözel", and MyFibAnswerEditChange takes row 0 as numeric.
    FibTypeSelect->addItems({QStringLiteral("Sayısal"), QStringLiteral("Sözel"), QString()});
    FibTypeSelect->setEnabled(false);
    MyFibAnswerEdit = new QLineEdit(this);
    MyFibAnswerEdit->setObjectName("MyFibAnswerEdit");
    // Lets eventFilter see the box lose the focus.
    MyFibAnswerEdit->installEventFilter(this);
    CapitalLetterWarning = new QLabel(QStringLiteral("Lütfen cevabı büyük harflerle yazınız!"), this);
    CapitalLetterWarning->setObjectName("CapitalLetterWarning");
    CapitalLetterWarning->setStyleSheet("color: maroon");
    AnswerRefusedLabel = new QLabel(this);
    AnswerRefusedLabel->setObjectName("AnswerRefusedLabel");
    AnswerRefusedLabel->setStyleSheet("color: red");
    AnswerRefusedLabel->setWordWrap(true);
    AnswerRefusedLabel->hide();
    NavigateFibsBtn = new UpDown(0, 160, this);
    NavigateFibsBtn->setObjectName("NavigateFibsBtn");
    ApplyMyFibBtn = new QPushButton(QStringLiteral("&Uygula"), this);
    ApplyMyFibBtn->setObjectName("ApplyMyFibBtn");
    ApplyMyFibBtn->setEnabled(false);
    CancelMyFibBtn = new QPushButton(QStringLiteral("İ&ptal"), this);
    CancelMyFibBtn->setObjectName("CancelMyFibBtn");

    auto* grid = new QGridLayout;
    grid->addWidget(AddLabel(this, "SectionLbl", QStringLiteral("Bölüm"), MySectionSelect), 0, 0);
    grid->addWidget(MySectionSelect, 0, 1);
    grid->addWidget(AddLabel(this, "FibNoLbl", QStringLiteral("Soru No"), MyFibNoEdit), 1, 0);
    grid->addWidget(MyFibNoEdit, 1, 1);
    grid->addWidget(AddLabel(this, "FibTypeLbl", QStringLiteral("Tür"), FibTypeSelect), 2, 0);
    grid->addWidget(FibTypeSelect, 2, 1);
    grid->addWidget(AddLabel(this, "FibAnswerLbl", QStringLiteral("&Cevap"), MyFibAnswerEdit), 3, 0);
    grid->addWidget(MyFibAnswerEdit, 3, 1);
    grid->addWidget(CapitalLetterWarning, 4, 0, 1, 2);
    grid->addWidget(AnswerRefusedLabel, 5, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ApplyMyFibBtn);
    buttons->addStretch();
    buttons->addWidget(NavigateFibsBtn);
    buttons->addStretch();
    buttons->addWidget(CancelMyFibBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // textEdited comes from the user's typing and not from setText, so the handler can rewrite the
    // box without calling itself again.
    connect(MyFibAnswerEdit, &QLineEdit::textEdited, this, [this] { MyFibAnswerEditChange(); });
    connect(NavigateFibsBtn, &UpDown::stepped, this, &MyFibEditForm::NavigateFibsBtnClick);
    connect(ApplyMyFibBtn, &QPushButton::clicked, this, &MyFibEditForm::ApplyMyFibBtnClick);
    connect(CancelMyFibBtn, &QPushButton::clicked, this, &MyFibEditForm::CancelMyFibBtnClick);
    setTabOrder(MyFibAnswerEdit, ApplyMyFibBtn);
    setTabOrder(ApplyMyFibBtn, NavigateFibsBtn->previousButton());
    setTabOrder(NavigateFibsBtn->previousButton(), NavigateFibsBtn->nextButton());
    setTabOrder(NavigateFibsBtn->nextButton(), CancelMyFibBtn);

    ApplyLanguageTexts();
    if (current_ != nullptr) ShowItem();
    // Needed when there is no item, as ShowItem has not run then; the button just closes the
    // dialog.
    ApplyMyFibBtn->setEnabled(true);
}

// Without current text tables the texts set in the constructor stay.
void MyFibEditForm::ApplyLanguageTexts()
{
    if (auto set = CurrentTextTables()) ApplyFormTexts(*set, this, kFibEditFormName, {});
}

// Needs current_ and exam_ to be non-null; the callers see to it.
void MyFibEditForm::ShowItem()
{
    MyFibNoEdit->setText(QString::number(current_->Index));
    // The section names are filled in again for each item, so the old rows must go first or they
    // would pile up.
    MySectionSelect->clear();
    for (const Section* s = exam_->sections.head; s != nullptr; s = s->next)
        MySectionSelect->addItem(toQString(s->Name));
    // Sections count from 1 and rows from 0: an item in section 3 selects row 2.
    MySectionSelect->setCurrentIndex(current_->Section - 1);
    // Must come before MyFibAnswerEditChange, which reads the numeric or verbal choice from this
    // box and not from the item.
    FibTypeSelect->setCurrentIndex(current_->Type - 1);
    MyFibAnswerEdit->setText(toQString(current_->Answer));
    // setText does not set off the check, so it is called by hand; this also clears or renews the
    // red state left by the item shown before.
    MyFibAnswerEditChange();
    CapitalLetterWarning->setVisible(current_->Type == 2);
    ApplyMyFibBtn->setEnabled(true);
}

// CheckFibAnswer returns three things used separately: whether the text is refused, the text the
// box should show, and the answer to store, if there is one.
void MyFibEditForm::MyFibAnswerEditChange()
{
    if (current_ == nullptr) return;
    const bool numeric = FibTypeSelect->currentIndex() == 0;
    const std::u16string typed = toU16(MyFibAnswerEdit->text());
    const AnswerCheck check = CheckFibAnswer(typed, numeric);
    ShowRefusal(check.refused);
    if (check.refused)
        AnswerRefusedLabel->setText(toQString(GetText(numeric ? kNumericFibRefusedText : kVerbalFibRefusedText)));
    // Rewritten just when the text differs, because setText moves the cursor and clears the undo
    // history, which would disturb ordinary typing.
    if (check.shown != typed) {
        MyFibAnswerEdit->setText(toQString(check.shown));
        MyFibAnswerEdit->setCursorPosition(MyFibAnswerEdit->text().size());
    }
    // With nothing to store, the item keeps its last stored answer.
    if (check.stored) current_->Answer.assign(*check.stored);
}

void MyFibEditForm::ShowRefusal(bool refused)
{
    QPalette palette = MyFibAnswerEdit->palette();
    palette.setColor(QPalette::Text, refused ? Qt::red : Qt::black);
    MyFibAnswerEdit->setPalette(palette);
    AnswerRefusedLabel->setVisible(refused);
}

// Stops at both ends without wrapping: on the last item a forward step finds no next one and
// changes nothing.
void MyFibEditForm::NavigateFibsBtnClick(bool forward)
{
    if (current_ == nullptr) return;
    Fib* to = forward ? current_->next : current_->prev;
    if (to == nullptr) return;
    current_ = to;
    ShowItem();
}

// isVisibleTo asks whether the label is hidden relative to this form, so the test does not depend
// on the form itself being on screen.
void MyFibEditForm::ApplyMyFibBtnClick()
{
    // A refused answer is mended or cancelled, not left behind unseen.
    if (AnswerRefusedLabel->isVisibleTo(this)) {
        MyFibAnswerEdit->setFocus();
        return;
    }
    close();
}

// Closes even while an answer is refused, unlike ApplyMyFibBtnClick.
void MyFibEditForm::CancelMyFibBtnClick() { close(); }

bool MyFibEditForm::eventFilter(QObject* watched, QEvent* event)
{
    // An emptied box stores nothing; leaving it shows what the item holds.
    if (watched == MyFibAnswerEdit && event->type() == QEvent::FocusOut && current_ != nullptr &&
        MyFibAnswerEdit->text().isEmpty())
        MyFibAnswerEdit->setText(toQString(current_->Answer));
    // The event is passed on, so the box still handles its own loss of focus.
    return QWidget::eventFilter(watched, event);
}

} // namespace zembrik
