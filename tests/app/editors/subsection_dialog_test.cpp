/*
 * Drives the subsection dialog, opened from the exam editor, through its own widgets: a tree of
 * sections and subsections, a question list, and a second tree that shows the questions under
 * their subsections. The tests store an exam, open an editor with a working exam, then click, drop
 * or trigger menu commands and read the views back. The dialog edits a copy of its own: applying
 * carries it to the editor's working exam, cancelling drops it, and neither changes the stored
 * exam.
 */
#include "editor_fixtures.h"
#include "editor_widget_support.h"
#include "editors/my_exam_edit_form.h"
#include "editors/my_subsection_edit_form.h"

#include "app/platform/qt_app.h"
#include "platform/qt_text.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace zembrik {
namespace {

class SubsectionDialogTest : public test::EditorWindowTest {
protected:
    // Sections of 3 and 2 questions; with `independent`, a booklet B of its own.
    Exam* Store(bool independent = false)
    {
        // release() takes the exam out of its smart pointer, which would otherwise delete it at
        // the end of this function while the lists still hold it.
        Exam* e = test::MakeExam({3, 2}, u"ABCDE", independent ? 1 : 0).release();
        e->EID = lists.NextMyExamId++;
        e->Info = u"S";
        e->ExamName = u"S1";
        e->MyType = 1;
        e->GradeID = 11;
        if (independent) {
            AnswerKey* b = NewAnswerKey();
            // Booklet B shares the section of booklet A's key and is told apart by Set 2. Its five
            // answers match the 3 + 2 questions.
            b->Section = e->answerKeys.head->Section;
            b->Set = 2;
            b->Len = 5;
            b->Answers = u"EDCBA";
            AppendAnswerKey(e, b);
        }
        AppendExamInstance(e, NewExamInstance());
        AppendMyExam(lists, e);
        return e;
    }

    // Goes through the editor's button, as a user would, and fetches the dialog from the editor's
    // slot. The result is null if the slot holds no dialog of this type.
    MySubsectionEditForm* Open(MyExamEditForm* editor)
    {
        editor->ExamSubsectionsBtn->click();
        return qobject_cast<MySubsectionEditForm*>(editor->subDialog(MyExamEditForm::SubsectionSlot));
    }

    // Adds a subsection to section node `s` and leaves it selected.
    static void AddTo(MySubsectionEditForm* d, int s)
    {
        // The button takes its target from the tree's current node, so the section has to be made
        // current before the click.
        d->SectionTreeView->setCurrentItem(d->SectionTreeView->topLevelItem(s));
        d->EnterSubsectionBtn->click();
    }

    static void SelectQuestions(MySubsectionEditForm* d, std::initializer_list<int> rows)
    {
        // setSelected adds to what is already selected, so older rows are cleared first. Rows
        // count from 0: row 2 is question 3.
        d->QuestionListView->clearSelection();
        for (int r : rows) d->QuestionListView->topLevelItem(r)->setSelected(true);
    }

    static QStringList Texts(const QTreeWidgetItem* node)
    {
        QStringList out;
        for (int c = 0; c < node->childCount(); ++c) out << node->child(c)->text(0);
        return out;
    }

    // Reads the first column of the question list. A code is the section times 100 plus the
    // subsection's place in it, so 201 is the first subsection of section 2; an unpaired question
    // shows nothing.
    static QStringList Konu(const MySubsectionEditForm* d)
    {
        QStringList out;
        for (int r = 0; r < d->QuestionListView->topLevelItemCount(); ++r)
            out << d->QuestionListView->topLevelItem(r)->text(0);
        return out;
    }

    // A QWidget needs a living application object. Members are built in the order declared and
    // destroyed in reverse, so app_ must stay before owner_.
    test::QtApp app_;
    QWidget owner_;
};

TEST_F(SubsectionDialogTest, PairsByDropAndMenuAndApplyCarriesTheLinks)
{
    Exam* stored = Store();
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    AnswerKey* b = NewAnswerKey();
    b->Section = editor->working()->answerKeys.head->Section;
    b->Set = 2;
    b->Len = 5;
    b->OEs = 1;
    // Zero-based positions in booklet A: B's question 1 is A's question 3, and B's question 4 is
    // A's question 5. B's links must therefore be read as A's entries 2, 1, 0, 4, 3.
    const int order[] = {2, 1, 0, 4, 3};
    std::copy(std::begin(order), std::end(order), b->Order);
    AppendAnswerKey(editor->working(), b);

    MySubsectionEditForm* d = Open(editor);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "[Subsections] (S)");
    // isVisibleTo asks whether the button would show along with the dialog, so the answer does not
    // depend on the dialog being on screen.
    EXPECT_FALSE(d->EditQuestCountBtn->isVisibleTo(d));
    EXPECT_TRUE(d->ApplySubsectionsBtn->isEnabled()); // no subsections at all
    AddTo(d, 0);
    EXPECT_EQ(d->SectionTreeView->topLevelItem(0)->child(0)->text(0), "[new]");
    EXPECT_FALSE(d->ApplySubsectionsBtn->isEnabled()); // a subsection without questions
    EXPECT_TRUE(d->DeleteSubsectionBtn->isEnabled());

    // A drop on an unselected row pairs that row alone.
    SelectQuestions(d, {2});
    // The drop handler finds its row from a point, so the middle of the row's rectangle is passed.
    // The handler is called directly, with the source view as an argument, and no real drag takes
    // place.
    const QPoint row1 = d->QuestionListView->visualItemRect(d->QuestionListView->topLevelItem(1)).center();
    d->QuestionListViewDragDrop(d->SectionTreeView, row1);
    EXPECT_EQ(Konu(d), (QStringList{"", "101", "", "", ""}));
    // A drop on a selected row pairs the selection; from another view nothing.
    SelectQuestions(d, {0, 2});
    const QPoint row0 = d->QuestionListView->visualItemRect(d->QuestionListView->topLevelItem(0)).center();
    d->QuestionListViewDragDrop(d->ExamSectionTreeView, row0);
    EXPECT_EQ(Konu(d), (QStringList{"", "101", "", "", ""}));
    d->SectionTreeView->setCurrentItem(d->SectionTreeView->topLevelItem(0)->child(0));
    SelectQuestions(d, {0, 2});
    d->QuestionListViewDragDrop(d->SectionTreeView, row0);
    EXPECT_EQ(Konu(d), (QStringList{"101", "101", "101", "", ""}));

    // The menu pairs section 2's questions with a subsection there.
    AddTo(d, 1);
    SelectQuestions(d, {3, 4});
    // The popup handler sets which commands are enabled for the present selection. It has to run
    // before trigger(), which does nothing on a disabled action.
    d->QuesListMenuPopup();
    ASSERT_TRUE(d->PairSubsectQuestion->isEnabled());
    d->PairSubsectQuestion->trigger();
    EXPECT_EQ(Konu(d), (QStringList{"101", "101", "101", "201", "201"}));
    // Both subsections have questions now, so the condition that kept the button off is gone.
    EXPECT_TRUE(d->ApplySubsectionsBtn->isEnabled());

    const QTreeWidgetItem* sub = d->ExamSectionTreeView->topLevelItem(0)->child(0);
    EXPECT_EQ(sub->text(0), "[new] [3]");
    EXPECT_EQ(Texts(sub), (QStringList{"Q 1 ( S1 1 )", "Q 2 ( S1 2 )", "Q 3 ( S1 3 )"}));

    // Unpairing from the menu empties the row and recounts.
    SelectQuestions(d, {1});
    d->QuesListMenuPopup();
    ASSERT_TRUE(d->RemovePairingQuestion->isEnabled());
    d->RemovePairingQuestion->trigger();
    EXPECT_EQ(Konu(d), (QStringList{"101", "", "101", "201", "201"}));
    EXPECT_EQ(d->ExamSectionTreeView->topLevelItem(0)->child(0)->text(0), "[new] [2]");

    // Booklet B shows the links through its order; its commands are off.
    d->SetSelect->setCurrentIndex(1);
    // Called by hand, so the test does not rely on which combo box signal the dialog listens to.
    d->SetSelectChange();
    EXPECT_EQ(Konu(d), (QStringList{"101", "", "101", "201", "201"}));
    SelectQuestions(d, {0});
    d->QuesListMenuPopup();
    EXPECT_FALSE(d->PairSubsectQuestion->isEnabled());
    EXPECT_FALSE(d->RemovePairingQuestion->isEnabled());

    d->ApplySubsectionsBtn->click();
    EXPECT_FALSE(d->isVisible());
    Exam* w = editor->working();
    EXPECT_EQ(w->sections.head->subsections.count, 1);
    // The apply copies the keys anew, so booklet B is looked up again.
    const AnswerKey* applied = nullptr;
    for (const AnswerKey* k = w->answerKeys.head; k != nullptr; k = k->next)
        if (k->Set == 2) applied = k;
    ASSERT_NE(applied, nullptr);
    // The links are stored in B's own question order, with 0 for the question that was unpaired.
    EXPECT_EQ(std::vector<int>(applied->Subsects, applied->Subsects + 5), (std::vector<int>{101, 0, 101, 201, 201}));
    EXPECT_TRUE(stored->sections.head->subsections.empty());
}

TEST_F(SubsectionDialogTest, CancelAndTheExamTreeLeaveOrTakeBackPairings)
{
    Exam* stored = Store(true);
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    MySubsectionEditForm* d = Open(editor);
    AddTo(d, 0);
    AddTo(d, 0);
    AddTo(d, 0);
    // Questions 1 and 2 go to the third subsection, code 103, so that the deletion below has a
    // code to renumber.
    d->SectionTreeView->setCurrentItem(d->SectionTreeView->topLevelItem(0)->child(2));
    SelectQuestions(d, {0, 1});
    d->PairSubsectQuestionClick();
    // Deleting the middle one: the third becomes 102 and keeps its questions.
    d->SectionTreeView->setCurrentItem(d->SectionTreeView->topLevelItem(0)->child(1));
    d->DeleteSubsectionBtn->click();
    EXPECT_EQ(Konu(d), (QStringList{"102", "102", "", "", ""}));
    // Renaming: a subsection takes the text, a section keeps its name.
    QTreeWidgetItem* node = d->SectionTreeView->topLevelItem(0)->child(1);
    node->setText(0, QString(120, QChar(u'x')));
    // The new text reaches the dialog's copy through the tree item alone, and 120 letters are cut
    // to 99.
    EXPECT_EQ(d->copy()->sections.head->subsections.tail->Name.size(), 99u);

    // Independent booklet B lists booklet A's questions beside its own.
    d->SetSelect->setCurrentIndex(1);
    d->SetSelectChange();
    const QTreeWidgetItem* sub = d->ExamSectionTreeView->topLevelItem(0)->child(1);
    EXPECT_EQ(Texts(sub), (QStringList{"Q 1 ( S1 1 ) [A: 1 ( S1 1 )]", "Q 2 ( S1 2 ) [A: 2 ( S1 2 )]"}));
    d->SetSelect->setCurrentIndex(0);
    d->SetSelectChange();

    // The exam tree's command unpairs every question under the node.
    d->ExamSectionTreeView->setCurrentItem(d->ExamSectionTreeView->topLevelItem(0)->child(1));
    d->ExamSectionMenuPopup();
    ASSERT_TRUE(d->RemoveExamSectionPairing->isEnabled());
    d->RemoveExamSectionPairing->trigger();
    EXPECT_EQ(Konu(d), (QStringList{"", "", "", "", ""}));

    d->CancelSubsectionsBtn->click();
    // Three subsections were added and one deleted, so the dialog's copy still held two; the
    // working exam must have none of them.
    EXPECT_TRUE(editor->working()->sections.head->subsections.empty());
    EXPECT_EQ(editor->working()->answerKeys.head->SEs, 0);
}

TEST_F(SubsectionDialogTest, TheStandardSetLoadsOnlyWhenConfirmed)
{
    Exam* stored = Store();
    stored->Evaluation = 2;
    // The standard count of the kind: 160 questions in two sections.
    stored->sections.head->NumQS = 80;
    stored->sections.tail->NumQS = 80;
    // The key written by Store covers five questions and has to be replaced to match the 80 + 80
    // set above.
    WriteBookletAKey(stored, std::u16string(160, u'A'));
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    MySubsectionEditForm* d = Open(editor);
    ASSERT_TRUE(d->EditQuestCountBtn->isVisibleTo(d));
    // This subsection shows which way the question went: it survives a refusal and is gone once
    // the standard set replaces everything.
    AddTo(d, 1);
    // The answer is set before the click, because the question is asked and answered inside it.
    dialogs.answer(false);
    d->EditQuestCountBtn->click();
    EXPECT_EQ(d->copy()->sections.tail->subsections.count, 1);
    dialogs.answer(true);
    d->EditQuestCountBtn->click();
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].text, "[m102]");
    // The fixture's set: section 1 as a (2) and b (1), section 2 without.
    EXPECT_EQ(d->SectionTreeView->topLevelItem(0)->text(0), "S1 (2)");
    EXPECT_TRUE(d->copy()->sections.tail->subsections.empty());
    // Subsection a holds questions 1 and 2, b holds question 3, and question 4 is the first
    // without a link.
    EXPECT_EQ(Konu(d).mid(0, 4), (QStringList{"101", "101", "102", ""}));
}

TEST_F(SubsectionDialogTest, OnlyTheQuestionsOwnSectionsSubsectionsAreOffered)
{
    Exam* stored = Store();
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    MySubsectionEditForm* d = Open(editor);
    AddTo(d, 0); // a subsection of section 1 (questions 1 to 3)
    // Questions 3 and 4 lie on both sides of the section border. One question of another section
    // is enough to disable pairing for the whole selection.
    SelectQuestions(d, {2, 3});
    d->QuesListMenuPopup();
    EXPECT_FALSE(d->PairSubsectQuestion->isEnabled());
    SelectQuestions(d, {3});
    d->QuesListMenuPopup();
    EXPECT_FALSE(d->PairSubsectQuestion->isEnabled());
    d->PairSubsectQuestionClick(); // the shortcut pairs nothing either
    const QPoint row4 = d->QuestionListView->visualItemRect(d->QuestionListView->topLevelItem(4)).center();
    d->QuestionListViewDragDrop(d->SectionTreeView, row4);
    EXPECT_EQ(Konu(d), (QStringList{"", "", "", "", ""}));
    SelectQuestions(d, {0, 2});
    d->QuesListMenuPopup();
    EXPECT_TRUE(d->PairSubsectQuestion->isEnabled());
    d->PairSubsectQuestionClick();
    EXPECT_EQ(Konu(d), (QStringList{"101", "", "101", "", ""}));
    // Prepares an answer in case closing the editor asks a question, since no user is there to
    // give one.
    dialogs.answer(false);
    editor->close();
}

} // namespace
} // namespace zembrik
