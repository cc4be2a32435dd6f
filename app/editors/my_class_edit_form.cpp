/*
 * Edits a class through a private working copy, so the school's list changes only when a button
 * stores it. The constructor fills the copy and the controls, and each change handler writes its
 * control's value into the copy and refreshes the buttons. Creating adds a second record under a
 * new id; applying copies over the listed class with the same id. Closing frees the copy, which is
 * why the handlers test class_ first.
 */
#include "editors/my_class_edit_form.h"

#include "editors/roster_rules.h"
#include "model/record_copies.h"
#include "platform/qt_text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace zembrik {
namespace {

// Grade ids run parallel to GradeItems: its 13 entries, index 0 to 12, stand for grades 3 to 15.
// Both bounds and the list must change together.
constexpr int kFirstGrade = 3;
constexpr int kLastGrade = 15;

QStringList GradeItems()
{
    QStringList items;
    for (int y = 1; y <= 8; ++y) items << QStringLiteral("%1. Sınıf").arg(y);
    items << QStringLiteral("Lise Hz.");
    for (int y = 1; y <= 4; ++y) items << QStringLiteral("Lise %1").arg(y);
    return items;
}

} // namespace

MyClassEditForm* OpenMyClassEditor(RosterEditorHost& host, QWidget* owner, const Class* cls)
{
    // An editor already open is rejected first, so its FormClose clears the open flag before the
    // new form sets it.
    if (host.MyClassEditor) host.MyClassEditor->reject();
    auto* form = new MyClassEditForm(host, owner, cls);
    host.MyClassEditor = form;
    form->show();
    host.MyClassEditorOpen = true;
    return form;
}

MyClassEditForm::MyClassEditForm(RosterEditorHost& host, QWidget* owner, const Class* cls)
    : RosterEditForm(host, owner, {"MyClassEditForm", "CreateMyClassBtn", "ApplyMyClassBtn", "CancelMyClassBtn"},
                     QStringLiteral("Şube Bilgisi Girişi")),
      class_(NewClass())
{
    MyClassNameEdit =
        AddEdit("MyClassNameLbl", QStringLiteral("Şubesi"), "MyClassNameEdit", static_cast<int>(kClassNameWidth));
    GradeSelect = AddCombo("GradeLbl", QStringLiteral("Sınıfı"), "GradeSelect");
    GradeSelect->addItems(GradeItems());
    MyTeacherSelect = AddCombo("MyTeacherLbl", QStringLiteral("Öğretmen"), "MyTeacherSelect");
    FinishControls();

    // For a new class the record from NewClass stays as it is.
    if (cls != nullptr) CopyClass(class_.get(), cls);
    MyClassNameEdit->setText(toQString(class_->ClassName));
    const int grades = GradeSelect->count();
    if (cls == nullptr) {
        // A new class starts in the grade the class list shows; the choice
        // shown is the grade stored, so a user held to one grade can create.
        const int item = host.classGradeItem > 0 ? host.classGradeItem - 1 : 0;
        // The host's item 0 and item 1 both give the first grade. Item 4 gives index 3, stored as
        // grade 6; an item past the list falls back to the first.
        GradeSelect->setCurrentIndex(item < grades ? item : 0);
        GradeSelect->setEnabled(host.classGradeEnabled);
        // Setting the index in code does not emit activated, so the handler is called by hand to
        // store the grade.
        GradeSelectChange();
    } else {
        const int g = class_->GradeID;
        // A grade outside the list shows no choice, and GradeSelectChange ignores index -1, so the
        // record keeps its grade until the user picks one.
        GradeSelect->setCurrentIndex(g >= kFirstGrade && g <= kLastGrade && g - kFirstGrade < grades ? g - kFirstGrade
                                                                                                     : -1);
    }
    std::vector<std::pair<int, QString>> teachers;
    for (const Teacher* t = host.lists->MyTeachers.head; t != nullptr; t = t->next)
        teachers.emplace_back(t->TcID, toQString(t->Name) + QLatin1Char(' ') + toQString(t->Last));
    FillRosterSelect(MyTeacherSelect, TeacherItemIds, teachers, class_->TcID);
    SetButtons();

    // textEdited and activated fire for user actions only, so text set by the code does not call
    // these handlers again.
    connect(MyClassNameEdit, &QLineEdit::textEdited, this, &MyClassEditForm::MyClassNameEditChange);
    connect(GradeSelect, &QComboBox::activated, this, &MyClassEditForm::GradeSelectChange);
    connect(MyTeacherSelect, &QComboBox::activated, this, &MyClassEditForm::MyTeacherSelectChange);
    connect(CreateBtn, &QPushButton::clicked, this, &MyClassEditForm::NewMyClassBtnClick);
    connect(ApplyBtn, &QPushButton::clicked, this, &MyClassEditForm::ApplyMyClassBtnClick);
}

MyClassEditForm::~MyClassEditForm() = default;

void MyClassEditForm::SetButtons()
{
    if (!class_) return;
    // The id is looked up on each call, because the class can leave the list while the dialog is
    // open.
    SetButtonStates(ClassComplete(*class_), FindMyClass(*host_.lists, class_->CID) != nullptr);
}

void MyClassEditForm::MyClassNameEditChange()
{
    if (!class_) return;
    const std::u16string name = ClassNameText(toU16(MyClassNameEdit->text()));
    class_->ClassName.assign(name);
    // The box shows the same converted name that was just stored.
    ShowEditText(MyClassNameEdit, toQString(name));
    SetButtons();
}

void MyClassEditForm::GradeSelectChange()
{
    if (!class_ || GradeSelect->currentIndex() < 0) return;
    class_->GradeID = GradeSelect->currentIndex() + kFirstGrade;
    SetButtons();
}

void MyClassEditForm::MyTeacherSelectChange()
{
    if (!class_) return;
    class_->TcID = RosterSelectId(MyTeacherSelect, TeacherItemIds);
    SetButtons();
}

void MyClassEditForm::NewMyClassBtnClick()
{
    if (!class_ || !ClassComplete(*class_)) return;
    ListRegistry& lists = *host_.lists;
    // The new id makes this a separate class even when the dialog was opened on an existing one,
    // whose record is not touched.
    class_->CID = lists.NextMyClassId++;
    class_->ScID = 1;
    // The list gets a record of its own, because class_ still owns the working copy and frees it
    // on closing.
    Class* added = NewClass();
    CopyClass(added, class_.get());
    InsertMyClassSorted(lists, added);
    if (host_.showMyClass) host_.showMyClass(added);
    accept();
}

void MyClassEditForm::ApplyMyClassBtnClick()
{
    if (!class_ || !ClassComplete(*class_)) return;
    // Looked up again by id instead of keeping the pointer given at opening, which may no longer
    // be valid.
    Class* listed = FindMyClass(*host_.lists, class_->CID);
    if (listed == nullptr) {
        // Deleted from the list while this dialog was open.
        SetButtons();
        return;
    }
    CopyClass(listed, class_.get());
    if (host_.showMyClass) host_.showMyClass(listed);
    accept();
}

void MyClassEditForm::FormClose()
{
    class_.reset();
    // When another editor has taken this one's place in the host, the open flag belongs to that
    // one and is left alone.
    if (host_.MyClassEditor == this) host_.MyClassEditorOpen = false;
}

} // namespace zembrik
