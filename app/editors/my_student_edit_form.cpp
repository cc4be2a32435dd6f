/*
 * Runs a dialog that edits a private copy of one student and touches the school's list only when a
 * command succeeds. The constructor copies the given student into student_ and fills the boxes
 * from it; the change handlers then write each box back into student_ and call SetButtons to judge
 * the commands anew. Create appends a fresh record made from the copy, Apply overwrites the listed
 * record with the same SID, and both must first pass StudentNumberCheck. FormClose drops the copy,
 * so the handlers test student_ for null before they use it.
 */
#include "editors/my_student_edit_form.h"

#include "editors/roster_rules.h"
#include "model/record_copies.h"
#include "platform/qt_text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zembrik {

MyStudentEditForm* OpenMyStudentEditor(RosterEditorHost& host, QWidget* owner, const Student* student)
{
    // The earlier editor goes before the host's pointer moves on: FormClose clears
    // MyStudentEditorOpen when the host still points at the closing form, so the flag is set last,
    // for the new form.
    if (host.MyStudentEditor) host.MyStudentEditor->reject();
    auto* form = new MyStudentEditForm(host, owner, student);
    host.MyStudentEditor = form;
    form->show();
    host.MyStudentEditorOpen = true;
    return form;
}

MyStudentEditForm::MyStudentEditForm(RosterEditorHost& host, QWidget* owner, const Student* student)
    : RosterEditForm(host, owner,
                     {"MyStudentEditForm", "CreateMyStudentBtn", "ApplyMyStudentBtn", "CancelMyStudentBtn"},
                     QStringLiteral("Öğrenci Bilgisi Girişi")),
      student_(NewStudent())
{
    MyStudentNameEdit =
        AddEdit("MyStudentNameLbl", QStringLiteral("Adı"), "MyStudentNameEdit", static_cast<int>(kStudentNameWidth));
    MyStudentLastNameEdit = AddEdit("MyStudentLastNameLbl", QStringLiteral("Soyadı"), "MyStudentLastNameEdit",
                                    static_cast<int>(kLastNameWidth));
    // The box takes what is typed; the number rule cuts it.
    MyStudentNoEdit = AddEdit("MyStudentNoLbl", QStringLiteral("No"), "MyStudentNoEdit", 32);
    MyClassSelect = AddCombo("MyClassLbl", QStringLiteral("Şubesi"), "MyClassSelect");
    ErrorIndLabel = new QLabel(QStringLiteral("Hatalı giriş : Öğrenci numarası kullanılmıştır!"), this);
    ErrorIndLabel->setObjectName(QStringLiteral("ErrorIndLabel"));
    QPalette red = ErrorIndLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    ErrorIndLabel->setPalette(red);
    // The line keeps its place while hidden, so the dialog does not jump.
    QSizePolicy keep = ErrorIndLabel->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ErrorIndLabel->setSizePolicy(keep);
    AddLine(ErrorIndLabel);
    ErrorIndLabel->hide();
    FinishControls();

    // Without a student the record stays as NewStudent made it, and the boxes below show those
    // values.
    if (student != nullptr) CopyStudentValues(student_.get(), student);
    MyStudentNameEdit->setText(toQString(student_->Name));
    MyStudentLastNameEdit->setText(toQString(student_->Last));
    // A number of 0 or less counts as not entered and shows as an empty box.
    MyStudentNoEdit->setText(student_->ZembrikID > 0 ? QString::number(student_->ZembrikID) : QString());
    std::vector<std::pair<int, QString>> classes;
    for (const Class* c = host.lists->MyClasses.head; c != nullptr; c = c->next)
        classes.emplace_back(c->CID, toQString(c->ClassName));
    // ClassItemIds maps the box rows back to class ids in MyClassSelectChange, so the two have to
    // be filled together.
    FillRosterSelect(MyClassSelect, ClassItemIds, classes, student_->CID);
    SetButtons();

    // textEdited and activated fire for the user's input and not for setText, so
    // MyStudentNoEditChange can rewrite its own box without being called again.
    connect(MyStudentNameEdit, &QLineEdit::textEdited, this, &MyStudentEditForm::MyStudentNameEditChange);
    connect(MyStudentLastNameEdit, &QLineEdit::textEdited, this, &MyStudentEditForm::MyStudentLastNameEditChange);
    connect(MyStudentNoEdit, &QLineEdit::textEdited, this, &MyStudentEditForm::MyStudentNoEditChange);
    connect(MyClassSelect, &QComboBox::activated, this, &MyStudentEditForm::MyClassSelectChange);
    connect(CreateBtn, &QPushButton::clicked, this, &MyStudentEditForm::NewMyStudentBtnClick);
    connect(ApplyBtn, &QPushButton::clicked, this, &MyStudentEditForm::ApplyMyStudentBtnClick);
}

MyStudentEditForm::~MyStudentEditForm() = default;

void MyStudentEditForm::SetButtons()
{
    if (!student_) return;
    // The list is searched afresh at each call, so a student deleted meanwhile is noticed at the
    // next edit.
    SetButtonStates(StudentComplete(*student_), FindMyStudent(*host_.lists, student_->SID) != nullptr);
}

void MyStudentEditForm::SetNumberColour(Qt::GlobalColor colour)
{
    QPalette palette = MyStudentNoEdit->palette();
    palette.setColor(QPalette::Text, colour);
    MyStudentNoEdit->setPalette(palette);
}

void MyStudentEditForm::MyStudentNameEditChange()
{
    if (!student_) return;
    // Only the stored name takes the result of CutName; the box keeps what was typed.
    student_->Name.assign(CutName(toU16(MyStudentNameEdit->text()), kStudentNameWidth));
    SetButtons();
}

void MyStudentEditForm::MyStudentLastNameEditChange()
{
    if (!student_) return;
    ErrorIndLabel->hide();
    student_->Last.assign(CutName(toU16(MyStudentLastNameEdit->text()), kLastNameWidth));
    SetButtons();
}

void MyStudentEditForm::MyStudentNoEditChange()
{
    if (!student_) return;
    ErrorIndLabel->hide();
    // A new edit withdraws an earlier refusal: the error line goes and the red set by
    // StudentNumberCheck turns black again.
    SetNumberColour(Qt::black);
    const NumberEntry entry = StudentNumberEntry(toU16(MyStudentNoEdit->text()));
    if (entry.stored) {
        student_->ZembrikID = *entry.stored;
        // The box is rewritten only when the rule changed the text, because setText moves the
        // cursor to the end and would disturb typing in the middle of the number.
        if (toQString(entry.shown) != MyStudentNoEdit->text()) {
            MyStudentNoEdit->setText(toQString(entry.shown));
            MyStudentNoEdit->setCursorPosition(static_cast<int>(entry.shown.size()));
        }
    } else {
        // Not a whole number (a paste): the stored number stays and shows.
        MyStudentNoEdit->setText(student_->ZembrikID > 0 ? QString::number(student_->ZembrikID) : QString());
        MyStudentNoEdit->end(false);
    }
    SetButtons();
}

void MyStudentEditForm::MyClassSelectChange()
{
    if (!student_) return;
    student_->CID = RosterSelectId(MyClassSelect, ClassItemIds);
    SetButtons();
}

// The check gets the whole record, SID included, so a caller must put in the id it means to save
// first: Apply keeps the student's own, Create takes a new one.
bool MyStudentEditForm::StudentNumberCheck()
{
    if (StudentNumberFree(*host_.lists, *student_)) return true;
    SetNumberColour(Qt::red);
    ErrorIndLabel->show();
    MyStudentNoEdit->setFocus();
    MyStudentNoEdit->setCursorPosition(0);
    return false;
}

void MyStudentEditForm::NewMyStudentBtnClick()
{
    if (!student_ || !StudentComplete(*student_)) return;
    ListRegistry& lists = *host_.lists;
    const int editedId = student_->SID;
    const int editedSchool = student_->ScID;
    // With NextMyStudentId at 41 the copy gets 41 and the counter goes to 42; after a refused
    // number the next try takes 42.
    student_->SID = lists.NextMyStudentId++;
    student_->ScID = 1;
    if (!StudentNumberCheck()) {
        // The id stays used; the edited student keeps its own, so that
        // "Uygula" still reaches it.
        student_->SID = editedId;
        student_->ScID = editedSchool;
        return;
    }
    // The list gets a record of its own. student_ stays with the form and is freed when it closes,
    // so appending it directly would leave the list with a dead pointer.
    Student* added = NewStudent();
    CopyStudentValues(added, student_.get());
    AppendMyStudent(lists, added);
    if (host_.showMyStudent) host_.showMyStudent(added);
    accept();
}

void MyStudentEditForm::ApplyMyStudentBtnClick()
{
    // Completeness is tested first, so an unfinished record does not bring up the number error.
    if (!student_ || !StudentComplete(*student_) || !StudentNumberCheck()) return;
    Student* listed = FindMyStudent(*host_.lists, student_->SID);
    if (listed == nullptr) {
        // Deleted from the list while this dialog was open.
        SetButtons();
        return;
    }
    // The listed record is overwritten in place, not replaced, so pointers to it stay valid.
    CopyStudentValues(listed, student_.get());
    if (host_.showMyStudent) host_.showMyStudent(listed);
    accept();
}

void MyStudentEditForm::FormClose()
{
    student_.reset();
    // The flag is cleared only while the host still names this form; a late close of an older form
    // must not mark a newer one as closed.
    if (host_.MyStudentEditor == this) host_.MyStudentEditorOpen = false;
}

} // namespace zembrik
