/*
 * Shows an exam's open-ended items one at a time and edits the five credits of the current one.
 * ShowItem fills the window from current_, and NavigateEssaysBtnClick moves current_ along the
 * exam's linked list. The form keeps no working copy: QEditChange writes each accepted credit into
 * the item's Answer at once, while refused text stays in its box and is marked in refused_.
 * ShowRefusal keeps those marks, the red text and the message in agreement, and
 * ApplyMyEssayBtnClick closes the window only when no mark is left.
 */
#include "editors/my_essay_edit_form.h"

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

#include <algorithm>

namespace zembrik {

namespace {

QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

// Both arrays are indexed by credit position, in step with the letters A to E and with QEdits.
constexpr const char* kBoxNames[] = {"QAEdit", "QBEdit", "QCEdit", "QDEdit", "QEEdit"};
constexpr const char* kLetterLabels[] = {"QALbl", "QBLbl", "QCLbl", "QDLbl", "QELbl"};

} // namespace

// current_ starts at the first item and is null for a null exam or one without open-ended items;
// code that reads the item must allow for that.
MyEssayEditForm::MyEssayEditForm(QWidget* owner, Exam* exam)
    : QWidget(owner, Qt::Window), exam_(exam), current_(exam != nullptr ? exam->essays.head : nullptr)
{
    setObjectName(kEssayEditFormName);
    setWindowTitle(QStringLiteral("Açık Uçlu Soru Girişi"));

    MySectionSelect = new QComboBox(this);
    MySectionSelect->setObjectName("MySectionSelect");
    MySectionSelect->setEnabled(false);
    MyEssayNoEdit = new QLineEdit(this);
    MyEssayNoEdit->setObjectName("MyEssayNoEdit");
    MyEssayNoEdit->setEnabled(false);
    EssayTypeSelect = new QComboBox(this);
    EssayTypeSelect->setObjectName("EssayTypeSelect");
    // The order matters: an item's type less 1 is the index shown, and QEditChange accepts typing
    // at index 0 only.
    EssayTypeSelect->addItems({QStringLiteral("Sayısal"), QStringLiteral("Sözel"), QString()});
    EssayTypeSelect->setEnabled(false);
    ResetToEABtn = new QPushButton(QStringLiteral("&Eşit Ağırlık"), this);
    ResetToEABtn->setObjectName("ResetToEABtn");
    NavigateEssaysBtn = new UpDown(0, 160, this);
    NavigateEssaysBtn->setObjectName("NavigateEssaysBtn");
    ApplyMyEssayBtn = new QPushButton(QStringLiteral("&Uygula"), this);
    ApplyMyEssayBtn->setObjectName("ApplyMyEssayBtn");
    ApplyMyEssayBtn->setEnabled(false);
    CancelMyEssayBtn = new QPushButton(QStringLiteral("İ&ptal"), this);
    CancelMyEssayBtn->setObjectName("CancelMyEssayBtn");

    auto* grid = new QGridLayout;
    grid->addWidget(AddLabel(this, "SectionLbl", QStringLiteral("Bölüm"), MySectionSelect), 0, 0);
    grid->addWidget(MySectionSelect, 0, 1, 1, 5);
    grid->addWidget(AddLabel(this, "EssayNoLbl", QStringLiteral("Soru No"), MyEssayNoEdit), 1, 0);
    grid->addWidget(MyEssayNoEdit, 1, 1, 1, 5);
    grid->addWidget(AddLabel(this, "EssayTypeLbl", QStringLiteral("Tür"), EssayTypeSelect), 2, 0);
    grid->addWidget(EssayTypeSelect, 2, 1, 1, 5);
    for (int p = 0; p < 5; ++p) {
        auto* box = new QLineEdit(this);
        box->setObjectName(kBoxNames[p]);
        box->setAlignment(Qt::AlignCenter);
        // Lets eventFilter see when a box loses the focus.
        box->installEventFilter(this);
        QEdits[static_cast<std::size_t>(p)] = box;
        auto* letter = AddLabel(this, kLetterLabels[p], QString(QChar(u'A' + p)), box);
        letter->setAlignment(Qt::AlignCenter);
        grid->addWidget(letter, 3, p + 1);
        grid->addWidget(box, 4, p + 1);
        // p is captured by value, so each box keeps its own position after the loop ends.
        // textEdited is not emitted by setText, so the handlers may rewrite a box without calling
        // themselves.
        connect(box, &QLineEdit::textEdited, this, [this, p] { QEditChange(p); });
    }
    grid->addWidget(AddLabel(this, "CreditLbl", QStringLiteral("&Puan (%)"), QEdits[0]), 4, 0);
    grid->addWidget(ResetToEABtn, 5, 1, 1, 5);
    CreditRefusedLabel = new QLabel(this);
    CreditRefusedLabel->setObjectName("CreditRefusedLabel");
    CreditRefusedLabel->setStyleSheet("color: red");
    CreditRefusedLabel->setWordWrap(true);
    CreditRefusedLabel->hide();
    grid->addWidget(CreditRefusedLabel, 6, 0, 1, 6);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ApplyMyEssayBtn);
    buttons->addStretch();
    buttons->addWidget(NavigateEssaysBtn);
    buttons->addStretch();
    buttons->addWidget(CancelMyEssayBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(ResetToEABtn, &QPushButton::clicked, this, &MyEssayEditForm::ResetToEABtnClick);
    connect(NavigateEssaysBtn, &UpDown::stepped, this, &MyEssayEditForm::NavigateEssaysBtnClick);
    connect(ApplyMyEssayBtn, &QPushButton::clicked, this, &MyEssayEditForm::ApplyMyEssayBtnClick);
    connect(CancelMyEssayBtn, &QPushButton::clicked, this, &MyEssayEditForm::CancelMyEssayBtnClick);
    // Each call places its second widget after its first, so the chain has to be built from front
    // to back.
    for (int p = 0; p < 4; ++p)
        setTabOrder(QEdits[static_cast<std::size_t>(p)], QEdits[static_cast<std::size_t>(p) + 1]);
    setTabOrder(QEdits[4], ResetToEABtn);
    setTabOrder(ResetToEABtn, ApplyMyEssayBtn);
    setTabOrder(ApplyMyEssayBtn, NavigateEssaysBtn->previousButton());
    setTabOrder(NavigateEssaysBtn->previousButton(), NavigateEssaysBtn->nextButton());
    setTabOrder(NavigateEssaysBtn->nextButton(), CancelMyEssayBtn);

    ApplyLanguageTexts();
    // Without an item the boxes stay empty.
    if (current_ != nullptr) ShowItem();
    ApplyMyEssayBtn->setEnabled(true);
}

void MyEssayEditForm::ApplyLanguageTexts()
{
    // Without text tables the captions set in the constructor remain.
    if (auto set = CurrentTextTables()) ApplyFormTexts(*set, this, kEssayEditFormName, {});
}

// Needs a current item. The stored credits pass through the same check as typed ones, so a stored
// 150 is shown in red and holds back Apply, while valid values clear the marks left by the
// previous item.
void MyEssayEditForm::ShowCredits()
{
    const EssayCredits credits = ReadEssayCredits(current_->Answer.view());
    for (int p = 0; p < 5; ++p) {
        const QString shown = QString::number(credits[static_cast<std::size_t>(p)]);
        QEdits[static_cast<std::size_t>(p)]->setText(shown);
        ShowRefusal(p, CheckEssayCredit(toU16(shown)).refused);
    }
}

void MyEssayEditForm::ShowItem()
{
    MyEssayNoEdit->setText(QString::number(current_->Index));
    // Cleared first, because this runs for each item shown and would otherwise add the sections
    // again.
    MySectionSelect->clear();
    for (const Section* s = exam_->sections.head; s != nullptr; s = s->next)
        MySectionSelect->addItem(toQString(s->Name));
    // Sections are numbered from 1 and the box from 0: section 2 selects the second entry, and
    // section 0 would select none.
    MySectionSelect->setCurrentIndex(current_->Section - 1);
    EssayTypeSelect->setCurrentIndex(current_->Type - 1);
    // Showing an item without an answer already stores the default credits in it; this must come
    // before ShowCredits, which reads the answer.
    if (current_->Answer.empty()) current_->Answer.assign(kDefaultEssayCredits);
    ShowCredits();
    ApplyMyEssayBtn->setEnabled(true);
}

// Checks one typed credit and stores it. With credits 0, 25, 50, 75 and 100, typing 030 in the
// second box shows 30 and changes the second credit to 30.
void MyEssayEditForm::QEditChange(int p)
{
    if (current_ == nullptr || p < 0 || p >= 5 || EssayTypeSelect->currentIndex() != 0) return;
    QLineEdit* box = QEdits[static_cast<std::size_t>(p)];
    const std::u16string typed = toU16(box->text());
    const CreditCheck check = CheckEssayCredit(typed);
    ShowRefusal(p, check.refused);
    // The box is rewritten only when the text differs, because setText moves the cursor and would
    // disturb typing in the middle.
    if (check.shown != typed) {
        box->setText(toQString(check.shown));
        box->setCursorPosition(box->text().size());
    }
    // Empty and refused text both end here, and the item keeps its last accepted credit.
    if (!check.credit) return;
    // All five credits are read and written back, since they share one text; the other four stay
    // as they are.
    EssayCredits credits = ReadEssayCredits(current_->Answer.view());
    credits[static_cast<std::size_t>(p)] = *check.credit;
    current_->Answer.assign(WriteEssayCredits(credits));
}

void MyEssayEditForm::ShowRefusal(int p, bool refused)
{
    QLineEdit* box = QEdits[static_cast<std::size_t>(p)];
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, refused ? Qt::red : Qt::black);
    box->setPalette(palette);
    refused_[static_cast<std::size_t>(p)] = refused;
    // The message stays while at least one box is refused, so mending one of two does not hide it.
    const bool any = std::find(refused_.begin(), refused_.end(), true) != refused_.end();
    if (any) CreditRefusedLabel->setText(toQString(GetText(kEssayCreditRefusedText)));
    CreditRefusedLabel->setVisible(any);
}

void MyEssayEditForm::ResetToEABtnClick()
{
    if (current_ == nullptr) return;
    current_->Answer.assign(kDefaultEssayCredits);
    // The default credits all pass the check, so this also clears the red text and the refusal
    // marks.
    ShowCredits();
    ApplyMyEssayBtn->setEnabled(true);
}

void MyEssayEditForm::NavigateEssaysBtnClick(bool forward)
{
    if (current_ == nullptr) return;
    Essay* to = forward ? current_->next : current_->prev;
    // At either end of the list the current item stays.
    if (to == nullptr) return;
    current_ = to;
    ShowItem();
}

void MyEssayEditForm::ApplyMyEssayBtnClick()
{
    // A refused credit is mended or cancelled, not left behind unseen.
    for (int p = 0; p < 5; ++p)
        if (refused_[static_cast<std::size_t>(p)]) {
            // The first refused box gets the focus and the window stays open.
            QEdits[static_cast<std::size_t>(p)]->setFocus();
            return;
        }
    // Nothing is left to store here, since accepted credits are already in the item.
    close();
}

void MyEssayEditForm::CancelMyEssayBtnClick() { close(); }

bool MyEssayEditForm::eventFilter(QObject* watched, QEvent* event)
{
    // An emptied box stores nothing; leaving it shows what the item holds.
    if (event->type() == QEvent::FocusOut && current_ != nullptr)
        for (int p = 0; p < 5; ++p)
            if (watched == QEdits[static_cast<std::size_t>(p)] && QEdits[static_cast<std::size_t>(p)]->text().isEmpty())
                QEdits[static_cast<std::size_t>(p)]->setText(
                    QString::number(ReadEssayCredits(current_->Answer.view())[static_cast<std::size_t>(p)]));
    // The event is passed on, so the box still handles its own loss of focus.
    return QWidget::eventFilter(watched, event);
}

} // namespace zembrik
