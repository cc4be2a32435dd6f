#pragma once
// The open-ended item dialog: steps through the exam's open-ended items and
// sets the credit of each rubric letter A to E, written into the item as it
// is typed.

#include "model/exam_records.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zembrik {

class UpDown;

class MyEssayEditForm : public QWidget {
    Q_OBJECT
public:
    // `exam` (not owned) holds at least one open-ended item.
    MyEssayEditForm(QWidget* owner, Exam* exam);

    Essay* current() const { return current_; }

    // QAEditChange .. QEEditChange: box p = 0 (A) to 4 (E).
    void QEditChange(int p);
    void ResetToEABtnClick();
    void NavigateEssaysBtnClick(bool forward);
    void ApplyMyEssayBtnClick();
    void CancelMyEssayBtnClick();

    QComboBox* MySectionSelect = nullptr;
    QLineEdit* MyEssayNoEdit = nullptr;
    QComboBox* EssayTypeSelect = nullptr;
    std::array<QLineEdit*, 5> QEdits{}; // QAEdit .. QEEdit
    QPushButton* ResetToEABtn = nullptr;
    // Why a typed credit is not taken; shown while a box holds one.
    QLabel* CreditRefusedLabel = nullptr;
    UpDown* NavigateEssaysBtn = nullptr;
    QPushButton* ApplyMyEssayBtn = nullptr;
    QPushButton* CancelMyEssayBtn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowItem();
    void ShowCredits();
    void ApplyLanguageTexts();
    // Box p in red while its text is refused; the reason shows while any is.
    void ShowRefusal(int p, bool refused);

    Exam* exam_;
    Essay* current_;
    std::array<bool, 5> refused_{};
};

} // namespace zembrik
