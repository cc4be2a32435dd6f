#pragma once
// The own school's teacher dialog: first and last name and the class of a
// working copy; "Oluştur" adds it as a new teacher, "Uygula" writes it over
// the teacher it was opened on.

#include "editors/roster_edit_form.h"

#include <memory>

namespace zembrik {

class MyTeacherEditForm : public RosterEditForm {
    Q_OBJECT
public:
    // `teacher` (not kept) is the teacher to edit; null for a new one.
    MyTeacherEditForm(RosterEditorHost& host, QWidget* owner, const Teacher* teacher);
    ~MyTeacherEditForm() override;

    // The working record; null once the dialog has closed.
    const Teacher* record() const { return teacher_.get(); }

    void MyTeacherNameEditChange();
    void MyTeacherLastNameEditChange();
    void MyClassSelectChange();
    void NewMyTeacherBtnClick();
    void ApplyMyTeacherBtnClick();

    QLineEdit* MyTeacherNameEdit = nullptr;
    QLineEdit* MyTeacherLastNameEdit = nullptr;
    QComboBox* MyClassSelect = nullptr;
    // The class id of each MyClassSelect entry after "---".
    std::vector<int> ClassItemIds;

protected:
    void FormClose() override;

private:
    struct Deleter {
        void operator()(Teacher* t) const { FreeTeacher(t); }
    };
    void SetButtons();

    std::unique_ptr<Teacher, Deleter> teacher_;
};

} // namespace zembrik
