#pragma once
// The Topics tab: one topic tree at a time in a tree view, its grade filter
// and depth slider, the list of trees with the name edit and the tree
// buttons, and the view's menu that adds grade levels and topics, renames
// and removes them. Changes act on the trees in memory at once; Topics.xml
// is read after a login and written at close. UI thread only.

#include "model/store_status.h"

#include <QObject>

#include <filesystem>
#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace zembrik {

struct ListRegistry;
struct Topic;
struct TopicTree;

struct TopicsTabHost {
    QWidget* page = nullptr;
    ListRegistry* lists = nullptr;
    std::function<void(const QString&)> showStatus;
    // The working folder (the current one when empty); exports go to its log folder.
    std::filesystem::path workFolder;
};

class TopicFileCommands;

class TopicsTab : public QObject {
    Q_OBJECT
public:
    TopicsTab(const TopicsTabHost& host, QObject* parent = nullptr);

    TopicTree* CurrentTopicTree = nullptr;
    int CurrentTopicTreeId = 0;

    // The store: after a login (the remembered tree becomes current when the
    // file names it) and at close or logout. A missing file is no failure.
    void LoadTopicsXml(const std::filesystem::path& path);
    // The remembered tree (Settings.xml) first, then db/Topics.xml.
    void LoadAfterLogin(const std::filesystem::path& dbFolder);
    StoreResult SaveTopicsXml(const std::filesystem::path& path);
    // Forgets the current tree and empties every view (the trees are freed
    // by the caller).
    void ResetViews();

    // The views.
    void FillTopicGradeSelect(TopicTree* tree);
    void FillTopicTreeView(TopicTree* tree, bool resetLevel);
    void AddTopicChildNodes(QTreeWidgetItem* item, Topic* node);
    void ExpandTopicTreeToLevel(int level);
    void RefreshTopicTreeList();

    // The handlers.
    void TopicTreeListComboChange(int index);
    void NewTopicTreeBtnClick();
    void DeleteTopicTreeBtnClick();
    void TopicTreeNameEditKeyDown();
    void TopicTreeNameEditKeyUp(int key);
    // n 1 to 18 the grade levels (grade code n + 2), 0 "other".
    void AddGradeLevelClick(int n);
    void AddTopicItemClick();
    void EditTopicItemClick();
    void TopicTreeViewEdited(QTreeWidgetItem* item);
    void TopicMenuPopup();
    void TopicShowLevelChange();
    void TopicGradeSelectChange();
    void DeleteAllTopicItemsClick();
    void DeleteSubTopicsOnlyClick();

    // The file imports and the export.
    TopicFileCommands& fileCommands() { return *fileCommands_; }

    // The node an item shows (null for none).
    static Topic* NodeOf(const QTreeWidgetItem* item);

    QTreeWidget* TopicTreeView = nullptr;
    QSlider* TopicShowLevel = nullptr;
    QComboBox *TopicGradeSelect = nullptr, *TopicTreeListCombo = nullptr;
    QLineEdit* TopicTreeNameEdit = nullptr;
    QPushButton *NewTopicTreeBtn = nullptr, *DeleteTopicTreeBtn = nullptr, *LockTopicTreeFromInternetBtn = nullptr,
                *DeleteTopicTreeFromInternetBtn = nullptr, *SendTopicTreeToInternet = nullptr,
                *ReloadTopicTreeFromInternetBtn = nullptr, *LoadTopicTreeTextFileBtn = nullptr,
                *SaveTopicTreeTextFileBtn = nullptr, *LoadTopicTreeExcelFileBtn = nullptr,
                *SaveTopicTreeExcelFileBtn = nullptr;
    QMenu *TopicMenu = nullptr, *LoadCourseInfoFromFile = nullptr, *LoadTopicFromFile = nullptr,
          *DeleteTopicItem = nullptr, *AddFirstLevel = nullptr;
    QAction *LoadTopicTreeFromNativeExcelSel = nullptr, *LoadCourseInfoFromExcel = nullptr,
            *LoadCourseInfoFromText = nullptr, *LoadTopicInfoFromExcel = nullptr, *LoadTopicInfoFromText = nullptr,
            *LoadTopicInfoFromExcelAllGrade = nullptr, *EditTopicItem = nullptr, *AddTopicItem = nullptr,
            *DeleteSubTopicsOnly = nullptr, *DeleteAllTopicItems = nullptr;
    // AddGradeLevel1 ... AddGradeLevel18, then AddGradeLevelOther.
    QAction* AddGradeLevel[19] = {};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPage();
    void ConnectFileCommands();
    // The service buttons are switched on only when `enableService`; off
    // whenever the tree cannot go to the service.
    void SetTreeButtons(const TopicTree* tree, bool enableService);
    void SetItemImage(QTreeWidgetItem* item);
    QTreeWidgetItem* AddViewNode(QTreeWidgetItem* parent, Topic* node);
    void MakeCurrent(TopicTree* tree);
    ListRegistry& lists() const;

    TopicsTabHost host_;
    TopicFileCommands* fileCommands_ = nullptr;
};

} // namespace zembrik
