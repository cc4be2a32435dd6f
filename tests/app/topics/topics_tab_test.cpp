/*
 * Drives a TopicsTab through its public widgets and handlers and checks the widgets, the topic
 * trees and the user settings afterwards. The fixture gives each test an empty list registry,
 * scripted dialogs, a status recorder and a language set of short marker texts, so expected
 * strings such as T [local] are made of captions defined here. Show puts a tree on the tab
 * directly; the tests then select items, script the dialog answer before a handler that asks, and
 * read the tree view back as depth and text.
 */
#include "topics/topics_tab.h"

#include "app/model/topic_fixtures.h"
#include "app/platform/qt_app.h"
#include "support/temp_dir.h"

#include "datagen/demo_topics.h"
#include "model/exam_links.h"
#include "model/language_file.h"
#include "model/settings_records.h"
#include "model/topic_store.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>

namespace zembrik {
namespace {

using test::Outline;

// A caption's position is its index, counted from 0, and the empty ones only hold places: in
// Message, m33 is entry 33, the tree question 64 and the node question 66; in LookupGrade, g3 is 3
// and prep 11. Adding or dropping one Caption shifts the entries after it.
constexpr const char* kMarkers =
    R"(<Zembrik><Language>
<Form><Name>NoForm</Name>
<Object><Name>Message</Name>)"
    R"(<Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/>
<Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/>
<Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/>
<Caption/><Caption/><Caption/><Caption> m33</Caption><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/>
<Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/>
<Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/>
<Caption/><Caption/><Caption/><Caption/><Caption>del tree %s?</Caption><Caption/><Caption>del node %s?</Caption></Object>
<Object><Name>MessageHdr</Name><Caption>hdr</Caption><Caption>warn</Caption></Object>
<Object><Name>MiscItems</Name><Caption/><Caption/><Caption/><Caption/><Caption>all</Caption>
<Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/>
<Caption>tree</Caption><Caption>new topic</Caption><Caption>other</Caption></Object>
<Object><Name>LookupGrade</Name><Caption/><Caption/><Caption/><Caption>g3</Caption><Caption/><Caption/><Caption/>
<Caption/><Caption/><Caption/><Caption/><Caption>prep</Caption></Object>
<Object><Name>ListColumn</Name><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/>
<Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/>
<Caption/><Caption/><Caption/><Caption/><Caption>sent</Caption><Caption/><Caption>locked</Caption><Caption>local</Caption></Object>
</Form>
<Form><Name>mainWin</Name>
<Object><Name>LockTopicTreeFromInternetBtn</Name><Caption>lock</Caption><Caption>unlock</Caption></Object>
<Object><Name>DeleteTopicTreeFromInternetBtn</Name><Caption>unshare</Caption><Caption>reshare</Caption></Object>
</Form></Language></Zembrik>)";

QStringList Items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

// Every view item in view order as "depth:text:image".
QStringList Shown(QTreeWidget* view)
{
    // Depth counts parents, so a root gives 0:g7 and a unit below two levels gives 2:Unit (2).
    // Collapsed items are included; those left out by the grade filter are not in the view at all.
    QStringList out;
    for (QTreeWidgetItemIterator it(view); *it != nullptr; ++it) {
        int depth = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p != nullptr; p = p->parent()) ++depth;
        out << QStringLiteral("%1:%2").arg(depth).arg((*it)->text(0));
    }
    return out;
}

QTreeWidgetItem* ItemOf(QTreeWidget* view, int id)
{
    for (QTreeWidgetItemIterator it(view); *it != nullptr; ++it)
        if (TopicsTab::NodeOf(*it) != nullptr && TopicsTab::NodeOf(*it)->ID == id) return *it;
    return nullptr;
}

// The in-place editor open on the view (editors closed before are gone).
QLineEdit* OpenEditor(QTreeWidget* view)
{
    // Closed editors wait for a deferred delete; without flushing it, findChild could return the
    // previous editor instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return view->viewport()->findChild<QLineEdit*>();
}

class TopicsTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::shared_ptr<TextTableSet> set;
        ASSERT_TRUE(ParseLanguageText(kMarkers, set));
        InstallTextTables(set);
        SetAppDialogs(&dialogs);
        // The settings are global and the tab writes to them, so they are reset here and in
        // TearDown to keep tests independent.
        UserSettings = UserSettingsRecord{};
        page.resize(700, 500);
        host.page = &page;
        host.lists = &lists;
        host.showStatus = [this](const QString& s) { status << s; };
        tab = std::make_unique<TopicsTab>(host);
    }
    void TearDown() override
    {
        // The tab refers to the trees cleared below, so it is destroyed first.
        tab.reset();
        SetAppDialogs(nullptr);
        InstallTextTables(nullptr);
        ClearTopicTrees(lists);
        UserSettings = UserSettingsRecord{};
    }
    // Three grade roots; the second has a unit (level 3) with two topics.
    TopicTree* ThreeGrades(int itemId = 4)
    {
        // Node ids run from 1 to 8 in view order and roots are level 1, so Unit is level 3, the
        // level whose text carries a child count: Fen has one child and shows plain, Unit has two
        // and shows Unit (2).
        TopicTree* t = test::MakeTree(
            itemId,
            {Outline{1, u"g7", {Outline{2, u"Mat"}}},
             Outline{3, u"g8", {Outline{4, u"Fen", {Outline{5, u"Unit", {Outline{6, u"a"}, Outline{7, u"b"}}}}}}},
             Outline{8, u"Lise"}});
        t->ItemName = u"T";
        AppendTopicTree(lists, t);
        return t;
    }
    void Show(TopicTree* t)
    {
        // RefreshTopicTreeList takes no tree, so the current one is set first. The tree list's
        // change handler is not called here; tests that need it call it themselves.
        tab->CurrentTopicTree = t;
        tab->CurrentTopicTreeId = t->ItemID;
        tab->FillTopicGradeSelect(t);
        tab->FillTopicTreeView(t, true);
        tab->RefreshTopicTreeList();
    }

    test::QtApp app;
    QWidget page;
    ListRegistry lists;
    TopicsTabHost host;
    std::unique_ptr<TopicsTab> tab;
    ScriptedDialogs dialogs;
    QStringList status;
};

TEST_F(TopicsTabTest, TheViewShowsTheChosenGradeWithCountsAndPictures)
{
    TopicTree* t = ThreeGrades();
    Show(t);
    EXPECT_EQ(Items(tab->TopicGradeSelect), (QStringList{"all", "g7", "g8", "Lise"}));
    EXPECT_EQ(Shown(tab->TopicTreeView),
              (QStringList{"0:g7", "1:Mat", "0:g8", "1:Fen", "2:Unit (2)", "3:a", "3:b", "0:Lise"}));
    // Item 0 stands for all grades, so item 2 is g8, the second root. The handler is called
    // directly, so the check doesn't depend on which signal the tab listens to.
    tab->TopicGradeSelect->setCurrentIndex(2);
    tab->TopicGradeSelectChange();
    EXPECT_EQ(Shown(tab->TopicTreeView), (QStringList{"0:g8", "1:Fen", "2:Unit (2)", "3:a", "3:b"}));

    struct Level {
        int position;
        std::vector<bool> expanded; // g8, Fen, Unit
    };
    // Position p opens the items of the first p levels: 1 opens g8 alone, 3 opens g8, Fen and
    // Unit. The last step goes back from 3 to 1, so Fen and Unit must close again.
    for (const Level& l : {Level{0, {false, false, false}}, Level{1, {true, false, false}},
                           Level{3, {true, true, true}}, Level{1, {true, false, false}}}) {
        tab->TopicShowLevel->setValue(l.position);
        EXPECT_EQ(ItemOf(tab->TopicTreeView, 3)->isExpanded(), l.expanded[0]) << l.position;
        EXPECT_EQ(ItemOf(tab->TopicTreeView, 4)->isExpanded(), l.expanded[1]) << l.position;
        EXPECT_EQ(ItemOf(tab->TopicTreeView, 5)->isExpanded(), l.expanded[2]) << l.position;
    }
}

TEST_F(TopicsTabTest, TheTreeListAndItsButtons)
{
    struct Case {
        const char* name;
        int itemId, locked, global, deleted;
        QStringList items;
        int selected;
        bool deleteEnabled;
        QString lockCaption, unshareCaption;
    };
    // T follows A in the registry, hence index 1. Locked wins over sent when both are set, and
    // ItemID 1 marks the maker's course tree, for which deleting is disabled. In the last case T
    // stays current though unlisted: index 0 is selected, yet the buttons still speak for T, with
    // reshare as caption.
    const Case cases[] = {
        {"own local tree", 4, 0, 0, 0, {"A [local]", "T [local]"}, 1, true, "lock", "unshare"},
        {"locked and sent", 4, 1, 9, 0, {"A [local]", "T [locked]"}, 1, true, "unlock", "unshare"},
        {"sent", 4, 0, 9, 0, {"A [local]", "T [sent]"}, 1, true, "lock", "unshare"},
        {"the maker's course tree", 1, 0, 0, 0, {"A [local]", "T [local]"}, 1, false, "lock", "unshare"},
        {"deleted current tree is not listed", 4, 0, 9, 1, {"A [local]"}, 0, true, "lock", "reshare"},
    };
    TopicTree* a = test::MakeTree(3, {});
    a->ItemName = u"A";
    AppendTopicTree(lists, a);
    TopicTree* t = ThreeGrades();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t->ItemID = c.itemId;
        t->Locked = c.locked;
        t->GlobalID = c.global;
        t->Deleted = c.deleted;
        Show(t);
        EXPECT_EQ(Items(tab->TopicTreeListCombo), c.items);
        EXPECT_EQ(tab->TopicTreeListCombo->currentIndex(), c.selected);
        EXPECT_EQ(tab->DeleteTopicTreeBtn->isEnabled(), c.deleteEnabled);
        EXPECT_EQ(tab->LockTopicTreeFromInternetBtn->text(), c.lockCaption);
        EXPECT_EQ(tab->DeleteTopicTreeFromInternetBtn->text(), c.unshareCaption);
        // Sending goes with deleting; refilling the list never switches the
        // service's lock and withdrawal on.
        EXPECT_EQ(tab->SendTopicTreeToInternet->isEnabled(), c.deleteEnabled);
        EXPECT_FALSE(tab->LockTopicTreeFromInternetBtn->isEnabled());
        EXPECT_FALSE(tab->DeleteTopicTreeFromInternetBtn->isEnabled());
    }
    // Choosing a tree does, when the service knows it and it is not the
    // maker's course tree; a refill keeps them on only for such a tree.
    struct Choice {
        const char* name;
        int itemId, global;
        bool service, afterRefresh;
    };
    const Choice choices[] = {
        {"sent", 4, 9, true, true},
        {"never sent", 4, 0, false, false},
        {"the maker's course tree", 1, 9, false, false},
    };
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.name);
        t->ItemID = c.itemId;
        t->GlobalID = c.global;
        // The last case above left the tree deleted, which would take it off the list and leave
        // index 1 without an entry.
        t->Deleted = 0;
        Show(t);
        tab->TopicTreeListComboChange(1);
        EXPECT_EQ(tab->LockTopicTreeFromInternetBtn->isEnabled(), c.service);
        EXPECT_EQ(tab->DeleteTopicTreeFromInternetBtn->isEnabled(), c.service);
        tab->RefreshTopicTreeList();
        EXPECT_EQ(tab->LockTopicTreeFromInternetBtn->isEnabled(), c.afterRefresh);
    }
    // An index past the list keeps the tree and switches the service off.
    t->ItemID = 4;
    t->GlobalID = 9;
    Show(t);
    tab->TopicTreeListComboChange(1);
    // The button must be on before the bad index is tried, or finding it off afterwards would
    // prove nothing. With two entries, 7 is past the end.
    ASSERT_TRUE(tab->LockTopicTreeFromInternetBtn->isEnabled());
    tab->TopicTreeListComboChange(7);
    EXPECT_EQ(tab->CurrentTopicTree, t);
    EXPECT_FALSE(tab->LockTopicTreeFromInternetBtn->isEnabled());
    EXPECT_TRUE(tab->SendTopicTreeToInternet->isEnabled());
    tab->ResetViews();
    EXPECT_EQ(tab->TopicTreeListCombo->count(), 0);
    EXPECT_FALSE(tab->DeleteTopicTreeBtn->isEnabled());
    EXPECT_EQ(tab->TopicTreeView->topLevelItemCount(), 0);
}

TEST_F(TopicsTabTest, ANewTreeTakesGradeLevelsAndTopicsDownToLevelFive)
{
    // Without a tree there is nowhere to put a grade level.
    tab->TopicMenuPopup();
    EXPECT_FALSE(tab->AddFirstLevel->menuAction()->isEnabled());
    // The handler refuses by itself, not just through the disabled menu: called without a tree, it
    // creates none.
    tab->AddGradeLevelClick(9);
    EXPECT_TRUE(lists.TopicTrees.empty());

    tab->NewTopicTreeBtnClick();
    ASSERT_EQ(lists.TopicTrees.count, 1);
    TopicTree* t = lists.TopicTrees.head;
    // Numbering starts at 2 even in an empty registry; 1 is the id treated as the maker's course
    // tree.
    EXPECT_EQ(t->ItemID, 2);
    EXPECT_EQ(t->ItemName.utf8(), "tree_2");
    EXPECT_EQ(tab->CurrentTopicTree, t);
    EXPECT_EQ(tab->TopicTreeNameEdit->text(), "tree_2");
    EXPECT_EQ(tab->TopicTreeNameEdit->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(UserSettings.defaultTopicListItem, 2);

    tab->TopicMenuPopup();
    EXPECT_TRUE(tab->AddFirstLevel->menuAction()->isEnabled());
    // Index 0 gives grade 0, shown as other; the two higher ones used here give index + 2, so 9
    // becomes grade 11, prep, and 1 becomes grade 3, g3. Roots keep the order they were added in,
    // not that of their grades.
    tab->AddGradeLevelClick(9);
    tab->AddGradeLevelClick(0);
    tab->AddGradeLevelClick(1);
    EXPECT_EQ(Items(tab->TopicGradeSelect), (QStringList{"all", "prep", "other", "g3"}));
    EXPECT_EQ(t->firstRoot->Grade, 11);
    EXPECT_EQ(t->firstRoot->next->Grade, 0);
    EXPECT_EQ(t->lastRoot->ID, 3);

    QTreeWidgetItem* item = tab->TopicTreeView->topLevelItem(0);
    // Each pass adds a child below the item added before, starting under the level-1 root, and the
    // child takes over the root's grade 11.
    for (int level = 2; level <= 5; ++level) {
        tab->TopicTreeView->setCurrentItem(item);
        tab->TopicMenuPopup();
        ASSERT_TRUE(tab->AddTopicItem->isEnabled()) << level;
        EXPECT_TRUE(tab->DeleteTopicItem->menuAction()->isEnabled());
        tab->AddTopicItemClick();
        // Adding makes the new item current and opens its editor, which is cancelled below so that
        // the next pass starts with it closed; the default text stays.
        item = tab->TopicTreeView->currentItem();
        ASSERT_NE(TopicsTab::NodeOf(item), nullptr);
        EXPECT_EQ(TopicsTab::NodeOf(item)->Level, level);
        EXPECT_EQ(TopicsTab::NodeOf(item)->Grade, 11);
        EXPECT_EQ(item->text(0), "new topic");
        QLineEdit* editor = OpenEditor(tab->TopicTreeView);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents(); // the editor closes on a queued call
    }
    // The current item is now at level 5, the deepest allowed, so no child can be added.
    tab->TopicMenuPopup();
    EXPECT_FALSE(tab->AddTopicItem->isEnabled());
    // The level-3 node shows its one child.
    EXPECT_EQ(item->parent()->parent()->text(0), "new topic (1)");
}

TEST_F(TopicsTabTest, AddsToATreeWithoutAFreeNodeIdAreRefusedWithAnError)
{
    // The next id is one past the largest in the tree, which INT_MAX leaves no room for. The small
    // id of Mat doesn't help: ids are shared by the whole tree, so adding below it is refused too.
    TopicTree* t = test::MakeTree(4, {Outline{INT_MAX, u"g7", {Outline{2, u"Mat"}}}});
    AppendTopicTree(lists, t);
    Show(t);
    const QStringList before = Shown(tab->TopicTreeView);

    tab->AddGradeLevelClick(9);
    tab->TopicTreeView->setCurrentItem(ItemOf(tab->TopicTreeView, 2));
    tab->AddTopicItemClick();

    EXPECT_EQ(CountTopicNodes(t), 2);
    EXPECT_EQ(Shown(tab->TopicTreeView), before);
    ASSERT_EQ(dialogs.shown().size(), 2u);
    for (const ScriptedDialogs::Shown& s : dialogs.shown()) {
        EXPECT_FALSE(s.question);
        EXPECT_EQ(s.caption, "warn");
    }
}

TEST_F(TopicsTabTest, NamesAreConfirmedWithEnterAndCutToTheirFields)
{
    TopicTree* t = ThreeGrades();
    Show(t);
    QLineEdit* edit = tab->TopicTreeNameEdit;
    edit->setFocus();
    edit->selectAll();
    // Typing changes only the edit box; the tree and the list take the name on Enter.
    QTest::keyClicks(edit, "Yeni ad");
    EXPECT_EQ(t->ItemName.utf8(), "T");
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::red));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(t->ItemName.utf8(), "Yeni ad");
    EXPECT_EQ(Items(tab->TopicTreeListCombo), QStringList{"Yeni ad [local]"});
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::black));
    // An empty name is refused: the tree keeps the one it has.
    edit->clear();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(t->ItemName.utf8(), "Yeni ad");
    // setText is cut by the edit's maximum length just as typing is: 150 characters leave 99.
    edit->setText(QString(150, QLatin1Char('x')));
    EXPECT_EQ(edit->text().size(), 99);

    // In place: the editor starts from the name without the child count.
    QTreeWidgetItem* unit = ItemOf(tab->TopicTreeView, 5);
    tab->TopicTreeView->setCurrentItem(unit);
    tab->EditTopicItemClick();
    QLineEdit* editor = OpenEditor(tab->TopicTreeView);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "Unit");
    EXPECT_EQ(editor->maxLength(), 599);
    editor->setText(QStringLiteral("Ünite"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the edit is committed on a queued call
    // The node stores the bare name; the count is put back only in the item's text.
    EXPECT_EQ(TopicsTab::NodeOf(unit)->Desc.utf8(), "Ünite");
    EXPECT_EQ(unit->text(0), "Ünite (2)");
    // Esc leaves the name as it was.
    tab->EditTopicItemClick();
    editor = OpenEditor(tab->TopicTreeView);
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("gone"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(TopicsTab::NodeOf(unit)->Desc.utf8(), "Ünite");
}

TEST_F(TopicsTabTest, DeletingATreeAsksAndUnpairsItsOwnExams)
{
    TopicTree* first = ThreeGrades(4);
    // Both trees have the same node ids, 1 to 8, and differ in ItemID, which is what the exam's
    // ATTID refers to.
    TopicTree* second = ThreeGrades(6);
    second->ItemName = u"S";
    Exam* exam = NewExam();
    exam->ATTID = 6;
    AnswerKey* key = NewAnswerKey();
    key->Set = 1;
    key->Len = 2;
    key->TEs = 1;
    key->Topics[1] = 6;
    AppendAnswerKey(exam, key);
    AppendMyExam(lists, exam);
    Show(second);

    dialogs.answer(false);
    tab->DeleteTopicTreeBtnClick();
    EXPECT_EQ(lists.TopicTrees.count, 2);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "del tree S?");
    EXPECT_EQ(exam->ATTID, 6);

    dialogs.answer(true);
    tab->DeleteTopicTreeBtnClick();
    EXPECT_EQ(lists.TopicTrees.count, 1);
    EXPECT_EQ(tab->CurrentTopicTree, first);
    EXPECT_EQ(tab->CurrentTopicTreeId, 4);
    EXPECT_EQ(Items(tab->TopicTreeListCombo), QStringList{"T [local]"});
    EXPECT_EQ(TopicsTab::NodeOf(tab->TopicTreeView->topLevelItem(0))->ID, 1);
    // The pairing goes with the tree: the exam's ATTID, the key's TEs and its topic entry are
    // cleared, but the exam and the key remain.
    EXPECT_EQ(exam->ATTID, 0);
    EXPECT_EQ(key->TEs, 0);
    EXPECT_EQ(key->Topics[1], 0);
    // TearDown clears topic trees only, so the exam is freed here, and the list is emptied so that
    // it keeps no pointer to it.
    FreeExam(exam);
    lists.MyExams = {};
}

TEST_F(TopicsTabTest, DeletingTopicsAsksAndKeepsTheViewInStep)
{
    TopicTree* t = ThreeGrades();
    Show(t);
    struct Case {
        int id;
        bool subtopicsOnly;
        QStringList shown;
        int nodes;
    };
    // The cases build on each other. Of 8 nodes, removing a leaves 7; clearing below Fen takes
    // Unit and b and leaves 5; removing g7 takes Mat with it and leaves 3.
    const Case cases[] = {
        {6, false, {"0:g7", "1:Mat", "0:g8", "1:Fen", "2:Unit (1)", "3:b", "0:Lise"}, 7},
        {4, true, {"0:g7", "1:Mat", "0:g8", "1:Fen", "0:Lise"}, 5},
        {1, false, {"0:g8", "1:Fen", "0:Lise"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        tab->TopicTreeView->setCurrentItem(ItemOf(tab->TopicTreeView, c.id));
        dialogs.answer(true);
        if (c.subtopicsOnly)
            tab->DeleteSubTopicsOnlyClick();
        else
            tab->DeleteAllTopicItemsClick();
        EXPECT_EQ(Shown(tab->TopicTreeView), c.shown);
        EXPECT_EQ(CountTopicNodes(t), c.nodes);
    }
    EXPECT_EQ(dialogs.shown().back().text, "del node g7?");
    dialogs.answer(false);
    tab->TopicTreeView->setCurrentItem(ItemOf(tab->TopicTreeView, 3));
    tab->DeleteAllTopicItemsClick();
    EXPECT_EQ(CountTopicNodes(t), 3);
}

// Deleting a grade level takes its filter item away; a filter on the
// deleted level falls back to all grades, which the view then shows.
TEST_F(TopicsTabTest, DeletingAGradeLevelRefillsTheGradeFilter)
{
    struct Case {
        int filter;  // item chosen before the deletion
        int deleted; // id of the node deleted
        QStringList items;
        int item; // item chosen after it
        QStringList shown;
    };
    // Items count from all at 0, so filter 2 is g8 and 3 is Lise. Deleting the filtered root falls
    // back to 0. In the last case node 4 is Fen, not a root: the items and the choice of g8 stay,
    // and the view is left with g8 alone.
    const Case cases[] = {
        {0, 3, {"all", "g7", "Lise"}, 0, {"0:g7", "1:Mat", "0:Lise"}},
        {2, 3, {"all", "g7", "Lise"}, 0, {"0:g7", "1:Mat", "0:Lise"}},
        {3, 8, {"all", "g7", "g8"}, 0, {"0:g7", "1:Mat", "0:g8", "1:Fen", "2:Unit (2)", "3:a", "3:b"}},
        {2, 4, {"all", "g7", "g8", "Lise"}, 2, {"0:g8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filter << " " << c.deleted);
        // Earlier trees stay in the registry, so each case gets its own ItemID: 13, 33, 48 and 34.
        TopicTree* t = ThreeGrades(10 + c.deleted + 10 * c.filter);
        Show(t);
        tab->TopicGradeSelect->setCurrentIndex(c.filter);
        tab->TopicGradeSelectChange();
        tab->TopicTreeView->setCurrentItem(ItemOf(tab->TopicTreeView, c.deleted));
        dialogs.answer(true);
        tab->DeleteAllTopicItemsClick();
        EXPECT_EQ(Items(tab->TopicGradeSelect), c.items);
        EXPECT_EQ(tab->TopicGradeSelect->currentIndex(), c.item);
        EXPECT_EQ(Shown(tab->TopicTreeView), c.shown);
    }
}

TEST_F(TopicsTabTest, ChangesSurviveASaveAndTheNextLoad)
{
    test::TempWorkDir dir;
    ASSERT_EQ(datagen::WriteDemoTopics(dir.path() / "Topics.xml"), "");
    UserSettings.defaultTopicListItem = 99; // gone: the first tree is shown
    tab->LoadAfterLogin(dir.path());
    ASSERT_NE(tab->CurrentTopicTree, nullptr);
    EXPECT_EQ(tab->CurrentTopicTreeId, datagen::kDemoTopicTreeId);
    // The fallback to the first tree is also written to the settings, replacing 99.
    EXPECT_EQ(UserSettings.defaultTopicListItem, datagen::kDemoTopicTreeId);
    EXPECT_EQ(Items(tab->TopicGradeSelect), (QStringList{"all", "7. Sınıf", "8. Sınıf", "Lise 1", "Diğer"}));
    tab->NewTopicTreeBtnClick();
    tab->AddGradeLevelClick(9);
    EXPECT_EQ(tab->CurrentTopicTree->ItemID, datagen::kDemoTopicTreeId + 1);
    ASSERT_TRUE(tab->SaveTopicsXml(dir.path() / "Topics.xml"));

    // The views are emptied before the trees are freed because their items refer to the nodes.
    tab->ResetViews();
    ClearTopicTrees(lists);
    UserSettings.defaultTopicListItem = datagen::kDemoTopicTreeId + 1;
    tab->LoadAfterLogin(dir.path());
    ASSERT_EQ(lists.TopicTrees.count, 2);
    // The saved default names the second tree, so it is shown instead of the first; its one grade
    // level comes back from the file as prep.
    EXPECT_EQ(tab->CurrentTopicTree, lists.TopicTrees.tail);
    EXPECT_EQ(Items(tab->TopicGradeSelect), (QStringList{"all", "prep"}));
    EXPECT_TRUE(status.isEmpty());

    // A broken file: reported, the trees shown stay.
    std::ofstream(dir.path() / "Topics.xml") << "<Topics><TopicListItem><ItemID>x";
    tab->LoadAfterLogin(dir.path());
    EXPECT_EQ(lists.TopicTrees.count, 2);
    ASSERT_EQ(status.size(), 1);
    // The space before m33 belongs to the caption; path and caption are joined as they are.
    EXPECT_EQ(status[0], toQString((dir.path() / "Topics.xml").u16string()) + " m33");
    EXPECT_EQ(tab->CurrentTopicTree, lists.TopicTrees.tail);
}

} // namespace
} // namespace zembrik
