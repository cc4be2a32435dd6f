/*
 * Drives the weights dialog through its real widgets, opened from the exam editor. Three levels of
 * data are kept apart: the stored exam, the editor's working() copy, and the dialog's own copy().
 * Applying the dialog passes its weights to the working copy, while cancelling drops them; the
 * stored exam is not touched by either. The tests click, select rows and type points, then compare
 * the shown texts with the weights at the level concerned.
 */
#include "editor_fixtures.h"
#include "editor_widget_support.h"
#include "editors/my_exam_edit_form.h"
#include "editors/my_exam_weights_edit_form.h"

#include "app/platform/qt_app.h"
#include "platform/qt_text.h"

#include <QCheckBox>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

namespace zembrik {
namespace {

class WeightsDialogTest : public test::EditorWindowTest {
protected:
    // An own exam of two sections of three questions, the fifth cancelled.
    Exam* Store()
    {
        // Released from its smart pointer because the exam is linked into the fixture's lists
        // below, which the editor searches by EID.
        Exam* e = test::MakeExam({3, 3}, u"ABCD*A").release();
        e->EID = lists.NextMyExamId++;
        e->Info = u"W";
        e->ExamName = u"W1";
        e->MyType = 1;
        e->GradeID = 11;
        AppendExamInstance(e, NewExamInstance());
        AppendMyExam(lists, e);
        return e;
    }

    MyExamWeightsEditForm* OpenWeights(MyExamEditForm* editor)
    {
        editor->ExamWeightsBtn->click();
        // The cast gives null when the slot holds no weights form, so callers that cannot be sure
        // check the result first.
        return qobject_cast<MyExamWeightsEditForm*>(editor->subDialog(MyExamEditForm::WeightsSlot));
    }

    // Clears the old selection first, so the points typed next apply to exactly these rows. The
    // row numbers must exist, as topLevelItem returns null beyond the end.
    static void SelectRows(QTreeWidget* view, std::initializer_list<int> rows)
    {
        view->clearSelection();
        for (int r : rows) view->topLevelItem(r)->setSelected(true);
    }

    // Declared before owner_ because a QWidget needs a living application object; members are
    // destroyed in reverse order, so the widget also goes first.
    test::QtApp app_;
    QWidget owner_;
};

TEST_F(WeightsDialogTest, OpensOnEqualQuestionsAndCancelLeavesTheExamAlone)
{
    Exam* stored = Store();
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    ASSERT_TRUE(editor->ExamWeightsBtn->isVisibleTo(editor));
    // Cancel comes first, so the second round also proves that reopening starts from unchanged
    // weights.
    for (bool cancel : {true, false}) {
        MyExamWeightsEditForm* weights = OpenWeights(editor);
        ASSERT_NE(weights, nullptr);
        EXPECT_TRUE(weights->isVisible());
        EXPECT_EQ(weights->windowTitle(), "[Weights] (W)");
        // No weights stored yet: equal questions, computed at once in the copy.
        EXPECT_TRUE(weights->AllQsSameCheck->isChecked());
        EXPECT_FALSE(weights->TotalPointsEdit->isEnabled());
        EXPECT_TRUE(weights->ApplyMyWeightsBtn->isEnabled());
        // Three section rows and the total; six question rows and two totals.
        EXPECT_EQ(weights->SectionListView->topLevelItemCount(), 3);
        ASSERT_EQ(weights->QuestionWgtListView->topLevelItemCount(), 8);
        // Five valid questions share 100 points, 20 each.
        EXPECT_EQ(weights->QuestionWgtListView->topLevelItem(0)->text(4), "20.00");
        // Row 5 is question 5, because the total of section 1 occupies row 3 between questions 3
        // and 4.
        EXPECT_TRUE(weights->QuestionWgtListView->topLevelItem(5)->text(4).isEmpty()); // cancelled
        EXPECT_EQ(weights->SectionListView->topLevelItem(2)->text(1), "[total]");
        if (cancel) {
            weights->CancelMySetBtn->click();
            EXPECT_EQ(editor->working()->sections.head->Weight, 0.0);
            EXPECT_EQ(editor->working()->answerKeys.head->QWs, 0);
        } else {
            weights->ApplyMyWeightsBtn->click();
            // Section 1 has 3 of the 5 valid questions, hence 0.6; question 6 is one of two valid
            // ones in section 2, hence 0.5.
            EXPECT_DOUBLE_EQ(editor->working()->sections.head->Weight, 0.6);
            EXPECT_DOUBLE_EQ(editor->working()->answerKeys.head->Qweights[5], 0.5);
        }
        EXPECT_FALSE(weights->isVisible());
    }
    EXPECT_EQ(stored->sections.head->Weight, 0.0); // the editor has not applied
}

TEST_F(WeightsDialogTest, TypedPointsWithAutoFillEnableApply)
{
    Exam* stored = Store();
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    MyExamWeightsEditForm* weights = OpenWeights(editor);
    weights->UserDefinedCheck->click();
    EXPECT_TRUE(weights->TotalPointsEdit->isEnabled());

    // Sections: 50 points each.
    SelectRows(weights->SectionListView, {0, 1, 2}); // the total row adds nothing
    EXPECT_EQ(weights->SectionPointsEdit->text(), "100.00");
    weights->SectionPointsEdit->clear();
    // The typed "x" is filtered out on the way, and Return then splits 100 points over the two
    // selected sections.
    QTest::keyClicks(weights->SectionPointsEdit, "100x");
    EXPECT_EQ(weights->SectionPointsEdit->text(), "100");
    QTest::keyClick(weights->SectionPointsEdit, Qt::Key_Return);
    EXPECT_EQ(weights->SectionListView->topLevelItem(0)->text(4), "50.00");
    EXPECT_TRUE(weights->ApplyMyWeightsBtn->isEnabled());

    // Question 1 gets 10 points; without "Oto Bütünle" section 1 stays wrong.
    SelectRows(weights->QuestionWgtListView, {0});
    weights->TotalPointsEdit->clear();
    QTest::keyClicks(weights->TotalPointsEdit, "10");
    QTest::keyClick(weights->TotalPointsEdit, Qt::Key_Return);
    EXPECT_EQ(weights->TotalPointsEdit->text(), "10.00");
    EXPECT_EQ(weights->QuestionWgtListView->topLevelItem(0)->text(4), "10.00");
    // Question 1 now weighs 10/50 = 0.2 while its neighbours keep 1/3 each, so the section sums to
    // about 0.87 instead of 1.
    EXPECT_FALSE(weights->ApplyMyWeightsBtn->isEnabled());

    weights->AutoChk->setChecked(true);
    SelectRows(weights->QuestionWgtListView, {0});
    weights->TotalPointsEdit->clear();
    QTest::keyClicks(weights->TotalPointsEdit, "5");
    QTest::keyClick(weights->TotalPointsEdit, Qt::Key_Return);
    EXPECT_EQ(weights->TotalPointsEdit->text(), " 5.00");
    // Question 1 takes 5 of the 50 points and auto-fill splits the other 45 over questions 2 and
    // 3, 22.50 each.
    EXPECT_EQ(weights->QuestionWgtListView->topLevelItem(1)->text(4), "22.50");
    EXPECT_TRUE(weights->ApplyMyWeightsBtn->isEnabled());
    weights->ApplyMyWeightsBtn->click();
    EXPECT_DOUBLE_EQ(editor->working()->sections.head->Weight, 0.5);
    EXPECT_DOUBLE_EQ(editor->working()->answerKeys.head->Qweights[0], 0.1);

    // Opened again, the stored weights are the user's own.
    weights = OpenWeights(editor);
    // The form is opened anew from the working copy, and weights of 0.1, 0.45 and 0.45 fit neither
    // equal policy.
    EXPECT_TRUE(weights->UserDefinedCheck->isChecked());
    EXPECT_TRUE(weights->ApplyMyWeightsBtn->isEnabled());
}

// A pasted text that is no number is refused with the field's error text:
// the edit shows its last value again and no weight changes.
TEST_F(WeightsDialogTest, APointTextThatIsNoNumberIsRefused)
{
    Exam* stored = Store();
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    MyExamWeightsEditForm* weights = OpenWeights(editor);
    weights->UserDefinedCheck->click();
    SelectRows(weights->SectionListView, {0});
    // Read from the dialog's own copy, because nothing reaches the editor before Apply.
    const double before = weights->copy()->sections.head->Weight;
    const QString shown = weights->SectionPointsEdit->text();
    for (const char* pasted : {"12a.5", "1e", "", "-5"}) {
        // setText brings the text in whole, past the filter that drops letters while typing, so
        // the refusal has to come from reading it on Return.
        weights->SectionPointsEdit->setText(pasted);
        QTest::keyClick(weights->SectionPointsEdit, Qt::Key_Return);
        EXPECT_EQ(weights->SectionPointsEdit->text(), shown) << pasted;
        EXPECT_TRUE(weights->SectionPointsEdit->toolTip().contains(pasted)) << pasted;
        EXPECT_DOUBLE_EQ(weights->copy()->sections.head->Weight, before) << pasted;
    }
    weights->SectionPointsEdit->setText(" 12.5 ");
    QTest::keyClick(weights->SectionPointsEdit, Qt::Key_Return);
    EXPECT_EQ(weights->SectionPointsEdit->text(), "12.50");
    // An accepted value clears the error text left by the refused ones; 12.5 of 100 points is a
    // weight of 0.125.
    EXPECT_TRUE(weights->SectionPointsEdit->toolTip().isEmpty());
    EXPECT_DOUBLE_EQ(weights->copy()->sections.head->Weight, 0.125);
}

// The section list shows two decimals and sums the full values.
TEST_F(WeightsDialogTest, SectionWeightsShowTwoDecimals)
{
    Exam* stored = Store();
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    MyExamWeightsEditForm* weights = OpenWeights(editor);
    weights->UserDefinedCheck->click();
    SelectRows(weights->SectionListView, {0});
    weights->SectionPointsEdit->setText("41.6666666666667");
    QTest::keyClick(weights->SectionPointsEdit, Qt::Key_Return);
    EXPECT_EQ(weights->SectionListView->topLevelItem(0)->text(3), "41.67");
    EXPECT_EQ(weights->SectionListView->topLevelItem(0)->text(4), "41.67");
    // Rounding happens in the shown text alone; the weight keeps the digits that were typed.
    EXPECT_NEAR(weights->copy()->sections.head->Weight, 0.416666666666667, 1e-12);
    // Two such sections: 83.34 from the shown texts, 83.33 from the values.
    SelectRows(weights->SectionListView, {1});
    weights->SectionPointsEdit->setText("41.6666666666667");
    QTest::keyClick(weights->SectionPointsEdit, Qt::Key_Return);
    SelectRows(weights->SectionListView, {0, 1});
    EXPECT_EQ(weights->SectionPointsEdit->text(), "83.33");
}

TEST_F(WeightsDialogTest, CancelledQuestionsWithWeightOpenTheDialogOnStore)
{
    Exam* stored = Store();
    // The weights are written into the stored exam before the editor opens, since the editor works
    // on a copy taken from it.
    AnswerKey* key = stored->answerKeys.head;
    key->QWs = 1;
    // Question 3 is valid but weighs nothing: two weightless positions, one cancelled.
    const double q[] = {0.5, 0.5, 0.0, 0.5, 0.0, 0.5};
    std::copy(std::begin(q), std::end(q), key->Qweights);
    stored->sections.head->Weight = stored->sections.tail->Weight = 0.5;
    MyExamEditForm* editor = OpenMyExamEditor(host, &owner_, stored->EID);
    // Applying the editor first reports the problem and then opens the weights dialog; the editor
    // stays open too, so the user can correct the weights.
    editor->ApplyMyExamBtn->click();
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown().back().text, "[m111]");
    auto* weights = qobject_cast<MyExamWeightsEditForm*>(editor->subDialog(MyExamEditForm::WeightsSlot));
    ASSERT_NE(weights, nullptr);
    EXPECT_TRUE(weights->isVisible());
    EXPECT_TRUE(weights->UserDefinedCheck->isChecked());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(stored->answerKeys.head->Qweights[2], 0.0);
}

} // namespace
} // namespace zembrik
