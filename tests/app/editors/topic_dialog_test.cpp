/*
 * Drives the topic pairing dialog through its own handlers, opened from the exam editor and
 * working on that editor's copy of the exam. Each answer key's Topics array holds a topic node id
 * per question, 0 for none. After a drop, a double-click, typed text or a file load, the tests
 * compare those links with the question list and the right panel, so model and view must agree.
 * Booklet A is paired from the topic tree; a dependent booklet B only mirrors it, while an
 * independent one is paired from the topics A already uses. Applying hands the links to the
 * editor, and the stored exam stays as it was.
 */
#include "editor_fixtures.h"
#include "editor_widget_support.h"
#include "editors/my_exam_edit_form.h"
#include "editors/my_topic_edit_form.h"
#include "editors/up_down.h"

#include "app/platform/qt_app.h"
#include "editor_topic_tree.h"
#include "model/exam_links.h"
#include "platform/qt_text.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <fstream>

namespace zembrik {
namespace {

using test::Outline;

class TopicDialogTest : public test::EditorWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, so the text tables installed below are the ones in force
        // when a dialog opens.
        EditorWindowTest::SetUp();
        // The pairing file's column titles join the editors' marker texts.
        std::string texts(test::kMarkerTexts);
        // Nine empty captions put "[q]" and "[t]" in tenth and eleventh place. These two are the
        // column titles that the pairing file's first line carries in the loading test.
        texts.insert(texts.find("</Form>"), "<Object><Name>ImportExcelColumns</Name><Caption/><Caption/><Caption/>"
                                            "<Caption/><Caption/><Caption/><Caption/><Caption/><Caption/>"
                                            "<Caption>[q]</Caption><Caption>[t]</Caption></Object>");
        std::shared_ptr<TextTableSet> set;
        ASSERT_TRUE(ParseLanguageText(texts, set));
        InstallTextTables(set);
        test::AddCurriculumTree(lists);
        // A second tree, number 8 with a single node, gives the tree-change test something to
        // switch to.
        TopicTree* other = test::MakeTree(8, {Outline{1, u"x"}});
        other->ItemName = u"Başka";
        AppendTopicTree(lists, other);
        // The lambda reads currentTree when it is called, not when it is set, so a test may change
        // the member after set-up.
        host.currentTopicTreeId = [this] { return currentTree; };
    }
    void TearDown() override
    {
        // The trees are cleared only after the base tear-down, so they still exist while it runs.
        EditorWindowTest::TearDown();
        ClearTopicTrees(lists);
    }
    // Sections of 3 and 2 questions; booklet B reorders A (dependent) or has
    // its own links (independent).
    Exam* Store(std::u16string_view letters = u"ABCDE", int booklets = 1, int suc = 0)
    {
        // release() gives up the smart pointer's ownership because the exam is appended to lists
        // below. The pointer returned to the test is only for looking at the stored exam.
        Exam* e = test::MakeExam({3, 2}, letters, suc).release();
        e->EID = lists.NextMyExamId++;
        e->Info = u"Deneme";
        e->MyType = 1;
        e->GradeID = 10;
        for (int set = 2; set <= booklets; ++set) {
            AnswerKey* b = NewAnswerKey();
            b->Section = e->answerKeys.head->Section;
            b->Set = set;
            b->Len = 5;
            b->Answers = u"EDCBA";
            // The reversed order is copied for both kinds of booklet; OEs is what differs, 1 for a
            // dependent booklet and 0 for an independent one.
            b->OEs = suc == 0 ? 1 : 0;
            const int order[] = {4, 3, 2, 1, 0};
            std::copy(std::begin(order), std::end(order), b->Order);
            AppendAnswerKey(e, b);
        }
        AppendExamInstance(e, NewExamInstance());
        AppendMyExam(lists, e);
        return e;
    }
    MyTopicEditForm* Open(MyExamEditForm* editor)
    {
        editor->ExamTopicsBtn->click();
        // The cast gives null if the slot is empty or holds another kind of window.
        return qobject_cast<MyTopicEditForm*>(editor->subDialog(MyExamEditForm::TopicSlot));
    }
    static QTreeWidgetItem* NodeItem(QTreeWidget* view, int id)
    {
        // Walks the whole tree and stops at the first item carrying the id. Callers use the result
        // directly, so the id they ask for has to be in that view.
        for (QTreeWidgetItemIterator it(view); *it != nullptr; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == id) return *it;
        return nullptr;
    }
    static QStringList Konu(const MyTopicEditForm* d)
    {
        QStringList out;
        // An unpaired row gives an empty string, so the result has one entry per question and its
        // index is the row.
        for (int r = 0; r < d->QuestionListView->topLevelItemCount(); ++r)
            out << d->QuestionListView->topLevelItem(r)->text(0);
        return out;
    }
    // Every line of the right panel in view order.
    static QStringList Right(const MyTopicEditForm* d)
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(d->ExamTopicTreeView); *it != nullptr; ++it) out << (*it)->text(0);
        return out;
    }
    static QStringList Texts(const QTreeWidgetItem* node)
    {
        QStringList out;
        // Direct children only, which for a node of the right panel with paired questions are its
        // question lines.
        for (int c = 0; c < node->childCount(); ++c) out << node->child(c)->text(0);
        return out;
    }
    // Topics has a fixed size; only the first Len entries belong to questions.
    static std::vector<int> Links(const AnswerKey* k) { return std::vector<int>(k->Topics, k->Topics + k->Len); }

    // Members are built in declaration order and a QWidget needs a running Qt application, so app_
    // has to stay above owner_. Destruction runs the other way and removes the widget first.
    test::QtApp app_;
    QWidget owner_;
    int currentTree = 5;
};

TEST_F(TopicDialogTest, PairsBookletAByDropMenuDoubleClickAndTypedEntry)
{
    Exam* stored = Store();
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    ASSERT_TRUE(editor->ExamTopicsBtn->isVisibleTo(editor));
    MyTopicEditForm* d = Open(editor);
    ASSERT_NE(d, nullptr);
    Exam* w = editor->working();
    // An exam without a tree takes the Topics tab's tree.
    EXPECT_EQ(w->ATTID, 5);
    EXPECT_EQ(d->TopicListItemSelect->currentText(), "Müfredat");
    // With a single booklet there is nothing to choose, so the box shows a dash and is disabled.
    EXPECT_EQ(d->SetSelect->currentText(), "-");
    EXPECT_FALSE(d->SetSelect->isEnabled());
    EXPECT_EQ(NodeItem(d->TopicTreeView, 3)->text(0), "Üslü İfadeler (2)");
    EXPECT_TRUE(NodeItem(d->TopicTreeView, 1)->isExpanded()); // the exam's grade

    // Drop a leaf on row 1.
    d->TopicTreeView->setCurrentItem(NodeItem(d->TopicTreeView, 4));
    EXPECT_TRUE(d->QuestionListViewDragOver(d->TopicTreeView));
    // For booklet A the right panel is no source of topics, only the left tree is.
    EXPECT_FALSE(d->QuestionListViewDragOver(d->ExamTopicTreeView));
    d->QuestionListViewDragDrop(d->TopicTreeView, 1);
    // A double-click pairs the first empty row; on a node with children nothing.
    d->TopicTreeViewDblClick(NodeItem(d->TopicTreeView, 3));
    d->TopicTreeViewDblClick(NodeItem(d->TopicTreeView, 7));
    // The menu pairs the selected rows.
    d->TopicTreeView->setCurrentItem(NodeItem(d->TopicTreeView, 6));
    d->QuestionListView->topLevelItem(3)->setSelected(true);
    d->QuestionListView->setCurrentItem(d->QuestionListView->topLevelItem(3));
    // The popup handler sets which menu entries are enabled, so it has to run before they are
    // checked. Row 3 has no link yet, so there is nothing to remove.
    d->TopicMenuPopup();
    EXPECT_TRUE(d->PairTopicQuestion->isEnabled());
    EXPECT_FALSE(d->RemovePairing->isEnabled());
    d->PairTopicQuestionClick();
    // The drop put 4 on row 1, the double-click put 7 on row 0 as the first empty row, and the
    // menu put 6 on row 3. The double-click on node 3 left no trace because it has children.
    EXPECT_EQ(Konu(d), (QStringList{"7", "4", "", "6", ""}));
    EXPECT_EQ(Links(w->answerKeys.head), (std::vector<int>{7, 4, 0, 6, 0}));
    EXPECT_EQ(w->answerKeys.head->TEs, 1);
    // The map keeps paired nodes under their ancestors; level-1 nodes carry no lines.
    EXPECT_EQ(Right(d), (QStringList{"8. Sınıf [2]", "Matematik [2]", "Üslü İfadeler [2]", "Negatif üsler [1]",
                                     "Q 1 ( S1 1 )", "Bilimsel gösterim [1]", "Q 2 ( S1 2 )", "Diğer [1]"}));

    // Typed entries: a node id, or part of a name of levels 4 to 7.
    struct Typed {
        const char* text;
        int row;
        int stored;
    };
    // The cases share one exam, so their order matters. Row 4 stays empty through an unknown id, a
    // negative one and "Matematik", whose level is too high up; "Negatif" then finds node 7, and
    // "abc" shows that a failed entry keeps the link already there.
    for (const Typed& c : {Typed{"4", 2, 4}, Typed{"0", 4, 0}, Typed{"-3", 4, 0}, Typed{"99", 4, 0},
                           Typed{"Matematik", 4, 0}, Typed{"Negatif", 4, 7}, Typed{"abc", 4, 7}}) {
        d->QuestionListViewEdited(c.row, QString::fromUtf8(c.text));
        EXPECT_EQ(w->answerKeys.head->Topics[c.row], c.stored) << c.text;
        // The cell shows the stored id and not the typed text, so typing "Negatif" leaves "7" in
        // the row.
        EXPECT_EQ(Konu(d)[c.row], c.stored > 0 ? QString::number(c.stored) : QString()) << c.text;
    }

    // Removal from the right panel takes the whole subtree of the node.
    d->ExamTopicTreeView->setCurrentItem(NodeItem(d->ExamTopicTreeView, 3));
    d->ExamTopicMenuPopup();
    EXPECT_TRUE(d->RemoveExamTopicPairing->isEnabled());
    d->RemoveExamTopicPairingClick();
    EXPECT_EQ(Links(w->answerKeys.head), (std::vector<int>{0, 0, 0, 6, 0}));
    EXPECT_EQ(Konu(d), (QStringList{"", "", "", "6", ""}));
    // Removal from the list recomputes the flag.
    d->QuestionListView->clearSelection();
    d->QuestionListView->topLevelItem(3)->setSelected(true);
    d->RemovePairingClick();
    EXPECT_EQ(w->answerKeys.head->TEs, 0);
    EXPECT_TRUE(Right(d).isEmpty());
}

TEST_F(TopicDialogTest, ACancelledQuestionLosesItsLinkAtTheRefreshAndTheCellShowsIt)
{
    // The star in third place marks the cancelled question, which is row 2 of the list.
    Exam* stored = Store(u"AB*DE");
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    MyTopicEditForm* d = Open(editor);
    d->TopicTreeView->setCurrentItem(NodeItem(d->TopicTreeView, 4));
    d->QuestionListViewDragDrop(d->TopicTreeView, 2);
    EXPECT_EQ(editor->working()->answerKeys.head->Topics[2], 0);
    EXPECT_EQ(Konu(d)[2], "");
}

TEST_F(TopicDialogTest, DependentBookletsFollowBookletAAndApplyCarriesTheLinks)
{
    Exam* stored = Store(u"ABCDE", 2, 0);
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    MyTopicEditForm* d = Open(editor);
    Exam* w = editor->working();
    EXPECT_TRUE(d->SetSelect->isEnabled());
    d->TopicTreeView->setCurrentItem(NodeItem(d->TopicTreeView, 4));
    d->QuestionListViewDragDrop(d->TopicTreeView, 0);
    Choose(d->SetSelect, 1);
    // A dependent booklet cannot be edited directly: file loading, drops from either tree and
    // typed numbers are all off, and the double-click below changes nothing.
    EXPECT_FALSE(d->LoadTreeFromFile1->isEnabled());
    EXPECT_FALSE(d->QuestionListViewDragOver(d->TopicTreeView));
    EXPECT_FALSE(d->QuestionListViewDragOver(d->ExamTopicTreeView));
    d->QuestionListView->setCurrentItem(d->QuestionListView->topLevelItem(0));
    d->TopicMenuPopup();
    EXPECT_FALSE(d->EnterTopicNumber->isEnabled());
    d->TopicTreeViewDblClick(NodeItem(d->TopicTreeView, 7));
    // Booklet B's question 5 is booklet A's question 1.
    EXPECT_EQ(Links(w->answerKeys.head->next), (std::vector<int>{0, 0, 0, 0, 4}));
    EXPECT_EQ(Konu(d), (QStringList{"", "", "", "", "4"}));

    // "Uygula" gives the other booklets booklet A's links once more.
    std::fill(std::begin(w->answerKeys.head->next->Topics), std::end(w->answerKeys.head->next->Topics), 0);
    d->ApplyMyTopicsBtn->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(Links(w->answerKeys.head), (std::vector<int>{4, 0, 0, 0, 0}));
    EXPECT_EQ(Links(w->answerKeys.head->next), (std::vector<int>{0, 0, 0, 0, 4}));
    ASSERT_NE(w->topicMap, nullptr);
    // The map counts booklet A's question once, although B links the same question too.
    EXPECT_EQ(w->topicMap->firstRoot->QuestionCount, 1);
    // The stored exam changes only with the editor's own "Uygula".
    EXPECT_EQ(stored->answerKeys.head->TEs, 0);
}

TEST_F(TopicDialogTest, IndependentBookletBTakesOnlyTopicsBookletAUses)
{
    Exam* stored = Store(u"ABCDE", 2, 1);
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    MyTopicEditForm* d = Open(editor);
    Exam* w = editor->working();
    d->TopicTreeView->setCurrentItem(NodeItem(d->TopicTreeView, 4));
    d->QuestionListViewDragDrop(d->TopicTreeView, 0);
    d->QuestionListViewDragDrop(d->TopicTreeView, 1);
    Choose(d->SetSelect, 1);
    EXPECT_TRUE(d->LoadTreeFromFile1->isEnabled());
    // The allowed source is reversed for an independent booklet B: the right panel is accepted and
    // the full topic tree is not.
    EXPECT_TRUE(d->QuestionListViewDragOver(d->ExamTopicTreeView));
    EXPECT_FALSE(d->QuestionListViewDragOver(d->TopicTreeView));
    // A node booklet A does not use is refused, one it uses is taken; so is the
    // topic of a question line.
    d->TopicTreeViewDblClick(NodeItem(d->TopicTreeView, 7));
    EXPECT_EQ(Links(w->answerKeys.head->next), (std::vector<int>{0, 0, 0, 0, 0}));
    d->ExamTopicTreeView->setCurrentItem(NodeItem(d->ExamTopicTreeView, 4));
    d->QuestionListViewDragDrop(d->ExamTopicTreeView, 3);
    // child(0) is a question line and not a topic; dropping it pairs with the node above it, here
    // 4.
    d->ExamTopicTreeView->setCurrentItem(NodeItem(d->ExamTopicTreeView, 4)->child(0));
    d->QuestionListViewDragDrop(d->ExamTopicTreeView, 4);
    EXPECT_EQ(Links(w->answerKeys.head->next), (std::vector<int>{0, 0, 0, 4, 4}));
    // Lines of B beside booklet A's of the same rank.
    EXPECT_EQ(Texts(NodeItem(d->ExamTopicTreeView, 4)),
              (QStringList{"Q 4 ( S2 1 ) [A: 1 ( S1 1 )]", "Q 5 ( S2 2 ) [A: 2 ( S1 2 )]"}));
    // Booklet A keeps its own links.
    EXPECT_EQ(Links(w->answerKeys.head), (std::vector<int>{4, 4, 0, 0, 0}));
}

TEST_F(TopicDialogTest, ChangingTheTreeAsksFirstAndThenClearsEveryLink)
{
    Exam* stored = Store(u"ABCDE", 2, 0);
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    MyTopicEditForm* d = Open(editor);
    Exam* w = editor->working();
    d->TopicTreeView->setCurrentItem(NodeItem(d->TopicTreeView, 4));
    d->QuestionListViewDragDrop(d->TopicTreeView, 0);
    // The answer has to be set before the choice, because the question is asked while the choice
    // is being handled.
    dialogs.answer(false);
    Choose(d->TopicListItemSelect, 1);
    // After a refusal the box goes back to the old tree, so it does not show a tree the exam does
    // not use.
    EXPECT_EQ(d->TopicListItemSelect->currentIndex(), 0);
    EXPECT_EQ(w->ATTID, 5);
    EXPECT_EQ(w->answerKeys.head->Topics[0], 4);
    dialogs.answer(true);
    Choose(d->TopicListItemSelect, 1);
    EXPECT_EQ(w->ATTID, 8);
    EXPECT_EQ(w->answerKeys.head->TEs, 0);
    EXPECT_EQ(w->answerKeys.head->Topics[0], 0);
    EXPECT_EQ(w->topicMap, nullptr);
    EXPECT_EQ(d->TopicTreeView->topLevelItemCount(), 1);
    // One question for each of the two attempts; putting the box back after the refusal must not
    // ask again.
    EXPECT_EQ(dialogs.shown().size(), 2u);
}

TEST_F(TopicDialogTest, APairingFileLoadsOnlyWhenReadWholeAndAsked)
{
    Exam* stored = Store();
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    MyTopicEditForm* d = Open(editor);
    Exam* w = editor->working();
    d->TopicTreeView->setCurrentItem(NodeItem(d->TopicTreeView, 6));
    // This link on the last row shows whether a load left the pairing alone or replaced it.
    d->QuestionListViewDragDrop(d->TopicTreeView, 4);
    test::TempWorkDir dir;
    // The lines are out of order and 99 is no node of the tree. Loaded, this gives 4 and 7 on the
    // first two rows, nothing on the third, and the old link on row 4 is gone because the file
    // replaces the whole pairing.
    const std::string good = "[q]\t[t]\r\n1\t4\r\n3\t99\r\n2\t7\r\n";
    std::ofstream(dir.path() / "good.txt", std::ios::binary) << good;
    std::ofstream(dir.path() / "none.txt", std::ios::binary) << "1\t4\r\n";
    struct Case {
        const char* file;
        bool yes;
        std::vector<int> links;
        bool warned;
    };
    // The case that really loads comes last, since the others expect the old link to be still
    // there.
    for (const Case& c :
         {Case{"none.txt", true, {0, 0, 0, 0, 6}, true}, Case{"missing.txt", true, {0, 0, 0, 0, 6}, true},
          Case{"good.txt", false, {0, 0, 0, 0, 6}, false}, Case{"good.txt", true, {4, 7, 0, 0, 0}, false}}) {
        SCOPED_TRACE(c.file);
        const auto before = dialogs.shown().size();
        dialogs.chooseFile(QString::fromStdString((dir.path() / c.file).string()));
        dialogs.answer(c.yes);
        d->LoadTreeFromFile1Click();
        EXPECT_EQ(Links(w->answerKeys.head), c.links);
        // The confirmation question alone does not count as a warning: the last dialog shown has
        // to be one that asks nothing.
        const bool warned = dialogs.shown().size() == before + 2 && !dialogs.shown().back().question;
        EXPECT_EQ(warned, c.warned);
    }
    EXPECT_EQ(Konu(d), (QStringList{"4", "7", "", "", ""}));
    EXPECT_EQ(Texts(NodeItem(d->ExamTopicTreeView, 4)), QStringList{"Q 1 ( S1 1 )"});
}

TEST_F(TopicDialogTest, SearchCountsRanksAndSteps)
{
    Exam* stored = Store();
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    MyTopicEditForm* d = Open(editor);
    struct Typed {
        const char* text;
        QString count;
        int selected; // 0: none
    };
    // Hits are nodes of levels 4 to 7 only; fewer than three characters search nothing.
    for (const Typed& c : {Typed{"Bi", "", 0}, Typed{"zzz", "0", 0}, Typed{"Matematik", "0", 0},
                           Typed{"tif", "1 / 1", 7}, Typed{"sel", "1 / 1", 4}}) {
        // Clearing the current node keeps a hit of the previous case from passing as a hit of this
        // one.
        d->TopicTreeView->setCurrentItem(nullptr);
        d->MEBIdStr->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(d->SearchCnt->text(), c.count) << c.text;
        const QTreeWidgetItem* current = d->TopicTreeView->currentItem();
        EXPECT_EQ(current != nullptr ? current->data(0, Qt::UserRole).toInt() : 0, c.selected) << c.text;
    }
    // Stepping needs no minimum: "s" is in both level-4 names.
    d->MEBIdStr->setText(QStringLiteral("s"));
    d->TopicTreeView->setCurrentItem(NodeItem(d->TopicTreeView, 4));
    d->NavigateTopicsBtn->press(false); // at position 0 the left arrow does nothing
    // This "1 / 1" is still the count of the earlier "sel" search, since neither the one-letter
    // text nor the blocked step updates it.
    EXPECT_EQ(d->SearchCnt->text(), "1 / 1");
    d->NavigateTopicsBtn->press(true);
    EXPECT_EQ(d->TopicTreeView->currentItem()->data(0, Qt::UserRole).toInt(), 7);
    // Stepping searches afresh with the current text, so the total becomes 2: node 4 is the first
    // hit and node 7 the second.
    EXPECT_EQ(d->SearchCnt->text(), "2 / 2");
    d->NavigateTopicsBtn->press(false);
    EXPECT_EQ(d->TopicTreeView->currentItem()->data(0, Qt::UserRole).toInt(), 4);
    EXPECT_EQ(d->SearchCnt->text(), "1 / 2");
}

} // namespace
} // namespace zembrik
