/*
 * Builds the options dialog in code and copies its ticks and enabled states to and from a plain
 * PdfOptState. A caller takes state(), changes the copy, returns it with setState(), and calls
 * FormShow() for the texts and the shift before the dialog opens. The shift travels outside that
 * state: typing is filtered as it comes, and Enter in either edit passes both values to
 * onShiftStored, while the OK button only accepts the dialog.
 */
#include "sheets/pdf_opt_form.h"

#include "model/pdf_shift.h"
#include "model/ui_text_tables.h"
#include "platform/qt_text.h"
#include "platform/text_applier.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zembrik {

namespace {
// Index k is the object name of the button for session k + 1, in the order of Sessions.
constexpr const char* kSessionNames[] = {"FirstSession",  "SecondSession", "ThirdSession",
                                         "FourthSession", "FifthSession",  "SixthSession"};

// `text` is read as UTF-8 because the captions hold Turkish letters; `name` must be Latin-1. The
// parent owns the label.
QLabel* Label(const char* name, const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}
} // namespace

PdfOptForm::PdfOptForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PDFOptForm"));
    setWindowTitle(QStringLiteral("PDF Seçenekleri"));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(Label("PageLayoutLbl", "Sayfa Başına Yerleşim", this));
    auto* pages = new QHBoxLayout;
    SinglePP = new QRadioButton(QStringLiteral("Tek Form"), this);
    SinglePP->setObjectName(QStringLiteral("SinglePP"));
    DoublePP = new QRadioButton(QStringLiteral("Çift Form"), this);
    DoublePP->setObjectName(QStringLiteral("DoublePP"));
    // An explicit group instead of Qt's automatic exclusion, because SetRadio lifts the
    // exclusivity through radio->group() to untick a button.
    auto* pageGroup = new QButtonGroup(this);
    pageGroup->addButton(SinglePP);
    pageGroup->addButton(DoublePP);
    // One per page is what a run prints when nothing is ticked; the dialog says so.
    SinglePP->setChecked(true);
    pages->addWidget(SinglePP);
    pages->addWidget(DoublePP);
    layout->addLayout(pages);

    HighResCheck = new QCheckBox(QStringLiteral("Yüksek Çözünürlük Kullan"), this);
    HighResCheck->setObjectName(QStringLiteral("HighResCheck"));
    layout->addWidget(HighResCheck);

    auto* copies = new QHBoxLayout;
    copies->addWidget(Label("CopyCntLbl", "Kopya Sayısı", this));
    CopyCount = new QSpinBox(this);
    CopyCount->setObjectName(QStringLiteral("CopyCount"));
    // The maximum stays at the spin box's default of 99, so setState() with a larger count ends up
    // at 99.
    CopyCount->setMinimum(1);
    CopyCount->setValue(1);
    CopyCount->setAlignment(Qt::AlignCenter);
    copies->addWidget(CopyCount);
    layout->addLayout(copies);

    auto* sessionBox = new QGroupBox(QStringLiteral("Oturum"), this);
    sessionBox->setObjectName(QStringLiteral("SessionGroup"));
    auto* sessionRow = new QHBoxLayout(sessionBox);
    auto* sessionGroup = new QButtonGroup(this);
    for (int k = 0; k < 6; ++k) {
        Sessions[static_cast<std::size_t>(k)] = new QRadioButton(QString::number(k + 1), sessionBox);
        Sessions[static_cast<std::size_t>(k)]->setObjectName(QLatin1String(kSessionNames[k]));
        sessionGroup->addButton(Sessions[static_cast<std::size_t>(k)]);
        sessionRow->addWidget(Sessions[static_cast<std::size_t>(k)]);
    }
    // It joins the group of the six session buttons, so ticking it unticks the session and the
    // other way round. None of the seven is ticked at first.
    NotSessioned = new QRadioButton(QStringLiteral("Yok"), sessionBox);
    NotSessioned->setObjectName(QStringLiteral("NotSessioned"));
    sessionGroup->addButton(NotSessioned);
    sessionRow->addWidget(NotSessioned);
    layout->addWidget(sessionBox);

    EconoMode = new QCheckBox(QStringLiteral("Econo Modu"), this);
    EconoMode->setObjectName(QStringLiteral("EconoMode"));
    layout->addWidget(EconoMode);

    auto* shift = new QHBoxLayout;
    shift->addWidget(Label("ShiftLbl", "Kaydırma ( +/- mm) ", this));
    shift->addWidget(Label("XLabel", " x ", this));
    XDeltaEdit = new QLineEdit(QStringLiteral("-11.5"), this);
    XDeltaEdit->setObjectName(QStringLiteral("XDeltaEdit"));
    shift->addWidget(XDeltaEdit);
    shift->addWidget(Label("YLabel", " y ", this));
    YDeltaEdit = new QLineEdit(QStringLiteral("-11.5"), this);
    YDeltaEdit->setObjectName(QStringLiteral("YDeltaEdit"));
    shift->addWidget(YDeltaEdit);
    // textEdited fires for typing but not for setText(), so neither FormShow() nor the correction
    // in DeltaEditChange() calls the handler again.
    for (QLineEdit* edit : {XDeltaEdit, YDeltaEdit}) {
        edit->setAlignment(Qt::AlignRight);
        QFont bold = edit->font();
        bold.setBold(true);
        edit->setFont(bold);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { DeltaEditChange(edit); });
    }
    layout->addLayout(shift);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("Tamam"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    // As the default button it answers Enter in the dialog; the event filter on the shift edits
    // keeps Enter there from also accepting it.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("İptal"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

// Enabled states are read along with the ticks, so a caller can change a few fields and hand the
// rest back unchanged through setState().
PdfOptState PdfOptForm::state() const
{
    PdfOptState s;
    s.SinglePP = SinglePP->isChecked();
    s.DoublePP = DoublePP->isChecked();
    s.HighResCheck = HighResCheck->isChecked();
    s.NotSessioned = NotSessioned->isChecked();
    s.EconoMode = EconoMode->isChecked();
    for (std::size_t k = 0; k < 6; ++k) {
        s.sessions[k] = Sessions[k]->isChecked();
        s.sessionsEnabled[k] = Sessions[k]->isEnabled();
    }
    s.CopyCountEnabled = CopyCount->isEnabled();
    s.copies = CopyCount->value();
    s.DoublePPEnabled = DoublePP->isEnabled();
    s.HighResCheckEnabled = HighResCheck->isEnabled();
    s.NotSessionedEnabled = NotSessioned->isEnabled();
    return s;
}

namespace {
// A radio button of an exclusive group unticks only when another ticks.
void SetRadio(QRadioButton* radio, bool on)
{
    // Without a change nothing is touched. This also covers a button that the group has already
    // unticked because another one was ticked just before.
    if (radio->isChecked() == on) return;
    QButtonGroup* group = radio->group();
    const bool exclusive = group && group->exclusive();
    // An exclusive group ignores setChecked(false) on its ticked button, so the rule is lifted for
    // that one call and put back after it. Ticking needs no such step, since the group unticks the
    // former button by itself.
    if (!on && exclusive) group->setExclusive(false);
    radio->setChecked(on);
    if (!on && exclusive) group->setExclusive(true);
}
} // namespace

// Each group is set button by button, so two ticks in one group end with the later one: DoublePP
// over SinglePP, and a session over NotSessioned. Going from single to double first unticks
// SinglePP, leaving the group empty for a moment, and then ticks DoublePP. Disabled widgets still
// take their values.
void PdfOptForm::setState(const PdfOptState& s)
{
    SetRadio(SinglePP, s.SinglePP);
    SetRadio(DoublePP, s.DoublePP);
    HighResCheck->setChecked(s.HighResCheck);
    SetRadio(NotSessioned, s.NotSessioned);
    EconoMode->setChecked(s.EconoMode);
    for (std::size_t k = 0; k < 6; ++k) {
        SetRadio(Sessions[k], s.sessions[k]);
        Sessions[k]->setEnabled(s.sessionsEnabled[k]);
    }
    CopyCount->setEnabled(s.CopyCountEnabled);
    CopyCount->setValue(s.copies);
    DoublePP->setEnabled(s.DoublePPEnabled);
    HighResCheck->setEnabled(s.HighResCheckEnabled);
    NotSessioned->setEnabled(s.NotSessionedEnabled);
}

void PdfOptForm::FormShow(int xDelta, int yDelta)
{
    // The texts of the language chosen, as every other window has them.
    if (auto set = CurrentTextTables()) ApplyFormTexts(*set, this, "PDFOptForm", {});
    // Written after the language texts, so the edits show the stored shift whatever the texts set.
    // It also replaces the constructor's initial text.
    XDeltaEdit->setText(toQString(ShiftText(xDelta)));
    YDeltaEdit->setText(toQString(ShiftText(yDelta)));
}

// Dark red marks a value that was typed but not yet stored; Enter turns it black in eventFilter().
void PdfOptForm::DeltaEditChange(QLineEdit* edit)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, QColor(128, 0, 0));
    edit->setPalette(palette);
    const QString text = toQString(FilterShiftText(toU16(edit->text())));
    // The text is set only when the filter changed it. setText() puts the cursor at the end, so
    // setting it each time would pull the cursor away from someone correcting a digit in the
    // middle.
    if (text != edit->text()) {
        edit->setText(text);
        edit->setCursorPosition(static_cast<int>(text.size()));
    }
}

// Handles Enter, main or keypad, in the two shift edits; other events go on to QDialog.
bool PdfOptForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == XDeltaEdit || watched == YDeltaEdit) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            auto* edit = static_cast<QLineEdit*>(watched);
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Text, Qt::black);
            edit->setPalette(palette);
            // Both edits are read whichever one got the key, so the callback receives a complete
            // pair. Without a callback the key is still swallowed.
            if (onShiftStored)
                onShiftStored(ShiftFromText(toU16(XDeltaEdit->text())), ShiftFromText(toU16(YDeltaEdit->text())));
            return true; // the dialog's default button stays for the OK press
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zembrik
