/*
 * Lets the user build the question orders of three booklets out of a master list, all held in
 * orders_, which the four lists show. Drops, key presses and the reset buttons change orders_
 * through the handlers here, which then refresh the lists and the apply button. One booklet is
 * selected at a time; SlaveSelClick switches to it and brings the controls in line. The exam is
 * written in WriteKeys alone, reached from the apply button or from the question asked on closing.
 * opened_ keeps the orders as loaded, so that closing can tell whether anything changed.
 */
#include "editors/my_set_edit_form.h"

#include "editors/booklet_list_model.h"
#include "editors/editor_close_question.h"
#include "editors/editor_texts.h"
#include "platform/qt_text.h"
#include "platform/text_applier.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zembrik {

namespace {

// These arrays run in parallel, indexed by booklet: 0 is B, 1 is C and 2 is D.
constexpr const char* kSlaveViews[] = {"SlaveBListView", "SlaveCListView", "SlaveDListView"};
constexpr const char* kSlaveSels[] = {"SlaveBSel", "SlaveCSel", "SlaveDSel"};
constexpr const char* kResets[] = {"ResetSlaveB", "ResetSlaveC", "ResetSlaveD"};
constexpr const char* kPanels[] = {"SetBPanel", "SetCPanel", "SetDPanel"};
constexpr const char* kSelTexts[] = {"&B Kitapçığı", "&C Kitapçığı", "&D Kitapçığı"};

// A list that is not active takes the button colour as its background, so it looks disabled while
// still being enabled.
void SetListColour(QWidget* view, bool active)
{
    QPalette p = view->palette();
    p.setColor(QPalette::Base, active ? QColor(Qt::white) : view->palette().color(QPalette::Button));
    view->setPalette(p);
}

} // namespace

// `keyFields` may be empty, and without an exam the dialog opens with nothing loaded.
MySetEditForm::MySetEditForm(QWidget* owner, Exam* exam, KeyFieldSink keyFields)
    : QWidget(owner, Qt::Window), exam_(exam), keyFields_(std::move(keyFields))
{
    setObjectName(kSetEditFormName);
    setWindowTitle(QStringLiteral("Kitapçık Belirleme"));
    resize(960, 651);

    // -1 stands for the master list, where 0 to 2 stand for the booklets; drops use the same
    // numbers for their source.
    masterModel_ = new BookletListModel(orders_, -1, this);
    // The drop handler ignores source and row, since MasterListViewDragDrop takes the rows from
    // the selected booklet.
    MasterListView = new BookletListView(
        masterModel_, [this](int source) { return orders_.AcceptsDrop(-1, source); },
        [this](int, int) { MasterListViewDragDrop(); }, this);
    MasterListView->setObjectName("MasterListView");
    // Fixed columns, so that the right-aligned counts stay in view.
    MasterListView->header()->setStretchLastSection(false);
    MasterListView->header()->resizeSection(0, 49);
    MasterListView->header()->resizeSection(1, 105);
    MasterListView->header()->resizeSection(2, 55);

    Label4 = new QLabel(QStringLiteral("A Kitapçığı"), this);
    Label4->setObjectName("Label4");
    Label4->setBuddy(MasterListView);
    auto* columns = new QHBoxLayout;
    auto* aPanel = new QWidget(this);
    aPanel->setObjectName("SetAPanel");
    auto* aLayout = new QVBoxLayout(aPanel);
    aLayout->setContentsMargins(0, 0, 0, 0);
    auto* aTop = new QWidget(aPanel);
    aTop->setFixedHeight(40);
    auto* aTopLayout = new QHBoxLayout(aTop);
    aTopLayout->addWidget(Label4);
    aLayout->addWidget(aTop);
    aLayout->addWidget(MasterListView);
    columns->addWidget(aPanel, 1);

    for (int b = 0; b < 3; ++b) {
        const auto i = static_cast<std::size_t>(b);
        slaveModels_[i] = new BookletListModel(orders_, b, this);
        // The lambdas capture b by value, because they run long after the loop variable is gone.
        SlaveListViews[i] = new BookletListView(
            slaveModels_[i], [this, b](int source) { return orders_.AcceptsDrop(b, source); },
            [this, b](int source, int at) { SlaveListViewDragDrop(b, source, at); }, this);
        SlaveListViews[i]->setObjectName(kSlaveViews[b]);
        SlaveListViews[i]->header()->resizeSection(0, 74);
        SlaveListViews[i]->header()->resizeSection(1, 49);
        SlaveSels[i] = new QRadioButton(QString::fromUtf8(kSelTexts[b]), this);
        SlaveSels[i]->setObjectName(kSlaveSels[b]);
        // SlaveSelClick sets all three buttons itself. Without auto-exclusion a click on the
        // checked button unchecks it, and SlaveSelClick checks it again.
        SlaveSels[i]->setAutoExclusive(false);
        ResetSlaves[i] = new QToolButton(this);
        ResetSlaves[i]->setObjectName(kResets[b]);
        ResetSlaves[i]->setText(QStringLiteral("✕"));
        ResetSlaves[i]->setToolTip(QStringLiteral("Temizle"));
        ResetSlaves[i]->setEnabled(false);
        auto* panel = new QWidget(this);
        panel->setObjectName(kPanels[b]);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* top = new QWidget(panel);
        top->setFixedHeight(40);
        auto* topLayout = new QHBoxLayout(top);
        topLayout->addWidget(SlaveSels[i]);
        topLayout->addStretch();
        topLayout->addWidget(ResetSlaves[i]);
        layout->addWidget(top);
        layout->addWidget(SlaveListViews[i]);
        columns->addWidget(panel, 1);
        // clicked and not toggled: SlaveSelClick calls setChecked, which emits toggled, and would
        // otherwise set itself off again.
        connect(SlaveSels[i], &QRadioButton::clicked, this, [this, b] { SlaveSelClick(b); });
        connect(ResetSlaves[i], &QToolButton::clicked, this, [this, b] { ResetSlaveClick(b); });
    }
    // Holds for a dialog without an exam or without questions in A, where SlaveSelClick is not run
    // below.
    SlaveSels[0]->setChecked(true);

    ApplyMySetBtn = new QPushButton(QStringLiteral("&Uygula"), this);
    ApplyMySetBtn->setObjectName("ApplyMySetBtn");
    ApplyMySetBtn->setEnabled(false);
    CancelMySetBtn = new QPushButton(QStringLiteral("İ&ptal"), this);
    CancelMySetBtn->setObjectName("CancelMySetBtn");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setStyleSheet("color: maroon");
    Memo1->setPlainText(QStringLiteral("A kitapçığında yer alan soruları seçip, oluşturmak istediğiniz kitapçığa oklar "
                                       "vasıtası ile taşıyarak her bir kitapçık için farklı soru sıralaması "
                                       "oluşturabilirsiniz."));
    // Room for three lines of text plus a margin, as the scroll bar is switched off.
    Memo1->setFixedHeight(Memo1->fontMetrics().lineSpacing() * 3 + 12);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* bottom = new QWidget(this);
    bottom->setObjectName("Panel1");
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->addWidget(ApplyMySetBtn);
    bottomLayout->addWidget(Memo1, 1);
    bottomLayout->addWidget(CancelMySetBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(bottom);

    MasterListView->installEventFilter(this);
    for (BookletListView* view : SlaveListViews) view->installEventFilter(this);
    connect(ApplyMySetBtn, &QPushButton::clicked, this, &MySetEditForm::ApplyMySetBtnClick);
    connect(CancelMySetBtn, &QPushButton::clicked, this, &MySetEditForm::CancelMySetBtnClick);

    ApplyLanguageTexts();
    if (exam_ != nullptr) {
        // The title is read back, so the exam's Info follows whatever title ApplyLanguageTexts
        // left.
        setWindowTitle(windowTitle() + QStringLiteral(" (") + toQString(exam_->Info) + QStringLiteral(")"));
        orders_.Load(exam_);
        if (orders_.lengthOfA() > 0) {
            for (int b = 0; b < 3; ++b) SlaveSels[static_cast<std::size_t>(b)]->setChecked(b == orders_.selected());
            SlaveSelClick(orders_.selected());
        }
    }
    Refresh();
    UpdateApplyButton();
    // Taken after Load, or the orders already in the exam would count as unapplied changes.
    opened_ = Orders();
}

void MySetEditForm::ApplyLanguageTexts()
{
    if (auto set = CurrentTextTables()) ApplyFormTexts(*set, this, kSetEditFormName, {});
}

// Call after a change to orders_; a move between lists affects the master as well as a booklet.
void MySetEditForm::Refresh()
{
    masterModel_->refresh();
    for (BookletListModel* m : slaveModels_) m->refresh();
}

// Lists the question numbers of each booklet in row order: B built as 3, 1, 2 gives {3, 1, 2} at
// index 0. Comparing two results therefore notices a changed order, and finds no change once the
// old order is restored.
std::array<std::vector<int>, 3> MySetEditForm::Orders() const
{
    std::array<std::vector<int>, 3> out;
    for (int b = 0; b < 3; ++b)
        for (const BookletRow& row : orders_.booklet(b)) out[static_cast<std::size_t>(b)].push_back(row.number);
    return out;
}

bool MySetEditForm::HasUnappliedChanges() const { return Orders() != opened_; }

// leaving_ must be set before close(), because closeEvent reads it to skip the question.
void MySetEditForm::Discard()
{
    leaving_ = true;
    close();
}

// The lambda handed to MayClose applies the orders and reports whether it could. The disabled
// apply button stands for orders that are not ready, so the button must be kept up to date by
// UpdateApplyButton.
void MySetEditForm::closeEvent(QCloseEvent* event)
{
    // Orders that may not be applied yet (a booklet half built) keep the dialog open.
    if (!leaving_ && !MayClose(this, HasUnappliedChanges(), [this] {
            if (!ApplyMySetBtn->isEnabled()) return false;
            WriteKeys();
            return true;
        })) {
        event->ignore();
        return;
    }
    leaving_ = true;
    QWidget::closeEvent(event);
}

// Makes booklet b (0 to 2) the selected one. Other handlers call it with the booklet already
// selected, to bring lists, colours and buttons in line after a change.
void MySetEditForm::SlaveSelClick(int b)
{
    orders_.Select(b);
    for (int i = 0; i < 3; ++i) {
        const auto u = static_cast<std::size_t>(i);
        SetListColour(SlaveListViews[u], i == b);
        ResetSlaves[u]->setEnabled(i == b);
        SlaveSels[u]->setChecked(i == b);
    }
    Refresh();
    UpdateApplyButton();
}

// The drop is tested here too, as eventFilter calls this directly and not through a list's own
// drop. A negative source copies the selection from the master list; otherwise the selected rows
// move within booklet b.
void MySetEditForm::SlaveListViewDragDrop(int b, int source, int at)
{
    if (!orders_.AcceptsDrop(b, source)) return;
    if (source < 0)
        orders_.DropFromMaster(MasterListView->selectedRows(), at);
    else
        orders_.MoveWithin(SlaveListViews[static_cast<std::size_t>(b)]->selectedRows(), at);
    Refresh();
    const auto rows = orders_.booklet(b).size();
    if (rows > 0) SlaveListViews[static_cast<std::size_t>(b)]->scrollToBottom();
    UpdateApplyButton();
}

// Takes back the rows selected in the current booklet; the master list's own selection plays no
// part.
void MySetEditForm::MasterListViewDragDrop()
{
    const int b = orders_.selected();
    orders_.ReturnToMaster(SlaveListViews[static_cast<std::size_t>(b)]->selectedRows());
    SlaveSelClick(b);
}

void MySetEditForm::ResetSlaveClick(int b)
{
    orders_.Reset(b);
    SlaveSelClick(b);
}

// BookletOrders decides whether the orders may be applied; the button just shows the answer, which
// closeEvent reads from it.
void MySetEditForm::UpdateApplyButton() { ApplyMySetBtn->setEnabled(orders_.UpdateApplyButton()); }

// leaving_ keeps closeEvent from asking about orders that have just been written.
void MySetEditForm::ApplyMySetBtnClick()
{
    WriteKeys();
    leaving_ = true;
    close();
}

void MySetEditForm::WriteKeys()
{
    if (exam_ == nullptr) return;
    const auto letters = orders_.Apply(exam_);
    // An empty std::function throws when called, hence the test. The sink counts booklets from A
    // as 1, so index 0 (B) is passed as 2 and index 2 (D) as 4.
    if (keyFields_)
        for (int b = 0; b < 3; ++b) keyFields_(b + 2, letters[static_cast<std::size_t>(b)]);
}

// Goes through closeEvent with leaving_ unset, so unapplied changes are asked about, unlike in
// Discard.
void MySetEditForm::CancelMySetBtnClick() { close(); }

// Only the master list and the selected booklet's list react to these keys. Returning true keeps
// the list from handling the key as well; other events go on to the base class.
bool MySetEditForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const int b = orders_.selected();
    if (watched == MasterListView && (key == Qt::Key_Right || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // Source -1 is the master list and row -1 the place below the last row, so the questions
        // are added at the end.
        SlaveListViewDragDrop(b, -1, -1);
        return true;
    }
    if (watched == SlaveListViews[static_cast<std::size_t>(b)] && (key == Qt::Key_Left || key == Qt::Key_Delete)) {
        MasterListViewDragDrop();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zembrik
