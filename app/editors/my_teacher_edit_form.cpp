/*
 * Runs the non-modal dialog that creates or changes one teacher of the own school. The controls
 * edit a working record private to the dialog, so the shared list changes only when one of the two
 * commit handlers succeeds. The change handlers store a field in that record and then recompute
 * the buttons from it. Creating inserts a copy into the sorted list, applying overwrites the
 * listed record found by id, and both tell the host before accepting. Closing drops the working
 * record, so the handlers test it first.
 */
#include "editors/my_teacher_edit_form.h"

#include "editors/roster_rules.h"
#include "model/record_copies.h"
#include "platform/qt_text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace zembrik {

MyTeacherEditForm* OpenMyTeacherEditor(RosterEditorHost& host, QWidget* owner, const Teacher* teacher)
{
    // The earlier dialog is rejected while the host still points at it, since FormClose clears the
    // open flag only for the form the host names.
    if (host.MyTeacherEditor) host.MyTeacherEditor->reject();
    auto* form = new MyTeacherEditForm(host, owner, teacher);
    host.MyTeacherEditor = form;
    form->show();
    host.MyTeacherEditorOpen = true;
    return form;
}

MyTeacherEditForm::MyTeacherEditForm(RosterEditorHost& host, QWidget* owner, const Teacher* teacher)
    : RosterEditForm(host, owner,
                     {"MyTeacherEditForm", "CreateMyTeacherBtn", "ApplyMyTeacherBtn", "CancelMyTeacherBtn"},
                     QStringLiteral("Öğretmen Bilgisi Girişi")),
      teacher_(NewTeacher())
{
    MyTeacherNameEdit =
        AddEdit("MyTeacherNameLbl", QStringLiteral("Adı"), "MyTeacherNameEdit", static_cast<int>(kTeacherNameWidth));
    MyTeacherLastNameEdit = AddEdit("MyTeacherLastNameLbl", QStringLiteral("Soyadı"), "MyTeacherLastNameEdit",
                                    static_cast<int>(kLastNameWidth));
    MyClassSelect = AddCombo("MyClassLbl", QStringLiteral("Sınıfı"), "MyClassSelect");
    FinishControls();

    if (teacher != nullptr) CopyTeacher(teacher_.get(), teacher);
    MyTeacherNameEdit->setText(toQString(teacher_->Name));
    MyTeacherLastNameEdit->setText(toQString(teacher_->Last));
    std::vector<std::pair<int, QString>> classes;
    for (const Class* c = host.lists->MyClasses.head; c != nullptr; c = c->next)
        classes.emplace_back(c->CID, toQString(c->ClassName));
    // ClassItemIds is filled alongside the combo; MyClassSelectChange turns the chosen entry back
    // into a class id through it.
    FillRosterSelect(MyClassSelect, ClassItemIds, classes, teacher_->CID);
    SetButtons();

    connect(MyTeacherNameEdit, &QLineEdit::textEdited, this, &MyTeacherEditForm::MyTeacherNameEditChange);
    connect(MyTeacherLastNameEdit, &QLineEdit::textEdited, this, &MyTeacherEditForm::MyTeacherLastNameEditChange);
    connect(MyClassSelect, &QComboBox::activated, this, &MyTeacherEditForm::MyClassSelectChange);
    connect(CreateBtn, &QPushButton::clicked, this, &MyTeacherEditForm::NewMyTeacherBtnClick);
    connect(ApplyBtn, &QPushButton::clicked, this, &MyTeacherEditForm::ApplyMyTeacherBtnClick);
}

MyTeacherEditForm::~MyTeacherEditForm() = default;

void MyTeacherEditForm::SetButtons()
{
    if (!teacher_) return;
    // The list is searched on each call because the teacher can be deleted while the dialog is
    // open.
    SetButtonStates(TeacherComplete(*teacher_), FindMyTeacher(*host_.lists, teacher_->TcID) != nullptr);
}

void MyTeacherEditForm::MyTeacherNameEditChange()
{
    if (!teacher_) return;
    teacher_->Name.assign(CutName(toU16(MyTeacherNameEdit->text()), kTeacherNameWidth));
    SetButtons();
}

void MyTeacherEditForm::MyTeacherLastNameEditChange()
{
    if (!teacher_) return;
    teacher_->Last.assign(CutName(toU16(MyTeacherLastNameEdit->text()), kLastNameWidth));
    SetButtons();
}

void MyTeacherEditForm::MyClassSelectChange()
{
    if (!teacher_) return;
    teacher_->CID = RosterSelectId(MyClassSelect, ClassItemIds);
    SetButtons();
}

void MyTeacherEditForm::NewMyTeacherBtnClick()
{
    if (!teacher_ || !TeacherComplete(*teacher_)) return;
    ListRegistry& lists = *host_.lists;
    // With the counter at 12 this teacher gets 12 and the next one 13. A dialog opened on a listed
    // teacher therefore adds a second one here.
    teacher_->TcID = lists.NextMyTeacherId++;
    teacher_->ScID = 1;
    // The list gets its own copy: teacher_ stays owned by the dialog and is freed in FormClose.
    Teacher* added = NewTeacher();
    CopyTeacher(added, teacher_.get());
    InsertMyTeacherSorted(lists, added);
    if (host_.showMyTeacher) host_.showMyTeacher(added);
    accept();
}

void MyTeacherEditForm::ApplyMyTeacherBtnClick()
{
    if (!teacher_ || !TeacherComplete(*teacher_)) return;
    Teacher* listed = FindMyTeacher(*host_.lists, teacher_->TcID);
    if (listed == nullptr) {
        // Deleted from the list while this dialog was open.
        SetButtons();
        return;
    }
    CopyTeacher(listed, teacher_.get());
    if (host_.showMyTeacher) host_.showMyTeacher(listed);
    accept();
}

void MyTeacherEditForm::FormClose()
{
    teacher_.reset();
    // A dialog that has been replaced must not clear the flag of its successor.
    if (host_.MyTeacherEditor == this) host_.MyTeacherEditorOpen = false;
}

} // namespace zembrik
