/*
 * Drives the class, teacher and student dialogs as a user would, with key events, clicks and
 * selections, and checks the lists behind them. Each dialog is opened through the RosterEditorHost
 * and edits a record of its own; the list changes when "create" adds that record under a new id or
 * "apply" writes it back to the edited one. Closing releases the record and clears the host's open
 * flag, while the widget itself is deleted later by the event loop. Texts come from a small
 * language table and questions are answered by scripted dialogs, both of which must be installed
 * before a dialog opens.
 */
#include "editors/my_class_edit_form.h"
#include "editors/my_student_edit_form.h"
#include "editors/my_teacher_edit_form.h"

#include "app/platform/qt_app.h"
#include "model/language_file.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zembrik {
namespace {

// A language file cut down to the captions these tests look at. The brackets make a text from this
// table easy to tell from a built-in one. GradeSelect has 13 entries from g3 to g15, so entry i
// stands for grade i + 3, which the index checks below rely on.
constexpr std::string_view kRosterTexts = R"(<?xml version="1.0" encoding="utf-8"?>
<Zembrik><Language>
  <Form><Encoding>utf-8</Encoding><Name>MyClassEditForm</Name><Caption>[Class]</Caption>
    <Object><Name>CreateMyClassBtn</Name><Type>TButton</Type><Caption>[create]</Caption></Object>
    <Object><Name>GradeSelect</Name><Type>TComboBox</Type><Caption>g3</Caption><Caption>g4</Caption>
      <Caption>g5</Caption><Caption>g6</Caption><Caption>g7</Caption><Caption>g8</Caption><Caption>g9</Caption>
      <Caption>g10</Caption><Caption>g11</Caption><Caption>g12</Caption><Caption>g13</Caption><Caption>g14</Caption>
      <Caption>g15</Caption></Object>
  </Form>
  <Form><Encoding>utf-8</Encoding><Name>NoForm</Name><Caption/>
    <Object><Name>MessageHdr</Name><Caption>[hdr]</Caption></Object>
    <Object><Name>EditorCloseTexts</Name><Caption>[unstored]</Caption></Object>
  </Form>
  <Form><Encoding>utf-8</Encoding><Name>MyStudentEditForm</Name><Caption>[Student]</Caption>
    <Object><Name>ErrorIndLabel</Name><Type>TLabel</Type><Caption>[number in use]</Caption></Object>
  </Form>
</Language></Zembrik>
)";

// Connects the dialogs to a fresh set of lists for each test. The host's callbacks don't show
// anything but note the id of the record, so a test can see whether and for which record the list
// was asked to update.
class RosterDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::shared_ptr<TextTableSet> set;
        // A failed assertion here ends SetUp and keeps the test body from running with no texts
        // installed.
        ASSERT_TRUE(ParseLanguageText(kRosterTexts, set));
        InstallTextTables(set);
        SetAppDialogs(&dialogs);
        host.lists = &lists;
        host.showMyClass = [this](Class* c) { shown.push_back(c->CID); };
        host.showMyTeacher = [this](Teacher* t) { shown.push_back(t->TcID); };
        host.showMyStudent = [this](Student* s) { shown.push_back(s->SID); };
        // New ids start at 50, well apart from the small ids the tests hand out, so a created
        // record can't be mistaken for a prepared one.
        lists.NextMyClassId = lists.NextMyTeacherId = lists.NextMyStudentId = 50;
    }
    void TearDown() override
    {
        // Both settings outlive the fixture, and the first points at its member, so they are taken
        // back before that member is destroyed.
        SetAppDialogs(nullptr);
        InstallTextTables(nullptr);
    }

    // Goes in by the sorted insert, as created classes do. A teacher of 0 means none.
    Class* AddClass(int id, const char16_t* name, int grade, int teacher = 0)
    {
        Class* c = NewClass();
        c->CID = id;
        c->ScID = 1;
        c->ClassName = name;
        c->GradeID = grade;
        c->TcID = teacher;
        InsertMyClassSorted(lists, c);
        return c;
    }
    Teacher* AddTeacher(int id, const char16_t* name, const char16_t* last, int cls = 0)
    {
        Teacher* t = NewTeacher();
        t->TcID = id;
        t->ScID = 1;
        t->Name = name;
        t->Last = last;
        t->CID = cls;
        // The dialog has no field for this text, so it shows later whether applying an edit leaves
        // such fields alone.
        t->DName = u"kept";
        InsertMyTeacherSorted(lists, t);
        return t;
    }
    // Students are appended, not sorted in. The fixed national number is another value the dialog
    // doesn't show and must not lose.
    Student* AddStudent(int id, int number, int cls)
    {
        Student* s = NewStudent();
        s->SID = id;
        s->ScID = 1;
        s->Name = u"Ali";
        s->Last = u"Kaya";
        s->ZembrikID = number;
        s->CID = cls;
        s->NatID = u"12345678901";
        AppendMyStudent(lists, s);
        return s;
    }
    // Reads one id field from each record in list order; the member pointer lets the same loop
    // serve any record type.
    template <class T>
    static std::vector<int> Ids(const RecordList<T>& list, int T::*id)
    {
        std::vector<int> ids;
        for (const T* r = list.head; r != nullptr; r = r->next) ids.push_back(r->*id);
        return ids;
    }
    // The entry of `text` in a selection list, as the user chooses it.
    static void Choose(QComboBox* box, const QString& text)
    {
        const int item = box->findText(text);
        // A failed assertion leaves this helper only, and the calling test goes on with the old
        // selection.
        ASSERT_GE(item, 0) << text.toStdString();
        // Setting the index from code doesn't emit activated, which Qt reserves for a choice by
        // the user, so the signal is sent by hand.
        box->setCurrentIndex(item);
        emit box->activated(item);
    }
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        // With everything selected, the new text replaces the old. An empty text sends no keys and
        // so leaves the field as it was.
        edit->selectAll();
        // Key events carry ASCII only; other letters come in as a paste does.
        bool ascii = true;
        for (QChar ch : text) ascii = ascii && ch.unicode() < 128;
        if (ascii)
            QTest::keyClicks(edit, text);
        else
            edit->insert(text);
    }

    // Declared first, so that it exists before the owner widget and is destroyed after it; Qt
    // needs its application object for as long as there are widgets.
    test::QtApp app;
    QWidget owner;
    ListRegistry lists;
    RosterEditorHost host;
    std::vector<int> shown;
    ScriptedDialogs dialogs;
};

TEST_F(RosterDialogTest, ANewClassTakesTheListsGradeAndAnUpperCasedName)
{
    // The filter of the class list has one entry more at its front than the dialog's grade list:
    // item 6 there is item 5 here, grade 8. Item 0 names no single grade and falls back to the
    // first one, grade 3. A filter that is disabled also disables the dialog's grade field.
    struct Case {
        int filterItem;
        bool filterEnabled;
        int item, grade;
    } cases[] = {{0, true, 0, 3}, {6, true, 5, 8}, {13, false, 12, 15}};
    for (const Case& k : cases) {
        host.classGradeItem = k.filterItem;
        host.classGradeEnabled = k.filterEnabled;
        // The pointer turns null once the form is deleted, so the checks after the click can prove
        // that the closed form still exists.
        QPointer<MyClassEditForm> form = OpenMyClassEditor(host, &owner, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("[Class]"));
        EXPECT_EQ(form->CreateBtn->text(), QStringLiteral("[create]"));
        EXPECT_EQ(form->GradeSelect->currentIndex(), k.item);
        EXPECT_EQ(form->GradeSelect->currentText(), QStringLiteral("g%1").arg(k.grade));
        EXPECT_EQ(form->GradeSelect->isEnabled(), k.filterEnabled);
        EXPECT_EQ(form->record()->GradeID, k.grade);
        // Without a name there is nothing to create, and a new class has no listed record to apply
        // to.
        EXPECT_FALSE(form->CreateBtn->isEnabled());
        EXPECT_FALSE(form->ApplyBtn->isEnabled());
        Type(form->MyClassNameEdit, QStringLiteral("5-i"));
        // The Turkish capital: "5-i" and "5-ı" are two classes.
        EXPECT_EQ(form->MyClassNameEdit->text(), QStringLiteral("5-İ"));
        EXPECT_EQ(form->record()->ClassName.str(), u"5-İ");
        EXPECT_TRUE(form->CreateBtn->isEnabled());
        EXPECT_FALSE(form->ApplyBtn->isEnabled());
        // Read before the click, since creating the class takes this id and moves the counter on.
        const int id = lists.NextMyClassId;
        form->CreateBtn->click();
        const Class* added = FindMyClass(lists, id);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->GradeID, k.grade);
        EXPECT_EQ(added->ScID, 1);
        EXPECT_EQ(added->ClassName.str(), u"5-İ");
        EXPECT_EQ(lists.NextMyClassId, id + 1);
        EXPECT_EQ(shown.back(), id);
        EXPECT_FALSE(host.MyClassEditorOpen);
        ASSERT_TRUE(form);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->record(), nullptr);
    }
    // Inserted by grade, then name.
    EXPECT_EQ(Ids(lists.MyClasses, &Class::CID), (std::vector<int>{50, 51, 52}));
}

TEST_F(RosterDialogTest, EditingAClassAppliesInPlaceOrCreatesACopy)
{
    AddTeacher(1, u"Ayşe", u"Demir");
    AddTeacher(2, u"Can", u"Er");
    AddClass(1, u"5-A", 7, 9); // its teacher is not an own teacher
    AddClass(2, u"6-A", 8, 1);
    // Applying comes first and creating second. Both passes start from the same class, which is
    // why the first one puts name and grade back at its end.
    for (bool apply : {true, false}) {
        Class* edited = FindMyClass(lists, 1);
        MyClassEditForm* form = OpenMyClassEditor(host, &owner, edited);
        // Teacher 9 is not in the list, so the field falls back to "---". The three entries
        // counted next are that one and the two own teachers.
        EXPECT_EQ(form->MyTeacherSelect->currentText(), QStringLiteral("---"));
        EXPECT_EQ(form->MyTeacherSelect->count(), 3);
        EXPECT_EQ(form->MyClassNameEdit->text(), QStringLiteral("5-A"));
        // Grade 7 is entry 4, and entry 6 chosen below is grade 9.
        EXPECT_EQ(form->GradeSelect->currentIndex(), 4);
        EXPECT_TRUE(form->ApplyBtn->isEnabled());
        Type(form->MyClassNameEdit, QStringLiteral("7-b"));
        form->GradeSelect->setCurrentIndex(6);
        emit form->GradeSelect->activated(6);
        // Applying must leave the counter alone, while a copy takes this id.
        const int nextId = lists.NextMyClassId;
        (apply ? form->ApplyBtn : form->CreateBtn)->click();
        if (apply) {
            EXPECT_EQ(edited->ClassName.str(), u"7-B");
            EXPECT_EQ(edited->GradeID, 9);
            EXPECT_EQ(edited->TcID, 9); // "---" shown, never chosen
            EXPECT_EQ(lists.NextMyClassId, nextId);
            // The order stays, though the grade now sorts after class 2.
            EXPECT_EQ(Ids(lists.MyClasses, &Class::CID), (std::vector<int>{1, 2}));
            EXPECT_EQ(shown.back(), 1);
            // Back to what it was, for the copy.
            edited->ClassName = u"5-A";
            edited->GradeID = 7;
        } else {
            const Class* copy = FindMyClass(lists, nextId);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->ClassName.str(), u"7-B");
            EXPECT_EQ(copy->TcID, 9);
            EXPECT_EQ(edited->ClassName.str(), u"5-A");
            EXPECT_EQ(edited->GradeID, 7);
            // The copy has grade 9 and is sorted in after class 2 with grade 8; the original keeps
            // its place at the front.
            EXPECT_EQ(Ids(lists.MyClasses, &Class::CID), (std::vector<int>{1, 2, nextId}));
        }
    }
    // Choosing "---" clears the class teacher; choosing one sets it.
    MyClassEditForm* form = OpenMyClassEditor(host, &owner, FindMyClass(lists, 2));
    EXPECT_EQ(form->MyTeacherSelect->currentText(), QStringLiteral("Ayşe Demir"));
    Choose(form->MyTeacherSelect, QStringLiteral("Can Er"));
    EXPECT_EQ(form->record()->TcID, 2);
    // Unlike the first part, where "---" was merely shown and teacher 9 was kept, an actual choice
    // of it does clear the id.
    Choose(form->MyTeacherSelect, QStringLiteral("---"));
    form->ApplyBtn->click();
    EXPECT_EQ(FindMyClass(lists, 2)->TcID, 0);
}

TEST_F(RosterDialogTest, AClassWithoutAKnownGradeShowsNoneAndWaitsForOne)
{
    // Grades 0 and 16 both lie outside the list from 3 to 15. Opening the dialog must not change
    // either to the nearest entry, so the record is compared as well.
    AddClass(1, u"X", 0);
    AddClass(2, u"Y", 16);
    for (int id : {1, 2}) {
        MyClassEditForm* form = OpenMyClassEditor(host, &owner, FindMyClass(lists, id));
        EXPECT_EQ(form->GradeSelect->currentIndex(), -1) << id;
        EXPECT_EQ(form->record()->GradeID, id == 1 ? 0 : 16);
        // A grade of 0 counts as missing and blocks "create"; 16 is not offered in the list but is
        // a value and does not.
        EXPECT_EQ(form->CreateBtn->isEnabled(), id == 2);
        form->reject();
    }
}

TEST_F(RosterDialogTest, ButtonsFollowTheRequiredFields)
{
    AddClass(1, u"5-A", 7);
    Teacher* teacher = AddTeacher(1, u"Ayşe", u"Demir");
    Student* student = AddStudent(1, 12, 1);

    // Both dialogs stay open side by side, as each kind has its own place in the host. The steps
    // below build on one another, so their order matters.
    MyTeacherEditForm* t = OpenMyTeacherEditor(host, &owner, nullptr);
    MyStudentEditForm* s = OpenMyStudentEditor(host, &owner, nullptr);
    // Each step lists the state of both buttons, which also shows that typing in one dialog leaves
    // the other alone. A teacher needs both names; a student needs both names, a class and a
    // number other than 0. Typing 0 therefore turns "create" off again and 8 turns it back on.
    struct Step {
        std::function<void()> act;
        bool teacherCreate, studentCreate;
    } steps[] = {
        {[&] { Type(t->MyTeacherNameEdit, "Can"); }, false, false},
        {[&] { Type(t->MyTeacherLastNameEdit, "Er"); }, true, false},
        {[&] { Type(s->MyStudentNameEdit, "Ece"); }, true, false},
        {[&] { Type(s->MyStudentLastNameEdit, "Su"); }, true, false},
        {[&] { Type(s->MyStudentNoEdit, "7"); }, true, false},
        {[&] { Choose(s->MyClassSelect, "5-A"); }, true, true},
        {[&] { Type(s->MyStudentNoEdit, "0"); }, true, false},
        {[&] { Type(s->MyStudentNoEdit, "8"); }, true, true},
        {[&] { Choose(s->MyClassSelect, "---"); }, true, false},
        {[&] {
             t->MyTeacherNameEdit->clear();
             // clear() changes the text without the textEdited signal that typing would send, so
             // the dialog is told by hand.
             emit t->MyTeacherNameEdit->textEdited({});
         },
         false, false},
    };
    int n = 0;
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(t->CreateBtn->isEnabled(), step.teacherCreate) << n;
        EXPECT_EQ(s->CreateBtn->isEnabled(), step.studentCreate) << n;
        // Nothing new is ever applied.
        EXPECT_FALSE(t->ApplyBtn->isEnabled()) << n;
        EXPECT_FALSE(s->ApplyBtn->isEnabled()) << n;
        ++n;
    }

    // "Uygula" only while the edited record is still listed.
    t = OpenMyTeacherEditor(host, &owner, teacher);
    s = OpenMyStudentEditor(host, &owner, student);
    EXPECT_TRUE(t->ApplyBtn->isEnabled());
    EXPECT_TRUE(s->ApplyBtn->isEnabled());
    // The records leave their lists while the dialogs are open. The typing that follows makes the
    // dialogs work out their buttons anew: there is nothing left to apply to, but the entered data
    // can still be created as a new record.
    RemoveMyTeacher(lists, teacher);
    RemoveMyStudent(lists, student);
    Type(t->MyTeacherNameEdit, "Nur");
    Type(s->MyStudentNameEdit, "Nur");
    EXPECT_FALSE(t->ApplyBtn->isEnabled());
    EXPECT_FALSE(s->ApplyBtn->isEnabled());
    EXPECT_TRUE(t->CreateBtn->isEnabled());
    EXPECT_TRUE(s->CreateBtn->isEnabled());
}

TEST_F(RosterDialogTest, NamesAreCutToTheirFieldsAsTyped)
{
    MyTeacherEditForm* t = OpenMyTeacherEditor(host, &owner, nullptr);
    MyStudentEditForm* s = OpenMyStudentEditor(host, &owner, nullptr);
    MyClassEditForm* c = OpenMyClassEditor(host, &owner, nullptr);
    // Longer than any of the fields, the widest of which takes 49 characters.
    const QString longText(70, QLatin1Char('x'));
    // Field and record are measured separately, because a field that shows the cut text could
    // still pass the whole of it on. The stored length is read through a function, so it is taken
    // after the typing and not while the table is built.
    struct Case {
        QLineEdit* edit;
        std::function<std::size_t()> stored;
        int width;
    } cases[] = {
        {t->MyTeacherNameEdit, [&] { return t->record()->Name.str().size(); }, 29},
        {t->MyTeacherLastNameEdit, [&] { return t->record()->Last.str().size(); }, 49},
        {s->MyStudentNameEdit, [&] { return s->record()->Name.str().size(); }, 29},
        {s->MyStudentLastNameEdit, [&] { return s->record()->Last.str().size(); }, 49},
        {c->MyClassNameEdit, [&] { return c->record()->ClassName.str().size(); }, 9},
    };
    for (const Case& k : cases) {
        Type(k.edit, longText);
        EXPECT_EQ(k.edit->text().size(), k.width) << k.edit->objectName().toStdString();
        EXPECT_EQ(k.stored(), static_cast<std::size_t>(k.width)) << k.edit->objectName().toStdString();
    }
}

TEST_F(RosterDialogTest, TheStudentNumberKeepsFourDigits)
{
    Student* s = AddStudent(1, 42, 0);
    MyStudentEditForm* form = OpenMyStudentEditor(host, &owner, s);
    QLineEdit* no = form->MyStudentNoEdit;
    EXPECT_EQ(no->text(), QStringLiteral("42"));
    // Covers typed and pasted numbers on the same form, one after the other. Letters are skipped
    // and a fifth digit is dropped, so "12345" leaves 1234. "0077" stays as typed in the field
    // while 77 is stored, and an empty field stores 0.
    struct Case {
        const char* typed; // after the text is cleared
        const char* pasted;
        const char* shown;
        int stored;
    } cases[] = {
        {"5a", nullptr, "5", 5}, {"12345", nullptr, "1234", 1234}, {"", nullptr, "", 0}, {"0077", nullptr, "0077", 77},
        {"31", "1a2", "31", 31}, // a paste that is no number changes nothing
        {"", "9-9", "", 0},      {"", "2468", "2468", 2468},
    };
    for (const Case& k : cases) {
        Type(no, QString::fromLatin1(k.typed));
        // Typing an empty text would leave the previous row's number in place, so the field is
        // cleared here and the change announced by hand.
        if (k.typed[0] == '\0') {
            no->clear();
            emit no->textEdited({});
        }
        if (k.pasted != nullptr) {
            // A valid paste replaces the selected text. A refused one, such as "1a2", must also
            // leave the selected 31 where it is.
            no->selectAll();
            no->insert(QString::fromLatin1(k.pasted));
        }
        EXPECT_EQ(no->text(), QString::fromLatin1(k.shown)) << k.typed << " " << (k.pasted ? k.pasted : "");
        EXPECT_EQ(form->record()->ZembrikID, k.stored) << k.typed << " " << (k.pasted ? k.pasted : "");
    }
}

TEST_F(RosterDialogTest, ANumberInUseIsRefusedOnTheErrorLine)
{
    AddClass(1, u"5-A", 7);
    AddClass(2, u"6-A", 8);
    Student* first = AddStudent(1, 42, 1);
    AddStudent(2, 43, 2);
    MyStudentEditForm* form = OpenMyStudentEditor(host, &owner, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("[Student]"));
    EXPECT_FALSE(form->ErrorIndLabel->isVisible());
    // All required fields are filled, so "create" is enabled and the number is the one reason left
    // for a refusal.
    Type(form->MyStudentNameEdit, "Ece");
    Type(form->MyStudentLastNameEdit, "Su");
    Type(form->MyStudentNoEdit, "43"); // another class's student: unique in the school
    Choose(form->MyClassSelect, "5-A");
    const int nextId = lists.NextMyStudentId;
    form->CreateBtn->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->ErrorIndLabel->isVisible());
    EXPECT_EQ(form->ErrorIndLabel->text(), QStringLiteral("[number in use]"));
    EXPECT_EQ(form->MyStudentNoEdit->palette().color(QPalette::Text), QColor(Qt::red));
    // After a refusal the cursor is put at the start of the number field, ready for a correction.
    EXPECT_EQ(form->focusWidget(), form->MyStudentNoEdit);
    EXPECT_EQ(form->MyStudentNoEdit->cursorPosition(), 0);
    EXPECT_EQ(lists.MyStudents.count, 2);
    EXPECT_EQ(lists.NextMyStudentId, nextId + 1); // the id stays used
    EXPECT_TRUE(shown.empty());

    // Changing the number hides the line; a free number goes in.
    form->MyStudentNoEdit->end(false);
    QTest::keyClick(form->MyStudentNoEdit, Qt::Key_4);
    EXPECT_FALSE(form->ErrorIndLabel->isVisible());
    EXPECT_EQ(form->MyStudentNoEdit->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(form->record()->ZembrikID, 434);
    form->CreateBtn->click();
    EXPECT_FALSE(form->isVisible());
    // The refused attempt used up the first id, so the student is found under the next one, 51
    // when the counter started at 50.
    const Student* added = FindMyStudent(lists, nextId + 1);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->ZembrikID, 434);
    EXPECT_EQ(added->CID, 1);
    EXPECT_EQ(added->ScID, 1);
    EXPECT_EQ(lists.MyStudents.tail, added);

    // Copying an edited student with its own number fails; the edit can
    // still be applied to it afterwards.
    form = OpenMyStudentEditor(host, &owner, first);
    Type(form->MyStudentLastNameEdit, "Yıldız");
    form->CreateBtn->click();
    EXPECT_TRUE(form->ErrorIndLabel->isVisible());
    // The refusal must not leave the new id in the dialog's record; with the old id still there,
    // "apply" can find the student again.
    EXPECT_EQ(form->record()->SID, 1);
    EXPECT_TRUE(form->ApplyBtn->isEnabled());
    // A change of the last name hides the line too.
    QTest::keyClick(form->MyStudentLastNameEdit, Qt::Key_A);
    EXPECT_FALSE(form->ErrorIndLabel->isVisible());
    form->ApplyBtn->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(first->Last.str(), u"Yıldıza");
    EXPECT_EQ(first->NatID.str(), u"12345678901"); // not on the dialog: kept
    // The two prepared students and the one created with 434; neither the refused copy nor the
    // applied edit added any.
    EXPECT_EQ(lists.MyStudents.count, 3);

    // Taking another student's number on "Uygula" is refused too.
    form = OpenMyStudentEditor(host, &owner, first);
    // The number belongs to student 2, not to the edited one, so applying is refused in the same
    // way as creating and the stored 42 stays.
    Type(form->MyStudentNoEdit, "43");
    form->ApplyBtn->click();
    EXPECT_TRUE(form->ErrorIndLabel->isVisible());
    EXPECT_EQ(first->ZembrikID, 42);
}

TEST_F(RosterDialogTest, EveryWayOfClosingChangesNothingAndClearsTheFlag)
{
    Teacher* teacher = AddTeacher(1, u"Ayşe", u"Demir");
    // "İptal", Esc and the window's close ask about a typed change (here
    // answered No); the program closing the dialog asks nothing.
    dialogs.answer(false);
    dialogs.answer(false);
    dialogs.answer(false);
    // The last two entries close the dialog from the program's side. In the fifth, the newly
    // opened dialog replaces the first, so afterwards the host's flag is still set, but for
    // another form.
    const std::function<void(MyTeacherEditForm*)> closes[] = {
        [](MyTeacherEditForm* f) { f->CancelBtn->click(); },
        [](MyTeacherEditForm* f) { QTest::keyClick(f->MyTeacherNameEdit, Qt::Key_Escape); },
        [](MyTeacherEditForm* f) { f->close(); },
        [this](MyTeacherEditForm*) { CloseRosterEditors(host); },
        // Another dialog of the kind takes the place of the first.
        [this](MyTeacherEditForm*) { OpenMyTeacherEditor(host, &owner, nullptr); },
    };
    int n = 0;
    for (const auto& close : closes) {
        // Tracks the form through its deferred deletion: it must still exist right after closing
        // and be gone once the deletion has been handled.
        QPointer<MyTeacherEditForm> form = OpenMyTeacherEditor(host, &owner, teacher);
        EXPECT_TRUE(host.MyTeacherEditorOpen);
        Type(form->MyTeacherNameEdit, "Nur");
        close(form);
        ASSERT_TRUE(form) << n; // deleted later, by the event loop
        EXPECT_FALSE(form->isVisible()) << n;
        EXPECT_EQ(form->record(), nullptr) << n;
        EXPECT_EQ(teacher->Name.str(), u"Ayşe") << n;
        EXPECT_EQ(host.MyTeacherEditorOpen, n == 4) << n;
        // For the first four ways the host still holds the old pointer at this moment; opening
        // another dialog has already replaced it.
        EXPECT_EQ(host.MyTeacherEditor != form, n == 4) << n;
        // Carries out the pending deletions at once, without running the event loop, so the next
        // pass starts without the old form.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(form) << n;
        ++n;
    }
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(lists.MyTeachers.count, 1);
    // Three questions for five ways of closing: an unexpected one from the program's closes would
    // show up here as a fourth or fifth.
    ASSERT_EQ(dialogs.shown().size(), 3u);
    for (const auto& asked : dialogs.shown()) {
        EXPECT_TRUE(asked.question);
        EXPECT_EQ(asked.text, "[unstored]");
    }
}

TEST_F(RosterDialogTest, ClosingOverATypedChangeStaysOrStoresAsAnswered)
{
    Teacher* teacher = AddTeacher(1, u"Ayşe", u"Demir");
    // Untouched: closes without a question.
    QPointer<MyTeacherEditForm> form = OpenMyTeacherEditor(host, &owner, teacher);
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(dialogs.shown().empty());

    form = OpenMyTeacherEditor(host, &owner, teacher);
    // The typed change is what makes the two closes below ask; both act on this same edit, since
    // Cancel leaves it in place.
    Type(form->MyTeacherNameEdit, "Nur");
    dialogs.answerCancel();
    QTest::keyClick(form->MyTeacherNameEdit, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    // Cancel must keep the dialog's record as well as its window, or the next close would have
    // nothing to store.
    EXPECT_NE(form->record(), nullptr);
    // Answering Yes stores the change in the edited teacher, as "apply" does, and adds no copy to
    // the list.
    dialogs.answer(true);
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(teacher->Name.str(), u"Nur");
    EXPECT_EQ(lists.MyTeachers.count, 1);
    EXPECT_EQ(dialogs.shown().size(), 2u);
}

TEST_F(RosterDialogTest, KeyboardAloneCreatesAndApplies)
{
    AddClass(1, u"5-A", 7);
    Teacher* kept = AddTeacher(1, u"Ayşe", u"Demir");
    MyTeacherEditForm* form = OpenMyTeacherEditor(host, &owner, nullptr);
    // From here on the mouse is not used. The two focus checks are assertions, because with a
    // different tab order the remaining keys would go to the wrong fields.
    form->MyTeacherNameEdit->setFocus();
    QTest::keyClicks(form->MyTeacherNameEdit, "Can");
    QTest::keyClick(form->MyTeacherNameEdit, Qt::Key_Tab);
    ASSERT_EQ(form->focusWidget(), form->MyTeacherLastNameEdit);
    QTest::keyClicks(form->MyTeacherLastNameEdit, "Er");
    QTest::keyClick(form->MyTeacherLastNameEdit, Qt::Key_Tab);
    ASSERT_EQ(form->focusWidget(), form->MyClassSelect);
    // Moves from "---" to the single class. Return then creates the teacher, as a new record has
    // nothing to apply to.
    QTest::keyClick(form->MyClassSelect, Qt::Key_Down);
    QTest::keyClick(form->MyClassSelect, Qt::Key_Return);
    ASSERT_EQ(lists.MyTeachers.count, 2);
    const Teacher* added = FindMyTeacher(lists, 50);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Last.str(), u"Er");
    EXPECT_EQ(added->CID, 1);
    EXPECT_FALSE(form->isVisible());

    // Editing, Enter applies rather than copies; what the dialog does not
    // show passes through.
    form = OpenMyTeacherEditor(host, &owner, kept);
    form->MyTeacherLastNameEdit->setFocus();
    // End drops any selection and puts the cursor behind the name, so "ci" is added to "Demir" and
    // doesn't replace it.
    QTest::keyClick(form->MyTeacherLastNameEdit, Qt::Key_End);
    QTest::keyClicks(form->MyTeacherLastNameEdit, "ci");
    QTest::keyClick(form->MyTeacherLastNameEdit, Qt::Key_Return);
    EXPECT_EQ(lists.MyTeachers.count, 2);
    EXPECT_EQ(kept->Last.str(), u"Demirci");
    EXPECT_EQ(kept->DName.str(), u"kept");
    EXPECT_FALSE(form->isVisible());
}

} // namespace
} // namespace zembrik
