/*
 * Edits the subsections of an exam and their links to questions on a private copy, which Apply
 * writes back to the caller's exam. One tree adds, renames and deletes subsections, a list shows
 * the chosen booklet's questions, and a second tree shows the result. Handlers change the copy
 * through rule functions and then refill the views from it; tree and list items carry ids and
 * question numbers that lead back to the copy. Pairing works while booklet A is chosen. Closing
 * drops the copy, and the exam passed in must outlive the window.
 */
#include "editors/my_subsection_edit_form.h"

#include "editors/answer_key_rules.h"
#include "editors/editor_close_question.h"
#include "editors/editor_icons.h"
#include "editors/editor_texts.h"
#include "editors/exam_save_rules.h"
#include "editors/question_line.h"
#include "editors/subsection_rules.h"
#include "model/exam_links.h"
#include "model/exam_lookups.h"
#include "model/message_texts.h"
#include "model/record_copies.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "platform/text_applier.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>

namespace zembrik {

namespace {

// Keys for the data that leads from an item back to the copy. The subsection id is 0 on a section
// node, which is how SelectedNode tells the two kinds apart. Ids are stored instead of record
// pointers and looked up again at each use.
constexpr int kSectionRole = Qt::UserRole;
constexpr int kSubsectRole = Qt::UserRole + 1;
constexpr int kQuestionRole = Qt::UserRole + 2; // 1-based question number; 0 on other nodes

constexpr UiTextRef kStandardSetQuestion{"NoForm", "Message", 102};
constexpr UiTextRef kNewSubsectionName{"NoForm", "MiscItems", 18};

QTreeWidget* NewTree(QWidget* parent, const char* name)
{
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setHeaderHidden(true);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    return tree;
}

QAction* NewAction(QMenu* menu, const char* name, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    return action;
}

// Compares the exam's Evaluation and the length of its first answer key with fixed pairs:
// Evaluation 1 passes with 120 questions but not with 100. An exam without a key does not pass.
// The constructor hides EditQuestCountBtn by this result.
bool HasStandardCount(const Exam* exam)
{
    const AnswerKey* a = exam->answerKeys.head;
    if (a == nullptr) return false;
    const std::pair<int, int> kinds[] = {{2, 160}, {1, 120}, {9, 120}, {10, 160}, {11, 80}};
    return std::find(std::begin(kinds), std::end(kinds), std::pair<int, int>{exam->Evaluation, a->Len}) !=
           std::end(kinds);
}

QString Counted(const WText<100>& name, int count) { return toQString(name) + " [" + QString::number(count) + "]"; }

} // namespace

MySubsectionEditForm::MySubsectionEditForm(QWidget* owner, Exam* exam) : QWidget(owner, Qt::Window), exam_(exam)
{
    setObjectName(kSubsectionFormName);
    setWindowTitle(QStringLiteral("Sınav Konu Ağacı Oluşturma"));
    BuildControls();
    if (auto set = CurrentTextTables()) ApplyFormTexts(*set, this, kSubsectionFormName, {});

    // The copy has to exist before the first fill, because the fill methods return at once without
    // it.
    copy_.reset(NewExam());
    CopyExam(copy_.get(), exam_);
    // The exam's name is added after the form texts have been applied, since those may replace the
    // title set above.
    setWindowTitle(windowTitle() + " (" + toQString(exam_->Info) + ")");
    SetSelect->clear();
    // With fewer than two keys there is nothing to choose. The single "-" entry still has index 0,
    // so booklet() gives 1.
    if (copy_->answerKeys.count < 2) {
        SetSelect->addItem(QStringLiteral("-"));
        SetSelect->setEnabled(false);
    } else {
        // Key 1 becomes "A" and key 3 becomes "C"; the list ends at "D" even if the exam has more
        // than four keys.
        for (int k = 1; k <= copy_->answerKeys.count && k <= 4; ++k) SetSelect->addItem(QString(QChar(u'A' + k - 1)));
        SetSelect->setEnabled(true);
    }
    SetSelect->setCurrentIndex(0);
    EditQuestCountBtn->setVisible(HasStandardCount(copy_.get()));
    FillSectionTree();
    CountValidQuestionsPerSection(copy_.get());
    ShareCancelledQuestionWeights(copy_.get());
    SyncSubsections(copy_.get());
    // Position -1 asks for no focus: the fill looks for question q + 1, here 0, and question
    // numbers start at 1.
    FillExamSectionTree(1, -1);
    FillQuestionList(1);
    UpdateButtons();
    // The text for comparison is taken last. Taken earlier, whatever the calls above adjust in the
    // copy would count as a change by the user.
    opened_ = ExamDefinitionText(*copy_);
}

MySubsectionEditForm::~MySubsectionEditForm() = default;

void MySubsectionEditForm::BuildControls()
{
    SectionTreeView = NewTree(this, "SectionTreeView");
    // Renaming starts with the platform's edit key or through editItem, not with a double click.
    SectionTreeView->setEditTriggers(QAbstractItemView::EditKeyPressed);
    SectionTreeView->setDragEnabled(true);
    // The tree is a source of drags only, so nodes cannot be dropped back into it and reordered
    // behind the copy.
    SectionTreeView->setDragDropMode(QAbstractItemView::DragOnly);
    QuestionListView = new QTreeWidget(this);
    QuestionListView->setObjectName("QuestionListView");
    QuestionListView->setHeaderLabels({QStringLiteral("Konu"), QStringLiteral("Bölüm"), QStringLiteral("Soru")});
    QuestionListView->setRootIsDecorated(false);
    QuestionListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QuestionListView->setUniformRowHeights(true);
    QuestionListView->setContextMenuPolicy(Qt::CustomContextMenu);
    QuestionListView->setAcceptDrops(true);
    QuestionListView->viewport()->setAcceptDrops(true);
    // Drag and drop events of an item view arrive at its viewport, so the filter sits there;
    // eventFilter then decides before the list's own handling does.
    QuestionListView->viewport()->installEventFilter(this);
    SetSelect = new QComboBox(this);
    SetSelect->setObjectName("SetSelect");
    ExamSectionTreeView = NewTree(this, "ExamSectionTreeView");
    ExamSectionTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    };
    EnterSubsectionBtn = button("EnterSubsectionBtn", QStringLiteral("Alt Bölüm Ekle"));
    DeleteSubsectionBtn = button("DeleteSubsectionBtn", QStringLiteral("Alt Bölüm Sil"));
    EditSubsectionBtn = button("EditSubsectionBtn", QStringLiteral("Düzenle"));
    EditQuestCountBtn = button("EditQuestCountBtn", QStringLiteral("Soru Sayısı"));
    ApplySubsectionsBtn = button("ApplySubsectionsBtn", QStringLiteral("&Uygula"));
    ApplySubsectionsBtn->setEnabled(false);
    CancelSubsectionsBtn = button("CancelSubsectionsBtn", QStringLiteral("İ&ptal"));

    SubsectionMenu = new QMenu(this);
    SubsectionMenu->setObjectName("SubsectionMenu");
    EnterSubsection = NewAction(SubsectionMenu, "EnterSubsection", QStringLiteral("Alt Bölüm Ekle"));
    DeleteSubsection = NewAction(SubsectionMenu, "DeleteSubsection", QStringLiteral("Alt Bölüm Sil"));
    EditSubsection = NewAction(SubsectionMenu, "EditSubsection", QStringLiteral("Düzenle"));
    QuesListMenu = new QMenu(this);
    QuesListMenu->setObjectName("QuesListMenu");
    PairSubsectQuestion = NewAction(QuesListMenu, "PairSubsectQuestion", QStringLiteral("Eşleştir"));
    RemovePairingQuestion = NewAction(QuesListMenu, "RemovePairingQuestion", QStringLiteral("Eşleştirmeyi Kaldır"));
    ExamSectionMenu = new QMenu(this);
    ExamSectionMenu->setObjectName("ExamSectionMenu");
    RemoveExamSectionPairing =
        NewAction(ExamSectionMenu, "RemoveExamSectionPairing", QStringLiteral("Eşleştirmeyi Kaldır"));

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    auto* grid = new QGridLayout;
    grid->addWidget(label("SectionTreeLbl", QStringLiteral("Sınav Bölümleri / Alt Bölümler")), 0, 0);
    auto* questionHead = new QHBoxLayout;
    questionHead->addWidget(label("QuestionListLbl", QStringLiteral("Sorular")));
    questionHead->addStretch();
    questionHead->addWidget(label("SetSelectLbl", QStringLiteral("Kitapçık")));
    questionHead->addWidget(SetSelect);
    grid->addLayout(questionHead, 0, 1);
    grid->addWidget(label("ExamTreeLbl", QStringLiteral("Sınav Konu Ağacı")), 0, 2);
    grid->addWidget(SectionTreeView, 1, 0);
    grid->addWidget(QuestionListView, 1, 1);
    grid->addWidget(ExamSectionTreeView, 1, 2);
    // The question panel takes 2/7 of the width, each tree 5/14.
    grid->setColumnStretch(0, 5);
    grid->setColumnStretch(1, 4);
    grid->setColumnStretch(2, 5);
    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {EnterSubsectionBtn, DeleteSubsectionBtn, EditSubsectionBtn, EditQuestCountBtn})
        commands->addWidget(b);
    commands->addStretch();
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(ApplySubsectionsBtn);
    closing->addWidget(CancelSubsectionsBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(commands);
    layout->addLayout(closing);
    resize(1000, 560);

    connect(SetSelect, &QComboBox::activated, this, &MySubsectionEditForm::SetSelectChange);
    // A button and its menu action share one handler, and the handler tests the selection again
    // itself, so it does not depend on the enabled state being current.
    connect(EnterSubsectionBtn, &QPushButton::clicked, this, &MySubsectionEditForm::EnterSubsectionClick);
    connect(EnterSubsection, &QAction::triggered, this, &MySubsectionEditForm::EnterSubsectionClick);
    connect(DeleteSubsectionBtn, &QPushButton::clicked, this, &MySubsectionEditForm::DeleteSubsectionClick);
    connect(DeleteSubsection, &QAction::triggered, this, &MySubsectionEditForm::DeleteSubsectionClick);
    connect(EditSubsectionBtn, &QPushButton::clicked, this, &MySubsectionEditForm::EditSubsectionClick);
    connect(EditSubsection, &QAction::triggered, this, &MySubsectionEditForm::EditSubsectionClick);
    connect(EditQuestCountBtn, &QPushButton::clicked, this, &MySubsectionEditForm::EditQuestCountBtnClick);
    connect(PairSubsectQuestion, &QAction::triggered, this, &MySubsectionEditForm::PairSubsectQuestionClick);
    connect(RemovePairingQuestion, &QAction::triggered, this, &MySubsectionEditForm::RemovePairingQuestionClick);
    connect(RemoveExamSectionPairing, &QAction::triggered, this, &MySubsectionEditForm::RemoveExamSectionPairingClick);
    connect(ApplySubsectionsBtn, &QPushButton::clicked, this, &MySubsectionEditForm::ApplySubsectionsBtnClick);
    connect(CancelSubsectionsBtn, &QPushButton::clicked, this, &MySubsectionEditForm::CancelSubsectionsBtnClick);
    // itemChanged also fires when code changes an item, not just after a rename. Code that writes
    // to this tree therefore blocks its signals first.
    connect(SectionTreeView, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { SectionTreeViewEdited(item); });
    connect(SectionTreeView, &QTreeWidget::itemSelectionChanged, this, [this] {
        // The section's first and last question rows come into view.
        if (QTreeWidgetItem* item = SectionTreeView->currentItem(); item != nullptr && copy_) {
            const int sid = item->data(0, kSectionRole).toInt();
            // The section's rows are scrolled to one after another. Since scrollToItem moves no
            // further than needed, a section that fits the view ends up wholly visible, and a
            // longer one ends at its last row.
            for (int r = 0; r < QuestionListView->topLevelItemCount(); ++r) {
                QTreeWidgetItem* row = QuestionListView->topLevelItem(r);
                const Section* s = FindSectionOfQuestion(copy_.get(), row->data(0, kQuestionRole).toInt());
                if (s != nullptr && s->SectionID == sid) QuestionListView->scrollToItem(row);
            }
        }
        UpdateButtons();
    });
    connect(QuestionListView, &QTreeWidget::itemSelectionChanged, this, &MySubsectionEditForm::UpdateButtons);
    connect(SectionTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The clicked node is made current first, because the menu's state and its commands work
        // on the current node. A click on empty space keeps the earlier one.
        if (QTreeWidgetItem* item = SectionTreeView->itemAt(at)) SectionTreeView->setCurrentItem(item);
        SubsectionMenuPopup();
        SubsectionMenu->popup(SectionTreeView->viewport()->mapToGlobal(at));
    });
    connect(QuestionListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QuesListMenuPopup();
        QuesListMenu->popup(QuestionListView->viewport()->mapToGlobal(at));
    });
    connect(ExamSectionTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        ExamSectionMenuPopup();
        ExamSectionMenu->popup(ExamSectionTreeView->viewport()->mapToGlobal(at));
    });
}

// The booklet number counts from 1. A box without a current entry has index -1 and also gives 1.
int MySubsectionEditForm::booklet() const { return std::max(0, SetSelect->currentIndex()) + 1; }

bool MySubsectionEditForm::PairingCommandsOn() const
{
    // Booklets B to D take their links from booklet A at every refill, so
    // pairing is done on booklet A alone.
    return booklet() == 1;
}

// Rebuilds the tree from the copy. All items are deleted, so item pointers and the selection are
// lost, and a caller that needs a node must find and select it again.
void MySubsectionEditForm::FillSectionTree()
{
    if (!copy_) return;
    // Without the block each setText and setData would emit itemChanged and run
    // SectionTreeViewEdited on half-built nodes.
    const QSignalBlocker block(SectionTreeView);
    SectionTreeView->clear();
    for (const Section* s = copy_->sections.head; s != nullptr; s = s->next) {
        auto* node = new QTreeWidgetItem(SectionTreeView);
        const int count = s->subsections.count;
        node->setText(0, count == 0 ? toQString(s->Name) : toQString(s->Name) + " (" + QString::number(count) + ")");
        node->setIcon(0, SubsectionImage(count > 0 ? 6 : 5));
        node->setData(0, kSectionRole, s->SectionID);
        node->setData(0, kSubsectRole, 0);
        // Tree items can be dragged by default, but a section is no target for pairing, so the
        // flag is taken away here; subsections also get the edit flag for renaming.
        node->setFlags(node->flags() & ~Qt::ItemIsDragEnabled);
        for (const SubSect* sub = s->subsections.head; sub != nullptr; sub = sub->next) {
            auto* child = new QTreeWidgetItem(node);
            child->setText(0, toQString(sub->Name));
            child->setIcon(0, SubsectionImage(2));
            child->setData(0, kSectionRole, s->SectionID);
            child->setData(0, kSubsectRole, sub->ID);
            child->setFlags(child->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
        }
        node->setExpanded(true);
    }
    // The selection signal was blocked too, so the buttons are brought up to date by hand.
    UpdateButtons();
}

void MySubsectionEditForm::FillQuestionList(int b)
{
    if (!copy_) return;
    const AnswerKey* key = FindKeyOfSet(copy_.get(), b);
    // A booklet without a key leaves the list as it was.
    if (key == nullptr) return;
    const QSignalBlocker block(QuestionListView);
    QuestionListView->clear();
    // p runs on through the whole exam while n starts again in each section. With sections of 20
    // and 15 questions, question 3 of the second has p = 22 and stores the number 23. p is also
    // the index into the key's Subsects and is held below kMaxKeyQuestions.
    int p = 0;
    for (const Section* s = copy_->sections.head; s != nullptr; s = s->next)
        for (int n = 1; n <= s->NumQS && p < kMaxKeyQuestions; ++n, ++p) {
            auto* row = new QTreeWidgetItem(QuestionListView);
            row->setData(0, kQuestionRole, p + 1);
            row->setText(1, toQString(s->Name));
            row->setText(2, QString::number(n));
            // A key with SEs at 0 is read as having no links, whatever Subsects holds.
            const int link = key->SEs != 0 ? key->Subsects[p] : 0;
            if (link == 0) continue;
            row->setIcon(0, SubsectionImage(0));
            // The icon marks any link, but the id appears only if the row's own section has that
            // subsection. QuesListMenuPopup therefore takes either one as a sign of a link.
            if (FindSubSect(s, link) != nullptr) row->setText(0, QString::number(link));
        }
    QuestionListView->resizeColumnToContents(0);
    QuestionListView->resizeColumnToContents(1);
}

// Rebuilds the result tree for booklet b and moves to the question at position q, counted from 0,
// if the tree holds it.
void MySubsectionEditForm::FillExamSectionTree(int b, int q)
{
    if (!copy_) return;
    Exam* e = copy_.get();
    // A refill also changes the copy. This runs before anything is read, so that a link just made
    // on booklet A reaches the other booklets before they are shown.
    SyncSubsections(e);
    ExamSectionTreeView->clear();
    const bool beside = b > 1 && e->SUC == 1;
    QTreeWidgetItem* focus = nullptr;
    for (const Section* s = e->sections.head; s != nullptr; s = s->next) {
        auto* node = new QTreeWidgetItem(ExamSectionTreeView);
        node->setText(0, Counted(s->Name, s->NumQS));
        node->setIcon(0, SubsectionImage(s->subsections.empty() ? 2 : 3));
        for (const SubSect* sub = s->subsections.head; sub != nullptr; sub = sub->next) {
            auto* subNode = new QTreeWidgetItem(node);
            subNode->setText(0, Counted(sub->Name, sub->NumQS));
            subNode->setIcon(0, SubsectionImage(4));
            const std::vector<int> mine = QuestionsOfSubSect(e, sub->ID, b);
            const std::vector<int> ofA = beside ? QuestionsOfSubSect(e, sub->ID, 1) : std::vector<int>{};
            // The two lists can differ in length. With 3 questions here and 5 in booklet A, five
            // nodes are made; the last two carry no question number and get the other icon.
            for (std::size_t i = 0; i < std::max(mine.size(), ofA.size()); ++i) {
                auto* question = new QTreeWidgetItem(subNode);
                if (i < mine.size()) {
                    question->setData(0, kQuestionRole, mine[i]);
                    // The list holds numbers from 1 and q counts from 0, so q = 22 looks for
                    // question 23.
                    if (mine[i] == q + 1) focus = question;
                }
                question->setText(0, EditorQuestionLine(e, mine, ofA, i));
                question->setIcon(0, SubsectionImage(i < mine.size() ? 7 : 8));
            }
        }
        node->setExpanded(true);
        for (int c = 0; c < node->childCount(); ++c) node->child(c)->setExpanded(true);
    }
    // The keyboard focus moves here only if the wanted question was found; after a rename, which
    // passes -1, it stays where it is.
    if (focus != nullptr) {
        ExamSectionTreeView->scrollToItem(focus);
        ExamSectionTreeView->setFocus();
        ExamSectionTreeView->setCurrentItem(focus);
    }
    UpdateButtons();
}

// Turns the current node into records of the copy. True with a null sub means a section, true with
// sub set a subsection. On false, section may still be set, so callers must test the result before
// they use either.
bool MySubsectionEditForm::SelectedNode(Section*& section, SubSect*& sub) const
{
    section = nullptr;
    sub = nullptr;
    const QTreeWidgetItem* item = SectionTreeView->currentItem();
    // An item can stay current after it has been deselected, so both are tested.
    if (item == nullptr || !item->isSelected() || !copy_) return false;
    section = FindSectionById(copy_.get(), item->data(0, kSectionRole).toInt());
    if (section == nullptr) return false;
    const int id = item->data(0, kSubsectRole).toInt();
    if (id != 0) {
        sub = FindSubSect(section, id);
        if (sub == nullptr) return false;
    }
    return true;
}

// Adding needs a section node, deleting and renaming a subsection node. Apply depends on
// SubsectionsComplete alone and stays off once the copy is gone.
void MySubsectionEditForm::UpdateButtons()
{
    ApplySubsectionsBtn->setEnabled(false);
    CancelSubsectionsBtn->setEnabled(true);
    EditQuestCountBtn->setEnabled(true);
    Section* section = nullptr;
    SubSect* sub = nullptr;
    const bool selected = SelectedNode(section, sub);
    EnterSubsectionBtn->setEnabled(selected && sub == nullptr);
    DeleteSubsectionBtn->setEnabled(selected && sub != nullptr);
    EditSubsectionBtn->setEnabled(selected && sub != nullptr);
    if (copy_) ApplySubsectionsBtn->setEnabled(SubsectionsComplete(copy_.get()));
}

void MySubsectionEditForm::SetSelectChange()
{
    FillExamSectionTree(booklet(), -1);
    FillQuestionList(booklet());
}

void MySubsectionEditForm::SubsectionMenuPopup()
{
    Section* section = nullptr;
    SubSect* sub = nullptr;
    const bool selected = SelectedNode(section, sub);
    // The same conditions as for the buttons in UpdateButtons; a change to one has to be made in
    // the other.
    EnterSubsection->setEnabled(selected && sub == nullptr);
    DeleteSubsection->setEnabled(selected && sub != nullptr);
    EditSubsection->setEnabled(selected && sub != nullptr);
}

void MySubsectionEditForm::EnterSubsectionClick()
{
    Section* section = nullptr;
    SubSect* sub = nullptr;
    if (!SelectedNode(section, sub) || sub != nullptr) return;
    sub = AddSubsection(copy_.get(), section, GetText(kNewSubsectionName));
    // FillSectionTree makes new nodes, so the new subsection is found again by its id. The search
    // ignores the section and so relies on ids that do not repeat within the exam.
    const int id = sub->ID;
    FillSectionTree();
    QTreeWidgetItem* added = nullptr;
    for (int i = 0; i < SectionTreeView->topLevelItemCount() && added == nullptr; ++i) {
        QTreeWidgetItem* node = SectionTreeView->topLevelItem(i);
        for (int c = 0; c < node->childCount(); ++c)
            if (node->child(c)->data(0, kSubsectRole).toInt() == id) added = node->child(c);
    }
    FillExamSectionTree(booklet(), -1);
    FillQuestionList(booklet());
    if (added != nullptr) {
        SectionTreeView->setCurrentItem(added);
        SectionTreeView->setFocus();
        // The name editor opens last, after the refills, so that nothing takes the focus from it.
        // The typed name arrives in SectionTreeViewEdited.
        SectionTreeView->editItem(added);
    }
}

void MySubsectionEditForm::DeleteSubsectionClick()
{
    Section* section = nullptr;
    SubSect* sub = nullptr;
    if (!SelectedNode(section, sub) || sub == nullptr) return;
    // The namespace is needed: inside the class the plain name means the menu action
    // DeleteSubsection, which hides the free function.
    zembrik::DeleteSubsection(copy_.get(), section, sub);
    FillSectionTree();
    Refill(-1);
}

void MySubsectionEditForm::EditSubsectionClick()
{
    Section* section = nullptr;
    SubSect* sub = nullptr;
    if (!SelectedNode(section, sub) || sub == nullptr) return;
    SectionTreeView->setFocus();
    SectionTreeView->editItem(SectionTreeView->currentItem());
}

void MySubsectionEditForm::SectionTreeViewEdited(QTreeWidgetItem* item)
{
    if (!copy_ || item == nullptr) return;
    Section* section = FindSectionById(copy_.get(), item->data(0, kSectionRole).toInt());
    if (section == nullptr) return;
    SubSect* sub = FindSubSect(section, item->data(0, kSubsectRole).toInt());
    if (sub == nullptr) return; // section nodes are not editable
    // The name is cut to 99 UTF-16 units, one less than the 100 of its field; a name of 120 keeps
    // its first 99.
    sub->Name.assign(toU16(item->text(0)).substr(0, 99));
    {
        // Writing the cut name back would emit itemChanged and run this method again.
        const QSignalBlocker block(SectionTreeView);
        item->setText(0, toQString(sub->Name));
    }
    // Refill leaves the section tree alone, so the item being edited is not deleted inside its own
    // signal.
    Refill(-1);
}

// Gives positions from 0. Walking the rows in order keeps them ascending, so front() is the first
// selected question and back() the last, which the callers use.
std::vector<int> MySubsectionEditForm::SelectedPositions() const
{
    std::vector<int> out;
    for (int r = 0; r < QuestionListView->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* row = QuestionListView->topLevelItem(r);
        if (row->isSelected()) out.push_back(row->data(0, kQuestionRole).toInt() - 1);
    }
    return out;
}

void MySubsectionEditForm::QuesListMenuPopup()
{
    PairSubsectQuestion->setEnabled(false);
    RemovePairingQuestion->setEnabled(false);
    if (!PairingCommandsOn()) return;
    const std::vector<int> rows = SelectedPositions();
    if (rows.empty()) return;
    // The first selected row decides for the whole selection: with rows 4, 5 and 9 selected, row 4
    // alone is looked at. A position serves as row index because FillQuestionList adds one row per
    // position.
    RemovePairingQuestion->setEnabled(!QuestionListView->topLevelItem(rows.front())->text(0).isEmpty() ||
                                      !QuestionListView->topLevelItem(rows.front())->icon(0).isNull());
    Section* section = nullptr;
    SubSect* sub = nullptr;
    // Only the selected questions' own section's subsections are offered.
    PairSubsectQuestion->setEnabled(SelectedNode(section, sub) && sub != nullptr &&
                                    PositionsInSection(copy_.get(), booklet(), rows, section));
}

// The target is the subsection selected in the section tree, for the menu command and for a drop
// alike. The last paired question then gets the focus in the exam tree.
void MySubsectionEditForm::PairPositions(const std::vector<int>& positions, int set)
{
    Section* section = nullptr;
    SubSect* sub = nullptr;
    if (positions.empty() || !SelectedNode(section, sub) || sub == nullptr) return;
    PairQuestions(copy_.get(), set, positions, sub->ID);
    Refill(positions.back());
}

void MySubsectionEditForm::PairSubsectQuestionClick()
{
    if (PairingCommandsOn()) PairPositions(SelectedPositions(), booklet());
}

bool MySubsectionEditForm::QuestionListViewDragOver(const QObject* source) const
{
    // Qt gives a null source for a drag from another application, so this refuses those as well as
    // drags from other widgets.
    return PairingCommandsOn() && source == SectionTreeView;
}

void MySubsectionEditForm::QuestionListViewDragDrop(const QObject* source, const QPoint& at)
{
    if (!QuestionListViewDragOver(source)) return;
    QTreeWidgetItem* under = QuestionListView->itemAt(at);
    if (under == nullptr) return;
    // A drop on a selected row pairs the whole selection, a drop elsewhere just that row. With
    // questions 3 to 6 selected, dropping on 5 pairs four questions and dropping on 9 pairs one.
    const std::vector<int> positions =
        under->isSelected() ? SelectedPositions() : std::vector<int>{under->data(0, kQuestionRole).toInt() - 1};
    // The test at the top lets a drop through for booklet A alone, hence the fixed 1.
    PairPositions(positions, 1);
}

void MySubsectionEditForm::RemovePairingQuestionClick()
{
    if (!PairingCommandsOn()) return;
    const std::vector<int> positions = SelectedPositions();
    if (positions.empty()) return;
    UnpairQuestions(copy_.get(), booklet(), positions);
    // The unpaired question leaves the exam tree, so the one before it is asked for: last position
    // 7 gives q = 6, which is question 7. Position 0 stays 0.
    Refill(std::max(0, positions.back() - 1));
}

void MySubsectionEditForm::ExamSectionMenuPopup()
{
    RemoveExamSectionPairing->setEnabled(ExamSectionTreeView->currentItem() != nullptr && PairingCommandsOn());
}

void MySubsectionEditForm::RemoveExamSectionPairingClick()
{
    QTreeWidgetItem* item = ExamSectionTreeView->currentItem();
    if (item == nullptr || !PairingCommandsOn()) return;
    std::vector<int> positions;
    // Walks the chosen node and everything below it, so a question, a subsection or a whole
    // section can be unpaired at once. The stack reverses the order: questions 3, 5 and 9 come out
    // as positions 8, 4 and 2.
    std::vector<QTreeWidgetItem*> walk{item};
    while (!walk.empty()) {
        QTreeWidgetItem* node = walk.back();
        walk.pop_back();
        // Section and subsection nodes have no question number and read as 0, so they add nothing.
        if (const int n = node->data(0, kQuestionRole).toInt(); n > 0) positions.push_back(n - 1);
        for (int c = 0; c < node->childCount(); ++c) walk.push_back(node->child(c));
    }
    UnpairQuestions(copy_.get(), booklet(), positions);
    Refill(-1);
}

void MySubsectionEditForm::EditQuestCountBtnClick()
{
    if (!copy_ || !AppDialogs().askYesNo(this, toQString(GetText(kStandardSetQuestion)),
                                         toQString(GetText(kQuestionCaptionText))))
        return;
    // This replaces the subsections of the copy alone; the caller's exam keeps its own until
    // Apply.
    ClearSubsections(copy_.get());
    LoadDefaultSubsections(copy_.get(), LanguageSubsectionSet());
    FillSectionTree();
    Refill(-1);
}

void MySubsectionEditForm::Refill(int q)
{
    // The tree goes first because its fill runs SyncSubsections. The other way round, the list for
    // booklets B to D would show the links from before the change.
    FillExamSectionTree(booklet(), q);
    FillQuestionList(booklet());
}

void MySubsectionEditForm::ApplySubsectionsBtnClick()
{
    if (!copy_) return;
    SyncSubsections(copy_.get());
    CopyExam(exam_, copy_.get());
    // The copy has to go before close(). closeEvent would otherwise compare it with opened_, which
    // still holds the text from the opening, and treat applied changes as unapplied.
    copy_.reset();
    close();
}

// close() leads to closeEvent, so Cancel goes through the same check for unapplied changes as
// closing the window.
void MySubsectionEditForm::CancelSubsectionsBtnClick() { close(); }

// Compares contents and keeps no flag, so an edit that is taken back no longer counts as a change
// once the texts match again.
bool MySubsectionEditForm::HasUnappliedChanges() const { return copy_ && ExamDefinitionText(*copy_) != opened_; }

void MySubsectionEditForm::Discard()
{
    // Without a copy HasUnappliedChanges is false, so the window closes with the changes dropped.
    copy_.reset();
    close();
}

void MySubsectionEditForm::closeEvent(QCloseEvent* event)
{
    if (!MayClose(this, HasUnappliedChanges(), [this] {
            // An incomplete set of subsections has Apply switched off and cannot be written back
            // from here either; false reports that nothing was applied.
            if (!ApplySubsectionsBtn->isEnabled()) return false;
            ApplySubsectionsBtnClick();
            return true;
        })) {
        event->ignore();
        return;
    }
    // From here on the fill methods and SelectedNode find no copy and return early.
    copy_.reset();
    QWidget::closeEvent(event);
}

bool MySubsectionEditForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QuestionListView->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (QuestionListViewDragOver(drag->source()))
                drag->acceptProposedAction();
            else
                drag->ignore();
            // Returning true ends the handling here, so the list's own drag code cannot overrule
            // the answer.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // The position is relative to the viewport, since that is the watched object, and
            // itemAt expects just that.
            QuestionListViewDragDrop(drop->source(), drop->position().toPoint());
            drop->acceptProposedAction();
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zembrik
