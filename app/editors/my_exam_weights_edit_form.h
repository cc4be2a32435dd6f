#pragma once
// The weights dialog: a copy of the exam editor's working exam whose section
// and question weights are set by one of three policies or by points typed
// for chosen rows; "Uygula" copies it back once every total is right.

#include "model/exam_ptr.h"
#include "model/exam_records.h"

#include <QWidget>

#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace zembrik {

class MyExamWeightsEditForm : public QWidget {
    Q_OBJECT
public:
    // `exam` (not owned) is the exam editor's working exam.
    MyExamWeightsEditForm(QWidget* owner, Exam* exam);
    ~MyExamWeightsEditForm() override;

    // The copy being edited; null once applied or cancelled.
    Exam* copy() const { return copy_.get(); }

    void ArrangeLists();
    void AllQsSameCheckClick();
    void AllSectsEqualCheckClick();
    void UserDefinedCheckClick();
    void SectionListViewSelectItem();
    void QuestionWgtListViewSelectItem();
    void PointsEditChange(QLineEdit* edit);
    void SectionPointsEditKeyUp(int key);
    void TotalPointsEditKeyUp(int key);
    void ApplyMyWeightsBtnClick();
    void CancelMyWeightsBtnClick();
    // Closes dropping the copy, without asking (its owner closes).
    void Discard();
    // The copy differs from what the dialog opened with.
    bool HasUnappliedChanges() const;

    QTreeWidget* SectionListView = nullptr;
    QLineEdit* SectionPointsEdit = nullptr;
    QTreeWidget* QuestionWgtListView = nullptr;
    QLineEdit* TotalPointsEdit = nullptr;
    QCheckBox* AutoChk = nullptr;
    QRadioButton* AllQsSameCheck = nullptr;
    QRadioButton* AllSectsEqualCheck = nullptr;
    QRadioButton* UserDefinedCheck = nullptr;
    QPushButton* ApplyMyWeightsBtn = nullptr;
    QPushButton* CancelMySetBtn = nullptr;

protected:
    // Changes not applied are asked about.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void SetPointEditsEnabled(bool on);
    // Reads the edit as points, writes it back "%5.2f" and turns it black;
    // a text that is no number is refused with the field's error text and
    // the edit shows its last value again.
    bool TakePoints(QLineEdit* edit, double& points);
    // Shows points the program put in the edit, the value a refused text
    // falls back to.
    void ShowPoints(QLineEdit* edit, double points);

    Exam* exam_;
    ExamPtr copy_;
    // The copy's definition as opened.
    std::string opened_;
};

} // namespace zembrik
