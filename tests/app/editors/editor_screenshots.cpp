// Writes the exam editor and its dialogs, filled with a small exam, as PNG
// pictures in the shipped languages: editor_screenshots DATA_DB_FOLDER OUT_FOLDER.

#include "editors/booklet_list_model.h"
#include "editors/exam_editor_host.h"
#include "editors/my_class_edit_form.h"
#include "editors/my_essay_edit_form.h"
#include "editors/my_exam_edit_form.h"
#include "editors/my_exam_weights_edit_form.h"
#include "editors/my_fib_edit_form.h"
#include "editors/my_set_edit_form.h"
#include "editors/my_student_edit_form.h"
#include "editors/my_subsection_edit_form.h"
#include "editors/my_teacher_edit_form.h"
#include "editors/my_topic_edit_form.h"

#include "datagen/demo_topics.h"
#include "model/language_file.h"
#include "model/ui_text_tables.h"
#include "platform/qt_translations.h"
#include "platform/style.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <filesystem>

using namespace zembrik;

namespace {

// Shows the widget before grabbing it, so that layout and the first paint have run by the time the
// picture is taken. The widget stays open afterwards: callers go on using the same form, and the
// exam editor is saved twice in one pass.
void Save(QWidget* w, const std::filesystem::path& path)
{
    w->show();
    QApplication::processEvents();
    w->grab().save(QString::fromStdString(path.string()));
}

// The message box that the next step opens, saved as a picture and then
// answered with `answer`.
void SaveNextMessageBox(const std::filesystem::path& path, QMessageBox::StandardButton answer)
{
    // The timer has to be running before the step that opens the box: that step waits inside the
    // box's own event loop, and a tick arriving there takes the picture and gives the answer.
    auto* poll = new QTimer;
    // The path and the answer are captured by value, since this function has returned before the
    // first tick.
    QObject::connect(poll, &QTimer::timeout, [poll, path, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        // Stopped before the click, so that no further tick can answer a later box. deleteLater()
        // is used because the timer is still delivering its own timeout signal here.
        poll->stop();
        poll->deleteLater();
        box->grab().save(QString::fromStdString(path.string()));
        // The box must carry the button for `answer`; QMessageBox::button() returns null for one
        // it does not have.
        box->button(answer)->click();
    });
    poll->start(20);
}

// The class, teacher and student dialogs over a small own school; the
// student's number is in use, so its error line shows.
void SaveRosterDialogs(const std::filesystem::path& out, const std::string& lang)
{
    ListRegistry lists;
    RosterEditorHost host;
    host.lists = &lists;
    QWidget owner;
    // Teacher and class of the same number point at each other: teacher 1 has CID 1 and class 1
    // has TcID 1, and likewise for 2.
    for (int id : {1, 2}) {
        Teacher* t = NewTeacher();
        t->TcID = id;
        t->Name = id == 1 ? u"Ayşe" : u"Mehmet";
        t->Last = id == 1 ? u"Yıldırım" : u"Öztürk";
        t->CID = id;
        InsertMyTeacherSorted(lists, t);
        Class* c = NewClass();
        c->CID = id;
        c->ClassName = id == 1 ? u"8-A" : u"8-B";
        c->GradeID = 10;
        c->TcID = id;
        InsertMyClassSorted(lists, c);
    }
    Student* s = NewStudent();
    s->SID = 1;
    s->ZembrikID = 1042;
    s->CID = 1;
    AppendMyStudent(lists, s);
    // The ids 1 and 2 are taken above, so records made from here on start at 3.
    lists.NextMyClassId = lists.NextMyTeacherId = lists.NextMyStudentId = 3;

    host.classGradeItem = 8;
    MyClassEditForm* cls = OpenMyClassEditor(host, &owner, nullptr);
    QTest::keyClicks(cls->MyClassNameEdit, "8-c");
    // setCurrentIndex() alone does not send activated(), which QComboBox keeps for a choice by the
    // user; the line after it sends the signal by hand.
    cls->MyTeacherSelect->setCurrentIndex(2);
    emit cls->MyTeacherSelect->activated(2);
    Save(cls, out / ("class_editor_" + lang + ".png"));
    MyTeacherEditForm* teacher = OpenMyTeacherEditor(host, &owner, lists.MyTeachers.head);
    Save(teacher, out / ("teacher_editor_" + lang + ".png"));
    MyStudentEditForm* student = OpenMyStudentEditor(host, &owner, nullptr);
    QTest::keyClicks(student->MyStudentNameEdit, "Elif");
    student->MyStudentLastNameEdit->insert(QStringLiteral("Şahin")); // key events carry ASCII only
    QTest::keyClicks(student->MyStudentNoEdit, "1042");
    student->MyClassSelect->setCurrentIndex(1);
    emit student->MyClassSelect->activated(1);
    student->CreateBtn->click();
    Save(student, out / ("student_editor_" + lang + ".png"));
    // Closed while the host, the lists and the owner still exist; all three are locals of this
    // function.
    CloseRosterEditors(host);
}

} // namespace

// Returns 2 for a wrong number of arguments, 1 when a language file cannot be loaded, and 0 at the
// end. Turkish comes first, so its pictures are already written when loading the English file
// fails.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: editor_screenshots DATA_DB_FOLDER OUT_FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    applySilverStyle(app);
    const std::filesystem::path db = argv[1], out = argv[2];
    std::filesystem::create_directories(out);
    for (const char* lang : {"tr", "en"}) {
        // The texts are loaded before the forms are opened, so that those can take their captions
        // in this language; "tr" reads Language_tr.xml.
        if (!LoadLanguageFile(db / (std::string("Language_") + lang + ".xml"))) return 1;
        (void)InstallQtTranslations(lang);
        // Fresh lists and a fresh host per language: the demo topic tree added further down would
        // otherwise go into the same lists twice.
        ListRegistry lists;
        ExamEditorHost host;
        host.lists = &lists;
        QWidget owner;
        MyExamEditForm* editor = OpenNewMyExamEditor(host, &owner);
        editor->resize(1100, 720);
        editor->ExamNameEdit->setText(
            QString::fromUtf8(lang == std::string("tr") ? "8. Sınıf Deneme 3" : "Grade 8 Trial 3"));
        QTest::keyClick(editor->ExamNameEdit, Qt::Key_Return);
        QTest::keyClicks(editor->ExamCodeEdit, "D3");
        editor->SectionCount->setCurrentIndex(2);
        editor->SectionCountChange();
        // 25 questions, with a fill-in one at 7 and an open-ended one at 12. The two dialogs
        // opened for them below need at least one such question.
        QTest::keyClicks(editor->SetEdits[0], "abcde*1abcd3abcdeabcdeabc");
        // Two of the three sections get 10 questions; the last one is left with 25 - 10 - 10 = 5.
        for (int s = 0; s < 2; ++s) {
            editor->SectionQ[static_cast<std::size_t>(s)]->selectAll();
            QTest::keyClicks(editor->SectionQ[static_cast<std::size_t>(s)], "10");
            QTest::keyClick(editor->SectionQ[static_cast<std::size_t>(s)], Qt::Key_Return);
        }
        editor->SessionCnt->setCurrentIndex(1);
        editor->SessionCntChange();
        editor->SetEditBtns[0]->click();
        auto* orders = qobject_cast<MySetEditForm*>(editor->subDialog(MyExamEditForm::SetSlot));
        // Moves the last row left in A's list to the first booklet 25 times, which gives A's
        // questions in reverse. The picture is taken at i = 11, with 12 questions placed and 13
        // still to place.
        for (int i = 0; i < 25; ++i) {
            auto* view = orders->MasterListView;
            view->clearSelection();
            view->selectionModel()->select(view->model()->index(view->model()->rowCount() - 1, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            orders->SlaveListViewDragDrop(0, -1, -1);
            if (i == 11) Save(orders, out / (std::string("booklet_orders_") + lang + ".png"));
        }
        orders->ApplyMySetBtnClick();
        editor->FibQuestionsEdit->click();
        auto* fib = qobject_cast<MyFibEditForm*>(editor->subDialog(MyExamEditForm::FibSlot));
        QTest::keyClicks(fib->MyFibAnswerEdit, "42");
        Save(fib, out / (std::string("fill_in_") + lang + ".png"));
        editor->EssayQuestionsEdit->click();
        auto* essay = qobject_cast<MyEssayEditForm*>(editor->subDialog(MyExamEditForm::EssaySlot));
        Save(essay, out / (std::string("open_ended_") + lang + ".png"));
        editor->ExamWeightsBtn->click();
        auto* weights = qobject_cast<MyExamWeightsEditForm*>(editor->subDialog(MyExamEditForm::WeightsSlot));
        weights->UserDefinedCheck->click();
        weights->QuestionWgtListView->topLevelItem(0)->setSelected(true);
        weights->TotalPointsEdit->setText("8");
        QTest::keyClick(weights->TotalPointsEdit, Qt::Key_Return);
        weights->QuestionWgtListView->topLevelItem(1)->setSelected(true);
        Save(weights, out / (std::string("weights_") + lang + ".png"));
        weights->Discard();
        editor->ExamSubsectionsBtn->click();
        auto* subs = qobject_cast<MySubsectionEditForm*>(editor->subDialog(MyExamEditForm::SubsectionSlot));
        for (int s = 0; s < 2; ++s) {
            subs->SectionTreeView->setCurrentItem(subs->SectionTreeView->topLevelItem(s));
            subs->EnterSubsectionBtn->click();
            subs->SectionTreeView->closePersistentEditor(subs->SectionTreeView->currentItem());
            subs->QuestionListView->clearSelection();
            // With 10 questions in each of these two sections, the rows are 0 to 5 for the first
            // and 10 to 15 for the second, so four questions per section stay unpaired.
            for (int r = s * 10; r < s * 10 + 6; ++r) subs->QuestionListView->topLevelItem(r)->setSelected(true);
            subs->PairSubsectQuestionClick();
        }
        subs->SectionTreeView->setCurrentItem(subs->SectionTreeView->topLevelItem(0));
        subs->SetSelect->setCurrentIndex(1);
        subs->SetSelectChange();
        Save(subs, out / (std::string("subsections_") + lang + ".png"));
        subs->Discard();
        // Topic pairing on the demo tree: the first questions paired with the
        // 8th grade's topics.
        datagen::AddDemoTopicTree(lists);
        host.currentTopicTreeId = [] { return datagen::kDemoTopicTreeId; };
        // GradeID 10 stands for the 8th grade, as in the classes 8-A and 8-B above. It is set
        // before the dialog is opened.
        editor->working()->GradeID = 10;
        editor->ExamTopicsBtn->click();
        auto* topics = qobject_cast<MyTopicEditForm*>(editor->subDialog(MyExamEditForm::TopicSlot));
        std::vector<QTreeWidgetItem*> leaves;
        // Collects the leaves that stand exactly three levels below a root, and of these the ones
        // whose root is expanded; leaves at other depths or under closed roots are left out.
        for (QTreeWidgetItemIterator it(topics->TopicTreeView); *it != nullptr; ++it)
            if ((*it)->childCount() == 0 && (*it)->parent() != nullptr && (*it)->parent()->parent() != nullptr &&
                (*it)->parent()->parent()->parent() != nullptr &&
                (*it)->parent()->parent()->parent()->parent() == nullptr &&
                (*it)->parent()->parent()->parent()->isExpanded())
                leaves.push_back(*it);
        // Two questions go to a leaf in turn: r 0 and 1 to leaf 0, 6 and 7 to leaf 3. The modulo
        // starts over when there are fewer than four leaves, and the empty check keeps it from
        // dividing by zero.
        for (int r = 0; r < 8 && !leaves.empty(); ++r) {
            topics->TopicTreeView->setCurrentItem(leaves[static_cast<std::size_t>(r / 2) % leaves.size()]);
            topics->QuestionListViewDragDrop(topics->TopicTreeView, r);
        }
        topics->MEBIdStr->setText(QStringLiteral("sayı"));
        Save(topics, out / (std::string("topic_pairing_") + lang + ".png"));
        Save(editor, out / (std::string("exam_editor_") + lang + ".png"));
        // A count typed without Enter: the sum beside the key shows the mismatch.
        editor->SectionQ[0]->selectAll();
        // The counts now add up to 4 + 10 + 5 = 19 against 25 letters in the key.
        QTest::keyClicks(editor->SectionQ[0], "4");
        Save(editor, out / (std::string("exam_editor_mismatch_") + lang + ".png"));
        // Closing over it asks; the answer drops the changes.
        SaveNextMessageBox(out / (std::string("exam_editor_close_question_") + lang + ".png"), QMessageBox::No);
        editor->close();
        SaveRosterDialogs(out, lang);
    }
    return 0;
}
