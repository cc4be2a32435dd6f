// An exam made from nothing in the real editor window, with every part the
// editor and its dialogs can give it, stored, written to the database file,
// read back and opened again; then two sheets of it (booklets A and B) are
// scored and compared with figures worked out by hand.

#include "editor_widget_support.h"
#include "editors/booklet_list_model.h"
#include "editors/editor_close_question.h"
#include "editors/my_essay_edit_form.h"
#include "editors/my_exam_edit_form.h"
#include "editors/my_exam_weights_edit_form.h"
#include "editors/my_fib_edit_form.h"
#include "editors/my_set_edit_form.h"
#include "editors/my_subsection_edit_form.h"
#include "editors/my_topic_edit_form.h"

#include "app/platform/qt_app.h"
#include "editor_topic_tree.h"
#include "model/database_load.h"
#include "model/database_save.h"
#include "model/store_secrets.h"
#include "scoring/instance_evaluation.h"
#include "support/temp_dir.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <vector>

namespace zembrik {
namespace {

// Selecting the whole text first makes the typed keys replace the old contents instead of being
// added to them. Return is optional: with enter false the text gets only its key strokes, and a
// later click or field has to pick it up.
void Type(QLineEdit* edit, const QString& text, bool enter = true)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
    if (enter) QTest::keyClick(edit, Qt::Key_Return);
}

// Walks the exam's linked list of keys and returns the first whose Set matches, or null if there
// is none. Sets are numbered from 1, so 1 is booklet A and 2 is booklet B.
const AnswerKey* KeyOf(const Exam* e, int set)
{
    for (const AnswerKey* k = e->answerKeys.head; k != nullptr; k = k->next)
        if (k->Set == set) return k;
    return nullptr;
}

// Null means that the result row has no cell for the topic, an outcome the test also expects once,
// for topic 4 in section 2.
const EvalTopic* TopicCell(const EvalSect* r, int topicId)
{
    for (const EvalTopic* t = r->topics.head; t != nullptr; t = t->next)
        if (t->TopicID == topicId) return t;
    return nullptr;
}

// Copies a plain array into a vector so that a whole row can be compared in one check. The array
// must hold at least n values.
std::vector<int> Ints(const int* values, int n) { return std::vector<int>(values, values + n); }

// Booklet A: q3 cancelled, q6 a numeric fill-in, q10 open-ended; three
// sections of four.
const QString kKeyA = QStringLiteral("ab*dc1dea3bc");
// Booklet B holds each section's questions in reverse.
const std::vector<int> kOrderB = {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8};
// Orders are zero-based: entry p is the booklet A question printed at position p. Booklet C keeps
// A's order.
const std::vector<int> kOrderC = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// Booklet D reverses the whole exam, so questions cross section borders: its first position holds
// question 12, which is in section 3 of booklet A.
const std::vector<int> kOrderD = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};

// The fixture adds a topic tree to the editor window set-up, since topics are given to questions
// later, and holds the steps that build the exam.
class ExamRoundTripTest : public test::EditorWindowTest {
protected:
    // The base set-up runs first; then the tree goes into the lists and the host is told which
    // tree is current.
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        test::AddCurriculumTree(lists);
        host.currentTopicTreeId = [] { return test::kCurriculumTreeId; };
    }
    void TearDown() override
    {
        EditorWindowTest::TearDown();
        ClearTopicTrees(lists);
    }

    // Booklet b's ordering, dragged in A number by A number.
    static void BuildOrder(MySetEditForm* orders, int b, const std::vector<int>& order)
    {
        // Here b counts from 0 for booklet B, while the stored keys count from 1 for booklet A, so
        // b = 0 ends up as Set 2.
        orders->SlaveSels[static_cast<std::size_t>(b)]->click();
        for (int q : order) {
            const auto& master = orders->orders().master();
            // The row is looked up by question number on each pass, so the drag does not depend on
            // where the question stands in the master list. Numbers there start at 1, hence q + 1.
            int row = -1;
            for (std::size_t i = 0; i < master.size(); ++i)
                if (master[i].number == q + 1) row = static_cast<int>(i);
            ASSERT_GE(row, 0);
            auto* view = orders->MasterListView;
            // Each drag carries the selected rows, so the selection is emptied first and then
            // holds just the one question.
            view->clearSelection();
            view->selectionModel()->select(view->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            orders->SlaveListViewDragDrop(b, -1, -1);
        }
    }

    // Every part made through the editor and its dialogs.
    void MakeExamInTheEditor()
    {
        MyExamEditForm* editor = OpenNewMyExamEditor(host, &owner_);
        Type(editor->ExamNameEdit, "Deneme 5");
        Type(editor->ExamCodeEdit, "DN5");
        // Choose takes a list index, not the stored value. Index 2 is stored as type 3, index 7
        // here as grade 10, index 3 as four wrongs per right answer, and index 2 of the section
        // count as three sections.
        Choose(editor->ETypeSelect, 2);
        Choose(editor->GradeSelect, 7);
        Choose(editor->NoWrongsPerTrue, 3);
        Choose(editor->SectionCount, 2);
        const char* names[] = {"Turkce", "Matematik", "Fen"};
        for (std::size_t i = 0; i < 3; ++i) Type(editor->SectionName[i], names[i]);
        // The key is typed in lower case and read back in upper case. Its twelve characters also
        // fix the number of questions, which the section sizes below must add up to.
        Type(editor->SetEdits[0], kKeyA, false);
        Type(editor->SectionQ[0], "4");
        Type(editor->SectionQ[1], "4");
        // Nobody types the last section's size: 12 questions less 4 and 4 leave 4.
        EXPECT_EQ(editor->SectionQ[2]->text(), "4");
        Choose(editor->SessionCnt, 1);
        EXPECT_EQ(editor->SectS[2]->text(), "2");

        editor->SetEditBtns[0]->click();
        // The cast gives null if the slot holds no dialog of this type, so the check after it
        // guards each use that follows. The other dialogs below are fetched in the same way.
        auto* orders = qobject_cast<MySetEditForm*>(editor->subDialog(MyExamEditForm::SetSlot));
        ASSERT_NE(orders, nullptr);
        // The orders are set before weights, subsections and topics. Those are entered later for
        // booklet A's questions and are still expected at the right positions of B, C and D.
        BuildOrder(orders, 0, kOrderB);
        BuildOrder(orders, 1, kOrderC);
        BuildOrder(orders, 2, kOrderD);
        ASSERT_TRUE(orders->ApplyMySetBtn->isEnabled());
        orders->ApplyMySetBtn->click();
        // Booklet B's key follows from A's: its first four positions take questions 4, 3, 2, 1, so
        // AB*D becomes D*BA.
        EXPECT_EQ(editor->SetEdits[1]->text(), "D*BAED1CCB3A");

        editor->FibQuestionsEdit->click();
        auto* fib = qobject_cast<MyFibEditForm*>(editor->subDialog(MyExamEditForm::FibSlot));
        ASSERT_NE(fib, nullptr);
        Type(fib->MyFibAnswerEdit, "42", false);
        fib->ApplyMyFibBtn->click();
        editor->EssayQuestionsEdit->click();
        auto* essay = qobject_cast<MyEssayEditForm*>(editor->subDialog(MyExamEditForm::EssaySlot));
        ASSERT_NE(essay, nullptr);
        // Replaces the third of the five percentages, the one for answer C. The stored text
        // becomes 0,25,60,75,100, and the sheets later answer C to earn 60 %.
        Type(essay->QEdits[2], "60", false);
        essay->ApplyMyEssayBtn->click();

        editor->ExamWeightsBtn->click();
        auto* weights = qobject_cast<MyExamWeightsEditForm*>(editor->subDialog(MyExamEditForm::WeightsSlot));
        ASSERT_NE(weights, nullptr);
        // Equal sections give each a weight of one third, whatever number of valid questions it
        // has.
        weights->AllSectsEqualCheck->click();
        ASSERT_TRUE(weights->ApplyMyWeightsBtn->isEnabled());
        weights->ApplyMyWeightsBtn->click();

        editor->ExamSubsectionsBtn->click();
        auto* subs = qobject_cast<MySubsectionEditForm*>(editor->subDialog(MyExamEditForm::SubsectionSlot));
        ASSERT_NE(subs, nullptr);
        for (int s : {0, 1}) {
            subs->SectionTreeView->setCurrentItem(subs->SectionTreeView->topLevelItem(s));
            subs->EnterSubsectionBtn->click();
            // Entering a subsection leaves an editor open on the new tree item; closing it keeps
            // the name it came with.
            subs->SectionTreeView->closePersistentEditor(subs->SectionTreeView->currentItem());
            subs->QuestionListView->clearSelection();
            // Question rows count through the whole exam, not within a section: rows 4 and 6 are
            // questions 5 and 7, both in section 2.
            for (int r : s == 0 ? std::vector<int>{0, 1} : std::vector<int>{4, 6})
                subs->QuestionListView->topLevelItem(r)->setSelected(true);
            subs->PairSubsectQuestionClick();
        }
        ASSERT_TRUE(subs->ApplySubsectionsBtn->isEnabled());
        subs->ApplySubsectionsBtn->click();

        editor->ExamTopicsBtn->click();
        auto* topics = qobject_cast<MyTopicEditForm*>(editor->subDialog(MyExamEditForm::TopicSlot));
        ASSERT_NE(topics, nullptr);
        // Rows are zero-based: questions 1 and 2 get topic 4, questions 9 and 10 get topic 7. The
        // others stay at topic 0.
        for (int row : {0, 1}) topics->QuestionListViewEdited(row, QStringLiteral("4"));
        for (int row : {8, 9}) topics->QuestionListViewEdited(row, QStringLiteral("7"));
        topics->ApplyMyTopicsBtn->click();

        EXPECT_EQ(editor->CountSumLbl->text(), "12");
        // This click stores the exam and closes the window. The next checks expect it hidden and
        // no message box shown on the way; the box's text is read only if that last check fails,
        // so the list is not empty then.
        editor->NewMyExamBtn->click();
        EXPECT_FALSE(editor->isVisible());
        EXPECT_TRUE(dialogs.shown().empty()) << dialogs.shown().front().text.toStdString();
    }

    // Declared before the widget because Qt needs an application object before any widget exists,
    // and members are destroyed in reverse order.
    test::QtApp app_;
    QWidget owner_;
};

// Run on the stored exam and again on the one read from the file, so both must meet the same
// figures. A failed ASSERT leaves this function only, not the test that called it.
void ExpectTheMadeExam(const Exam* e)
{
    EXPECT_EQ(e->Info.view(), u"Deneme 5");
    EXPECT_EQ(e->ExamName.view(), u"DN5");
    EXPECT_EQ(e->MyType, 3);
    EXPECT_EQ(e->GradeID, 10);
    EXPECT_EQ(e->NumWPT, 4);
    EXPECT_EQ(e->Evaluation, 0);
    EXPECT_EQ(e->SUC, 0);
    // The count is checked first because the loop below uses its counter to index the three names.
    ASSERT_EQ(e->sections.count, 3);
    const char16_t* names[] = {u"Turkce", u"Matematik", u"Fen"};
    int i = 0;
    for (const Section* s = e->sections.head; s != nullptr; s = s->next, ++i) {
        EXPECT_EQ(s->SectionID, i + 1);
        EXPECT_EQ(s->Name.view(), names[i]);
        EXPECT_EQ(s->NumQS, 4);
        EXPECT_NEAR(s->Weight, 1.0 / 3, 1e-6);
    }
    ASSERT_EQ(e->sessions.count, 1);
    EXPECT_EQ(e->sessions.head->SsnCnt, 3);
    EXPECT_EQ(Ints(e->sessions.head->Sections, 4), (std::vector<int>{1, 2, 3, 3}));

    const AnswerKey* a = KeyOf(e, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Answers.view(), u"AB*DC1DEA3BC");
    EXPECT_EQ(Ints(a->Topics, 12), (std::vector<int>{4, 4, 0, 0, 0, 0, 0, 0, 7, 7, 0, 0}));
    EXPECT_EQ(Ints(a->Subsects, 12), (std::vector<int>{101, 101, 0, 0, 201, 0, 201, 0, 0, 0, 0, 0}));
    const double third = 1.0 / 3, quarter = 0.25;
    // Weights within a section add up to 1. Question 3 is cancelled and weighs 0, so the other
    // three in section 1 carry a third each, against a quarter in the full sections.
    const std::vector<double> weightsA = {third,   third,   0,       third,   quarter, quarter,
                                          quarter, quarter, quarter, quarter, quarter, quarter};
    for (int p = 0; p < 12; ++p) EXPECT_NEAR(a->Qweights[p], weightsA[static_cast<std::size_t>(p)], 1e-6) << p;
    struct Booklet {
        int set;
        const std::vector<int>& order;
    } booklets[] = {{2, kOrderB}, {3, kOrderC}, {4, kOrderD}};
    for (const Booklet& b : booklets) {
        const AnswerKey* k = KeyOf(e, b.set);
        ASSERT_NE(k, nullptr) << b.set;
        EXPECT_EQ(k->OEs, 1);
        EXPECT_EQ(Ints(k->Order, 12), b.order) << b.set;
        for (int p = 0; p < 12; ++p) {
            // Position p of this booklet must carry everything question q has in booklet A. In
            // booklet B, position 4 holds question index 7, so its answer is E.
            const int q = b.order[static_cast<std::size_t>(p)];
            EXPECT_EQ(k->Answers.view()[static_cast<std::size_t>(p)], a->Answers.view()[static_cast<std::size_t>(q)]);
            EXPECT_EQ(k->Topics[p], a->Topics[q]) << b.set << " " << p;
            EXPECT_EQ(k->Subsects[p], a->Subsects[q]) << b.set << " " << p;
            EXPECT_NEAR(k->Qweights[p], a->Qweights[q], 1e-6) << b.set << " " << p;
        }
    }
    ASSERT_EQ(e->fibs.count, 1);
    // Section and Index both start at 1: question 6 is the second question of section 2, and
    // question 10 below is the second of section 3.
    EXPECT_EQ(e->fibs.head->Section, 2);
    EXPECT_EQ(e->fibs.head->Index, 2);
    EXPECT_EQ(e->fibs.head->Answer.view(), u"42");
    ASSERT_EQ(e->essays.count, 1);
    EXPECT_EQ(e->essays.head->Section, 3);
    EXPECT_EQ(e->essays.head->Index, 2);
    EXPECT_EQ(e->essays.head->Answer.view(), u"0,25,60,75,100");
    const Section* first = e->sections.head;
    ASSERT_EQ(first->subsections.count, 1);
    EXPECT_EQ(first->subsections.head->ID, 101);
    EXPECT_EQ(first->subsections.head->NumQS, 2);
    ASSERT_EQ(first->next->subsections.count, 1);
    EXPECT_EQ(first->next->subsections.head->ID, 201);
}

TEST_F(ExamRoundTripTest, AnExamMadeInTheEditorSurvivesStoreFileAndReopeningAndScoresAsWorkedOut)
{
    MakeExamInTheEditor();
    // This also stops the test if building the exam broke off early, since a failed ASSERT in the
    // helper returns only to here.
    ASSERT_EQ(lists.MyExams.count, 1);
    Exam* stored = lists.MyExams.head;
    ExpectTheMadeExam(stored);

    // The database file keeps every field.
    test::TempWorkDir folder;
    const auto file = folder.path() / "ZembrikData.xml";
    const StatusSink status = [](const StatusMessage&) {};
    ASSERT_TRUE(SaveDatabaseXml(lists, file, DefaultStoreSecrets(), status));
    // A separate registry, so what is checked next comes from the file and not from the lists the
    // editor filled.
    ListRegistry loaded;
    ASSERT_TRUE(ReadDatabaseXml(loaded, file, DefaultStoreSecrets(), status));
    ASSERT_EQ(loaded.MyExams.count, 1);
    Exam* reread = loaded.MyExams.head;
    ExpectTheMadeExam(reread);
    // Comparing the two definitions as text adds a check of the exam as a whole to the fields
    // picked out above.
    EXPECT_EQ(ExamDefinitionText(*reread), ExamDefinitionText(*stored));

    // Opened again, the editor shows it all and holds nothing new.
    ExamEditorHost again;
    again.lists = &loaded;
    MyExamEditForm* editor = OpenMyExamEditor(again, &owner_, reread->EID);
    EXPECT_EQ(editor->ExamNameEdit->text(), "Deneme 5");
    EXPECT_EQ(editor->ExamCodeEdit->text(), "DN5");
    EXPECT_EQ(editor->ETypeSelect->currentIndex(), 2);
    EXPECT_EQ(editor->GradeSelect->currentIndex(), 7);
    EXPECT_EQ(editor->NoWrongsPerTrue->currentIndex(), 3);
    EXPECT_EQ(editor->SectionCount->currentIndex(), 2);
    EXPECT_EQ(editor->SessionCnt->currentIndex(), 1);
    const QStringList sessions = {editor->SectS[0]->text(), editor->SectS[1]->text(), editor->SectS[2]->text()};
    EXPECT_EQ(sessions, (QStringList{"1", "1", "2"}));
    EXPECT_EQ(editor->SectionName[1]->text(), "Matematik");
    EXPECT_EQ(editor->SectionQ[2]->text(), "4");
    EXPECT_EQ(editor->SetEdits[0]->text(), "AB*DC1DEA3BC");
    EXPECT_EQ(editor->SetEdits[1]->text(), "D*BAED1CCB3A");
    EXPECT_TRUE(editor->RelExists->isChecked());
    EXPECT_EQ(editor->TotalQLbl->text(), "12");
    EXPECT_EQ(editor->CountSumLbl->text(), "12");
    // Filling the fields on opening must not count as an edit, and the working exam must still
    // read the same as the loaded one.
    EXPECT_FALSE(editor->HasUnstoredChanges());
    EXPECT_EQ(ExamDefinitionText(*editor->working()), ExamDefinitionText(*reread));
    editor->close();
    EXPECT_FALSE(editor->isVisible());

    // Two pupils answer the same questions alike, one on booklet A and one on
    // booklet B (a first read keeps the booklet's own order).
    Class* c = NewClass();
    // The ids tie the records together: both pupils carry class 10 and school id 1, and the class
    // has the same grade id as the exam.
    c->CID = 10;
    c->ScID = 1;
    c->GradeID = 10;
    AppendClass(loaded, c);
    for (int sid : {1, 2}) {
        Student* s = NewStudent();
        s->SID = sid;
        s->CID = 10;
        s->ScID = 1;
        AppendStudent(loaded, s);
    }
    ExamInstance* instance = NewExamInstance();
    AppendExamInstance(reread, instance);
    // q1 right, q2 wrong, q3 cancelled, q4 blank | q5 right, q6 fill-in
    // blank, q7 right, q8 wrong | q9 right, q10 open-ended "C" (60 %), q11
    // blank, q12 wrong.
    const char16_t* answers[] = {u"ACB_C_DAAC_D", u"_BCAAD_CD_CA"};
    for (int sid : {1, 2}) {
        Scan* sheet = NewScan();
        sheet->SID = sid;
        // Pupil 1 uses set 1 and pupil 2 set 2, so the pupil's number picks both the booklet and
        // the answer string.
        sheet->Set = sid;
        sheet->Answers = answers[sid - 1];
        AppendScan(instance, sheet);
    }
    CoefficientTables tables;
    ScoringContext context;
    context.lists = &loaded;
    context.tables = &tables;
    context.defaultSectionText = u"Bölüm";
    // A fixed time keeps the evaluation independent of when the test runs.
    context.clock = [] { return std::int64_t{1'700'000'000}; };
    EvaluateExamInstance(reread, instance, 1, context);

    // By hand: a section is worth 100/3 points, shared by its valid questions
    // (3 in section 1, 4 in the others); a wrong answer takes a quarter of a
    // question's points, the open-ended answer brings 60 % of its question.
    const double q1 = 100.0 / 9, q4 = 100.0 / 12;
    // Net is counted in questions, Score in points. For the whole exam, net is 4 right plus 0.6
    // open less 3 / 4, or 3.85, and the score is about 34.17, the sum of the sections' 8.33, 14.58
    // and 11.25.
    struct Expected {
        double score, net;
        int correct, wrong, empty, open;
        double openPoints;
    } const expected[] = {
        // The fill-in q6 has no answer on the sheets: an empty fill-in, not a
        // blank choice.
        {q1 + q4 * 2 + q4 * 1.6 - (q1 + 2 * q4) / 4, 4 + 0.6 - 0.75, 4, 3, 2, 1, 0.6}, // whole exam
        {q1 - q1 / 4, 0.75, 1, 1, 1, 0, 0},
        {2 * q4 - q4 / 4, 1.75, 2, 1, 0, 0, 0},
        {q4 * 1.6 - q4 / 4, 1.35, 1, 1, 1, 1, 0.6},
    };
    for (int sid : {1, 2}) {
        const Eval* eval = FindEval(instance, sid);
        ASSERT_NE(eval, nullptr) << sid;
        // One row for the whole exam comes first, followed by one for each of the three sections,
        // in the order of the expected table.
        ASSERT_EQ(eval->sections.count, 4);
        int i = 0;
        for (const EvalSect* r = eval->sections.head; r != nullptr; r = r->next, ++i) {
            const Expected& x = expected[i];
            EXPECT_NEAR(r->Score[0], x.score, 1e-6) << "sheet " << sid << ", part " << i;
            EXPECT_NEAR(r->Net, x.net, 1e-9) << "sheet " << sid << ", part " << i;
            EXPECT_EQ(r->Correct, x.correct) << "sheet " << sid << ", part " << i;
            EXPECT_EQ(r->Wrong, x.wrong) << "sheet " << sid << ", part " << i;
            EXPECT_EQ(r->Empty, x.empty) << "sheet " << sid << ", part " << i;
            // The blank fill-in belongs to section 2, so it shows in that row and in the
            // whole-exam row, and is left out of Empty in both.
            EXPECT_EQ(r->FibEmpty, i == 0 || i == 2 ? 1 : 0) << "sheet " << sid << ", part " << i;
            EXPECT_EQ(r->OpenCount, x.open) << "sheet " << sid << ", part " << i;
            EXPECT_NEAR(r->OpenPoints, x.openPoints, 1e-9) << "sheet " << sid << ", part " << i;
        }
        // Subsections: 101 = q1, q2; 201 = q5, q7. Topics: 4 = q1, q2; 7 = q9, q10.
        const EvalSect* s1 = eval->sections.head->next;
        const EvalSect* s2 = s1->next;
        const EvalSect* s3 = s2->next;
        ASSERT_EQ(s1->subsects.count, 1);
        EXPECT_EQ(s1->subsects.head->ID, 101);
        EXPECT_EQ(s1->subsects.head->NCorr, 1);
        EXPECT_EQ(s1->subsects.head->NWrong, 1);
        ASSERT_EQ(s2->subsects.count, 1);
        EXPECT_EQ(s2->subsects.head->ID, 201);
        EXPECT_EQ(s2->subsects.head->NCorr, 2);
        // Questions without a topic count under topic 0.
        const EvalTopic* t4 = TopicCell(s1, 4);
        ASSERT_NE(t4, nullptr);
        EXPECT_EQ(t4->NCorr, 1);
        EXPECT_EQ(t4->NWrong, 1);
        // Section 2 has no question on topic 4, so it must have no cell for it rather than a cell
        // of zeros.
        EXPECT_EQ(TopicCell(s2, 4), nullptr);
        const EvalTopic* t7 = TopicCell(s3, 7);
        ASSERT_NE(t7, nullptr);
        EXPECT_EQ(t7->NCorr, 1);
        // The open-ended question 10 is counted apart from the right answers: topic 7 has one
        // right answer from question 9, and one open answer worth 0.6 of a question.
        EXPECT_EQ(t7->NOpen, 1);
        EXPECT_NEAR(t7->Points, 0.6, 1e-9);
    }
}

} // namespace
} // namespace zembrik
