/*
 * Shows how an exam's points are shared among its sections and questions and lets the user change
 * the shares. The work is done on a private copy: an equal-share choice or points entered for the
 * selected rows change the copy, and ArrangeLists then refills both lists from it and decides
 * whether Apply is enabled. Apply writes the copy back to the caller's exam, while other ways of
 * closing drop it. An empty copy_ means the matter is settled, so handlers that need the copy test
 * it first.
 */
#include "editors/my_exam_weights_edit_form.h"

#include "editors/editor_close_question.h"
#include "editors/editor_icons.h"
#include "editors/editor_texts.h"
#include "editors/weight_rules.h"
#include "model/number_text.h"
#include "model/record_copies.h"
#include "platform/qt_text.h"
#include "platform/text_applier.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolTip>
#include <QTreeWidget>

namespace zembrik {

namespace {

QTreeWidget* NewListView(QWidget* parent, const char* name, const QStringList& columns)
{
    auto* view = new QTreeWidget(parent);
    view->setObjectName(name);
    view->setColumnCount(static_cast<int>(columns.size()));
    view->setHeaderLabels(columns);
    view->setRootIsDecorated(false);
    // Several rows can be picked together, because points typed below a list are meant for its
    // whole selection.
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setUniformRowHeights(true);
    // Without clickable headers the rows stay in the order ArrangeLists gave them.
    view->header()->setSectionsClickable(false);
    view->setDragDropMode(QAbstractItemView::NoDragDrop);
    return view;
}

QString TotalText(int number, const char16_t* fallback)
{
    // The built-in text steps in when the text tables have no entry for this number.
    const std::u16string text = GetText(kWeightsFormName, "TotalTexts", number);
    return toQString(text.empty() ? std::u16string(fallback) : text);
}

void SetTextColour(QLineEdit* edit, Qt::GlobalColor colour)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, colour);
    edit->setPalette(palette);
}

} // namespace

// The caller keeps ownership of `exam`, which must outlive this window because Apply writes to it.
// The window starts with the choice that fits the weights found in the copy.
MyExamWeightsEditForm::MyExamWeightsEditForm(QWidget* owner, Exam* exam) : QWidget(owner, Qt::Window), exam_(exam)
{
    setObjectName(kWeightsFormName);
    setWindowTitle(QStringLiteral("Sınav Ağırlıkları"));
    BuildControls();
    if (auto set = CurrentTextTables()) ApplyFormTexts(*set, this, kWeightsFormName, {});

    copy_.reset(NewExam());
    CopyExam(copy_.get(), exam_);
    SectionListView->clear();
    // The exam's name is added after the form texts are applied, so it joins the title then in
    // force and isn't overwritten by it.
    setWindowTitle(windowTitle() + " (" + toQString(exam_->Info) + ")");
    switch (CheckExamWeightPolicy(copy_.get())) {
    case kAllQuestionsEqual:
        AllQsSameCheck->setChecked(true);
        // Checking a button from code sends no clicked signal, so its handler is called directly;
        // it also fills the lists.
        AllQsSameCheckClick();
        break;
    case kAllSectionsEqual:
        AllSectsEqualCheck->setChecked(true);
        AllSectsEqualCheckClick();
        break;
    default:
        UserDefinedCheck->setChecked(true);
        UserDefinedCheckClick();
        // The user-defined handler changes no weights and fills no list, so the first fill has to
        // happen here.
        ArrangeLists();
        break;
    }
    // Taken after the starting choice has been applied, so adjustments made by that step don't
    // count as the user's changes.
    opened_ = ExamDefinitionText(*copy_);
}

MyExamWeightsEditForm::~MyExamWeightsEditForm() = default;

void MyExamWeightsEditForm::BuildControls()
{
    const QStringList columns = {QStringLiteral("No"), QStringLiteral("Bölüm"), QStringLiteral("Soru"),
                                 QStringLiteral("Ağırlık (%)"), QStringLiteral("Puan Değeri")};
    SectionListView = NewListView(this, "SectionListView", columns);
    QStringList questionColumns = columns;
    questionColumns[2] = QStringLiteral("Bölüm No");
    QuestionWgtListView = NewListView(this, "QuestionWgtListView", questionColumns);
    SectionPointsEdit = new QLineEdit(this);
    SectionPointsEdit->setObjectName("SectionPointsEdit");
    TotalPointsEdit = new QLineEdit(this);
    TotalPointsEdit->setObjectName("TotalPointsEdit");
    AutoChk = new QCheckBox(QStringLiteral("Oto Bütünle"), this);
    AutoChk->setObjectName("AutoChk");
    AllQsSameCheck = new QRadioButton(QStringLiteral("Tüm Sorular Eşit Puan"), this);
    AllQsSameCheck->setObjectName("AllQsSameCheck");
    AllSectsEqualCheck = new QRadioButton(QStringLiteral("Tüm Bölümler Eşit Puan"), this);
    AllSectsEqualCheck->setObjectName("AllSectsEqualCheck");
    UserDefinedCheck = new QRadioButton(QStringLiteral("İsteğe Bağlı"), this);
    UserDefinedCheck->setObjectName("UserDefinedCheck");
    ApplyMyWeightsBtn = new QPushButton(QStringLiteral("&Uygula"), this);
    ApplyMyWeightsBtn->setObjectName("ApplyMyWeightsBtn");
    // Stays disabled until ArrangeLists finds weights that may be applied.
    ApplyMyWeightsBtn->setEnabled(false);
    CancelMySetBtn = new QPushButton(QStringLiteral("İ&ptal"), this);
    CancelMySetBtn->setObjectName("CancelMySetBtn");

    // Builds one list with its points field below. The layout moves the view and the field from
    // the form into the group box, which owns them from then on.
    auto panel = [this](const char* boxName, const QString& title, QTreeWidget* view, const char* labelName,
                        QLineEdit* edit, QWidget* extra) {
        auto* box = new QGroupBox(title, this);
        box->setObjectName(boxName);
        auto* label = new QLabel(QStringLiteral("Toplam Puan Gir"), box);
        label->setObjectName(labelName);
        label->setBuddy(edit);
        auto* row = new QHBoxLayout;
        row->addWidget(label);
        row->addWidget(edit);
        if (extra != nullptr) row->addWidget(extra);
        row->addStretch();
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(view);
        layout->addLayout(row);
        return box;
    };
    auto* lists = new QHBoxLayout;
    lists->addWidget(panel("SectionWeightsBox", QStringLiteral("Bölüm Ağırlıkları"), SectionListView,
                           "SectionPointsLbl", SectionPointsEdit, nullptr),
                     1);
    lists->addWidget(panel("QuestionWeightsBox", QStringLiteral("Soru Ağırlıkları"), QuestionWgtListView,
                           "TotalPointsLbl", TotalPointsEdit, AutoChk),
                     1);
    auto* bottom = new QHBoxLayout;
    // The three buttons stay children of the form itself; Qt makes sibling radio buttons
    // exclusive, so no button group is needed.
    for (QWidget* w : std::initializer_list<QWidget*>{AllQsSameCheck, AllSectsEqualCheck, UserDefinedCheck})
        bottom->addWidget(w);
    bottom->addStretch();
    bottom->addWidget(ApplyMyWeightsBtn);
    bottom->addWidget(CancelMySetBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);
    resize(900, 520);

    for (QLineEdit* edit : {SectionPointsEdit, TotalPointsEdit}) {
        edit->installEventFilter(this);
        // textEdited fires for the user's typing but not for setText, so sums shown by ShowPoints
        // don't turn red as if they had been typed.
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { PointsEditChange(edit); });
    }
    connect(AllQsSameCheck, &QRadioButton::clicked, this, &MyExamWeightsEditForm::AllQsSameCheckClick);
    connect(AllSectsEqualCheck, &QRadioButton::clicked, this, &MyExamWeightsEditForm::AllSectsEqualCheckClick);
    connect(UserDefinedCheck, &QRadioButton::clicked, this, &MyExamWeightsEditForm::UserDefinedCheckClick);
    connect(SectionListView, &QTreeWidget::itemSelectionChanged, this,
            &MyExamWeightsEditForm::SectionListViewSelectItem);
    connect(QuestionWgtListView, &QTreeWidget::itemSelectionChanged, this,
            &MyExamWeightsEditForm::QuestionWgtListViewSelectItem);
    connect(ApplyMyWeightsBtn, &QPushButton::clicked, this, &MyExamWeightsEditForm::ApplyMyWeightsBtnClick);
    connect(CancelMySetBtn, &QPushButton::clicked, this, &MyExamWeightsEditForm::CancelMyWeightsBtnClick);
}

void MyExamWeightsEditForm::ArrangeLists()
{
    if (!copy_) return;
    // The qualifier reaches the free function that this method's own name hides.
    const WeightLists lists = zembrik::ArrangeLists(copy_.get());
    auto cells = [](QTreeWidget* view, const WeightRow& r, const QString& totalText, bool sectionList) {
        auto* item = new QTreeWidgetItem(view);
        // The row's number travels with it, so selections can be turned back into sections or
        // questions. Rows with number 0 show no number and are left out of sums and changes.
        item->setData(0, Qt::UserRole, r.number);
        if (r.number != 0) item->setText(0, QString::number(r.number));
        item->setText(1, r.total ? totalText : toQString(r.section));
        // Two decimals like the question list; the sums read the full value.
        item->setData(4, Qt::UserRole, r.points);
        if (sectionList) {
            item->setText(2, QString::number(r.within));
            item->setText(3, toQString(FormatFixedU(r.percent, 2)));
            item->setText(4, toQString(FormatFixedU(r.points, 2)));
        } else {
            if (!r.total) item->setText(2, QString::number(r.within));
            // Rows not meant to be shown keep their percent and points cells blank.
            if (r.shown) {
                item->setText(3, toQString(FormatFixedU(r.percent, 2)));
                item->setText(4, toQString(FormatFixedU(r.points, 2)));
            }
        }
        if (r.total) item->setIcon(0, TotalMarkIcon(r.correct));
        for (int c = 2; c < 5; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    };
    // A refill drops the selection; the point edits keep what was entered.
    const QSignalBlocker blockSections(SectionListView);
    const QSignalBlocker blockQuestions(QuestionWgtListView);
    SectionListView->clear();
    for (const WeightRow& r : lists.sections) cells(SectionListView, r, TotalText(0, u"Toplam"), true);
    QuestionWgtListView->clear();
    for (const WeightRow& r : lists.questions) cells(QuestionWgtListView, r, TotalText(1, u"Bölüm Toplam"), false);
    for (QTreeWidget* view : {SectionListView, QuestionWgtListView})
        for (int c = 0; c < 5; ++c) view->resizeColumnToContents(c);
    // The calculation decides whether the weights can be applied; closeEvent relies on this button
    // state too.
    ApplyMyWeightsBtn->setEnabled(lists.apply);
}

void MyExamWeightsEditForm::SetPointEditsEnabled(bool on)
{
    SectionPointsEdit->setEnabled(on);
    TotalPointsEdit->setEnabled(on);
}

void MyExamWeightsEditForm::AllQsSameCheckClick()
{
    SetPointEditsEnabled(false);
    if (!copy_) return;
    // The copy is changed first and the lists are then rebuilt from it; the point fields are off
    // because equal shares leave nothing to enter.
    ApplyAllQuestionsEqual(copy_.get());
    ArrangeLists();
}

void MyExamWeightsEditForm::AllSectsEqualCheckClick()
{
    SetPointEditsEnabled(false);
    if (!copy_) return;
    ApplyAllSectionsEqual(copy_.get());
    ArrangeLists();
}

// Opens the point fields and leaves the weights as they are, so the user starts from the shares
// last shown.
void MyExamWeightsEditForm::UserDefinedCheckClick() { SetPointEditsEnabled(true); }

void MyExamWeightsEditForm::SectionListViewSelectItem()
{
    // Total rows carry number 0 and are skipped, so selecting the whole list doesn't count the
    // points twice.
    double sum = 0;
    for (const QTreeWidgetItem* item : SectionListView->selectedItems())
        if (item->data(0, Qt::UserRole).toInt() != 0) sum += item->data(4, Qt::UserRole).toDouble();
    ShowPoints(SectionPointsEdit, sum);
}

void MyExamWeightsEditForm::QuestionWgtListViewSelectItem()
{
    if (!copy_) return;
    const AnswerKey* key = copy_->answerKeys.head;
    double sum = 0;
    for (const QTreeWidgetItem* item : QuestionWgtListView->selectedItems()) {
        const int n = item->data(0, Qt::UserRole).toInt();
        const Section* s = FindSectionOfQuestion(copy_.get(), n);
        // Total rows, questions outside the sections and numbers beyond the key's capacity add
        // nothing, and neither does anything while the exam has no key.
        if (n == 0 || s == nullptr || key == nullptr || n > kMaxKeyQuestions) continue;
        // Both weights are fractions, of the exam and of the section. A question with 0.05 of a
        // section that weighs 0.4 is worth 100 * 0.4 * 0.05 = 2 points.
        sum += 100.0 * s->Weight * key->Qweights[n - 1];
    }
    ShowPoints(TotalPointsEdit, sum);
}

void MyExamWeightsEditForm::ShowPoints(QLineEdit* edit, double points)
{
    edit->setText(toQString(FormatPoints(points)));
    // The number itself is kept beside its formatted text, so TakePoints can return to it when an
    // entry can't be read.
    edit->setProperty("points", points);
}

void MyExamWeightsEditForm::PointsEditChange(QLineEdit* edit)
{
    // Dark red marks points that are typed but not yet taken over; TakePoints sets the colour back
    // to black.
    SetTextColour(edit, Qt::darkRed);
    const std::u16string typed = toU16(edit->text());
    const std::u16string kept = FilterPointsText(typed);
    // The text is replaced only if characters were dropped, so the cursor doesn't jump to the end
    // during valid typing.
    if (kept != typed) {
        edit->setText(toQString(kept));
        edit->setCursorPosition(static_cast<int>(edit->text().size()));
    }
}

// Reads the typed points on Enter. False means the entry was refused; the caller must then leave
// the weights alone, although `points` holds a value.
bool MyExamWeightsEditForm::TakePoints(QLineEdit* edit, double& points)
{
    const std::u16string typed = toU16(edit->text());
    const bool read = ReadPointsText(typed, points);
    if (!read) {
        std::u16string error = GetText(kWeightsFormName, "PointsError", 0);
        if (error.empty()) error = u"Geçerli bir puan değil: %s";
        // The rejected text takes the place of the first %s; a message without one is shown as it
        // is.
        if (const std::size_t at = error.find(u"%s"); at != std::u16string::npos) error.replace(at, 2, typed);
        edit->setToolTip(toQString(error));
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), edit->toolTip(), edit);
        // The last value shown comes back in place of the unreadable entry, and is displayed again
        // below.
        points = edit->property("points").toDouble();
    } else {
        edit->setToolTip({});
    }
    ShowPoints(edit, points);
    SetTextColour(edit, Qt::black);
    return read;
}

void MyExamWeightsEditForm::SectionPointsEditKeyUp(int key)
{
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || !copy_) return;
    double points = 0.0;
    if (!TakePoints(SectionPointsEdit, points)) return;
    std::vector<int> rows;
    for (const QTreeWidgetItem* item : SectionListView->selectedItems())
        if (const int n = item->data(0, Qt::UserRole).toInt(); n != 0) rows.push_back(n);
    // Without a selected section the number stays in the field but changes no weight.
    if (copy_->sections.empty() || rows.empty()) return;
    ApplySectionPoints(copy_.get(), points, rows);
    // The refill clears the selection, so pressing Enter again finds no rows and doesn't apply the
    // points twice.
    ArrangeLists();
}

void MyExamWeightsEditForm::TotalPointsEditKeyUp(int key)
{
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || !copy_) return;
    double points = 0.0;
    if (!TakePoints(TotalPointsEdit, points)) return;
    std::vector<int> questions;
    for (const QTreeWidgetItem* item : QuestionWgtListView->selectedItems())
        if (const int n = item->data(0, Qt::UserRole).toInt(); n != 0) questions.push_back(n);
    if (copy_->sections.empty() || questions.empty()) return;
    // The AutoChk state is passed on with the points, so it counts at the moment of Enter;
    // toggling it alone changes nothing.
    ApplyQuestionPoints(copy_.get(), points, questions, AutoChk->isChecked());
    ArrangeLists();
}

void MyExamWeightsEditForm::ApplyMyWeightsBtnClick()
{
    if (!copy_) return;
    // The whole copy is written back, not just the weights.
    CopyExam(exam_, copy_.get());
    // Dropped before closing, so closeEvent finds no unapplied changes and doesn't ask about what
    // was just applied.
    copy_.reset();
    close();
}

void MyExamWeightsEditForm::CancelMyWeightsBtnClick() { close(); }

// Compares the definition texts, so a change that was undone by hand counts as none; after Apply
// or Discard there is no copy and the answer is false.
bool MyExamWeightsEditForm::HasUnappliedChanges() const { return copy_ && ExamDefinitionText(*copy_) != opened_; }

void MyExamWeightsEditForm::Discard()
{
    // Without the copy there is nothing left to ask about, so the window closes without a
    // question.
    copy_.reset();
    close();
}

void MyExamWeightsEditForm::closeEvent(QCloseEvent* event)
{
    if (!MayClose(this, HasUnappliedChanges(), [this] {
            // Weights that can't be applied make the apply step report false instead of writing
            // them to the exam.
            if (!ApplyMyWeightsBtn->isEnabled()) return false;
            ApplyMyWeightsBtnClick();
            return true;
        })) {
        // The window stays open and keeps its copy, so editing can go on.
        event->ignore();
        return;
    }
    copy_.reset();
    QWidget::closeEvent(event);
}

bool MyExamWeightsEditForm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter is taken on release, after the press and its text change have been handled. The event
    // is passed on afterwards, so the field still gets it.
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == SectionPointsEdit) SectionPointsEditKeyUp(key);
        if (watched == TotalPointsEdit) TotalPointsEditKeyUp(key);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zembrik
