#pragma once
// The own school's student dialog: first and last name, the four-digit
// student number (unique in the school) and the class of a working copy;
// "Oluştur" adds it as a new student, "Uygula" writes it over the student it
// was opened on. A number in use is refused on an error line.

#include "editors/roster_edit_form.h"

#include <memory>

namespace zembrik {

class MyStudentEditForm : public RosterEditForm {
    Q_OBJECT
public:
    // `student` (not kept) is the student to edit; null for a new one.
    MyStudentEditForm(RosterEditorHost& host, QWidget* owner, const Student* student);
    ~MyStudentEditForm() override;

    // The working record; null once the dialog has closed.
    const Student* record() const { return student_.get(); }

    void MyStudentNameEditChange();
    void MyStudentLastNameEditChange();
    void MyStudentNoEditChange();
    void MyClassSelectChange();
    void NewMyStudentBtnClick();
    void ApplyMyStudentBtnClick();

    QLineEdit* MyStudentNameEdit = nullptr;
    QLineEdit* MyStudentLastNameEdit = nullptr;
    QLineEdit* MyStudentNoEdit = nullptr;
    QComboBox* MyClassSelect = nullptr;
    QLabel* ErrorIndLabel = nullptr;
    // The class id of each MyClassSelect entry after "---".
    std::vector<int> ClassItemIds;

protected:
    void FormClose() override;

private:
    struct Deleter {
        void operator()(Student* s) const { FreeStudent(s); }
    };
    void SetButtons();
    void SetNumberColour(Qt::GlobalColor colour);
    // No other own student holds the number; else the error line shows.
    bool StudentNumberCheck();

    std::unique_ptr<Student, Deleter> student_;
};

} // namespace zembrik
