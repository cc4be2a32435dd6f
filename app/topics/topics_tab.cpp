/*
 * Builds the topics page and keeps its tree list, grade filter and tree view in step with the
 * topic trees in the store. User actions change the store first or free its nodes only after their
 * view items are gone, because the items hold bare Topic pointers. The current tree is shared
 * state: MakeCurrent sets it, and the fill methods then redraw from it. The grade filter has to be
 * filled before the tree view, which reads the filter's index. File commands reach the page
 * through callbacks set up in ConnectFileCommands.
 */
#include "topics/topics_tab.h"

#include "imports/topic_file_commands.h"

#include "topics/topic_icons.h"

#include "model/list_registry.h"
#include "model/message_texts.h"
#include "model/settings_records.h"
#include "model/topic_store.h"
#include "model/topic_tree_edits.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <functional>

namespace zembrik {
namespace {

constexpr UiTextRef kAllGradesItemText{"NoForm", "MiscItems", 4};
constexpr UiTextRef kNewTreeNameText{"NoForm", "MiscItems", 17};
constexpr UiTextRef kNewTopicText{"NoForm", "MiscItems", 18};
constexpr UiTextRef kOtherGradeText{"NoForm", "MiscItems", 19};
constexpr UiTextRef kTreeSharedText{"NoForm", "ListColumn", 23};
constexpr UiTextRef kTreeLockedText{"NoForm", "ListColumn", 25};
constexpr UiTextRef kTreeLocalText{"NoForm", "ListColumn", 26};
// Both questions take one argument, the name of the tree or topic, put in by FormatUiText before
// they are shown.
constexpr UiTextRef kDeleteTreeQuestion{"NoForm", "Message", 64, "s"};
constexpr UiTextRef kDeleteTopicQuestion{"NoForm", "Message", 66, "s"};
// In each pair, index 0 is the caption while the tree's flag is clear and index 1 the one while it
// is set; SetTreeButtons chooses.
constexpr UiTextRef kLockCaption{"mainWin", "LockTopicTreeFromInternetBtn", 0};
constexpr UiTextRef kUnlockCaption{"mainWin", "LockTopicTreeFromInternetBtn", 1};
constexpr UiTextRef kUnshareCaption{"mainWin", "DeleteTopicTreeFromInternetBtn", 0};
constexpr UiTextRef kReshareCaption{"mainWin", "DeleteTopicTreeFromInternetBtn", 1};

// Holds the item's Topic as a bare pointer. The item does not own it, so items have to go before
// their node is freed.
constexpr int kNodeRole = Qt::UserRole + 1;

QString Text(const UiTextRef& ref) { return toQString(GetText(ref)); }

// Counts the parents: a grade level has depth 0, a course below it depth 1.
int DepthOf(const QTreeWidgetItem* item)
{
    int depth = 0;
    for (const QTreeWidgetItem* p = item->parent(); p != nullptr; p = p->parent()) ++depth;
    return depth;
}

// Red means that a typed or default name is not yet confirmed; Enter or choosing a tree in the
// list turns it black again.
void SetRed(QLineEdit* edit, bool red)
{
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, red ? QColor(Qt::red) : QColor(Qt::black));
    edit->setPalette(p);
}

// In-place names start from the node's own name, never from the shown text
// with its child count, and take at most what the field holds.
class NodeNameDelegate : public QStyledItemDelegate {
public:
    NodeNameDelegate(QObject* parent, std::function<void(const QModelIndex&)> edited)
        : QStyledItemDelegate(parent), edited_(std::move(edited))
    {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(static_cast<int>(kTopicDescMax));
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        // An item without a node falls back to the shown text, since there is no name to start
        // from.
        const auto* node = static_cast<const Topic*>(index.data(kNodeRole).value<void*>());
        if (line != nullptr && node != nullptr)
            line->setText(toQString(node->Desc));
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The base class has to write the typed text into the item first, because the callback
        // reads it from there, stores it in the node and puts the text with the child count back.
        QStyledItemDelegate::setModelData(editor, model, index);
        edited_(index);
    }

private:
    std::function<void(const QModelIndex&)> edited_;
};

// The page owns the widget through the parent passed here. The object name is what
// ApplyControlRights searches for, so changing it detaches the control from the user's rights.
template <class W>
W* Make(QWidget* page, const char* name, QBoxLayout* layout)
{
    auto* w = new W(page);
    w->setObjectName(QLatin1String(name));
    if (layout != nullptr) layout->addWidget(w);
    return w;
}

QPushButton* Button(QWidget* page, const char* name, QBoxLayout* layout, const QString& text)
{
    auto* b = Make<QPushButton>(page, name, layout);
    b->setText(text);
    return b;
}

QAction* Item(QMenu* menu, const char* name, const QString& text)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    return a;
}

// The plain name goes to the menu's action and the popup gets the suffix "Menu", so a search by
// the plain name finds the entry that can be enabled or disabled, not the popup.
QMenu* SubMenu(QMenu* menu, const char* name, const QString& text)
{
    QMenu* sub = menu->addMenu(text);
    sub->setObjectName(QLatin1String(name) + QStringLiteral("Menu"));
    sub->menuAction()->setObjectName(QLatin1String(name));
    return sub;
}

} // namespace

TopicsTab::TopicsTab(const TopicsTabHost& host, QObject* parent) : QObject(parent), host_(host)
{
    // The widgets have to exist first, since RefreshTopicTreeList fills them straight away.
    BuildPage();
    RefreshTopicTreeList();
}

// Asked anew on each use: the host's own registry if it gave one, otherwise the program-wide one.
ListRegistry& TopicsTab::lists() const { return host_.lists != nullptr ? *host_.lists : Lists(); }

// Creates the widgets, then the context menu, then the connections. A widget takes a single
// top-level layout, so this runs once and needs a page that has none yet.
void TopicsTab::BuildPage()
{
    QWidget* page = host_.page;
    auto* layout = new QVBoxLayout(page);

    auto* trees = new QHBoxLayout;
    TopicTreeListCombo = Make<QComboBox>(page, "TopicTreeListCombo", trees);
    TopicTreeListCombo->setMinimumWidth(260);
    TopicTreeNameEdit = Make<QLineEdit>(page, "TopicTreeNameEdit", trees);
    TopicTreeNameEdit->setMaxLength(static_cast<int>(kTopicTreeNameMax));
    TopicTreeNameEdit->setMinimumWidth(220);
    // The edit's key presses and releases arrive in eventFilter, which drives the colour and the
    // renaming.
    TopicTreeNameEdit->installEventFilter(this);
    NewTopicTreeBtn = Button(page, "NewTopicTreeBtn", trees, QStringLiteral("Yeni"));
    DeleteTopicTreeBtn = Button(page, "DeleteTopicTreeBtn", trees, QStringLiteral("Sil"));
    trees->addStretch(1);
    layout->addLayout(trees);

    auto* view = new QHBoxLayout;
    TopicGradeSelect = Make<QComboBox>(page, "TopicGradeSelect", view);
    TopicGradeSelect->setMinimumWidth(160);
    auto* levelLbl = Make<QLabel>(page, "TopicShowLevelLbl", view);
    levelLbl->setText(QStringLiteral("Seviye"));
    TopicShowLevel = Make<QSlider>(page, "TopicShowLevel", view);
    TopicShowLevel->setOrientation(Qt::Horizontal);
    // The value is the number of levels shown open: 0 closes the whole tree, 2 opens the grade
    // levels and the courses.
    TopicShowLevel->setRange(0, 6);
    TopicShowLevel->setPageStep(1);
    TopicShowLevel->setTickPosition(QSlider::TicksBelow);
    TopicShowLevel->setFixedWidth(160);
    // Set before valueChanged is connected, so it does not start an expansion on a tree that is
    // still empty.
    TopicShowLevel->setValue(1);
    view->addStretch(1);
    layout->addLayout(view);

    TopicTreeView = Make<QTreeWidget>(page, "TopicTreeView", layout);
    TopicTreeView->setHeaderHidden(true);
    TopicTreeView->setColumnCount(1);
    // Leaves out double click as a trigger, so names are edited through the edit key or through
    // the handlers that call editItem.
    TopicTreeView->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // The model index is turned back into its item here, because the delegate knows the index
    // alone.
    TopicTreeView->setItemDelegate(new NodeNameDelegate(
        TopicTreeView, [this](const QModelIndex& index) { TopicTreeViewEdited(TopicTreeView->itemFromIndex(index)); }));
    TopicTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->setStretchFactor(TopicTreeView, 1);

    // The web service and file commands come with their own windows.
    auto* tools = new QHBoxLayout;
    SendTopicTreeToInternet = Button(page, "SendTopicTreeToInternet", tools, QStringLiteral("İnternete Gönder"));
    ReloadTopicTreeFromInternetBtn =
        Button(page, "ReloadTopicTreeFromInternetBtn", tools, QStringLiteral("İnternetten Yükle"));
    LockTopicTreeFromInternetBtn = Button(page, "LockTopicTreeFromInternetBtn", tools, QStringLiteral("Kilitle"));
    DeleteTopicTreeFromInternetBtn =
        Button(page, "DeleteTopicTreeFromInternetBtn", tools, QStringLiteral("Paylaşımdan Kaldır"));
    LoadTopicTreeTextFileBtn = Button(page, "LoadTopicTreeTextFileBtn", tools, QStringLiteral("Metinden Yükle"));
    SaveTopicTreeTextFileBtn = Button(page, "SaveTopicTreeTextFileBtn", tools, QStringLiteral("Metne Yaz"));
    LoadTopicTreeExcelFileBtn = Button(page, "LoadTopicTreeExcelFileBtn", tools, QStringLiteral("Excel'den Yükle"));
    SaveTopicTreeExcelFileBtn = Button(page, "SaveTopicTreeExcelFileBtn", tools, QStringLiteral("Excel'e Yaz"));
    // All of them start disabled. ConnectFileCommands enables those it connects to a file command,
    // and SetTreeButtons decides on sending, locking and withdrawing for the tree shown.
    for (QPushButton* b : {SendTopicTreeToInternet, ReloadTopicTreeFromInternetBtn, LockTopicTreeFromInternetBtn,
                           DeleteTopicTreeFromInternetBtn, LoadTopicTreeTextFileBtn, SaveTopicTreeTextFileBtn,
                           LoadTopicTreeExcelFileBtn, SaveTopicTreeExcelFileBtn})
        b->setEnabled(false);
    tools->addStretch(1);
    layout->addLayout(tools);

    TopicMenu = new QMenu(page);
    TopicMenu->setObjectName(QStringLiteral("TopicMenu"));
    LoadTopicTreeFromNativeExcelSel =
        Item(TopicMenu, "LoadTopicTreeFromNativeExcelSel", QStringLiteral("Konu Ağacını Dosyadan Yükle ..."));
    LoadCourseInfoFromFile =
        SubMenu(TopicMenu, "LoadCourseInfoFromFile", QStringLiteral("Sınıf ve Dersleri Dosyadan Yükle"));
    LoadCourseInfoFromExcel = Item(LoadCourseInfoFromFile, "LoadCourseInfoFromExcel", QStringLiteral("Excel ..."));
    LoadCourseInfoFromText = Item(LoadCourseInfoFromFile, "LoadCourseInfoFromText", QStringLiteral("Düz Metin ..."));
    LoadTopicFromFile = SubMenu(TopicMenu, "LoadTopicFromFile", QStringLiteral("Konuları Dosyadan Yükle"));
    LoadTopicInfoFromExcel = Item(LoadTopicFromFile, "LoadTopicInfoFromExcel", QStringLiteral("Excel ..."));
    LoadTopicInfoFromText = Item(LoadTopicFromFile, "LoadTopicInfoFromText", QStringLiteral("Düz Metin ..."));
    LoadTopicInfoFromExcelAllGrade =
        Item(LoadTopicFromFile, "LoadTopicInfoFromExcelAllGrade", QStringLiteral("Excel (Tüm Dersler)  ... "));
    TopicMenu->addSeparator();
    EditTopicItem = Item(TopicMenu, "EditTopicItem", QStringLiteral("Düzenle"));
    AddTopicItem = Item(TopicMenu, "AddTopicItem", QStringLiteral("Konu Ekle "));
    DeleteTopicItem = SubMenu(TopicMenu, "DeleteTopicItem", QStringLiteral("Konu Sil"));
    DeleteSubTopicsOnly = Item(DeleteTopicItem, "DeleteSubTopicsOnly", QStringLiteral("Sadece Alt Konuları Sil"));
    DeleteAllTopicItems = Item(DeleteTopicItem, "DeleteAllTopicItems", QStringLiteral("Seçimi ve Alt Konuları Sil"));
    AddFirstLevel = SubMenu(TopicMenu, "AddFirstLevel", QStringLiteral("Sınıf Seviyesi Ekle"));
    // Entries 1 to 18 take their caption from LookupGrade at n + 2, so the first one reads index
    // 3. The 19th is the "other" entry, which passes 0 to AddGradeLevelClick and sits in the last
    // slot, AddGradeLevel[18].
    for (int n = 1; n <= 19; ++n) {
        const bool other = n == 19;
        const std::string name = other ? "AddGradeLevelOther" : "AddGradeLevel" + std::to_string(n);
        const QString caption = other ? QStringLiteral("Diğer") : toQString(GetText("NoForm", "LookupGrade", n + 2));
        QAction* a = Item(AddFirstLevel, name.c_str(), caption);
        AddGradeLevel[n - 1] = a;
        connect(a, &QAction::triggered, this, [this, n, other] { AddGradeLevelClick(other ? 0 : n); });
    }

    // `activated` fires on a user's choice but not when code sets the index, so refilling the
    // combo boxes does not run these handlers.
    connect(TopicTreeListCombo, &QComboBox::activated, this, &TopicsTab::TopicTreeListComboChange);
    connect(NewTopicTreeBtn, &QPushButton::clicked, this, &TopicsTab::NewTopicTreeBtnClick);
    connect(DeleteTopicTreeBtn, &QPushButton::clicked, this, &TopicsTab::DeleteTopicTreeBtnClick);
    connect(TopicGradeSelect, &QComboBox::activated, this, &TopicsTab::TopicGradeSelectChange);
    // Unlike `activated`, valueChanged also fires when code moves the slider; FillTopicTreeView
    // blocks it for that reason.
    connect(TopicShowLevel, &QSlider::valueChanged, this, &TopicsTab::TopicShowLevelChange);
    connect(AddTopicItem, &QAction::triggered, this, &TopicsTab::AddTopicItemClick);
    connect(EditTopicItem, &QAction::triggered, this, &TopicsTab::EditTopicItemClick);
    connect(DeleteSubTopicsOnly, &QAction::triggered, this, &TopicsTab::DeleteSubTopicsOnlyClick);
    connect(DeleteAllTopicItems, &QAction::triggered, this, &TopicsTab::DeleteAllTopicItemsClick);
    // The unit pictures differ between open and closed, so the icon is chosen again on both
    // signals.
    connect(TopicTreeView, &QTreeWidget::itemExpanded, this, &TopicsTab::SetItemImage);
    connect(TopicTreeView, &QTreeWidget::itemCollapsed, this, &TopicsTab::SetItemImage);
    ConnectFileCommands();
    connect(TopicTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu acts on the node under the pointer.
        TopicTreeView->setCurrentItem(TopicTreeView->itemAt(at));
        // Over empty space itemAt gives null, which clears the current item, and the menu then
        // offers the commands that need no node.
        TopicMenuPopup();
        // A scroll area reports the request in viewport coordinates, so the viewport does the
        // mapping, not the tree widget.
        TopicMenu->popup(TopicTreeView->viewport()->mapToGlobal(at));
    });
}

// Hands the file commands a set of callbacks instead of the widgets. They read the current tree
// and node at the moment a command runs, so a later change of tree needs no new connection.
void TopicsTab::ConnectFileCommands()
{
    TopicFileHost files;
    files.parent = host_.page;
    // Without a folder from the host, the process's current directory is used. The log folder
    // below is derived from this value, so it has to be set first.
    files.workFolder = host_.workFolder.empty() ? std::filesystem::current_path() : host_.workFolder;
    files.logFolder = files.workFolder / "log";
    files.showStatus = host_.showStatus;
    files.currentTree = [this] { return CurrentTopicTree; };
    files.selectedNode = [this] { return NodeOf(TopicTreeView->currentItem()); };
    // Goes through the New button's handler, so the tree an import creates also becomes the
    // current one and appears in the list before it is returned.
    files.createTree = [this] {
        NewTopicTreeBtnClick();
        return CurrentTopicTree;
    };
    // The filter is refilled first: this sets it back to all grades, and the tree view then shows
    // each root.
    files.refillTree = [this] {
        FillTopicGradeSelect(CurrentTopicTree);
        FillTopicTreeView(CurrentTopicTree, true);
    };
    files.refillSelected = [this] {
        QTreeWidgetItem* item = TopicTreeView->currentItem();
        Topic* node = NodeOf(item);
        if (node == nullptr) return;
        // Rebuilt rather than added to, so no entry shows twice.
        qDeleteAll(item->takeChildren());
        AddTopicChildNodes(item, node);
        // The shown text carries the child count, which the import may have changed.
        item->setText(0, toQString(TopicNodeViewText(node)));
        item->setExpanded(true);
    };
    // `files` is moved from here and must not be used afterwards. The commands object is a child
    // of this tab and is deleted with it.
    fileCommands_ = new TopicFileCommands(std::move(files), this);
    TopicFileCommands* c = fileCommands_;
    connect(SaveTopicTreeExcelFileBtn, &QPushButton::clicked, c, &TopicFileCommands::ExportTopicTreeToExcelBtnClick);
    connect(LoadTopicTreeExcelFileBtn, &QPushButton::clicked, c,
            &TopicFileCommands::LoadTopicTreeFromNativeExcelBtnClick);
    connect(LoadTopicTreeTextFileBtn, &QPushButton::clicked, c, &TopicFileCommands::LoadTopicTreeTextFileBtnClick);
    connect(LoadTopicTreeFromNativeExcelSel, &QAction::triggered, c,
            &TopicFileCommands::LoadTopicTreeFromNativeExcelSelClick);
    connect(LoadTopicInfoFromText, &QAction::triggered, c, &TopicFileCommands::LoadTopicInfoFromTextClick);
    connect(LoadTopicInfoFromExcel, &QAction::triggered, c, &TopicFileCommands::LoadTopicInfoFromExcelClick);
    connect(LoadTopicInfoFromExcelAllGrade, &QAction::triggered, c,
            &TopicFileCommands::LoadTopicInfoFromExcelAllGradeClick);
    connect(LoadCourseInfoFromExcel, &QAction::triggered, c, &TopicFileCommands::LoadCourseInfoFromExcelClick);
    connect(LoadCourseInfoFromText, &QAction::triggered, c, &TopicFileCommands::LoadCourseInfoFromTextClick);
    for (QPushButton* b : {SaveTopicTreeExcelFileBtn, LoadTopicTreeExcelFileBtn, LoadTopicTreeTextFileBtn})
        b->setEnabled(true);
}

// Null for a null item as well as for an item without a node, so callers can pass currentItem()
// without a check of their own.
Topic* TopicsTab::NodeOf(const QTreeWidgetItem* item)
{
    return item == nullptr ? nullptr : static_cast<Topic*>(item->data(0, kNodeRole).value<void*>());
}

// ---- the store ----

void TopicsTab::LoadTopicsXml(const std::filesystem::path& path)
{
    // With an error code the check does not throw; a missing or unreachable file leaves the store
    // and the views as they are.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    StatusSink status = [this](const StatusMessage& m) {
        // The message's first argument goes before its text; a message without arguments shows the
        // text alone.
        if (host_.showStatus) host_.showStatus(toQString(m.args.empty() ? u"" : m.args[0]) + Text(m.text));
    };
    // The views hold nodes of the trees about to be freed.
    const bool read = zembrik::LoadTopicsXml(lists(), path, status).result.ok;
    if (!read) return;
    // The old pointer belonged to the trees that the load replaced, so the current tree is chosen
    // again from the remembered id and the stored default before anything is drawn.
    CurrentTopicTree = ReselectCurrentTopicTree(lists(), CurrentTopicTreeId, UserSettings.defaultTopicListItem);
    FillTopicGradeSelect(CurrentTopicTree);
    FillTopicTreeView(CurrentTopicTree, true);
    RefreshTopicTreeList();
}

void TopicsTab::LoadAfterLogin(const std::filesystem::path& dbFolder)
{
    if (dbFolder.empty()) return;
    // Has to be set before the load, which uses the id to choose the current tree again.
    CurrentTopicTreeId = UserSettings.defaultTopicListItem;
    LoadTopicsXml(dbFolder / "Topics.xml");
}

// Unlike the load, this shows nothing in the status line; the result goes back for the caller to
// handle.
StoreResult TopicsTab::SaveTopicsXml(const std::filesystem::path& path)
{
    return zembrik::SaveTopicsXml(lists(), path);
}

// Sets the two fields directly instead of calling MakeCurrent, which would write 0 into the
// settings; the next LoadAfterLogin can thus still find the user's tree. With no current tree,
// RefreshTopicTreeList returns before it walks the store.
void TopicsTab::ResetViews()
{
    CurrentTopicTree = nullptr;
    CurrentTopicTreeId = 0;
    FillTopicGradeSelect(nullptr);
    FillTopicTreeView(nullptr, true);
    RefreshTopicTreeList();
}

// ---- the views ----

void TopicsTab::FillTopicGradeSelect(TopicTree* tree)
{
    // Row 0 stands for all grades and row n for the n-th root in list order. FillTopicTreeView,
    // TopicTreeViewEdited and DeleteAllTopicItemsClick all count on this numbering.
    TopicGradeSelect->clear();
    TopicGradeSelect->addItem(Text(kAllGradesItemText));
    if (tree != nullptr)
        for (const Topic* root = tree->firstRoot; root != nullptr; root = root->next)
            TopicGradeSelect->addItem(toQString(root->Desc));
    TopicGradeSelect->setCurrentIndex(0);
}

void TopicsTab::SetItemImage(QTreeWidgetItem* item)
{
    const Topic* node = NodeOf(item);
    // Asks the node rather than the item, because AddViewNode calls this before any child items
    // have been added.
    const bool children = node != nullptr ? node->ChildCount > 0 : item->childCount() > 0;
    item->setIcon(0, TopicImage(TopicNodeImage(DepthOf(item), children, item->isExpanded())));
}

QTreeWidgetItem* TopicsTab::AddViewNode(QTreeWidgetItem* parent, Topic* node)
{
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TopicTreeView);
    item->setText(0, toQString(TopicNodeViewText(node)));
    item->setData(0, kNodeRole, QVariant::fromValue(static_cast<void*>(node)));
    // Tree widget items are not editable by default, and editItem would open no editor without
    // this flag.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    SetItemImage(item);
    return item;
}

void TopicsTab::AddTopicChildNodes(QTreeWidgetItem* item, Topic* node)
{
    // Keeps the tree widget's own signals quiet while the children are added; the icons are set
    // directly instead.
    const QSignalBlocker quiet(TopicTreeView);
    SetItemImage(item);
    const int start = node->Level;
    struct Frame {
        QTreeWidgetItem* item;
        Topic* child;
    };
    // Depth first, children in list order, at most seven levels below.
    std::vector<Frame> stack{{item, node->firstChild}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.child == nullptr) {
            stack.pop_back();
            continue;
        }
        Topic* child = f.child;
        // `f` is moved on and used up before push_back below, which may reallocate the stack and
        // leave the reference dangling.
        f.child = child->next;
        QTreeWidgetItem* added = AddViewNode(f.item, child);
        // The stack size limits the real depth and the Level difference the stored one; whichever
        // limit is met first ends the descent. The child at the limit is still shown, but nothing
        // below it.
        if (static_cast<int>(stack.size()) < kTopicLevels && child->Level - start < kTopicLevels)
            stack.push_back({added, child->firstChild});
    }
}

void TopicsTab::FillTopicTreeView(TopicTree* tree, bool resetLevel)
{
    TopicTreeView->clear();
    if (tree != nullptr) {
        // Read from the filter as it stands, so a caller that changes the tree has to refill the
        // filter first.
        const int selected = TopicGradeSelect->currentIndex();
        int number = 0;
        for (Topic* root = tree->firstRoot; root != nullptr; root = root->next) {
            ++number;
            // With row 2 chosen, the second root alone is shown; row 0, or no row at all, shows
            // every root.
            if (selected > 0 && selected != number) continue;
            AddTopicChildNodes(AddViewNode(nullptr, root), root);
        }
    }
    if (tree == nullptr) return;
    // The signal is blocked because setValue would expand the tree through its handler, and the
    // call below does that anyway. Without a reset, the depth chosen by the user is kept.
    if (resetLevel) {
        const QSignalBlocker quiet(TopicShowLevel);
        TopicShowLevel->setValue(1);
    }
    ExpandTopicTreeToLevel(TopicShowLevel->value());
}

// With level 2, items at depth 0 and 1 are opened and deeper ones closed. Items already in the
// right state are left alone, which avoids needless signals and icon changes.
void TopicsTab::ExpandTopicTreeToLevel(int level)
{
    for (QTreeWidgetItemIterator it(TopicTreeView); *it != nullptr; ++it) {
        QTreeWidgetItem* item = *it;
        if (item->childCount() == 0) continue;
        const int depth = DepthOf(item);
        if (depth < level && !item->isExpanded())
            item->setExpanded(true);
        else if (depth >= level && item->isExpanded())
            item->setExpanded(false);
    }
}

// `enableService` lets the lock and withdraw buttons be switched on. When false, they are disabled
// where the tree does not allow them and otherwise keep their state.
void TopicsTab::SetTreeButtons(const TopicTree* tree, bool enableService)
{
    DeleteTopicTreeFromInternetBtn->setText(
        Text(tree != nullptr && tree->Deleted != 0 ? kReshareCaption : kUnshareCaption));
    LockTopicTreeFromInternetBtn->setText(Text(tree != nullptr && tree->Locked != 0 ? kUnlockCaption : kLockCaption));
    // The maker's course tree is never deleted or sent from here, and only a
    // tree the service knows can be locked or withdrawn there.
    const bool own = tree != nullptr && tree->ItemID != kCourseTopicTreeId;
    // A GlobalID of 0 marks a tree the service does not know yet; it can still be sent or deleted
    // locally if it is the user's own.
    if (!own || tree->GlobalID == 0) {
        DeleteTopicTreeFromInternetBtn->setEnabled(false);
        LockTopicTreeFromInternetBtn->setEnabled(false);
    } else if (enableService) {
        DeleteTopicTreeFromInternetBtn->setEnabled(true);
        LockTopicTreeFromInternetBtn->setEnabled(true);
    }
    SendTopicTreeToInternet->setEnabled(own);
    DeleteTopicTreeBtn->setEnabled(own);
}

void TopicsTab::RefreshTopicTreeList()
{
    TopicTreeNameEdit->clear();
    TopicTreeListCombo->clear();
    if (CurrentTopicTree == nullptr) {
        SetTreeButtons(nullptr, false);
        return;
    }
    const QString locked = Text(kTreeLockedText), local = Text(kTreeLocalText), shared = Text(kTreeSharedText);
    // `n` counts the rows added, not the trees passed, so deleted trees do not shift the position.
    int position = -1, n = 0;
    for (const TopicTree* t = lists().TopicTrees.head; t != nullptr; t = t->next) {
        // TopicTreeListComboChange skips the same trees when it turns a row back into a tree; the
        // two tests have to stay alike.
        if (t->Deleted != 0) continue;
        TopicTreeListCombo->addItem(toQString(TopicTreeListText(t, toU16(locked), toU16(local), toU16(shared))));
        if (t == CurrentTopicTree) position = n;
        ++n;
    }
    SetTreeButtons(CurrentTopicTree, false);
    // If the current tree is flagged as deleted it has no row: the first row is shown and the name
    // field stays empty.
    TopicTreeListCombo->setCurrentIndex(position >= 0 ? position : 0);
    // The name of the tree shown is there to be edited.
    if (position >= 0) TopicTreeNameEdit->setText(toQString(CurrentTopicTree->ItemName));
}

// ---- the handlers ----

void TopicsTab::MakeCurrent(TopicTree* tree)
{
    // The three change together: the pointer for use now, the id to find the tree again after a
    // load, and the setting for the next login. Null gives id 0.
    CurrentTopicTree = tree;
    CurrentTopicTreeId = tree != nullptr ? tree->ItemID : 0;
    UserSettings.defaultTopicListItem = CurrentTopicTreeId;
}

void TopicsTab::TopicTreeListComboChange(int index)
{
    if (index < 0) return;
    SetRed(TopicTreeNameEdit, false);
    const QString locked = Text(kTreeLockedText), local = Text(kTreeLocalText), shared = Text(kTreeSharedText);
    TopicTree* found = nullptr;
    int n = 0;
    // Walks to the chosen row, refreshing the text of the rows it passes. With trees A, B
    // (deleted) and C, row 1 is C.
    for (TopicTree* t = lists().TopicTrees.head; t != nullptr && n <= index; t = t->next) {
        if (t->Deleted != 0) continue;
        if (n < TopicTreeListCombo->count())
            TopicTreeListCombo->setItemText(
                n, toQString(TopicTreeListText(t, toU16(locked), toU16(local), toU16(shared))));
        if (n == index) found = t;
        ++n;
    }
    TopicTreeListCombo->setCurrentIndex(index);
    NewTopicTreeBtn->setEnabled(true);
    // A row without a tree behind it leaves the current tree in place, and the buttons follow that
    // one.
    if (found == nullptr) {
        const bool own = CurrentTopicTree != nullptr && CurrentTopicTree->ItemID != kCourseTopicTreeId;
        DeleteTopicTreeBtn->setEnabled(own);
        SendTopicTreeToInternet->setEnabled(own);
        DeleteTopicTreeFromInternetBtn->setEnabled(false);
        LockTopicTreeFromInternetBtn->setEnabled(false);
        return;
    }
    // Choosing the tree already shown does not rebuild the view, so its filter and open branches
    // stay as they are.
    if (found != CurrentTopicTree) {
        MakeCurrent(found);
        FillTopicGradeSelect(found);
        FillTopicTreeView(found, true);
    }
    TopicTreeNameEdit->setText(toQString(found->ItemName));
    SetTreeButtons(found, true);
}

// Setting the combo's index from code does not run TopicTreeListComboChange, so the tree is made
// current and the views are filled here.
void TopicsTab::NewTopicTreeBtnClick()
{
    TopicTree* tree = CreateTopicTree(lists(), GetText(kNewTreeNameText));
    TopicTreeListCombo->addItem(toQString(tree->ItemName));
    TopicTreeListCombo->setCurrentIndex(TopicTreeListCombo->count() - 1);
    TopicTreeListCombo->setFocus();
    MakeCurrent(tree);
    FillTopicGradeSelect(tree);
    FillTopicTreeView(tree, true);
    TopicTreeNameEdit->setText(toQString(tree->ItemName));
    // The tree has its default name until the user types another and presses Enter.
    SetRed(TopicTreeNameEdit, true);
}

void TopicsTab::DeleteTopicTreeBtnClick()
{
    // Checked here as well as through the button state, so the course tree is kept however the
    // handler is reached.
    if (CurrentTopicTree == nullptr || CurrentTopicTree->ItemID == kCourseTopicTreeId) return;
    const QString text = toQString(FormatUiText(GetText(kDeleteTreeQuestion), {CurrentTopicTree->ItemName.str()}));
    if (!AppDialogs().askYesNo(host_.page, text, Text(kQuestionCaptionText))) return;
    // The view's items point into the tree about to be freed.
    FillTopicTreeView(nullptr, false);
    DeleteTopicTree(lists(), CurrentTopicTree);
    // The deleted tree's pointer must not stay current. The first tree not flagged as deleted
    // takes its place before the views are refilled, since they read it.
    MakeCurrent(FindFirst(lists().TopicTrees, [](const TopicTree& t) { return t.Deleted == 0; }));
    RefreshTopicTreeList();
    FillTopicGradeSelect(CurrentTopicTree);
    FillTopicTreeView(CurrentTopicTree, true);
}

// Runs on any key press, Enter included; the release of Enter then turns the text black again.
void TopicsTab::TopicTreeNameEditKeyDown() { SetRed(TopicTreeNameEdit, true); }

void TopicsTab::TopicTreeNameEditKeyUp(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    SetRed(TopicTreeNameEdit, false);
    if (CurrentTopicTree == nullptr) return;
    const std::u16string name = toU16(TopicTreeNameEdit->text().trimmed());
    // A tree without a name could not be told apart in the list.
    if (!name.empty()) CurrentTopicTree->ItemName = name;
    // Rebuilds the list with the new name and writes the stored name back into the edit, so a
    // blank entry is replaced by the old name.
    RefreshTopicTreeList();
}

void TopicsTab::AddGradeLevelClick(int n)
{
    if (CurrentTopicTree == nullptr || n < 0 || n > 18) return;
    // Matches the captions made in BuildPage: n = 1 gives grade 3, n = 18 gives grade 20, and 0
    // stays 0 for the "other" level.
    const int grade = n == 0 ? 0 : n + 2;
    const std::u16string desc = n == 0 ? GetText(kOtherGradeText) : GetText("NoForm", "LookupGrade", grade);
    // Null means that no topic id was left; the tree is reported on and the views are not rebuilt.
    if (AddTopicGradeLevel(CurrentTopicTree, grade, desc) == nullptr) {
        AppDialogs().showError(host_.page, Text(kNoTopicIdLeftText), Text(kWarningCaptionText));
        return;
    }
    FillTopicGradeSelect(CurrentTopicTree);
    FillTopicTreeView(CurrentTopicTree, true);
}

void TopicsTab::AddTopicItemClick()
{
    QTreeWidgetItem* item = TopicTreeView->currentItem();
    Topic* parent = NodeOf(item);
    if (CurrentTopicTree == nullptr || !CanAddTopicBelow(parent)) return;
    Topic* node = AddTopicChildNode(CurrentTopicTree, parent, GetText(kNewTopicText));
    if (node == nullptr) {
        AppDialogs().showError(host_.page, Text(kNoTopicIdLeftText), Text(kWarningCaptionText));
        return;
    }
    QTreeWidgetItem* added = nullptr;
    {
        // The parent now has one child more, and its shown text includes that count.
        item->setText(0, toQString(TopicNodeViewText(parent)));
        added = AddViewNode(item, node);
        // Expanded once the child is there, and the icon is chosen after that because it depends
        // on the open state.
        item->setExpanded(true);
        SetItemImage(item);
    }
    TopicTreeView->setCurrentItem(added);
    // Opens the editor on the new node at once; what is typed ends in TopicTreeViewEdited.
    TopicTreeView->editItem(added, 0);
}

void TopicsTab::EditTopicItemClick()
{
    QTreeWidgetItem* item = TopicTreeView->currentItem();
    if (NodeOf(item) == nullptr) return;
    TopicTreeView->scrollToItem(item);
    // editItem works independently of the edit triggers set on the view.
    TopicTreeView->editItem(item, 0);
}

void TopicsTab::TopicTreeViewEdited(QTreeWidgetItem* item)
{
    Topic* node = NodeOf(item);
    if (node == nullptr) return;
    const QString typed = item->text(0).trimmed();
    // A blank entry keeps the old name. Either way the next line replaces the typed text with the
    // name and child count.
    if (!typed.isEmpty()) node->Desc = toU16(typed);
    item->setText(0, toQString(TopicNodeViewText(node)));
    // A grade level's new name shows in the filter too.
    if (node->Level == 1 && CurrentTopicTree != nullptr) {
        // Starts at 1 because row 0 of the filter is "all grades"; the third root is thus row 3.
        int number = 1;
        for (const Topic* r = CurrentTopicTree->firstRoot; r != nullptr && r != node; r = r->next) ++number;
        if (number < TopicGradeSelect->count()) TopicGradeSelect->setItemText(number, toQString(node->Desc));
    }
}

void TopicsTab::TopicMenuPopup()
{
    // Everything that depends on the node is switched off first and then enabled case by case. A
    // submenu is disabled through its menuAction, the entry shown in the parent menu.
    for (QAction* a : {LoadTopicFromFile->menuAction(), LoadCourseInfoFromFile->menuAction(),
                       LoadTopicTreeFromNativeExcelSel, DeleteTopicItem->menuAction(), AddTopicItem,
                       LoadTopicInfoFromExcelAllGrade, LoadTopicInfoFromExcel, LoadTopicInfoFromText})
        a->setEnabled(false);
    // Grade levels go into the tree shown; without one there is nowhere to put them.
    AddFirstLevel->menuAction()->setEnabled(CurrentTopicTree != nullptr);
    const Topic* node = NodeOf(TopicTreeView->currentItem());
    // Without a node, the loads that concern the whole tree or its grades and courses are offered;
    // with one, they stay disabled.
    if (node == nullptr) {
        LoadCourseInfoFromFile->menuAction()->setEnabled(true);
        LoadTopicTreeFromNativeExcelSel->setEnabled(true);
        return;
    }
    AddTopicItem->setEnabled(CanAddTopicBelow(node));
    DeleteTopicItem->menuAction()->setEnabled(true);
    // At level 1 the submenu offers the Excel load for all courses, at level 2 the loads for a
    // single course; deeper nodes get none of them.
    LoadTopicFromFile->menuAction()->setEnabled(node->Level <= 2);
    LoadTopicInfoFromExcelAllGrade->setEnabled(node->Level == 1);
    LoadTopicInfoFromExcel->setEnabled(node->Level == 2);
    LoadTopicInfoFromText->setEnabled(node->Level == 2);
}

void TopicsTab::TopicShowLevelChange() { ExpandTopicTreeToLevel(TopicShowLevel->value()); }

void TopicsTab::TopicGradeSelectChange()
{
    // Keeps the slider's value, so changing the grade does not change the depth shown.
    FillTopicTreeView(CurrentTopicTree, false);
    ExpandTopicTreeToLevel(TopicShowLevel->value());
}

void TopicsTab::DeleteAllTopicItemsClick()
{
    QTreeWidgetItem* item = TopicTreeView->currentItem();
    Topic* node = NodeOf(item);
    if (node == nullptr || CurrentTopicTree == nullptr) return;
    const QString text = toQString(FormatUiText(GetText(kDeleteTopicQuestion), {node->Desc.str()}));
    if (!AppDialogs().askYesNo(host_.page, text, Text(kQuestionCaptionText))) return;
    // Both parents are read now, because the item and the node are gone by the time they are
    // needed.
    QTreeWidgetItem* parentItem = item->parent();
    Topic* parent = node->parent;
    // A grade level is an item of the grade filter too: the items after it
    // move up, and a filter on the deleted level falls back to all grades.
    int level = 0;
    if (parent == nullptr) {
        // Counted while the node is still in the list, since the walk ends at it.
        level = 1;
        for (const Topic* r = CurrentTopicTree->firstRoot; r != nullptr && r != node; r = r->next) ++level;
    }
    // Deleting the item also removes its child items, so no item is left pointing at the nodes
    // freed next.
    delete item;
    RemoveTopicNode(CurrentTopicTree, node);
    if (parentItem != nullptr && parent != nullptr) {
        parentItem->setText(0, toQString(TopicNodeViewText(parent)));
        SetItemImage(parentItem);
    }
    if (level > 0) {
        // Read before the refill, which sets the filter back to row 0.
        const int selected = TopicGradeSelect->currentIndex();
        FillTopicGradeSelect(CurrentTopicTree);
        // The refill has already chosen "all grades", so the tree view only needs to be filled
        // again.
        if (selected == level) {
            TopicGradeSelectChange();
        } else {
            // With row 3 chosen and level 2 deleted, the filter moves to row 2; with row 0 or 1 it
            // stays. The view is not rebuilt, as its item is already gone.
            TopicGradeSelect->setCurrentIndex(selected > level ? selected - 1 : selected);
        }
    }
}

void TopicsTab::DeleteSubTopicsOnlyClick()
{
    QTreeWidgetItem* item = TopicTreeView->currentItem();
    Topic* node = NodeOf(item);
    if (node == nullptr || CurrentTopicTree == nullptr) return;
    const QString text = toQString(FormatUiText(GetText(kDeleteTopicQuestion), {node->Desc.str()}));
    if (!AppDialogs().askYesNo(host_.page, text, Text(kQuestionCaptionText))) return;
    // The child items go before their nodes for the same reason as in DeleteAllTopicItemsClick;
    // the selected node and its item stay.
    qDeleteAll(item->takeChildren());
    RemoveTopicChildren(CurrentTopicTree, node);
    item->setText(0, toQString(TopicNodeViewText(node)));
    // The node has no children any more, so both its count and its picture change.
    SetItemImage(item);
}

bool TopicsTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TopicTreeNameEdit) {
        // The press only marks the name as unconfirmed; the name is taken on release, after the
        // edit has handled the key.
        if (event->type() == QEvent::KeyPress)
            TopicTreeNameEditKeyDown();
        else if (event->type() == QEvent::KeyRelease)
            TopicTreeNameEditKeyUp(static_cast<QKeyEvent*>(event)->key());
    }
    // The base class returns false, so the edit still receives each key itself.
    return QObject::eventFilter(watched, event);
}

} // namespace zembrik
