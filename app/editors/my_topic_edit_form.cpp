/*
 * Pairs an exam's questions with nodes of a topic tree, writing straight into the exam it is
 * given. The left view shows the chosen tree, the middle one the shown booklet's questions and the
 * right one the exam's topic map, which is built from the answer keys. Drops, double clicks, menu
 * commands and typed cells store node ids in the shown key and then call Refresh, which carries
 * booklet A's links over, rebuilds the map and redraws. Choosing another tree clears the links,
 * since they are ids of the old one. Question rows and key entries share one 0-based index;
 * question numbers in the map are 1-based.
 */
#include "editors/my_topic_edit_form.h"

#include "editors/answer_key_rules.h"
#include "editors/editor_icons.h"
#include "editors/editor_texts.h"
#include "editors/pairing_file.h"
#include "editors/question_line.h"
#include "editors/topic_search.h"
#include "editors/up_down.h"
#include "topics/topic_icons.h"

#include "model/exam_links.h"
#include "model/exam_lookups.h"
#include "model/list_registry.h"
#include "model/message_texts.h"
#include "model/number_text.h"
#include "model/topic_maps.h"
#include "model/topic_tree_edits.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/file_dialog_filter.h"
#include "platform/qt_text.h"
#include "platform/text_applier.h"

#include <QApplication>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <climits>
#include <functional>

namespace zembrik {

namespace {

// A role that was never set reads back as 0, so 0 must not be a real node id or question number.
// This is how topic nodes and question lines are told apart.
constexpr int kTopicRole = Qt::UserRole;        // node id of a tree node; 0 on question lines
constexpr int kQuestionRole = Qt::UserRole + 1; // 1-based question of the shown booklet on a line

constexpr UiTextRef kChangeTreeQuestion{"NoForm", "Message", 63};
// After the file's path: it could not be read and nothing changed.
constexpr UiTextRef kFileNotReadText{"NoForm", "Message", 33};
// Saving and loading a pairing file are both given these two titles, so the texts must stay the
// same pair on both sides.
constexpr UiTextRef kQuestionColumnTitle{"NoForm", "ImportExcelColumns", 9};
constexpr UiTextRef kTopicColumnTitle{"NoForm", "ImportExcelColumns", 10};
const QString kPairingFileFilter = QStringLiteral("Sınav Konu ilişki dosyaları|*.txt");

QString Text(const UiTextRef& ref) { return toQString(GetText(ref)); }

// The trees made here are drag sources only; drops are taken by the question list through
// eventFilter.
QTreeWidget* NewTree(QWidget* parent, const char* name)
{
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setHeaderHidden(true);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setDragEnabled(true);
    tree->setDragDropMode(QAbstractItemView::DragOnly);
    return tree;
}

QAction* NewAction(QMenu* menu, const char* name, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    return action;
}

// Sets TEs to 1 when at least one of the key's first Len questions has a topic. With Len 3, topics
// 0, 57, 0 give 1, and clearing the 57 gives 0. The views ignore Topics while TEs is 0, so the
// flag has to follow each removal. Len is clamped so that a bad length cannot run past the array.
void RecountTopicFlag(AnswerKey* key)
{
    const int n = std::clamp(key->Len, 0, kMaxKeyQuestions);
    key->TEs = std::any_of(key->Topics, key->Topics + n, [](int t) { return t != 0; }) ? 1 : 0;
}

// Counts the ancestors: a top-level node is 0, its child 1. RemoveExamTopicPairingClick uses it to
// see where a subtree ends.
int Depth(const QTreeWidgetItem* item)
{
    int d = 0;
    for (const QTreeWidgetItem* p = item->parent(); p != nullptr; p = p->parent()) ++d;
    return d;
}

// The "Konu" cell takes what is typed; the dialog decides what it means.
class TopicCellDelegate : public QStyledItemDelegate {
public:
    TopicCellDelegate(QObject* parent, std::function<void(int, const QString&)> edited)
        : QStyledItemDelegate(parent), edited_(std::move(edited))
    {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The editable flag covers the whole row, so the section and question columns have to be
        // refused here.
        if (index.column() != 0) return nullptr;
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(static_cast<int>(kTopicSearchMax));
        return editor;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The base class puts the typed text into the cell first. The callback runs after it and
        // replaces that text with the id of the node found or with the earlier value; in the other
        // order the raw text would stay.
        QStyledItemDelegate::setModelData(editor, model, index);
        // The list is flat, so the model row is also the question's index in the key.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) edited_(index.row(), line->text());
    }

private:
    std::function<void(int, const QString&)> edited_;
};

} // namespace

MyTopicEditForm::MyTopicEditForm(QWidget* owner, Exam* exam, ListRegistry& lists, int currentTopicTreeId)
    : QWidget(owner, Qt::Window), exam_(exam), lists_(lists)
{
    setObjectName(kTopicFormName);
    setWindowTitle(QStringLiteral("Sınav Konu Ağacı Oluşturma"));
    BuildControls();
    if (auto set = CurrentTextTables()) ApplyFormTexts(*set, this, kTopicFormName, {});
    // The exam's name is appended after the form texts are applied, because those may set the
    // title themselves.
    setWindowTitle(windowTitle() + " (" + toQString(exam_->Info) + ")");

    // With fewer than two keys the box holds a single disabled "-", and index 0 still makes
    // booklet() return 1. Otherwise the entries are letters, at most four: k = 3 gives C.
    SetSelect->clear();
    if (exam_->answerKeys.count < 2) {
        SetSelect->addItem(QStringLiteral("-"));
        SetSelect->setEnabled(false);
    } else {
        for (int k = 1; k <= exam_->answerKeys.count && k <= 4; ++k) SetSelect->addItem(QString(QChar(u'A' + k - 1)));
        SetSelect->setEnabled(true);
    }
    SetSelect->setCurrentIndex(0);
    // An exam without a tree takes over the caller's current one, and the id is stored in the exam
    // at once. A current id of 0 means there is none to take.
    if (exam_->ATTID == 0 && currentTopicTreeId != 0) exam_->ATTID = currentTopicTreeId;
    // Without a tree the three views stay empty, but the list of trees is still filled below so
    // that one can be chosen.
    if (const TopicTree* t = tree()) {
        FillTopicTreeView(t);
        FillExamTopicTreeView(booklet(), -1);
        FillQuestionListView(t, booklet());
    }
    FillTreeList();
    ApplyMyTopicsBtn->setEnabled(true);
}

void MyTopicEditForm::BuildControls()
{
    TopicListItemSelect = new QComboBox(this);
    TopicListItemSelect->setObjectName("TopicListItemSelect");
    TopicTreeView = NewTree(this, "TopicTreeView");
    SetSelect = new QComboBox(this);
    SetSelect->setObjectName("SetSelect");
    QuestionListView = new QTreeWidget(this);
    QuestionListView->setObjectName("QuestionListView");
    QuestionListView->setHeaderLabels({QStringLiteral("Konu"), QStringLiteral("Bölüm"), QStringLiteral("Soru")});
    QuestionListView->headerItem()->setTextAlignment(2, Qt::AlignRight);
    QuestionListView->setRootIsDecorated(false);
    QuestionListView->setUniformRowHeights(true);
    QuestionListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QuestionListView->setContextMenuPolicy(Qt::CustomContextMenu);
    QuestionListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view does not own its delegate; the list is passed as parent so that the delegate is freed
    // with it.
    QuestionListView->setItemDelegate(new TopicCellDelegate(
        QuestionListView, [this](int row, const QString& text) { QuestionListViewEdited(row, text); }));
    QuestionListView->setAcceptDrops(true);
    // Drag events of an item view arrive at its viewport, so the viewport must accept drops and
    // carry the filter. A filter on the list itself would not see them.
    QuestionListView->viewport()->setAcceptDrops(true);
    QuestionListView->viewport()->installEventFilter(this);
    ExamTopicTreeView = NewTree(this, "ExamTopicTreeView");

    TopicMenu = new QMenu(this);
    TopicMenu->setObjectName("TopicMenu");
    EnterTopicNumber = NewAction(TopicMenu, "EnterTopicNumber", QStringLiteral("Konu No Gir"));
    PairTopicQuestion = NewAction(TopicMenu, "PairTopicQuestion", QStringLiteral("Eşleştir"));
    RemovePairing = NewAction(TopicMenu, "RemovePairing", QStringLiteral("Eşleştirmeyi Kaldır"));
    ExamTopicMenu = new QMenu(this);
    ExamTopicMenu->setObjectName("ExamTopicMenu");
    RemoveExamTopicPairing = NewAction(ExamTopicMenu, "RemoveExamTopicPairing", QStringLiteral("Eşleştirmeyi Kaldır"));

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    };
    auto tool = [this](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        return b;
    };
    ApplyMyTopicsBtn = button("ApplyMyTopicsBtn", QStringLiteral("Uygula"));
    ApplyMyTopicsBtn->setEnabled(false);
    CancelMyTopicsBtn = button("CancelMyTopicsBtn", QStringLiteral("İptal"));
    LoadTreeFromFile1 = tool("LoadTreeFromFile1", QStringLiteral("Yükle"), QStringLiteral("Dosyadan Yükle"));
    SaveTreeToFile1 = tool("SaveTreeToFile1", QStringLiteral("Sakla"), QStringLiteral("Dosyaya Sakla"));
    MEBIdStr = new QLineEdit(this);
    MEBIdStr->setObjectName("MEBIdStr");
    MEBIdStr->setMaxLength(static_cast<int>(kTopicSearchMax));
    NavigateTopicsBtn = new UpDown(0, 1000, this);
    NavigateTopicsBtn->setObjectName("NavigateTopicsBtn");
    SearchCnt = new QLabel(this);
    SearchCnt->setObjectName("SearchCnt");
    SearchCnt->setMinimumWidth(60);

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    auto* grid = new QGridLayout;
    auto* treeHead = new QHBoxLayout;
    treeHead->addWidget(label("TopicTreeLbl", QStringLiteral("Konu Ağacı")));
    treeHead->addWidget(TopicListItemSelect, 1);
    grid->addLayout(treeHead, 0, 0);
    auto* questionHead = new QHBoxLayout;
    questionHead->addWidget(label("QuestionListLbl", QStringLiteral("Sorular")));
    questionHead->addStretch();
    questionHead->addWidget(label("SetSelectLbl", QStringLiteral("Kitapçık")));
    questionHead->addWidget(SetSelect);
    grid->addLayout(questionHead, 0, 1);
    grid->addWidget(label("ExamTreeLbl", QStringLiteral("Sınav Konu Ağacı")), 0, 2);
    grid->addWidget(TopicTreeView, 1, 0);
    grid->addWidget(QuestionListView, 1, 1);
    grid->addWidget(ExamTopicTreeView, 1, 2);
    // The question panel takes 2/7 of the width, each tree 5/14.
    grid->setColumnStretch(0, 5);
    grid->setColumnStretch(1, 4);
    grid->setColumnStretch(2, 5);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(label("SearchLbl", QStringLiteral("Konu Ara")));
    bottom->addWidget(MEBIdStr, 1);
    bottom->addWidget(NavigateTopicsBtn);
    bottom->addWidget(SearchCnt);
    bottom->addSpacing(12);
    bottom->addWidget(LoadTreeFromFile1);
    bottom->addWidget(SaveTreeToFile1);
    bottom->addStretch();
    bottom->addWidget(ApplyMyTopicsBtn);
    bottom->addWidget(CancelMyTopicsBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(bottom);
    resize(1100, 600);

    // The activated signal comes only from a user's choice, so setting the index in code does not
    // run the handlers. It also fires when the entry was already current, which lets the first
    // tree be chosen for an exam that has none.
    connect(TopicListItemSelect, &QComboBox::activated, this, &MyTopicEditForm::TopicListItemSelectChange);
    connect(SetSelect, &QComboBox::activated, this, &MyTopicEditForm::SetSelectChange);
    connect(TopicTreeView, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { TopicTreeViewDblClick(item); });
    // Edit triggers are off for the list, so a cell opens only through this double click or the
    // menu's EnterTopicNumber.
    connect(QuestionListView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0) QuestionListView->editItem(item, 0);
    });
    connect(EnterTopicNumber, &QAction::triggered, this, &MyTopicEditForm::EnterTopicNumberClick);
    connect(PairTopicQuestion, &QAction::triggered, this, &MyTopicEditForm::PairTopicQuestionClick);
    connect(RemovePairing, &QAction::triggered, this, &MyTopicEditForm::RemovePairingClick);
    connect(RemoveExamTopicPairing, &QAction::triggered, this, &MyTopicEditForm::RemoveExamTopicPairingClick);
    connect(ApplyMyTopicsBtn, &QPushButton::clicked, this, &MyTopicEditForm::ApplyMyTopicsBtnClick);
    connect(CancelMyTopicsBtn, &QPushButton::clicked, this, &MyTopicEditForm::CancelMyTopicsBtnClick);
    connect(SaveTreeToFile1, &QToolButton::clicked, this, &MyTopicEditForm::SaveTreeToFile1Click);
    connect(LoadTreeFromFile1, &QToolButton::clicked, this, &MyTopicEditForm::LoadTreeFromFile1Click);
    connect(MEBIdStr, &QLineEdit::textChanged, this, &MyTopicEditForm::MEBIdStrChange);
    connect(NavigateTopicsBtn, &UpDown::stepped, this, &MyTopicEditForm::NavigateTopicsBtnClick);
    // The topic tree has no menu of its own. A right press there just makes the node current,
    // ready for PairTopicQuestion in the question list's menu.
    for (QTreeWidget* view : {TopicTreeView, ExamTopicTreeView}) {
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
            // A right press selects the node under the pointer first.
            if (QTreeWidgetItem* item = view->itemAt(at)) view->setCurrentItem(item);
            if (view == ExamTopicTreeView) {
                ExamTopicMenuPopup();
                ExamTopicMenu->popup(view->viewport()->mapToGlobal(at));
            }
        });
    }
    connect(QuestionListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The actions are switched on or off before the menu is shown, since they depend on the
        // current row and booklet.
        TopicMenuPopup();
        TopicMenu->popup(QuestionListView->viewport()->mapToGlobal(at));
    });
}

// Turns the 0-based entry into a 1-based booklet: index 2 is booklet 3. An empty box reports -1,
// which is raised to 0 and so counts as booklet A.
int MyTopicEditForm::booklet() const { return std::max(0, SetSelect->currentIndex()) + 1; }

// Looked up by id on each call, because ATTID changes when another tree is chosen; a kept pointer
// would go on naming the old tree. Callers must be ready for null.
TopicTree* MyTopicEditForm::tree() const { return FindTopicTree(lists_, exam_->ATTID); }

AnswerKey* MyTopicEditForm::shownKey() const { return FindKeyOfSet(exam_, booklet()); }

// Says whether the shown booklet may be paired by hand. Booklet 1 always may; booklet 2 may with
// SUC 1 and may not with another value, as its links then come from booklet A.
bool MyTopicEditForm::Pairable() const { return booklet() == 1 || exam_->SUC == 1; }

// True for a later booklet that has its own pairing. Pairing by double click or drag is then
// limited to topics booklet A uses, and the map shows A's questions beside the booklet's own.
bool MyTopicEditForm::Parallel() const { return booklet() > 1 && exam_->SUC == 1; }

// Lists the trees that are not deleted, in list order. TopicListItemSelectChange counts them in
// the same way, so the two loops must skip the same records: with the second of three trees
// deleted, entry 1 is the third tree.
void MyTopicEditForm::FillTreeList()
{
    const QSignalBlocker quiet(TopicListItemSelect);
    TopicListItemSelect->clear();
    int selected = 0, n = 0;
    for (const TopicTree* t = lists_.TopicTrees.head; t != nullptr; t = t->next) {
        if (t->Deleted != 0) continue;
        TopicListItemSelect->addItem(toQString(t->ItemName));
        if (t->ItemID == exam_->ATTID) selected = n;
        ++n;
    }
    // If the exam's tree is not among the entries the first one is shown; an empty list shows
    // nothing.
    TopicListItemSelect->setCurrentIndex(n > 0 ? selected : -1);
}

// Rebuilds the left view in one walk. parents[level] holds the latest item made at that level, so
// a node at level 3 is hung under parents[2]. This relies on the walk reaching a node before its
// children. Levels start at 1, hence the extra slot.
void MyTopicEditForm::FillTopicTreeView(const TopicTree* t)
{
    TopicTreeView->clear();
    if (t == nullptr) return;
    std::vector<QTreeWidgetItem*> parents(kTopicLevels + 1, nullptr);
    WalkTopicTree(t, false, [&](Topic* node, int level) {
        auto* item = level == 1 ? new QTreeWidgetItem(TopicTreeView) : new QTreeWidgetItem(parents[level - 1]);
        item->setText(0, toQString(TopicNodeViewText(node)));
        item->setIcon(0, TopicImage(TopicNodeImage(level - 1, node->ChildCount > 0, false)));
        item->setData(0, kTopicRole, node->ID);
        parents[static_cast<std::size_t>(level)] = item;
        // The exam's grade opens one level at its grade node and course nodes.
        if (level <= 2 && node->Grade == exam_->GradeID && node->Grade != 0) item->setExpanded(true);
        return true;
    });
}

// Makes one row for each question, running through the sections in order. The number shown
// restarts in each section while q runs on: with sections of 20 and 15 questions, row 20 is
// question 1 of the second section and reads Topics[20]. Rows stop at the key's capacity.
void MyTopicEditForm::FillQuestionListView(const TopicTree* t, int b)
{
    const QSignalBlocker quiet(QuestionListView);
    QuestionListView->clear();
    const AnswerKey* key = FindKeyOfSet(exam_, b);
    if (key == nullptr) return;
    int q = 0;
    for (const Section* s = exam_->sections.head; s != nullptr; s = s->next)
        for (int j = 1; j <= s->NumQS && q < kMaxKeyQuestions; ++j, ++q) {
            auto* row = new QTreeWidgetItem(QuestionListView);
            row->setText(1, toQString(s->Name));
            row->setText(2, QString::number(j));
            row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            row->setFlags(row->flags() | Qt::ItemIsEditable);
            // Topics counts only while TEs is set; otherwise the question is shown as unpaired.
            const int id = key->TEs != 0 ? key->Topics[q] : 0;
            if (id <= 0) continue;
            row->setIcon(0, SubsectionImage(0));
            // An id the tree does not contain keeps its icon but leaves the cell empty.
            // TopicTreeViewDblClick treats such a row as free.
            if (t != nullptr && FindTopicNode(t, id) != nullptr) row->setText(0, QString::number(id));
        }
    QuestionListView->resizeColumnToContents(1);
}

// Draws the exam's topic map with question lines under its nodes and selects the line of one
// question. `target` is 0-based, so 4 selects question 5, and -1 selects nothing. It only draws
// the map it finds: callers that changed links must rebuild the map first, and without a map the
// view is just emptied.
void MyTopicEditForm::FillExamTopicTreeView(int b, int target)
{
    ExamTopicTreeView->clear();
    if (exam_->topicMap == nullptr) return;
    const bool parallel = b > 1 && exam_->SUC == 1;
    QTreeWidgetItem* remembered = nullptr;
    std::vector<QTreeWidgetItem*> parents(kTopicLevels + 1, nullptr);
    WalkTopicNodes(exam_->topicMap->firstRoot, false, [&](Topic* node, int level) {
        auto* item = level == 1 ? new QTreeWidgetItem(ExamTopicTreeView) : new QTreeWidgetItem(parents[level - 1]);
        item->setText(0, toQString(node->Desc) + " [" + QString::number(node->QuestionCount) + "]");
        item->setIcon(0, TopicImage(TopicNodeImage(level - 1, node->ChildCount > 0, false)));
        item->setData(0, kTopicRole, node->ID);
        parents[static_cast<std::size_t>(level)] = item;
        // Nodes of the first level carry no question lines.
        if (level < 2) return true;
        const std::vector<int> shown = QuestionsOfTopic(exam_, node->ID, b);
        const std::vector<int> ofA = parallel ? QuestionsOfTopic(exam_, node->ID, 1) : std::vector<int>{};
        // For a booklet with its own pairing, line i puts its i-th question beside A's i-th, and
        // the longer list sets the number of lines. If the booklet has question 4 and A has 2 and
        // 9, there are two lines and the second stands for A alone.
        for (std::size_t i = 0; i < std::max(shown.size(), ofA.size()); ++i) {
            auto* line = new QTreeWidgetItem(item);
            if (i < shown.size()) {
                // A line that stands for A alone gets no question number, so
                // RemoveExamTopicPairingClick passes over it.
                line->setData(0, kQuestionRole, shown[i]);
                if (target >= 0 && shown[i] == target + 1) remembered = line;
            }
            line->setText(0, EditorQuestionLine(exam_, shown, ofA, i));
            line->setIcon(0, SubsectionImage(i < shown.size() ? 7 : 8));
        }
        return true;
    });
    ExamTopicTreeView->expandAll();
    // The keyboard focus moves to this tree only if the question was found under a topic.
    if (remembered != nullptr) {
        ExamTopicTreeView->scrollToItem(remembered);
        ExamTopicTreeView->setFocus();
        ExamTopicTreeView->setCurrentItem(remembered);
    }
}

// Brings the exam and both right-hand views in line after a change to a key; `target` is the
// 0-based question to select in the map. Rows are updated in place instead of being refilled, so
// the list's selection survives. RemovePairingClick depends on that, as it calls this inside its
// loop.
void MyTopicEditForm::Refresh(int target)
{
    if (exam_->topicMap != nullptr) FreeExamTreeMap(exam_->topicMap);
    // Cleared at once so that the exam does not hold a freed map while the links are copied.
    exam_->topicMap = nullptr;
    // Booklet A leads: the others follow it (dependent booklets) and
    // cancelled questions lose their links (unless national).
    CopyTopicLinksFromBookletA(exam_);
    // The map is built from the keys, so this has to come after the links were copied.
    exam_->topicMap = BuildExamTopicMap(lists_, exam_);
    FillExamTopicTreeView(booklet(), target);
    // Each row shows what its key holds now: a link the rebuild cleared must
    // not linger in a cell.
    const AnswerKey* key = shownKey();
    if (key == nullptr) return;
    const TopicTree* t = tree();
    for (int r = 0; r < QuestionListView->topLevelItemCount() && r < kMaxKeyQuestions; ++r) {
        QTreeWidgetItem* row = QuestionListView->topLevelItem(r);
        const int id = key->TEs != 0 ? key->Topics[r] : 0;
        const QString text =
            id > 0 && t != nullptr && FindTopicNode(t, id) != nullptr ? QString::number(id) : QString();
        const QSignalBlocker quiet(QuestionListView);
        row->setText(0, text);
        row->setIcon(0, id > 0 ? SubsectionImage(0) : QIcon());
    }
}

// Changes only what the row shows, not the key. A row number outside the list finds no item and is
// ignored.
void MyTopicEditForm::ShowRowTopic(int row, int topicId)
{
    QTreeWidgetItem* item = QuestionListView->topLevelItem(row);
    if (item == nullptr) return;
    const QSignalBlocker quiet(QuestionListView);
    item->setText(0, topicId > 0 ? QString::number(topicId) : QString());
    item->setIcon(0, topicId > 0 ? SubsectionImage(0) : QIcon());
}

// Stores one link in the shown booklet's key and shows it. Out-of-range rows are ignored. TEs is
// raised because the views would otherwise disregard the new entry. The map is left as it was, so
// the caller has to follow with Refresh, once after its last PairRow.
void MyTopicEditForm::PairRow(int row, int topicId)
{
    AnswerKey* key = shownKey();
    if (key == nullptr || row < 0 || row >= kMaxKeyQuestions) return;
    key->TEs = 1;
    key->Topics[row] = topicId;
    ShowRowTopic(row, topicId);
}

// The first key in the list is taken as booklet A's. Unpaired questions hold 0, so ask only with a
// real node id: 0 would match any unpaired question.
bool MyTopicEditForm::BookletAUses(int topicId) const
{
    const AnswerKey* a = exam_->answerKeys.head;
    if (a == nullptr) return false;
    const int n = std::clamp(a->Len, 0, kMaxKeyQuestions);
    return std::find(a->Topics, a->Topics + n, topicId) != a->Topics + n;
}

void MyTopicEditForm::ApplyMyTopicsBtnClick()
{
    // The links are copied before the map is built, so that the map the exam is left with counts
    // the final links.
    CopyTopicLinksFromBookletA(exam_);
    if (exam_->topicMap != nullptr) FreeExamTreeMap(exam_->topicMap);
    exam_->topicMap = BuildExamTopicMap(lists_, exam_);
    close();
}

void MyTopicEditForm::CancelMyTopicsBtnClick() { close(); }

void MyTopicEditForm::TopicListItemSelectChange(int index)
{
    TopicTree* chosen = nullptr;
    int n = 0;
    for (TopicTree* t = lists_.TopicTrees.head; t != nullptr; t = t->next) {
        if (t->Deleted != 0) continue;
        if (n++ == index) {
            chosen = t;
            break;
        }
    }
    // Choosing the tree already in use ends here, without the question and without losing links.
    if (chosen == nullptr || chosen->ItemID == exam_->ATTID) return;
    if (!AppDialogs().askYesNo(this, Text(kChangeTreeQuestion), Text(kQuestionCaptionText))) {
        // The box already shows the refused entry; refilling it goes back to the exam's tree.
        FillTreeList();
        return;
    }
    exam_->ATTID = chosen->ItemID;
    // The stored ids belong to the old tree and could name unrelated nodes in the new one, so
    // links and map both go. With no links left there is nothing to build a map from, and the map
    // view is emptied.
    ClearQuestionTopicLinks(exam_);
    if (exam_->topicMap != nullptr) FreeExamTreeMap(exam_->topicMap);
    exam_->topicMap = nullptr;
    FillTopicTreeView(chosen);
    FillExamTopicTreeView(booklet(), -1);
    FillQuestionListView(chosen, booklet());
}

void MyTopicEditForm::SetSelectChange()
{
    const TopicTree* t = tree();
    if (t == nullptr) return;
    FillExamTopicTreeView(booklet(), -1);
    FillQuestionListView(t, booklet());
    // The same condition as Pairable(): a booklet that cannot be paired by hand cannot be loaded
    // from a file either.
    LoadTreeFromFile1->setEnabled(booklet() == 1 || exam_->SUC == 1);
}

// Gives the first question with an empty cell the double-clicked topic: with rows 0 to 4 filled it
// goes to row 5. Nodes with children are ignored, as a double click opens or closes them. When no
// row is free nothing happens.
void MyTopicEditForm::TopicTreeViewDblClick(QTreeWidgetItem* item)
{
    if (item == nullptr || item->childCount() > 0 || !Pairable()) return;
    const int id = item->data(0, kTopicRole).toInt();
    if (Parallel() && !BookletAUses(id)) return;
    for (int r = 0; r < QuestionListView->topLevelItemCount(); ++r)
        if (QuestionListView->topLevelItem(r)->text(0).isEmpty()) {
            PairRow(r, id);
            Refresh(r);
            return;
        }
}

// Booklet A takes drops from the full topic tree, a later booklet from the exam's own map. A drag
// from another program has no source object and so matches neither.
bool MyTopicEditForm::QuestionListViewDragOver(const QObject* source) const
{
    if (!Pairable()) return false;
    return source == (Parallel() ? ExamTopicTreeView : TopicTreeView);
}

// The dragged node is not read from the drop data but taken as the source tree's current item,
// which the press that began the drag has set. `row` is -1 for a drop beside the rows; that pairs
// nothing and only refreshes, with the first question as target.
void MyTopicEditForm::QuestionListViewDragDrop(const QObject* source, int row)
{
    if (!QuestionListViewDragOver(source)) return;
    const bool onRow = row >= 0 && row < QuestionListView->topLevelItemCount();
    if (source == TopicTreeView) {
        const QTreeWidgetItem* node = TopicTreeView->currentItem();
        if (onRow && node != nullptr) {
            PairRow(row, node->data(0, kTopicRole).toInt());
            Refresh(row);
        } else {
            Refresh(0);
        }
        return;
    }
    const QTreeWidgetItem* node = ExamTopicTreeView->currentItem();
    int id = 0;
    // A topic node is taken only if booklet A uses it, which leaves out nodes that merely group
    // others. A question line has no topic id and stands for the topic it hangs under, so dropping
    // a line under topic 57 pairs 57.
    if (node != nullptr && node->data(0, kTopicRole).toInt() != 0) {
        id = node->data(0, kTopicRole).toInt();
        if (!BookletAUses(id)) id = 0;
    } else if (node != nullptr && node->parent() != nullptr) {
        id = node->parent()->data(0, kTopicRole).toInt();
    }
    if (onRow && id != 0) PairRow(row, id);
    Refresh(onRow ? row : 0);
}

// Resolves what was typed into a cell. A whole number is taken as a node id and is not searched
// for as text, so 1204 finds node 1204 or nothing; zero, negative and too large values find
// nothing. Other text takes the first node that matches from the start of the tree.
void MyTopicEditForm::QuestionListViewEdited(int row, const QString& text)
{
    AnswerKey* key = shownKey();
    const TopicTree* t = tree();
    if (key == nullptr || row < 0 || row >= kMaxKeyQuestions) return;
    const Topic* found = nullptr;
    const std::u16string typed = toU16(text.trimmed());
    if (std::int64_t value = 0; ParseIntStrict(Utf16ToUtf8(typed), value)) {
        if (value > 0 && value <= INT_MAX && t != nullptr) found = FindTopicNode(t, static_cast<int>(value));
    } else if (!typed.empty() && t != nullptr) {
        int ordinal = 0;
        found = FindTopicNodeByTextForward(t, TopicSearchText(typed), nullptr, ordinal);
    }
    if (found == nullptr) {
        // The delegate has already put the typed text into the cell, so the stored id must be
        // shown again. Emptying a cell also ends here and does not remove the link; RemovePairing
        // does that.
        ShowRowTopic(row, key->TEs != 0 ? key->Topics[row] : 0);
        return;
    }
    PairRow(row, found->ID);
    Refresh(row);
}

// Starts with the three actions off, so an early return leaves them disabled. Removal needs a
// visible id in the current row. Pairing needs a current node in the topic tree and is not offered
// for a later booklet, which takes its topics from the exam's map.
void MyTopicEditForm::TopicMenuPopup()
{
    for (QAction* a : {EnterTopicNumber, PairTopicQuestion, RemovePairing}) a->setEnabled(false);
    if (!Pairable()) return;
    const QTreeWidgetItem* row = QuestionListView->currentItem();
    if (row == nullptr) return;
    RemovePairing->setEnabled(!row->text(0).isEmpty());
    EnterTopicNumber->setEnabled(true);
    PairTopicQuestion->setEnabled(TopicTreeView->currentItem() != nullptr && !Parallel());
}

void MyTopicEditForm::EnterTopicNumberClick()
{
    // Works although edit triggers are off, since those only govern what the user does in the
    // view. The typed text then arrives in QuestionListViewEdited.
    if (QTreeWidgetItem* row = QuestionListView->currentItem()) QuestionListView->editItem(row, 0);
}

// Gives one topic to the selected questions. The map is rebuilt once after the loop, with the last
// paired row as the one to select; with nothing selected it is left alone.
void MyTopicEditForm::PairTopicQuestionClick()
{
    const QTreeWidgetItem* node = TopicTreeView->currentItem();
    if (node == nullptr || !Pairable() || Parallel()) return;
    const int id = node->data(0, kTopicRole).toInt();
    int last = -1;
    for (int r = 0; r < QuestionListView->topLevelItemCount(); ++r)
        if (QuestionListView->topLevelItem(r)->isSelected()) {
            PairRow(r, id);
            last = r;
        }
    if (last >= 0) Refresh(last);
}

void MyTopicEditForm::RemovePairingClick()
{
    AnswerKey* key = shownKey();
    if (key == nullptr || !Pairable()) return;
    for (int r = 0; r < QuestionListView->topLevelItemCount() && r < kMaxKeyQuestions; ++r) {
        if (!QuestionListView->topLevelItem(r)->isSelected()) continue;
        key->Topics[r] = 0;
        // The flag is recounted before Refresh, which copies links and reads TEs when it redraws
        // the rows.
        RecountTopicFlag(key);
        ShowRowTopic(r, 0);
        // Selects the question before the removed one in the map, as the removed one no longer has
        // a line there. For row 0 the target is -1 and nothing is selected.
        Refresh(r - 1);
    }
}

void MyTopicEditForm::ExamTopicMenuPopup()
{
    RemoveExamTopicPairing->setEnabled(ExamTopicTreeView->currentItem() != nullptr && Pairable());
}

// Unpairs the questions at or below the current node of the map, or the single question if a
// question line is current. Numbers are gathered first, because Refresh clears this tree and with
// it the items being walked.
void MyTopicEditForm::RemoveExamTopicPairingClick()
{
    QTreeWidgetItem* start = ExamTopicTreeView->currentItem();
    AnswerKey* key = shownKey();
    if (start == nullptr || key == nullptr || !Pairable()) return;
    std::vector<int> numbers;
    const int depth = Depth(start);
    for (QTreeWidgetItemIterator it(start); *it != nullptr; ++it) {
        // The iterator goes on past the subtree in display order, so the first item no deeper than
        // the start ends it. From a node at depth 1, lines at depth 2 are taken and the next node
        // at depth 1 stops the loop.
        if (*it != start && Depth(*it) <= depth) break;
        if (const int q = (*it)->data(0, kQuestionRole).toInt(); q > 0) numbers.push_back(q);
    }
    if (numbers.empty()) return;
    for (int q : numbers)
        if (q - 1 < QuestionListView->topLevelItemCount() && q - 1 < kMaxKeyQuestions) {
            // Question numbers are 1-based and key entries 0-based: question 5 clears Topics[4].
            key->Topics[q - 1] = 0;
            ShowRowTopic(q - 1, 0);
        }
    RecountTopicFlag(key);
    Refresh(-1);
}

// Despite its name this stores the shown booklet's question and topic pairs, not the tree. An
// empty path means the file dialog was cancelled.
void MyTopicEditForm::SaveTreeToFile1Click()
{
    const QString path = QFileDialog::getSaveFileName(this, QString(), QString(), ToQtFileFilter(kPairingFileFilter));
    if (path.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SavePairingFile(path.toStdU16String(), shownKey(), GetText(kQuestionColumnTitle), GetText(kTopicColumnTitle));
    QApplication::restoreOverrideCursor();
}

// Replaces the shown booklet's pairing with one read from a file, after asking. The counterpart of
// SaveTreeToFile1Click.
void MyTopicEditForm::LoadTreeFromFile1Click()
{
    const QString path = AppDialogs().chooseOpenFile(this, QString(), QString(), ToQtFileFilter(kPairingFileFilter));
    if (path.isEmpty()) return;
    const QString question = toQString(ReplaceRecordsQuestion(toU16(path)));
    if (!AppDialogs().askYesNo(this, question, Text(kQuestionCaptionText))) return;
    const TopicTree* t = tree();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The callback checks each id from the file against the exam's tree; an id without a node
    // there becomes 0, which means unpaired.
    const PairingLoad loaded = LoadPairingFile(path.toStdU16String(), exam_, booklet(), GetText(kQuestionColumnTitle),
                                               GetText(kTopicColumnTitle), [t](int id) {
                                                   const Topic* node = t != nullptr ? FindTopicNode(t, id) : nullptr;
                                                   return node != nullptr ? node->ID : 0;
                                               });
    QApplication::restoreOverrideCursor();
    if (loaded != PairingLoad::Loaded) {
        // Unreadable, empty or without the column titles: nothing changed.
        AppDialogs().showError(this, path + Text(kFileNotReadText), Text(kWarningCaptionText));
        return;
    }
    // The keys have changed, so the map built from the old links is replaced before the views are
    // drawn from it.
    if (exam_->topicMap != nullptr) FreeExamTreeMap(exam_->topicMap);
    exam_->topicMap = BuildExamTopicMap(lists_, exam_);
    FillExamTopicTreeView(booklet(), -1);
    FillQuestionListView(t, booklet());
}

void MyTopicEditForm::SetSearchColour(const QColor& colour)
{
    QPalette p = MEBIdStr->palette();
    p.setColor(QPalette::Text, colour);
    MEBIdStr->setPalette(p);
}

// Marks the node with this id in the topic tree and scrolls to it. Typing in the search field
// passes false for `focusFirst`, because taking the focus there would send the next key press to
// the tree; stepping through hits passes true.
void MyTopicEditForm::SelectTopicNodes(int id, bool focusFirst)
{
    QTreeWidgetItem* first = nullptr;
    TopicTreeView->clearSelection();
    for (QTreeWidgetItemIterator it(TopicTreeView); *it != nullptr; ++it)
        if ((*it)->data(0, kTopicRole).toInt() == id) {
            (*it)->setSelected(true);
            if (first == nullptr) first = *it;
        }
    if (first != nullptr) {
        TopicTreeView->setCurrentItem(first);
        TopicTreeView->scrollToItem(first);
        if (focusFirst) TopicTreeView->setFocus();
    }
}

// Searches as the user types, with the colour telling the state: dark red while the text is too
// short, red when nothing matches, green on a hit. The length is tested on what TopicSearchText
// returns, not on the raw field. Too short a text leaves the old count and selection in place.
void MyTopicEditForm::MEBIdStrChange()
{
    SetSearchColour(QColor(128, 0, 0));
    const std::u16string text = TopicSearchText(toU16(MEBIdStr->text()));
    if (text.size() < kTopicSearchMin) return;
    const TopicHit hit = FirstTopicHit(tree(), text);
    SearchCnt->setText(toQString(TopicHitCountText(hit)));
    if (hit.node == nullptr) {
        SetSearchColour(Qt::red);
        return;
    }
    SelectTopicNodes(hit.node->ID, false);
    SetSearchColour(QColor(0, 128, 0));
}

// Goes on from the topic tree's current node, not from the last hit, so clicking another node
// moves the starting point. Without a further hit the count and selection stay as they are.
void MyTopicEditForm::NavigateTopicsBtnClick(bool forward)
{
    const QTreeWidgetItem* selected = TopicTreeView->currentItem();
    const TopicTree* t = tree();
    if (selected == nullptr || t == nullptr) return;
    const Topic* from = FindTopicNode(t, selected->data(0, kTopicRole).toInt());
    const std::u16string text = TopicSearchText(toU16(MEBIdStr->text()));
    const TopicHit hit = forward ? NextTopicHit(t, text, from) : PreviousTopicHit(t, text, from);
    if (hit.node == nullptr) return;
    SearchCnt->setText(toQString(TopicHitCountText(hit)));
    SelectTopicNodes(hit.node->ID, true);
    SetSearchColour(QColor(0, 128, 0));
}

// Handles drags over the question list in place of the view's own handling, which returning true
// keeps from running. Events of other kinds go on to the base class.
bool MyTopicEditForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QuestionListView->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // A drag enter event is also a drag move event, so one cast serves both. Both need an
            // answer, because the allowed source depends on the booklet shown.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (QuestionListViewDragOver(drag->source()))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // The event reached the viewport, so its position is already in the coordinates itemAt
            // expects. Below the last row there is no item and -1 is passed on.
            QTreeWidgetItem* row = QuestionListView->itemAt(drop->position().toPoint());
            QuestionListViewDragDrop(drop->source(), row != nullptr ? QuestionListView->indexOfTopLevelItem(row) : -1);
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
