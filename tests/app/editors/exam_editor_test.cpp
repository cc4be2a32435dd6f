/*
 * Drives the exam editor and its dialogs by keys, clicks and drops, then checks both the widgets
 * and the exam that ends up in the lists. An editor opened through the host edits a working copy;
 * Apply, Create or a Yes on closing writes it to the lists, and a refusal leaves them as they
 * were. The sub-dialogs edit parts of that copy, so they are opened after the key and the counts
 * they build on. The last three tests build dialogs directly on an exam, without an editor.
 */
#include "editor_fixtures.h"
#include "editor_widget_support.h"
#include "editors/booklet_list_model.h"
#include "editors/editor_texts.h"
#include "editors/extra_items.h"
#include "editors/my_essay_edit_form.h"
#include "editors/my_exam_edit_form.h"
#include "editors/my_exam_weights_edit_form.h"
#include "editors/my_fib_edit_form.h"
#include "editors/my_set_edit_form.h"
#include "editors/up_down.h"

#include "app/platform/qt_app.h"
#include "model/database_load.h"
#include "model/database_save.h"
#include "model/exam_lookups.h"
#include "model/store_secrets.h"
#include "platform/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>

namespace zembrik {
namespace {

using test::EditorWindowTest;

// 25 letters: a cancelled question at 6, a numeric fill-in at 7, an open-ended one at 12.
const QString kKey = QStringLiteral("abcde*1abcd3abcdeabcdeabc");

// Keys go in at the cursor, so the text is added to what the field holds. With `enter` false the
// Return is left out, for tests of text that is typed but not taken over yet.
void Type(QLineEdit* edit, const QString& text, bool enter = true)
{
    QTest::keyClicks(edit, text);
    if (enter) QTest::keyClick(edit, Qt::Key_Return);
}

// Selects the old text first, so the first key replaces it. Meant for fields that already show a
// value, such as the section counts.
void Retype(QLineEdit* edit, const QString& text, bool enter = true)
{
    edit->selectAll();
    Type(edit, text, enter);
}

// A QWidget needs an application object, so app_ is declared before owner_: it is built first and
// destroyed last of the two.
class ExamEditorTest : public EditorWindowTest {
protected:
    test::QtApp app_;
    QWidget owner_;
};

// Takes one exam from typing to the database file: three sections of 10, 10 and 5 questions,
// booklet B in reverse order, one fill-in answer and one set of open-ended credits.
TEST_F(ExamEditorTest, CreatesAnExamWithBookletOrdersFillInAndOpenEndedItems)
{
    // Filter 2 shows up as item 1 of the type selector and as MyType 2 in the stored exam.
    host.myExamTypeFilter = 2;
    int filled = 0;
    host.fillMyExamList = [&] { ++filled; };
    MyExamEditForm* editor = OpenNewMyExamEditor(host, &owner_);
    EXPECT_EQ(host.currentExamEditor, editor);
    EXPECT_TRUE(host.examEditorOpen);
    EXPECT_EQ(editor->windowTitle(), "[Editor]");
    EXPECT_EQ(editor->ETypeSelect->currentIndex(), 1);
    // A new exam has nothing stored for Apply to replace, so Apply is still disabled further down,
    // when name, code and key are in and Create has become enabled.
    EXPECT_FALSE(editor->ApplyMyExamBtn->isEnabled());
    EXPECT_FALSE(editor->NewMyExamBtn->isEnabled());
    EXPECT_EQ(editor->NewMyExamBtn->text(), "[Create]");
    EXPECT_EQ(editor->SectionName[0]->text(), "[Sec] 1");

    Type(editor->ExamNameEdit, "Deneme 1");
    Type(editor->ExamCodeEdit, "DN1");
    // Items count from one section up, so item 2 gives three sections: fields 0 to 2 are in use
    // and field 3 is disabled.
    Choose(editor->SectionCount, 2);
    EXPECT_EQ(editor->SectionName[2]->text(), "[Sec] 3");
    EXPECT_FALSE(editor->SectionName[3]->isEnabled());
    // The key first goes to the last section; counts taken over with Enter share it out.
    Type(editor->SetEdits[0], kKey, false);
    EXPECT_EQ(editor->SetEdits[0]->text(), kKey.toUpper());
    EXPECT_EQ(editor->SectionQ[2]->text(), "25");
    Retype(editor->SectionQ[0], "10");
    // The x is not taken into the count: "1x0" becomes 10, and the last section gets 25 - 10 - 10
    // = 5.
    Retype(editor->SectionQ[1], "1x0");
    EXPECT_EQ(editor->SectionQ[1]->text(), "10");
    EXPECT_EQ(editor->SectionQ[2]->text(), "5");
    EXPECT_EQ(editor->TotalQLbl->text(), "25");
    EXPECT_TRUE(editor->NewMyExamBtn->isEnabled());
    EXPECT_FALSE(editor->ApplyMyExamBtn->isEnabled());

    // Booklet B: A's questions dragged in reverse, the first through a real drop event.
    editor->SetEditBtns[0]->click();
    auto* orders = qobject_cast<MySetEditForm*>(editor->subDialog(MyExamEditForm::SetSlot));
    ASSERT_NE(orders, nullptr);
    EXPECT_TRUE(orders->isVisible());
    EXPECT_EQ(orders->windowTitle(), "[Orders] (Deneme 1)");
    EXPECT_EQ(orders->orders().master().size(), 25u);
    // Reads the row count at each call, because the list gets one row shorter with each question
    // moved.
    auto selectLastMasterRow = [&] {
        auto* view = orders->MasterListView;
        view->clearSelection();
        view->selectionModel()->select(view->model()->index(view->model()->rowCount() - 1, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    selectLastMasterRow();
    {
        QMimeData mime;
        mime.setData(BookletListModel::kMimeType, "-1");
        // An item view takes its drag events through its viewport, so the events are sent there
        // and not to the view itself.
        QWidget* target = orders->SlaveListViews[0]->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        // A booklet that is not selected takes nothing.
        QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(orders->SlaveListViews[1]->viewport(), &refused);
        EXPECT_FALSE(refused.isAccepted());
    }
    ASSERT_EQ(orders->orders().booklet(0).size(), 1u);
    // Starts at 1, as the drop has placed one question already. Apply must stay disabled until the
    // 25th is in place, so it is checked before each of the 24 moves left.
    for (int i = 1; i < 25; ++i) {
        EXPECT_FALSE(orders->ApplyMySetBtn->isEnabled());
        selectLastMasterRow();
        orders->SlaveListViewDragDrop(0, -1, -1);
    }
    EXPECT_TRUE(orders->ApplyMySetBtn->isEnabled());
    orders->ApplyMySetBtn->click();
    EXPECT_FALSE(orders->isVisible());
    QString reversed = kKey.toUpper();
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(editor->SetEdits[1]->text(), reversed);

    editor->FibQuestionsEdit->click();
    auto* fib = qobject_cast<MyFibEditForm*>(editor->subDialog(MyExamEditForm::FibSlot));
    ASSERT_NE(fib, nullptr);
    EXPECT_EQ(fib->windowTitle(), "[Fib]");
    EXPECT_EQ(fib->MyFibNoEdit->text(), "7");
    Type(fib->MyFibAnswerEdit, "042", false);
    EXPECT_EQ(fib->MyFibAnswerEdit->text(), "42");

    editor->EssayQuestionsEdit->click();
    auto* essay = qobject_cast<MyEssayEditForm*>(editor->subDialog(MyExamEditForm::EssaySlot));
    ASSERT_NE(essay, nullptr);
    EXPECT_EQ(essay->windowTitle(), "[Essay]");
    EXPECT_EQ(essay->QEdits[2]->text(), "50");
    // Box 2 holds the middle of the default credits 0, 25, 50, 75, 100; with 60 typed over it, the
    // stored item reads 0,25,60,75,100.
    essay->QEdits[2]->selectAll();
    Type(essay->QEdits[2], "60", false);
    Type(essay->QEdits[4], "0", false); // "1000" is refused: the credit stays 100

    editor->NewMyExamBtn->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(host.examEditorOpen);
    EXPECT_FALSE(fib->isVisible());
    EXPECT_FALSE(essay->isVisible());
    EXPECT_EQ(editor->working(), nullptr);
    EXPECT_EQ(filled, 1);

    ASSERT_EQ(lists.MyExams.count, 1);
    const Exam* stored = lists.MyExams.head;
    EXPECT_EQ(host.currentMyExam, stored);
    EXPECT_EQ(stored->EID, 1);
    EXPECT_EQ(lists.NextMyExamId, 2);
    // Section 1 has 10 questions, and the cancelled one at 6 does not count as valid.
    EXPECT_EQ(stored->sections.head->ValidQS, 9);

    // The database file keeps all of it.
    const auto folder = std::filesystem::temp_directory_path() / "zembrik_editor_test";
    std::filesystem::create_directories(folder);
    const auto file = folder / "ZembrikData.xml";
    const StatusSink status = [](const StatusMessage&) {};
    ASSERT_TRUE(SaveDatabaseXml(lists, file, DefaultStoreSecrets(), status));
    ListRegistry loaded;
    ASSERT_TRUE(ReadDatabaseXml(loaded, file, DefaultStoreSecrets(), status));
    std::filesystem::remove_all(folder);

    // The same checks run on the lists in memory and on the ones read back, so a field lost in
    // saving or loading fails in the second pass.
    for (const ListRegistry* r : {&lists, &loaded}) {
        const Exam* e = r->MyExams.head;
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Info.view(), u"Deneme 1");
        EXPECT_EQ(e->ExamName.view(), u"DN1");
        EXPECT_EQ(e->MyType, 2);
        ASSERT_EQ(e->sections.count, 3);
        EXPECT_EQ(e->sections.tail->NumQS, 5);
        ASSERT_EQ(e->answerKeys.count, 2);
        const AnswerKey* b = e->answerKeys.tail;
        EXPECT_EQ(b->Set, 2);
        EXPECT_EQ(b->OEs, 1);
        EXPECT_EQ(toQString(b->Answers), reversed);
        // Order holds A's question numbers from 0, so B's first question is A's number 24 and its
        // last is number 0.
        for (int i = 0; i < 25; ++i) EXPECT_EQ(b->Order[i], 24 - i);
        ASSERT_EQ(e->fibs.count, 1);
        EXPECT_EQ(e->fibs.head->Answer.view(), u"42");
        EXPECT_EQ(e->fibs.head->Type, 1);
        ASSERT_EQ(e->essays.count, 1);
        EXPECT_EQ(e->essays.head->Answer.view(), u"0,25,60,75,100");
        // Question 12 of the key is the second question of section 2, as 12 - 10 = 2.
        EXPECT_EQ(e->essays.head->Section, 2);
        EXPECT_EQ(e->essays.head->Index, 2);
    }
}

// A stored own exam with two sections and booklet B ordered.
Exam* StoreExam(ListRegistry& lists)
{
    auto exam = test::MakeExam({2, 2}, u"ABCD");
    // The smart pointer gives the exam up here; AppendMyExam below puts it into the lists, and the
    // plain pointer returned is for the tests to look at.
    Exam* e = exam.release();
    e->EID = lists.NextMyExamId++;
    e->Info = u"Stored";
    e->ExamName = u"ST";
    e->MyType = 1;
    e->GradeID = 11;
    AnswerKey* b = NewAnswerKey();
    b->Section = 1;
    b->Set = 2;
    b->OEs = 1;
    b->Len = 4;
    // Each place in B names the question of A that stands there, counted from 0: 1, 0, 3, 2 turns
    // ABCD into BADC.
    const int order[] = {1, 0, 3, 2};
    for (int i = 0; i < 4; ++i) b->Order[i] = order[i];
    b->Answers = u"BADC";
    AppendAnswerKey(e, b);
    AppendExamInstance(e, NewExamInstance());
    AppendMyExam(lists, e);
    return e;
}

// The first part leaves the editor by Cancel in one pass and by the close box in the other, since
// both have to ask alike; the second part applies and creates.
TEST_F(ExamEditorTest, EditingAStoredExamReplacesItOnlyOnApply)
{
    Exam* stored = StoreExam(lists);
    host.hasCurrentSchool = true;
    int selected = 0;
    // Counts row selections: the dropped edits must cause none and the one Apply exactly one.
    host.selectMyExamRow = [&](int eid) {
        ++selected;
        return eid == stored->EID;
    };

    for (bool closeBox : {false, true}) {
        MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
        EXPECT_EQ(editor->windowTitle(), "[Editor] (Stored)");
        // GradeID 11 stands at item 8, three lower; choosing item 0 further down therefore stores
        // GradeID 3.
        EXPECT_EQ(editor->GradeSelect->currentIndex(), 8);
        EXPECT_TRUE(editor->ApplyMyExamBtn->isEnabled());
        EXPECT_EQ(editor->SetEdits[1]->text(), "BADC");
        Type(editor->ExamNameEdit, "X");
        Type(editor->SetEdits[0], "E", false);
        // Typed changes are asked about; "Cancel" keeps the editor, "No" drops them.
        const std::size_t asked = dialogs.shown().size();
        for (bool drop : {false, true}) {
            if (drop)
                dialogs.answer(false);
            else
                dialogs.answerCancel();
            if (closeBox)
                editor->close();
            else
                editor->CancelMyExamBtn->click();
            EXPECT_EQ(editor->isVisible(), !drop);
        }
        // One question answered Cancel and one answered No; the stored name and key must be
        // untouched after both.
        ASSERT_EQ(dialogs.shown().size(), asked + 2);
        EXPECT_TRUE(dialogs.shown().back().question);
        EXPECT_EQ(stored->Info.view(), u"Stored");
        EXPECT_EQ(stored->answerKeys.head->Answers.view(), u"ABCD");
        EXPECT_FALSE(host.examEditorOpen);
    }

    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    Type(editor->ExamNameEdit, " 2");
    Choose(editor->GradeSelect, 0);
    editor->ApplyMyExamBtn->click();
    EXPECT_FALSE(editor->isVisible());
    ASSERT_EQ(lists.MyExams.count, 1);
    // Read through the old pointer: Apply changes the stored exam in place, so its id and its
    // instance stay.
    EXPECT_EQ(stored->Info.view(), u"Stored 2");
    EXPECT_EQ(stored->GradeID, 3);
    EXPECT_EQ(stored->instances.count, 1);
    EXPECT_GT(stored->instances.head->LastModified, 0u);
    EXPECT_EQ(selected, 1);
    // B was derived again from A through its stored order.
    EXPECT_EQ(stored->answerKeys.tail->Answers.view(), u"BADC");

    // "Oluştur" on an opened exam adds a second own exam.
    stored->GlobalID = 55;
    editor = OpenMyExamEditor(host, &owner_, stored->EID);
    editor->NewMyExamBtn->click();
    ASSERT_EQ(lists.MyExams.count, 2);
    EXPECT_EQ(lists.MyExams.tail->EID, 2);
    EXPECT_EQ(lists.MyExams.tail->GlobalID, 0);
    EXPECT_EQ(stored->EID, 1);
}

// Set counts booklets from 1, so 2 is B and 4 is D. The result is null when the booklet has no
// key.
const AnswerKey* KeyOf(const Exam* e, int set)
{
    for (const AnswerKey* k = e->answerKeys.head; k != nullptr; k = k->next)
        if (k->Set == set) return k;
    return nullptr;
}

std::vector<int> Counts(const Exam* e)
{
    std::vector<int> out;
    for (const Section* s = e->sections.head; s != nullptr; s = s->next) out.push_back(s->NumQS);
    return out;
}

// The whole array is returned, so unused places are compared too. The numbers go in pairs, the
// first and last section of a session: 1, 1 followed by zeros is one session over section 1 alone.
// Without a session the vector is empty.
std::vector<int> SessionPairs(const Exam* e)
{
    const SsnInfo* s = e->sessions.head;
    return s != nullptr ? std::vector<int>(std::begin(s->Sections), std::end(s->Sections)) : std::vector<int>{};
}

TEST_F(ExamEditorTest, StoredCountsAddUpToTheKeyAndTheSumShowsWhileTyping)
{
    // Three sections, 10 + Enter and 10 + Enter, then 4 in section 1 without Enter.
    MyExamEditForm* editor = OpenNewMyExamEditor(host, &owner_);
    Choose(editor->SectionCount, 2);
    Type(editor->SetEdits[0], kKey, false);
    Retype(editor->SectionQ[0], "10");
    Retype(editor->SectionQ[1], "10");
    EXPECT_EQ(editor->CountSumLbl->text(), "25");
    EXPECT_EQ(editor->CountSumCaption->text(), "[in sections]");
    EXPECT_EQ(editor->CountSumLbl->palette().color(QPalette::WindowText), QColor(Qt::black));
    // Without Enter the key is not spread again: the counts read 4, 10 and 5, which add up to 19.
    Retype(editor->SectionQ[0], "4", false);
    // The mismatch shows beside the key's length, marked as field errors are.
    EXPECT_EQ(editor->TotalQLbl->text(), "25");
    EXPECT_EQ(editor->CountSumLbl->text(), "19");
    EXPECT_EQ(editor->CountSumLbl->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(editor->CountSumLbl->toolTip(), "[mismatch]");
    editor->NewMyExamBtn->click();
    ASSERT_EQ(lists.MyExams.count, 1);
    // Create first takes over the count still being typed, which leaves the last section 25 - 4 -
    // 10 = 11; the sum fits the key again and nothing is refused.
    EXPECT_EQ(Counts(lists.MyExams.tail), (std::vector<int>{4, 10, 11}));
    EXPECT_EQ(lists.MyExams.tail->answerKeys.head->Len, 25);

    // Fewer sections after the key: the key is spread again and the one
    // session covers the sections there are.
    editor = OpenNewMyExamEditor(host, &owner_);
    Choose(editor->SectionCount, 2);
    Type(editor->SetEdits[0], kKey, false);
    Retype(editor->SectionQ[0], "10");
    Retype(editor->SectionQ[1], "10");
    Choose(editor->SectionCount, 0);
    EXPECT_EQ(editor->SectionQ[0]->text(), "25");
    EXPECT_EQ(editor->CountSumLbl->text(), "25");
    editor->NewMyExamBtn->click();
    ASSERT_EQ(lists.MyExams.count, 2);
    EXPECT_EQ(Counts(lists.MyExams.tail), (std::vector<int>{25}));
    EXPECT_EQ(SessionPairs(lists.MyExams.tail), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(ExamEditorTest, AStoredExamWhoseCountsDoNotFitItsKeyIsShownAndRefusedUntilMended)
{
    // As an older store left it: 4 + 10 + 5 against a 25-letter key.
    Exam* stored = test::MakeExam({4, 10, 5}, toU16(kKey.toUpper())).release();
    stored->EID = lists.NextMyExamId++;
    stored->Info = u"Old";
    AppendMyExam(lists, stored);
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    EXPECT_EQ(editor->TotalQLbl->text(), "25");
    EXPECT_EQ(editor->CountSumLbl->text(), "19");
    EXPECT_EQ(editor->CountSumLbl->palette().color(QPalette::WindowText), QColor(Qt::red));
    // No count was typed, so nothing is spread again here, and the exam is refused as it was
    // loaded. The text names the sum 19, the key length 25 and the last section, by its stored
    // name S3.
    editor->ApplyMyExamBtn->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "[sum 19 25 S3]");
    // A refusal warns; it asks nothing to confirm.
    EXPECT_FALSE(dialogs.shown()[0].question);
    EXPECT_EQ(dialogs.shown()[0].caption, "[warn]");
    EXPECT_EQ(editor->focusWidget(), editor->SectionQ[2]);
    EXPECT_EQ(Counts(stored), (std::vector<int>{4, 10, 5}));
    // A count taken over with Enter spreads the key again; then it stores.
    Retype(editor->SectionQ[0], "4");
    EXPECT_EQ(editor->SectionQ[2]->text(), "11");
    editor->ApplyMyExamBtn->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(Counts(stored), (std::vector<int>{4, 10, 11}));
}

TEST_F(ExamEditorTest, ANewExamKeepsTheOneSessionItShows)
{
    MyExamEditForm* editor = OpenNewMyExamEditor(host, &owner_);
    EXPECT_EQ(SessionPairs(editor->working()), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    Type(editor->SetEdits[0], "abcd", false);
    editor->NewMyExamBtn->click();
    ASSERT_EQ(lists.MyExams.count, 1);
    const Exam* stored = lists.MyExams.head;
    EXPECT_EQ(stored->sessions.head->SsnCnt, 0);
    EXPECT_EQ(SessionPairs(stored), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    editor = OpenMyExamEditor(host, &owner_, stored->EID);
    EXPECT_EQ(editor->SessionCnt->currentIndex(), 0);
    EXPECT_EQ(editor->SectS[0]->text(), "1");
    EXPECT_EQ(editor->CountSumLbl->text(), "4");
    // Filling the fields on opening must not count as a change, or closing an untouched exam would
    // ask.
    EXPECT_FALSE(editor->HasUnstoredChanges());
}

TEST_F(ExamEditorTest, EmptySectionsAndIndependentKeysThatDoNotFitAreRefusedByName)
{
    // A 5-letter key over three sections leaves two of them empty.
    MyExamEditForm* editor = OpenNewMyExamEditor(host, &owner_);
    Choose(editor->SectionCount, 2);
    Type(editor->SetEdits[0], "abcde", false);
    // The counts are now 5, 0 and 0; the first empty section, section 2, is the one named and
    // focused.
    Retype(editor->SectionQ[0], "5");
    editor->NewMyExamBtn->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "[empty [Sec] 2]");
    EXPECT_EQ(editor->focusWidget(), editor->SectionQ[1]);
    EXPECT_EQ(lists.MyExams.count, 0);
    dialogs.answer(false);
    editor->close();

    editor = OpenNewMyExamEditor(host, &owner_);
    // The digit at place 3 makes that question open-ended; the keys typed for other booklets must
    // have the same kind there.
    Type(editor->SetEdits[0], "ab3deabcde", false);
    dialogs.answer(true);
    editor->NoRelExists->click();
    Type(editor->SetEdits[1], "ab", false);
    // A booklet key of another length shows red while typed.
    EXPECT_EQ(editor->SetEdits[1]->palette().color(QPalette::Text), QColor(Qt::red));
    // Three tries for booklet B against A's ab3deabcde: too short with 2 letters of 10, then a
    // letter where A has its open-ended question, then a key that fits.
    struct Step {
        int booklet;
        const char* typed;
        const char* refusal; // null: stored
    } steps[] = {
        {2, "ab", "[length B 2 10]"},
        {2, "abcdeabcde", "[kind B 3]"},
        {2, "ed3baedcba", nullptr},
    };
    for (const Step& step : steps) {
        Retype(editor->SetEdits[static_cast<std::size_t>(step.booklet - 1)], step.typed, false);
        const std::size_t before = dialogs.shown().size();
        // The fitting key is not enough at first: D gets a key while C has none, so the store is
        // refused once more, and goes through when C is typed.
        if (step.refusal == nullptr) {
            EXPECT_EQ(editor->SetEdits[1]->palette().color(QPalette::Text), QColor(Qt::black));
            // D typed while C is empty: C is in use and has no key.
            Type(editor->SetEdits[3], "ed3baedcba", false);
            editor->NewMyExamBtn->click();
            ASSERT_EQ(dialogs.shown().size(), before + 1);
            EXPECT_EQ(dialogs.shown().back().text, "[unkeyed C]");
            EXPECT_EQ(editor->focusWidget(), editor->SetEdits[2]);
            Type(editor->SetEdits[2], "ab3deabcde", false);
            editor->NewMyExamBtn->click();
            EXPECT_EQ(dialogs.shown().size(), before + 1);
            continue;
        }
        editor->NewMyExamBtn->click();
        ASSERT_EQ(dialogs.shown().size(), before + 1) << step.typed;
        EXPECT_EQ(dialogs.shown().back().text, step.refusal);
        EXPECT_EQ(editor->focusWidget(), editor->SetEdits[1]);
        EXPECT_EQ(lists.MyExams.count, 0);
    }
    ASSERT_EQ(lists.MyExams.count, 1);
    EXPECT_EQ(KeyOf(lists.MyExams.head, 2)->Answers.view(), u"ED3BAEDCBA");
    EXPECT_EQ(KeyOf(lists.MyExams.head, 4)->Len, 10);
}

TEST_F(ExamEditorTest, ClosingOverChangesAsksAndStoresOnYes)
{
    Exam* stored = StoreExam(lists);
    // Opened and closed untouched: nothing to ask.
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    editor->CancelMyExamBtn->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(dialogs.shown().empty());

    // A typed name not taken over with Enter counts as a change; "Yes" stores it.
    editor = OpenMyExamEditor(host, &owner_, stored->EID);
    Type(editor->ExamNameEdit, " new", false);
    EXPECT_TRUE(editor->HasUnstoredChanges());
    dialogs.answer(true);
    editor->close();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "[unstored]");
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(stored->Info.view(), u"Stored new");
    EXPECT_EQ(lists.MyExams.count, 1);

    // "Yes" on a store that is refused says why and keeps the editor open.
    editor = OpenMyExamEditor(host, &owner_, stored->EID);
    Type(editor->SetEdits[0], "E", false); // B's order no longer fits
    // Yes starts a store; A now has 5 letters and B's order covers 4, so the store is refused and
    // the close is given up.
    dialogs.answer(true);
    editor->CancelMyExamBtn->click();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(dialogs.shown().back().text, "[orders]");
    EXPECT_EQ(stored->answerKeys.head->Answers.view(), u"ABCD");

    // The weights editor asks too; the exam editor closing drops its copy
    // without a second question.
    dialogs.answer(false);
    editor->close();
    EXPECT_FALSE(editor->isVisible());

    // Sections of 3 and 1: equal sections differ from equal questions.
    stored->sections.head->NumQS = 3;
    stored->sections.tail->NumQS = 1;
    for (Section* s = stored->sections.head; s != nullptr; s = s->next) s->ValidQS = 0;
    editor = OpenMyExamEditor(host, &owner_, stored->EID);
    editor->ExamWeightsBtn->click();
    auto* weights = qobject_cast<MyExamWeightsEditForm*>(editor->subDialog(MyExamEditForm::WeightsSlot));
    ASSERT_NE(weights, nullptr);
    weights->AllSectsEqualCheck->click();
    EXPECT_TRUE(weights->HasUnappliedChanges());
    EXPECT_TRUE(weights->ApplyMyWeightsBtn->isEnabled());
    const std::size_t before = dialogs.shown().size();
    dialogs.answerCancel();
    weights->CancelMySetBtn->click();
    EXPECT_TRUE(weights->isVisible());
    dialogs.answer(true);
    weights->close();
    EXPECT_FALSE(weights->isVisible());
    EXPECT_EQ(dialogs.shown().size(), before + 2);
    EXPECT_DOUBLE_EQ(editor->working()->sections.head->Weight, 0.5);
    editor->ExamWeightsBtn->click();
    weights = qobject_cast<MyExamWeightsEditForm*>(editor->subDialog(MyExamEditForm::WeightsSlot));
    weights->AllQsSameCheck->click();
    // Pressing the button again asks the open dialog first; staying keeps it.
    dialogs.answerCancel();
    editor->ExamWeightsBtn->click();
    EXPECT_EQ(editor->subDialog(MyExamEditForm::WeightsSlot), weights);
    EXPECT_TRUE(weights->isVisible());
    dialogs.answer(false); // the exam editor's question; the weights go with it
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(weights->isVisible());
    // Two questions on leaving the weights, one on pressing the button again, one on closing the
    // editor; the weights ask none of their own at the end.
    EXPECT_EQ(dialogs.shown().size(), before + 4);
}

// An item or a sheet's answer at (section, number), of type 1.
template <class Item>
Item* ItemAt(Item* item, int section, int number, std::u16string_view answer)
{
    // Fill-in and open-ended items share these four fields. The item is handed back so that a call
    // can stand inside an Append call; `number` counts from 1 within the section.
    item->Section = section;
    item->Index = number;
    item->Type = 1;
    item->Answer = answer;
    return item;
}

// Sections of 4 and 4 with equal weights, an open-ended item on the sixth
// question and a fill-in one on the eighth, and one read sheet that
// answered the fill-in item.
Exam* StoreExamWithItems(ListRegistry& lists)
{
    // Place 6 of the key is the open-ended 3 and place 8 the fill-in 1; with four questions in
    // section 1 they are numbers 2 and 4 of section 2, as the items below say.
    auto exam = test::MakeExam({4, 4}, u"ABCDE3A1");
    Exam* e = exam.release();
    e->EID = lists.NextMyExamId++;
    e->MyType = 1;
    e->GradeID = 11;
    for (Section* s = e->sections.head; s != nullptr; s = s->next) {
        s->Weight = 0.5;
        s->ValidQS = 4;
    }
    AnswerKey* key = e->answerKeys.head;
    key->QWs = 1;
    // Weights add up to 1 within a section: 4 times 0.25. With a section weight of 0.5, a question
    // weighs 0.125 of the exam.
    for (int i = 0; i < 8; ++i) key->Qweights[i] = 0.25;
    AppendEssayQuestion(e, ItemAt(NewEssay(), 2, 2, u"0,25,50,75,100"));
    AppendFibQuestion(e, ItemAt(NewFib(), 2, 4, u"12"));
    ExamInstance* instance = NewExamInstance();
    AppendExamInstance(e, instance);
    Scan* sheet = NewScan();
    sheet->SID = 1;
    sheet->Set = 1;
    sheet->Answers = u"ABCDEBA_";
    // The sheet's own fill-in answer, tied to its item by section and number, so it has to move
    // whenever the item does.
    AppendScanFib(sheet, ItemAt(NewFib(), 2, 4, u"12"));
    AppendScan(instance, sheet);
    AppendMyExam(lists, e);
    return e;
}

// A question more in section 1: the items stay on their questions of the
// key, the weights fill each section again, and the store asks first, as
// the read sheet's score changes; its fill-in answer moves with its item.
TEST_F(ExamEditorTest, ACountChangeKeepsItemsOnTheirQuestionsSharesTheWeightsAndAsksBeforeRescoring)
{
    Exam* stored = StoreExamWithItems(lists);
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    // Section 2 shrinks to 3. The open-ended question is still the sixth of the key, which makes
    // it 6 - 5 = 1 in section 2, and the fill-in one, the eighth, becomes 8 - 5 = 3.
    Retype(editor->SectionQ[0], "5");
    EXPECT_EQ(editor->SectionQ[1]->text(), "3");
    const Exam* w = editor->working();
    ASSERT_EQ(Counts(w), (std::vector<int>{5, 3}));
    ASSERT_NE(w->essays.head, nullptr);
    EXPECT_EQ(std::pair(w->essays.head->Section, w->essays.head->Index), std::pair(2, 1));
    ASSERT_NE(w->fibs.head, nullptr);
    EXPECT_EQ(std::pair(w->fibs.head->Section, w->fibs.head->Index), std::pair(2, 3));
    // Every question weighs the same as before: 100 / 8 points.
    EXPECT_DOUBLE_EQ(w->sections.head->Weight, 5.0 / 8);
    EXPECT_DOUBLE_EQ(w->sections.tail->Weight, 3.0 / 8);
    const AnswerKey* key = w->answerKeys.head;
    // Within a section the weights add up to 1 again, so section 1 gives 5/8 times 1/5 and section
    // 2 gives 3/8 times 1/3, both 1/8. The small tolerance is for rounding in the division.
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(key->Qweights[i], i < 5 ? 1.0 / 5 : 1.0 / 3, 1e-12) << i;

    // "No" stores nothing and keeps the editor open.
    dialogs.answer(false);
    editor->ApplyMyExamBtn->click();
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_TRUE(dialogs.shown().back().question);
    EXPECT_EQ(dialogs.shown().back().text, "[rescore 1]");
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(Counts(stored), (std::vector<int>{4, 4}));

    const auto revision = stored->instances.head->Revision;
    dialogs.answer(true);
    editor->ApplyMyExamBtn->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(Counts(stored), (std::vector<int>{5, 3}));
    EXPECT_GT(stored->instances.head->Revision, revision); // its statistics are due again
    EXPECT_EQ(std::pair(stored->essays.head->Section, stored->essays.head->Index), std::pair(2, 1));
    const Fib* answer = stored->instances.head->scans.head->fibs.head;
    EXPECT_EQ(std::pair(answer->Section, answer->Index), std::pair(2, 3));
    // The lookup by the item's new place finds the same answer record, so item and answer have
    // moved together.
    EXPECT_EQ(FindScanFibAnswer(stored, stored->instances.head->scans.head, *stored->fibs.head), answer);

    // A store that changes no score asks nothing.
    const std::size_t asked = dialogs.shown().size();
    editor = OpenMyExamEditor(host, &owner_, stored->EID);
    Type(editor->ExamNameEdit, " 2");
    editor->ApplyMyExamBtn->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(dialogs.shown().size(), asked);
}

// Booklet orders built and not applied are asked about when the editor
// closes with nothing of its own changed.
TEST_F(ExamEditorTest, ClosingAsksAboutBookletOrdersNotAppliedYet)
{
    Exam* stored = StoreExam(lists);
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    editor->SetEditBtns[1]->click();
    auto* orders = qobject_cast<MySetEditForm*>(editor->subDialog(MyExamEditForm::SetSlot));
    ASSERT_NE(orders, nullptr);
    // Empties booklet B in the dialog. The two checks after it make sure that the dialog has a
    // change and the editor has none, so the question below can come from the dialog alone.
    orders->ResetSlaveClick(0);
    ASSERT_TRUE(orders->HasUnappliedChanges());
    ASSERT_FALSE(editor->HasUnstoredChanges());

    dialogs.answerCancel();
    editor->close();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown().back().text, "[unstored]");
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(orders->isVisible());

    dialogs.answer(false);
    editor->close();
    EXPECT_EQ(dialogs.shown().size(), 2u);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(stored->answerKeys.tail->Answers.view(), u"BADC");
}

TEST_F(ExamEditorTest, ClosingTheEditorClosesItsDialogs)
{
    Exam* stored = StoreExam(lists);
    // Place 2 is a fill-in question and place 4 an open-ended one, so both dialogs have something
    // to open with. The length stays 4, and B's order still fits.
    WriteBookletAKey(stored, u"A1B3");
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    editor->SetEditBtns[1]->click();
    editor->FibQuestionsEdit->click();
    editor->EssayQuestionsEdit->click();
    QWidget* opened[] = {editor->subDialog(MyExamEditForm::SetSlot), editor->subDialog(MyExamEditForm::FibSlot),
                         editor->subDialog(MyExamEditForm::EssaySlot)};
    for (QWidget* d : opened) {
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->isVisible());
    }
    // A second press replaces the dialog of its kind.
    editor->FibQuestionsEdit->click();
    EXPECT_NE(editor->subDialog(MyExamEditForm::FibSlot), opened[1]);
    dialogs.answer(false); // the fill-in items made for the dialog are dropped
    editor->close();
    // Closing hides the dialogs but leaves them in their slots, so they can still be asked here.
    for (MyExamEditForm::Slot s : {MyExamEditForm::SetSlot, MyExamEditForm::FibSlot, MyExamEditForm::EssaySlot})
        EXPECT_FALSE(editor->subDialog(s)->isVisible());
    EXPECT_EQ(stored->fibs.count, 0); // the dialogs worked on the copy
}

TEST_F(ExamEditorTest, ApplyForAnExamThatWentKeepsTheEdits)
{
    Exam* stored = StoreExam(lists);
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    Type(editor->ExamNameEdit, " kept");
    // The exam goes while its editor is open, and `stored` is not used after this line. The editor
    // holds its own copy, so the typed name survives.
    RemoveMyExam(lists, stored);
    editor->ApplyMyExamBtn->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "[gone]");
    EXPECT_TRUE(editor->isVisible());
    // With nothing left to replace, Apply is disabled; Create still stores the edits as an exam of
    // its own.
    EXPECT_FALSE(editor->ApplyMyExamBtn->isEnabled());
    editor->NewMyExamBtn->click();
    ASSERT_EQ(lists.MyExams.count, 1);
    EXPECT_EQ(lists.MyExams.head->Info.view(), u"Stored kept");
}

TEST_F(ExamEditorTest, RefusedStoresSayWhyAndStoreNothing)
{
    Exam* stored = StoreExam(lists);
    // A grew after B was ordered: B's order no longer fits.
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    Type(editor->SetEdits[0], "E", false);
    // The refusal opens the orders dialog by itself, with its Apply disabled, since the fifth
    // question of A has no place in B yet.
    editor->NewMyExamBtn->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "[orders]");
    auto* orders = qobject_cast<MySetEditForm*>(editor->subDialog(MyExamEditForm::SetSlot));
    ASSERT_NE(orders, nullptr);
    EXPECT_TRUE(orders->isVisible());
    EXPECT_FALSE(orders->ApplyMySetBtn->isEnabled());
    EXPECT_EQ(lists.MyExams.count, 1);
    dialogs.answer(false);
    editor->close();

    // A section of more than 160 questions is named.
    editor = OpenNewMyExamEditor(host, &owner_);
    Choose(editor->SectionCount, 1);
    // 170 questions over two sections: 161 in the first is one over the limit and leaves 9 for the
    // second.
    Type(editor->SetEdits[0], QString(170, QChar(u'a')), false);
    Type(editor->SectionQ[0], "161");
    EXPECT_EQ(editor->SectionQ[1]->text(), "9");
    editor->NewMyExamBtn->click();
    ASSERT_EQ(dialogs.shown().size(), 3u);
    EXPECT_EQ(dialogs.shown()[2].text, "[long [Sec] 1]");
    EXPECT_EQ(lists.MyExams.count, 1);

    // The evaluation kind needs its section count; kind 2 wants four.
    Choose(editor->EvalSelect, 2);
    EXPECT_EQ(editor->working()->Evaluation, 2);
    editor->NewMyExamBtn->click();
    EXPECT_EQ(dialogs.shown().back().text, "[m95]");
    EXPECT_EQ(lists.MyExams.count, 1);
}

TEST_F(ExamEditorTest, EvaluationItemsSkipHiddenKinds)
{
    MyExamEditForm* editor = OpenNewMyExamEditor(host, &owner_);
    EXPECT_EQ(editor->EvalSelect->count(), 12);
    // After the hidden kind an item stands one place lower: item 8 is kind 9 and item 11 is kind
    // 12, while the items before it match their kinds.
    Choose(editor->EvalSelect, 8);
    EXPECT_EQ(editor->working()->Evaluation, 9);
    Choose(editor->EvalSelect, 11);
    EXPECT_EQ(editor->working()->Evaluation, 12);
    EXPECT_FALSE(editor->WS[0]->isHidden());
    Choose(editor->EvalSelect, 0);
    EXPECT_TRUE(editor->WS[0]->isHidden());
    editor->close();

    Exam* stored = StoreExam(lists);
    stored->Evaluation = 9;
    editor = OpenMyExamEditor(host, &owner_, stored->EID);
    EXPECT_EQ(editor->EvalSelect->currentIndex(), 8);
    editor->close();

    // "Düzenle" without a current own exam opens a new one.
    editor = OpenMyExamEditor(host, &owner_, 0);
    EXPECT_EQ(editor->windowTitle(), "[Editor]");
    EXPECT_FALSE(editor->ApplyMyExamBtn->isEnabled());
    EXPECT_EQ(editor->working()->EID, 0);
}

TEST_F(ExamEditorTest, IndependentKeysAreAskedForAndTyped)
{
    Exam* stored = StoreExam(lists);
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    // No undoes the switch: the old mode is checked again, both keys stay, and focus moves to the
    // Apply button.
    dialogs.answer(false);
    editor->NoRelExists->click();
    EXPECT_EQ(dialogs.shown().back().text, "[m58]");
    EXPECT_TRUE(editor->RelExists->isChecked());
    EXPECT_EQ(editor->working()->answerKeys.count, 2);
    EXPECT_EQ(editor->focusWidget(), editor->ApplyMyExamBtn);

    dialogs.answer(true);
    // Yes drops B's key and lets it be typed; the button for its order is hidden, as independent
    // keys have none.
    editor->NoRelExists->click();
    EXPECT_EQ(editor->working()->SUC, 1);
    EXPECT_EQ(editor->working()->answerKeys.count, 1);
    EXPECT_TRUE(editor->SetEdits[1]->text().isEmpty());
    EXPECT_FALSE(editor->SetEdits[1]->isReadOnly());
    EXPECT_TRUE(editor->SetEditBtns[0]->isHidden());
    // Letters are raised to capitals and the star is left out, so "db*" gives DB.
    Type(editor->SetEdits[1], "db*", false);
    EXPECT_EQ(editor->SetEdits[1]->text(), "DB");
    EXPECT_EQ(editor->working()->answerKeys.tail->Answers.view(), u"DB");

    // Back to relation mode without a question: B's typed key goes.
    editor->RelExists->click();
    EXPECT_EQ(editor->working()->SUC, 0);
    EXPECT_EQ(editor->working()->answerKeys.count, 1);
    EXPECT_EQ(dialogs.shown().size(), 2u);
}

TEST_F(ExamEditorTest, SessionsFollowTheLayoutAndTypedNumbers)
{
    MyExamEditForm* editor = OpenNewMyExamEditor(host, &owner_);
    Choose(editor->SectionCount, 4);
    // Five sections in two sessions: the first covers sections 1 to 3 and the second starts at 4.
    // Sections[1] is the end of the first session.
    Choose(editor->SessionCnt, 1);
    const SsnInfo* s = editor->working()->sessions.head;
    EXPECT_EQ(s->SsnCnt, 3);
    EXPECT_EQ(s->Sections[1], 3);
    EXPECT_EQ(editor->SectS[2]->text(), "1");
    // The first and the last section are fixed, as they must belong to the first and the last
    // session.
    EXPECT_FALSE(editor->SectS[0]->isEnabled());
    EXPECT_FALSE(editor->SectS[4]->isEnabled());
    // Section 3 moves to session 2, so the first session now ends at section 2 and the second
    // starts at 3.
    Retype(editor->SectS[2], "2", false);
    EXPECT_EQ(s->Sections[1], 2);
    EXPECT_EQ(s->Sections[2], 3);
    // After a "2" only a "2" may follow; an emptied field is refused and the layout shown again.
    Retype(editor->SectS[3], "1", false);
    EXPECT_EQ(editor->SectS[3]->text(), "");
    // This call counts fields from 1, so 4 is SectS[3].
    editor->SectSChange(4); // the emptied field checked again

    EXPECT_EQ(editor->SectS[3]->text(), "2");
    EXPECT_EQ(s->Sections[1], 2);

    // Seven sections cannot each be a session of their own.
    Choose(editor->SectionCount, 6);
    Choose(editor->SessionCnt, 3);
    EXPECT_EQ(editor->SessionCnt->currentIndex(), 1);
    EXPECT_EQ(editor->working()->sessions.head->SsnCnt, 3);
}

TEST_F(ExamEditorTest, FillInAndOpenEndedButtonsWithoutSuchQuestionsSaySo)
{
    MyExamEditForm* editor = OpenNewMyExamEditor(host, &owner_);
    // A key of letters alone holds no digit, so neither dialog has a question to show and a
    // message takes its place.
    Type(editor->SetEdits[0], "ABC", false);
    editor->FibQuestionsEdit->click();
    editor->EssayQuestionsEdit->click();
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].text, "[m106]");
    EXPECT_EQ(dialogs.shown()[1].text, "[m108]");
    EXPECT_EQ(editor->subDialog(MyExamEditForm::FibSlot), nullptr);
}

// One section of a numeric fill-in, a verbal fill-in and an open-ended
// question, the first of each kind holding `fib` and `essay`.
ExamPtr ExamWithExtraItems(std::u16string_view fib, std::u16string_view essay)
{
    auto exam = test::MakeExam({3}, u"123");
    // Makes the items out of the key's digits: 1 and 2 give the two fill-in items in that order, 3
    // the open-ended one. The lists have no head to write to before this.
    SyncFibQuestions(exam.get());
    SyncEssayQuestions(exam.get());
    exam->fibs.head->Answer.assign(fib);
    exam->essays.head->Answer.assign(essay);
    return exam;
}

TEST_F(ExamEditorTest, DialogsShowTheStoredValueWhenAnEmptiedBoxIsLeft)
{
    auto exam = ExamWithExtraItems(u"12", u"1,2,3,4,5,6");
    MyFibEditForm fib(&owner_, exam.get());
    fib.show();
    fib.MyFibAnswerEdit->setFocus();
    QTest::keyClick(fib.MyFibAnswerEdit, Qt::Key_Backspace);
    // The second key empties the box. An empty text is not stored, so the answer stays at "1", the
    // last text that was one.
    QTest::keyClick(fib.MyFibAnswerEdit, Qt::Key_Backspace);
    EXPECT_EQ(exam->fibs.head->Answer.view(), u"1");
    fib.NavigateFibsBtn->press(true);
    EXPECT_EQ(fib.current(), exam->fibs.tail);
    EXPECT_TRUE(fib.CapitalLetterWarning->isVisible());
    fib.NavigateFibsBtn->press(true); // past the end: nothing new
    EXPECT_EQ(fib.current(), exam->fibs.tail);
    fib.NavigateFibsBtn->press(false);
    EXPECT_EQ(fib.MyFibAnswerEdit->text(), "1");

    MyEssayEditForm essay(&owner_, exam.get());
    essay.show();
    essay.activateWindow();
    // Focus changes reach the boxes only in an active window, and leaving a box is what this part
    // tests.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&essay));
    EXPECT_EQ(essay.QEdits[4]->text(), "5");
    essay.QEdits[0]->setFocus();
    essay.QEdits[0]->selectAll();
    QTest::keyClick(essay.QEdits[0], Qt::Key_Backspace);
    // Emptying a box stores nothing; even the sixth value, which has no box, is still there.
    EXPECT_EQ(exam->essays.head->Answer.view(), u"1,2,3,4,5,6");
    essay.QEdits[1]->setFocus();
    EXPECT_EQ(essay.QEdits[0]->text(), "1");
    Type(essay.QEdits[1], "9", false);
    // The 9 follows the 2 in its box. This store writes the five boxes, so the sixth value goes.
    EXPECT_EQ(exam->essays.head->Answer.view(), u"1,29,3,4,5");
    essay.ResetToEABtn->click();
    EXPECT_EQ(exam->essays.head->Answer.view(), kDefaultEssayCredits);
}

TEST_F(ExamEditorTest, TextsThatAreNoAnswerOrCreditAreRefusedAloudAndKeptAsTyped)
{
    auto exam = ExamWithExtraItems(u"5", u"0,25,50,75,100");

    MyFibEditForm fib(&owner_, exam.get());
    fib.show();
    fib.MyFibAnswerEdit->setFocus();
    fib.MyFibAnswerEdit->selectAll();
    // Typed a key at a time, as a user does.
    QTest::keyClicks(fib.MyFibAnswerEdit, "-4.2a7");
    EXPECT_EQ(fib.MyFibAnswerEdit->text(), "-4.2a7");
    EXPECT_EQ(exam->fibs.head->Answer.view(), u"5") << "nothing of a refused text is stored";
    EXPECT_TRUE(fib.AnswerRefusedLabel->isVisible());
    EXPECT_EQ(fib.AnswerRefusedLabel->text(), "[digits]");
    fib.ApplyMyFibBtn->click();
    EXPECT_TRUE(fib.isVisible()) << "Apply waits while the answer is refused";
    fib.MyFibAnswerEdit->selectAll();
    QTest::keyClicks(fib.MyFibAnswerEdit, "427");
    EXPECT_EQ(exam->fibs.head->Answer.view(), u"427");
    EXPECT_FALSE(fib.AnswerRefusedLabel->isVisible());
    // The verbal item: a lower-case letter is refused, not dropped.
    fib.NavigateFibsBtn->press(true);
    ASSERT_EQ(fib.current(), exam->fibs.tail);
    fib.MyFibAnswerEdit->setFocus();
    // E and EV are answers and are stored on the way; EVe is not, so EV remains.
    QTest::keyClicks(fib.MyFibAnswerEdit, "EVe");
    EXPECT_EQ(fib.MyFibAnswerEdit->text(), "EVe");
    EXPECT_EQ(exam->fibs.tail->Answer.view(), u"EV");
    EXPECT_EQ(fib.AnswerRefusedLabel->text(), "[letters]");
    fib.ApplyMyFibBtn->click();
    EXPECT_TRUE(fib.isVisible());
    QTest::keyClick(fib.MyFibAnswerEdit, Qt::Key_Backspace);
    EXPECT_FALSE(fib.AnswerRefusedLabel->isVisible());
    fib.ApplyMyFibBtn->click();
    EXPECT_FALSE(fib.isVisible());

    MyEssayEditForm essay(&owner_, exam.get());
    essay.show();
    // Each key is checked as it comes: "15" is a credit and stands, "150"
    // is none; "-" and "-5" are none.
    struct Case {
        int box;
        const char* typed;
        std::u16string_view stored;
    } refused[] = {{0, "150", u"15,25,50,75,100"}, {1, "-5", u"15,25,50,75,100"}};
    // Box 0 passes through 1 and 15, both stored, before 150 is refused. Box 1 is refused from its
    // first key and keeps 25.
    for (const Case& c : refused) {
        QLineEdit* box = essay.QEdits[static_cast<std::size_t>(c.box)];
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, c.typed);
        EXPECT_EQ(box->text(), c.typed);
        EXPECT_EQ(exam->essays.head->Answer.view(), c.stored) << c.typed;
        EXPECT_TRUE(essay.CreditRefusedLabel->isVisible()) << c.typed;
        EXPECT_EQ(essay.CreditRefusedLabel->text(), "[credit]");
    }
    essay.ApplyMyEssayBtn->click();
    EXPECT_TRUE(essay.isVisible());
    // The reason stays while one box is still refused.
    essay.QEdits[0]->selectAll();
    QTest::keyClicks(essay.QEdits[0], "15");
    EXPECT_TRUE(essay.CreditRefusedLabel->isVisible());
    // Box 1 is the last one refused. Its 5 is less than the 15 before it and is stored all the
    // same: the credits do not have to rise.
    essay.QEdits[1]->selectAll();
    QTest::keyClicks(essay.QEdits[1], "5");
    EXPECT_FALSE(essay.CreditRefusedLabel->isVisible());
    EXPECT_EQ(exam->essays.head->Answer.view(), u"15,5,50,75,100");
    essay.ApplyMyEssayBtn->click();
    EXPECT_FALSE(essay.isVisible());
}

TEST_F(ExamEditorTest, BookletOrdersAreBuiltFromTheKeyboardTooAndCancelWritesNothing)
{
    auto exam = test::MakeExam({3}, u"ABC");
    // Collects what the form would write into the editor's booklet fields; it must still be empty
    // after Cancel.
    std::vector<std::pair<int, std::u16string>> fields;
    MySetEditForm form(&owner_, exam.get(), [&](int set, const std::u16string& l) { fields.emplace_back(set, l); });
    form.show();
    auto select = [](BookletListView* view, int row) {
        view->clearSelection();
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    // Right and Return both move the selected question to the booklet, so it gets question 3 and
    // then question 1.
    select(form.MasterListView, 2);
    QTest::keyClick(form.MasterListView, Qt::Key_Right);
    select(form.MasterListView, 0);
    QTest::keyClick(form.MasterListView, Qt::Key_Return);
    EXPECT_EQ(form.orders().booklet(0).size(), 2u);
    // Row 0 is question 3; deleting it sends it back to A's list, which then holds 2 and 3 again.
    select(form.SlaveListViews[0], 0);
    QTest::keyClick(form.SlaveListViews[0], Qt::Key_Delete);
    ASSERT_EQ(form.orders().booklet(0).size(), 1u);
    EXPECT_EQ(form.orders().booklet(0)[0].number, 1);
    EXPECT_EQ(form.orders().master().size(), 2u);

    form.ResetSlaveClick(0);
    EXPECT_TRUE(form.orders().booklet(0).empty());
    EXPECT_EQ(form.orders().master().size(), 3u);
    form.CancelMySetBtn->click();
    // Nothing reached the editor's fields or the exam, which still has A's key alone.
    EXPECT_TRUE(fields.empty());
    EXPECT_EQ(exam->answerKeys.count, 1);
}

} // namespace
} // namespace zembrik
