#pragma once
// The own school's class dialog: name (upper-cased as typed), grade and
// class teacher of a working copy; "Oluştur" adds it as a new class,
// "Uygula" writes it over the class it was opened on.

#include "editors/roster_edit_form.h"

#include <memory>

namespace zembrik {

class MyClassEditForm : public RosterEditForm {
    Q_OBJECT
public:
    // `cls` (not kept) is the class to edit; null for a new one.
    MyClassEditForm(RosterEditorHost& host, QWidget* owner, const Class* cls);
    ~MyClassEditForm() override;

    // The working record; null once the dialog has closed.
    const Class* record() const { return class_.get(); }

    void MyClassNameEditChange();
    void GradeSelectChange();
    void MyTeacherSelectChange();
    void NewMyClassBtnClick();
    void ApplyMyClassBtnClick();

    QLineEdit* MyClassNameEdit = nullptr;
    QComboBox* GradeSelect = nullptr;
    QComboBox* MyTeacherSelect = nullptr;
    // The teacher id of each MyTeacherSelect entry after "---".
    std::vector<int> TeacherItemIds;

protected:
    void FormClose() override;

private:
    struct Deleter {
        void operator()(Class* c) const { FreeClass(c); }
    };
    void SetButtons();

    std::unique_ptr<Class, Deleter> class_;
};

} // namespace zembrik
