/*
 * Builds a dialog for page layout, resolution, copies, session, econo mode and two shift values,
 * and edits the shifts in place. Typing in a shift field only filters the text and turns it dark
 * red; releasing Enter there parses it into values_, turns it black and calls save_. The other
 * choices stay in their widgets, and nothing here stores them. The buttons just close the dialog
 * with a result code, so a shift typed without Enter does not reach values_.
 */
#include "scanning/pdf_opt_form.h"

#include "model/ui_text_tables.h"
#include "platform/qt_text.h"
#include "scanning/pdf_shift.h"

#include <QButtonGroup>
#include <QCheckBox>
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

// Looks a text up by the widget's object name, so the names given in the constructor double as
// keys of the text table.
QString Text(std::string_view object, int number = 0) { return toQString(GetText("PDFOptForm", object, number)); }

// The parent owns the widget. The object name also lets ApplyTexts find labels and group boxes
// that have no pointer of their own.
template <class T>
T* Named(QWidget* parent, const char* name)
{
    T* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

void SetColour(QLineEdit* edit, Qt::GlobalColor colour)
{
    // Works on a copy of the palette so that only the text colour changes.
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, colour);
    edit->setPalette(p);
}

} // namespace

PdfOptForm::PdfOptForm(AdjustmentInfo& values, std::function<void()> save, QWidget* parent)
    : QDialog(parent), values_(values), save_(std::move(save))
{
    setObjectName(QStringLiteral("PDFOptForm"));
    // CustomizeWindowHint drops the default title-bar controls and only the title is asked back,
    // so no close button is requested.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);

    auto* layoutBox = Named<QGroupBox>(this, "LayoutGroup");
    auto* l1 = new QHBoxLayout(layoutBox);
    // Radio buttons with the same parent exclude each other. Giving each set its own group box
    // keeps the layout choice independent of the session choice.
    SinglePP = Named<QRadioButton>(layoutBox, "SinglePP");
    DoublePP = Named<QRadioButton>(layoutBox, "DoublePP");
    SinglePP->setChecked(true);
    l1->addWidget(SinglePP);
    l1->addWidget(DoublePP);
    layout->addWidget(layoutBox);

    HighResCheck = Named<QCheckBox>(this, "HighResCheck");
    layout->addWidget(HighResCheck);

    auto* copies = new QHBoxLayout;
    copies->addWidget(Named<QLabel>(this, "CopyLabel"));
    CopyCount = Named<QSpinBox>(this, "CopyCount");
    CopyCount->setRange(1, 999);
    CopyCount->setValue(1);
    copies->addWidget(CopyCount);
    copies->addStretch(1);
    layout->addLayout(copies);

    auto* sessionBox = Named<QGroupBox>(this, "SessionGroup");
    auto* l2 = new QHBoxLayout(sessionBox);
    const char* names[6] = {"FirstSession",  "SecondSession", "ThirdSession",
                            "FourthSession", "FifthSession",  "SixthSession"};
    // Sessions[i] stands for session i + 1: index 0 is labelled "1" and index 5 "6". These labels
    // are plain numbers, so ApplyTexts leaves them alone.
    for (int i = 0; i < 6; ++i) {
        Sessions[i] = Named<QRadioButton>(sessionBox, names[i]);
        Sessions[i]->setText(QString::number(i + 1));
        l2->addWidget(Sessions[i]);
    }
    // Shares the parent of the six numbered buttons, so checking one of those unchecks this, and
    // the group starts with no session chosen.
    NotSessioned = Named<QRadioButton>(sessionBox, "NotSessioned");
    NotSessioned->setChecked(true);
    l2->addWidget(NotSessioned);
    layout->addWidget(sessionBox);

    EconoMode = Named<QCheckBox>(this, "EconoMode");
    layout->addWidget(EconoMode);

    auto* shiftBox = Named<QGroupBox>(this, "ShiftGroup");
    auto* l3 = new QHBoxLayout(shiftBox);
    l3->addWidget(Named<QLabel>(shiftBox, "XLabel"));
    XDeltaEdit = Named<QLineEdit>(shiftBox, "XDeltaEdit");
    l3->addWidget(XDeltaEdit);
    l3->addWidget(Named<QLabel>(shiftBox, "YLabel"));
    YDeltaEdit = Named<QLineEdit>(shiftBox, "YDeltaEdit");
    l3->addWidget(YDeltaEdit);
    for (QLineEdit* e : {XDeltaEdit, YDeltaEdit}) {
        e->setAlignment(Qt::AlignRight);
        // Sends the fields' key events through eventFilter, where Enter is handled.
        e->installEventFilter(this);
    }
    layout->addWidget(shiftBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKButton = Named<QPushButton>(this, "OKButton");
    CancelButton = Named<QPushButton>(this, "CancelButton");
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter elsewhere in the
    // dialog would then click one.
    OKButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    // textEdited fires for the user's typing but not for setText. FormShow can therefore fill the
    // fields without marking them changed, and EditChange can rewrite its field without calling
    // itself again.
    connect(XDeltaEdit, &QLineEdit::textEdited, this, [this] { XDeltaEditChange(); });
    connect(YDeltaEdit, &QLineEdit::textEdited, this, [this] { YDeltaEditChange(); });
    // 1 equals QDialog::Accepted, but the 2 for Cancel is not QDialog::Rejected, which is 0; a
    // caller comparing results has to allow for that.
    connect(OKButton, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(2); });
    ApplyTexts();
}

// The findChild results are used unchecked, so the names here must match those in the constructor,
// and this may run only after all the widgets exist.
void PdfOptForm::ApplyTexts()
{
    setWindowTitle(Text("PDFOptForm"));
    findChild<QGroupBox*>(QStringLiteral("LayoutGroup"))->setTitle(Text("LayoutGroup"));
    SinglePP->setText(Text("SinglePP"));
    DoublePP->setText(Text("DoublePP"));
    HighResCheck->setText(Text("HighResCheck"));
    findChild<QLabel*>(QStringLiteral("CopyLabel"))->setText(Text("CopyLabel"));
    findChild<QGroupBox*>(QStringLiteral("SessionGroup"))->setTitle(Text("SessionGroup"));
    NotSessioned->setText(Text("NotSessioned"));
    EconoMode->setText(Text("EconoMode"));
    findChild<QGroupBox*>(QStringLiteral("ShiftGroup"))->setTitle(Text("ShiftGroup"));
    findChild<QLabel*>(QStringLiteral("XLabel"))->setText(Text("XLabel"));
    findChild<QLabel*>(QStringLiteral("YLabel"))->setText(Text("YLabel"));
    OKButton->setText(Text("OKButton"));
    CancelButton->setText(Text("CancelButton"));
}

void PdfOptForm::showEvent(QShowEvent* event)
{
    // Fills the fields before the base class handles the event. It happens at each show, so text
    // left unentered from an earlier showing is replaced by the stored values.
    FormShow();
    QDialog::showEvent(event);
}

void PdfOptForm::FormShow()
{
    XDeltaEdit->setText(toQString(ShiftText(values_.formsEconoXDelta)));
    YDeltaEdit->setText(toQString(ShiftText(values_.formsEconoYDelta)));
    // Black means the field shows the stored value, dark red that it was edited since.
    SetColour(XDeltaEdit, Qt::black);
    SetColour(YDeltaEdit, Qt::black);
}

void PdfOptForm::EditChange(QLineEdit* edit)
{
    SetColour(edit, Qt::darkRed);
    const std::u16string text = toU16(edit->text());
    const std::u16string kept = FilterShiftText(text);
    // Leaving when nothing was filtered out keeps the cursor where the user is typing; a rewrite
    // puts it at the end.
    if (kept == text) return;
    edit->setText(toQString(kept));
    edit->setCursorPosition(static_cast<int>(kept.size()));
}

// The member pointer picks which shift to write, so both fields share this code. The value is set
// before save_ runs, so the callback can already see it; an empty save_ is skipped.
void PdfOptForm::EditEnter(QLineEdit* edit, int AdjustmentInfo::*field)
{
    SetColour(edit, Qt::black);
    values_.*field = ShiftFromText(toU16(edit->text()));
    if (save_) save_();
}

void PdfOptForm::XDeltaEditChange() { EditChange(XDeltaEdit); }

void PdfOptForm::YDeltaEditChange() { EditChange(YDeltaEdit); }

void PdfOptForm::XDeltaEditEnter() { EditEnter(XDeltaEdit, &AdjustmentInfo::formsEconoXDelta); }

void PdfOptForm::YDeltaEditEnter() { EditEnter(YDeltaEdit, &AdjustmentInfo::formsEconoYDelta); }

bool PdfOptForm::eventFilter(QObject* watched, QEvent* event)
{
    // The value is stored on release, and the event then passes on to the base class. Key_Return
    // is the main key, Key_Enter the keypad's.
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == XDeltaEdit) XDeltaEditEnter();
            if (watched == YDeltaEdit) YDeltaEditEnter();
        }
    }
    // Enter stays in the edit: it must not close the dialog.
    if (event->type() == QEvent::KeyPress) {
        // Only the press is swallowed, and only for the two shift fields; the release comes as its
        // own event and still reaches the branch above.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (watched == XDeltaEdit || watched == YDeltaEdit))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zembrik
