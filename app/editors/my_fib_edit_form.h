#pragma once
// The fill-in dialog: steps through the exam's fill-in items and edits the
// expected answer of each, written into the item as it is typed.

#include "model/exam_records.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zembrik {

class UpDown;

class MyFibEditForm : public QWidget {
    Q_OBJECT
public:
    // `exam` (not owned) holds at least one fill-in item.
    MyFibEditForm(QWidget* owner, Exam* exam);

    Fib* current() const { return current_; }

    void MyFibAnswerEditChange();
    void NavigateFibsBtnClick(bool forward);
    void ApplyMyFibBtnClick();
    void CancelMyFibBtnClick();

    QComboBox* MySectionSelect = nullptr;
    QLineEdit* MyFibNoEdit = nullptr;
    QComboBox* FibTypeSelect = nullptr;
    QLineEdit* MyFibAnswerEdit = nullptr;
    QLabel* CapitalLetterWarning = nullptr;
    // Why the typed answer is not taken; shown while it is refused.
    QLabel* AnswerRefusedLabel = nullptr;
    UpDown* NavigateFibsBtn = nullptr;
    QPushButton* ApplyMyFibBtn = nullptr;
    QPushButton* CancelMyFibBtn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowItem();
    void ApplyLanguageTexts();
    // The answer box in red with the reason under it, or as usual.
    void ShowRefusal(bool refused);

    Exam* exam_;
    Fib* current_;
};

} // namespace zembrik
