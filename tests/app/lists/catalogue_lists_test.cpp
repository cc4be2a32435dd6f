#include "lists/catalogue_lists.h"

#include "demo_login.h"
#include "lists/list_grid_helpers.h"
#include "lists/list_lookups.h"

#include "app/platform/qt_app.h"
#include "app/support/pdf_probe.h"
#include "support/temp_dir.h"

#include "datagen/datagen.h"
#include "datagen/demo_user.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/record_copies.h"
#include "model/settings_records.h"
#include "model/sitting_sheets.h"
#include "model/ui_text_tables.h"
#include "model/user_store.h"
#include "platform/cell_grid.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/qt_text.h"
#include "sheets/forms_tab.h"
#include "sheets/pdf_opt_form.h"
#include "shell/main_win.h"
#include "shell/splash_screen_form.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <zembrik/zembrik_web_engine.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

namespace zembrik {
namespace {

const std::filesystem::path kData = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data";

// Saves a picture when ZEMBRIK_SCREENSHOT_DIR names a folder.
void Grab(QWidget& w, const std::string& name)
{
    const char* folder = std::getenv("ZEMBRIK_SCREENSHOT_DIR");
    // Pending layout requests first, so the picture shows what the user would see.
    QCoreApplication::processEvents();
    if (folder != nullptr) w.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

int RowOfExam(const CatalogueLists& l, int eid)
{
    for (std::size_t i = 0; i < l.examRows().size(); ++i)
        if (l.examRows()[i].id == eid) return static_cast<int>(i) + 1;
    return -1;
}

class ListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppDialogs(&dialogs);
        FreeDatabase(Lists());
        Adjustments.UseMySchoolInfo = 0;
    }
    void TearDown() override
    {
        SetAppDialogs(nullptr);
        FreeDatabase(Lists());
        ClearUsers(Lists());
        InstallTextTables(nullptr);
        Adjustments.UseMySchoolInfo = 0;
    }
    // The demo database in the lists, the window filled for a user.
    CatalogueLists& Filled(int userType = 8, int schoolId = 0, int gradeId = 0)
    {
        datagen::Generate(Lists(), {datagen::Preset::Demo, 1});
        User u{};
        u.UserID = 1;
        u.UserType = static_cast<std::int8_t>(userType);
        u.ScID = schoolId;
        u.GradeID = gradeId;
        u.SendExamResultsAuthorized = 1;
        main.FillListsAfterLogin(u, nullptr);
        return main.catalogueLists();
    }
    void ChooseSchool(CatalogueLists& l, int item)
    {
        l.SchoolSelect->setCurrentIndex(item);
        l.SchoolSelectChange();
    }
    // What the Exams and Scans tabs show, to tell a change from none.
    struct Shown {
        const Exam* exam = nullptr;
        const ExamInstance* sitting = nullptr;
        const School* school = nullptr;
        int examRow = 0;
        int sittingRow = 0;
        std::vector<int> choices = {}; // school, class and grade items
        std::vector<int> sittings = {};
        std::vector<std::vector<QString>> pupils = {};
        std::vector<QString> grid = {};
        bool operator==(const Shown&) const = default;
    };
    Shown ShownNow(const CatalogueLists& l)
    {
        Shown s{l.CurrentExam, l.CurrentInstance, l.CurrentSchool, main.grid("ExamListGrid")->selectedRow(),
                main.grid("InstanceListGrid")->selectedRow()};
        s.choices = {l.SchoolSelect->currentIndex(), l.ClassSelect->currentIndex(), l.StGradeSelect->currentIndex()};
        for (const ListRow& r : l.instanceRows()) s.sittings.push_back(r.id);
        for (const ListRow& r : l.studentRows()) s.pupils.push_back(r.cells);
        const CellGridModel& m = main.grid("StudentList1")->model();
        for (int r = 0; r < m.rowCount(); ++r)
            for (int c = 0; c < m.columnCount(); ++c) s.grid.push_back(m.text(c, r));
        return s;
    }
    // Presses Cancel on the first progress dialog `run` opens; false when
    // it opens none.
    bool CancelledDuring(const std::function<void()>& run)
    {
        auto pressed = std::make_shared<bool>(false);
        auto armed = std::make_shared<bool>(true);
        QTimer::singleShot(0, &main, [this, pressed, armed] {
            if (!*armed) return;
            auto* d = main.findChild<QProgressDialog*>();
            auto* button = d != nullptr ? d->findChild<QPushButton*>() : nullptr;
            if (button == nullptr) return;
            *pressed = true;
            button->click();
        });
        run();
        *armed = false; // a run without a dialog leaves the press unspent
        return *pressed;
    }
    test::QtApp app;
    ScriptedDialogs dialogs;
    MainWin main{std::filesystem::path{}};
};

TEST_F(ListsTest, FilledForAUserWhoSeesEverySchool)
{
    CatalogueLists& l = Filled();
    // Every exam, by grade ascending (codes D1..D7), one empty selection.
    ASSERT_EQ(l.examRows().size(), 7U);
    EXPECT_EQ(l.ExamCountLbl->text(), "7");
    std::vector<int> grades;
    for (const ListRow& r : l.examRows()) grades.push_back(FindExam(Lists(), r.id)->GradeID);
    EXPECT_TRUE(std::is_sorted(grades.begin(), grades.end()));
    EXPECT_EQ(main.grid("ExamListGrid")->model().text(0, 1), "1");
    EXPECT_EQ(l.CurrentExam, nullptr);
    EXPECT_EQ(l.SchoolSelect->count(), 3); // "all" and the two schools
    EXPECT_EQ(l.CurrentSchool, nullptr);
    // "All" is no school filter: every school's students.
    EXPECT_EQ(l.studentRows().size(), static_cast<std::size_t>(Lists().Students.count));
    EXPECT_EQ(l.StCount->text(), QString::number(Lists().Students.count));
    EXPECT_EQ(l.ClassSelect->count(), 1 + Lists().Classes.count); // "all classes" and every school's
    EXPECT_EQ(l.ExamSortSelect->currentIndex(), 1);
    EXPECT_EQ(l.InstanceOrderSelect->currentIndex(), 1);
}

TEST_F(ListsTest, ChoosingSchoolExamAndStudentShowsScoresAndTheAnswerView)
{
    CatalogueLists& l = Filled();
    ChooseSchool(l, 1);
    ASSERT_NE(l.CurrentSchool, nullptr);
    EXPECT_EQ(l.studentRows().size(), 60U);
    l.ExamListGridSelectCell(RowOfExam(l, 1));
    ASSERT_NE(l.CurrentExam, nullptr);
    EXPECT_EQ(l.CurrentExam->EID, 1);
    // Two sittings, newest first; the exam's last sitting is current.
    ASSERT_EQ(l.instanceRows().size(), 2U);
    EXPECT_EQ(l.instanceRows()[0].id, 2);
    ASSERT_NE(l.CurrentInstance, nullptr);
    EXPECT_EQ(l.CurrentInstance->InstanceID, 2);
    EXPECT_EQ(main.grid("InstanceListGrid")->selectedRow(), 1);
    // The exam's grade narrows the students to its classes, and those who
    // take the exam are listed, and those with a sheet in the sitting
    // whatever the roster says.
    EXPECT_EQ(l.StudentGradeFilter, 10);
    std::size_t takers = 0, sheetsOnly = 0;
    for (const Student* s = Lists().Students.head; s != nullptr; s = s->next) {
        const Class* c = FindClass(Lists(), s->CID);
        if (s->ScID != 1 || c == nullptr || c->GradeID != 10) continue;
        if (StudentTakesExam(s, 1))
            ++takers;
        else if (FindScan(l.CurrentInstance, s->SID) != nullptr)
            ++sheetsOnly;
    }
    EXPECT_GT(takers, 6U);
    EXPECT_GT(sheetsOnly, 0U) << "the data has sheets of students the roster leaves out";
    EXPECT_EQ(l.studentRows().size(), takers + sheetsOnly);
    int scored = 0;
    for (const ListRow& r : l.studentRows()) scored += r.cells[10].isEmpty() ? 0 : 1;
    EXPECT_GT(scored, 6);
    EXPECT_TRUE(l.SelectedExamLbl->text().startsWith(QStringLiteral("D1 Karma Deneme - ")));
    // The report catalogue of the sitting is asked for.
    ASSERT_NE(Lists().ReportHistory.head, nullptr);
    EXPECT_EQ(Lists().ReportHistory.head->Kind, 8);
    EXPECT_EQ(Lists().ReportHistory.head->InstanceID, 2);
    EXPECT_TRUE(main.state.ReportPending);
    // The camera tries the forms of a 30-question 8th-grade exam.
    EXPECT_EQ(main.state.CameraFormTypeCount, 14);

    int row = 0;
    for (std::size_t i = 0; i < l.studentRows().size(); ++i)
        if (!l.studentRows()[i].cells[10].isEmpty()) row = static_cast<int>(i) + 1;
    l.StudentList1SelectCell(row);
    ASSERT_NE(l.CurrentStudent, nullptr);
    EXPECT_TRUE(l.answerView().shown);
    EXPECT_TRUE(l.DeleteResultBtn->isEnabled());
    EXPECT_FALSE(l.ResultsName->text().isEmpty());
    EXPECT_EQ(main.grid("SectionResultGrid")->model().rowCount(), 7); // 3 sections

    // With a sitting chosen, reading can start: the button opens the Scans tab.
    ASSERT_TRUE(l.StartScanBtn->isEnabled());
    main.tabs()->setCurrentIndex(0);
    l.StartScanBtn->click();
    EXPECT_EQ(main.tabs()->currentWidget()->objectName(), QStringLiteral("ScansTab"));
}

// A click on an exam or on one of its sittings scores each listed pupil's
// sheet once, whatever was shown before: from no exam, another sitting, the
// same exam again.
TEST_F(ListsTest, AClickScoresEachListedSheetOnce)
{
    CatalogueLists& l = Filled();
    ChooseSchool(l, 1);
    std::map<const Scan*, int> scored;
    RowScoringInputs inputs;
    inputs.onSheetScored = [&scored](const Scan& sheet) { ++scored[&sheet]; };
    l.setScoringInputs(inputs);
    const int examRow = RowOfExam(l, 1);
    const auto sittingRow = [&l](int instanceId) {
        for (std::size_t i = 0; i < l.instanceRows().size(); ++i)
            if (l.instanceRows()[i].id == instanceId) return static_cast<int>(i) + 1;
        return -1;
    };
    const struct {
        const char* click;
        std::function<void()> run;
    } clicks[] = {
        {"the exam", [&] { l.ExamListGridSelectCell(examRow); }},
        {"its first sitting", [&] { l.InstanceListGridSelectCell(sittingRow(1)); }},
        {"the exam again", [&] { l.ExamListGridSelectCell(examRow); }},
        {"its last sitting", [&] { l.InstanceListGridSelectCell(sittingRow(2)); }},
    };
    for (const auto& click : clicks) {
        scored.clear();
        click.run();
        ASSERT_NE(l.CurrentInstance, nullptr) << click.click;
        const std::shared_ptr<const CountedSheets> sheets = SittingSheetIndex(l.CurrentExam, l.CurrentInstance);
        std::size_t listed = 0;
        for (const ListRow& row : l.studentRows()) {
            const Scan* sheet = sheets->sheetOf(row.id);
            if (sheet == nullptr) continue;
            ++listed;
            EXPECT_EQ(scored[sheet], 1) << click.click << ", pupil " << row.id;
        }
        EXPECT_GT(listed, 6U) << click.click;
        EXPECT_EQ(scored.size(), listed) << click.click << ": only the listed pupils' sheets";
    }
}

// A click lists and scores its pupils behind the progress dialog before it
// changes anything: Cancel leaves the exam, the sitting and every list as
// they were.
TEST_F(ListsTest, ACancelledClickLeavesTheListsAsTheyWere)
{
    CatalogueLists& l = Filled();
    ChooseSchool(l, 1);
    l.ExamListGridSelectCell(RowOfExam(l, 1));
    ASSERT_NE(l.CurrentInstance, nullptr);
    ASSERT_EQ(l.CurrentInstance->InstanceID, 2);
    const auto shown = [&] { return ShownNow(l); };
    const Shown before = shown();
    const auto otherExam = [&l] {
        for (const ListRow& r : l.examRows())
            if (const Exam* e = FindExam(Lists(), r.id); e != nullptr && r.id != 1 && e->instances.count > 0)
                return RowOfExam(l, r.id);
        return -1;
    };
    const struct {
        const char* click;
        std::function<void()> run;
    } clicks[] = {
        {"another exam", [&] { l.ExamListGridSelectCell(otherExam()); }},
        {"the other sitting", [&] { l.InstanceListGridSelectCell(2); }},
    };
    for (const auto& click : clicks) {
        EXPECT_TRUE(CancelledDuring(click.run)) << click.click << ": no progress dialog to cancel";
        EXPECT_TRUE(shown() == before) << click.click;
        EXPECT_EQ(main.findChild<QProgressDialog*>(), nullptr) << click.click;
        // Not cancelled, the click shows what it was clicked for.
        click.run();
        EXPECT_FALSE(shown() == before) << click.click;
        l.ExamListGridSelectCell(RowOfExam(l, 1));
        l.InstanceListGridSelectCell(RowOfId(l.instanceRows(), 2));
        ASSERT_TRUE(shown() == before) << click.click;
    }
}

// A choice of school, class or grade on the Scans tab with a sitting shown
// scores each listed sheet once, behind the dialog whose Cancel leaves the
// choice and the lists as they were.
TEST_F(ListsTest, AScansTabChoiceScoresOnceAndCancelKeepsTheChoice)
{
    CatalogueLists& l = Filled();
    ChooseSchool(l, 1);
    l.ExamListGridSelectCell(RowOfExam(l, 1));
    ASSERT_NE(l.CurrentInstance, nullptr);
    const Shown before = ShownNow(l);
    const auto choose = [](QComboBox* box, int item, void (CatalogueLists::*change)(), CatalogueLists& lists) {
        box->setCurrentIndex(item);
        (lists.*change)();
    };
    const struct {
        const char* choice;
        std::function<void()> run;
    } choices[] = {
        {"every school", [&] { choose(l.SchoolSelect, 0, &CatalogueLists::SchoolSelectChange, l); }},
        {"a class", [&] { choose(l.ClassSelect, 1, &CatalogueLists::ClassSelectChange, l); }},
        {"every grade", [&] { choose(l.StGradeSelect, 0, &CatalogueLists::StGradeSelectChange, l); }},
    };
    std::map<const Scan*, int> scored;
    RowScoringInputs inputs;
    inputs.onSheetScored = [&scored](const Scan& sheet) { ++scored[&sheet]; };
    l.setScoringInputs(inputs);
    for (const auto& choice : choices) {
        EXPECT_TRUE(CancelledDuring(choice.run)) << choice.choice << ": no progress dialog to cancel";
        EXPECT_TRUE(ShownNow(l) == before) << choice.choice;

        scored.clear();
        choice.run();
        EXPECT_FALSE(ShownNow(l) == before) << choice.choice;
        const std::shared_ptr<const CountedSheets> sheets = SittingSheetIndex(l.CurrentExam, l.CurrentInstance);
        std::size_t listed = 0;
        for (const ListRow& row : l.studentRows())
            if (const Scan* sheet = sheets->sheetOf(row.id)) {
                ++listed;
                EXPECT_EQ(scored[sheet], 1) << choice.choice << ", pupil " << row.id;
            }
        EXPECT_GT(listed, 0U) << choice.choice;
        EXPECT_EQ(scored.size(), listed) << choice.choice << ": only the listed pupils' sheets";

        ChooseSchool(l, 1);
        l.ExamListGridSelectCell(RowOfExam(l, 1));
        ASSERT_TRUE(ShownNow(l) == before) << choice.choice;
    }
}

// The class choice offers the chosen school's classes (of the exam's grade
// once an exam is shown) under "all classes", by their names as they are
// now, however many times one choice fills it.
TEST_F(ListsTest, TheClassChoiceOffersTheSchoolsClassesByTheirNamesNow)
{
    CatalogueLists& l = Filled();
    const auto offered = [&] {
        QStringList names;
        for (int i = 1; i < l.ClassSelect->count(); ++i) names << l.ClassSelect->itemText(i);
        return names;
    };
    const auto check = [&](int item, int grade, const std::string& when) {
        const int school = item > 0 ? l.SchoolItemIds[static_cast<std::size_t>(item - 1)] : 0;
        QStringList names;
        std::vector<int> ids;
        for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next)
            if ((school == 0 || c->ScID == school) && (grade == 0 || c->GradeID == grade)) {
                names << toQString(c->ClassName);
                ids.push_back(c->CID);
            }
        EXPECT_EQ(offered(), names) << when;
        EXPECT_EQ(l.ClassItemIds, ids) << when;
        EXPECT_EQ(l.ClassSelect->currentIndex(), 0) << when;
    };
    for (int item : {1, 2, 1, 0, 0}) {
        ChooseSchool(l, item);
        check(item, 0, std::string("no exam, school item ").append(std::to_string(item)));
    }
    l.ExamListGridSelectCell(RowOfExam(l, 1));
    ASSERT_NE(l.CurrentExam, nullptr);
    const int grade = l.CurrentExam->GradeID;
    for (int item : {2, 1, 1, 0}) {
        ChooseSchool(l, item);
        check(item, grade, std::string("exam shown, school item ").append(std::to_string(item)));
    }
    // A class renamed meanwhile shows by its new name at the next choice.
    ChooseSchool(l, 1);
    ASSERT_FALSE(l.ClassItemIds.empty());
    FindClass(Lists(), l.ClassItemIds.front())->ClassName.setUtf8("9-Z");
    ChooseSchool(l, 1);
    EXPECT_EQ(l.ClassSelect->itemText(1), "9-Z");
    check(1, grade, "renamed");
}

// A reading stores a sheet for a student the roster leaves out of the
// exam: the list takes them in, so their row can be selected.
TEST_F(ListsTest, ASheetStoredForAStudentLeftOutListsThem)
{
    CatalogueLists& l = Filled();
    ChooseSchool(l, 1);
    l.ExamListGridSelectCell(RowOfExam(l, 1));
    ASSERT_NE(l.CurrentInstance, nullptr);
    // A listed student whose sheet is taken away (to be read again).
    ASSERT_FALSE(l.studentRows().empty());
    Student* outsider = FindStudent(Lists(), l.studentRows().front().id);
    if (Scan* old = FindScan(l.CurrentInstance, outsider->SID)) RemoveScan(l.CurrentInstance, old);
    FreeAll(outsider->includes, [](IncludeEntry* e) { delete e; });
    IncludeEntry* none = NewIncludeEntry();
    none->ExamID = -1;
    AppendIncludeEntry(outsider, none);
    l.ApplyStudentGrade(10);
    const auto listed = [&] {
        for (const ListRow& r : l.studentRows())
            if (r.id == outsider->SID) return true;
        return false;
    };
    ASSERT_FALSE(listed());
    const std::size_t before = l.studentRows().size();
    Scan* sheet = NewScan();
    sheet->SID = outsider->SID;
    AppendScan(l.CurrentInstance, sheet);
    l.SheetAdded(*l.CurrentInstance, outsider->SID);
    EXPECT_TRUE(listed());
    EXPECT_EQ(l.studentRows().size(), before + 1);
}

// The note of the sheets the list leaves out is counted once a click, and
// a sheet read in the meantime for nobody on the roster is in it at once.
TEST_F(ListsTest, TheUnlistedNoteCountsASheetOfNobodyAtOnce)
{
    CatalogueLists& l = Filled();
    l.ExamListGridSelectCell(RowOfExam(l, 1));
    ASSERT_NE(l.CurrentInstance, nullptr);
    const auto* note = main.findChild<QLabel*>(QStringLiteral("UnlistedSheetsLbl"));
    ASSERT_NE(note, nullptr);
    const QString before = note->text();
    Scan* stray = NewScan();
    stray->SID = 987654321;
    AppendScan(l.CurrentInstance, stray);
    l.SheetAdded(*l.CurrentInstance, stray->SID);
    EXPECT_NE(note->text(), before);
    RemoveScan(l.CurrentInstance, stray);
    l.ExamListGridSelectCell(RowOfExam(l, 1));
    EXPECT_EQ(note->text(), before);
}

TEST_F(ListsTest, SortingKeepsTheSelectedRecord)
{
    CatalogueLists& l = Filled();
    ChooseSchool(l, 1);
    l.ExamListGridSelectCell(RowOfExam(l, 1));
    Exam* exam = l.CurrentExam;
    ExamInstance* instance = l.CurrentInstance;
    for (int item : {0, 2, 3, 4, 5}) {
        l.ExamSortSelect->setCurrentIndex(item);
        l.ExamOrderSelect->setCurrentIndex(item % 2);
        l.ExamSortSelectChange();
        EXPECT_EQ(l.CurrentExam, exam) << item;
        EXPECT_EQ(l.CurrentInstance, instance) << item;
        EXPECT_EQ(l.examRows()[static_cast<std::size_t>(main.grid("ExamListGrid")->selectedRow() - 1)].id, 1);
        // Column 0 shows 1..n whatever the order.
        for (int r = 1; r <= 7; ++r) EXPECT_EQ(main.grid("ExamListGrid")->model().text(0, r), QString::number(r));
    }
    l.InstanceOrderSelect->setCurrentIndex(0);
    l.InstanceSortSelectChange();
    EXPECT_EQ(l.instanceRows()[0].id, 1);
    EXPECT_EQ(l.CurrentInstance, instance);

    l.SortSelect->setCurrentIndex(2);
    l.OrderSelect->setCurrentIndex(1);
    l.SortSelectChange();
    double last = 1e9;
    for (const ListRow& r : l.studentRows()) {
        const double score = r.cells[10].isEmpty() ? -1 : r.cells[10].trimmed().toDouble();
        EXPECT_LE(score, last);
        last = score;
    }
}

// Narrowing the exam list by the exam's own grade and type keeps it, and
// its sitting, current; a filter that leaves it out makes none current.
TEST_F(ListsTest, AFilterThatStillListsTheExamKeepsItAndItsSitting)
{
    CatalogueLists& l = Filled();
    l.ExamListGridSelectCell(RowOfExam(l, 1));
    Exam* exam = l.CurrentExam;
    ASSERT_NE(exam, nullptr);
    // The older sitting, not the one a new choice of the exam would take.
    l.InstanceListGridSelectCell(2);
    ExamInstance* sitting = l.CurrentInstance;
    ASSERT_EQ(sitting, exam->instances.head);
    const QString label = l.SelectedExamLbl->text();
    const auto keeps = [&](const char* step) {
        EXPECT_EQ(l.CurrentExam, exam) << step;
        EXPECT_EQ(l.CurrentInstance, sitting) << step;
        const int row = main.grid("ExamListGrid")->selectedRow();
        ASSERT_GT(row, 0) << step;
        EXPECT_EQ(l.examRows()[static_cast<std::size_t>(row - 1)].id, exam->EID) << step;
        EXPECT_EQ(l.instanceRows()[static_cast<std::size_t>(main.grid("InstanceListGrid")->selectedRow() - 1)].id,
                  sitting->InstanceID)
            << step;
        EXPECT_EQ(l.SelectedExamLbl->text(), label) << step;
    };
    l.GradeSelect->setCurrentIndex(GradeComboIndex(exam->GradeID));
    l.GradeSelectChange();
    keeps("grade");
    l.ETypeSelect->setCurrentIndex(exam->Type); // the items follow the type numbers up to 6
    l.ETypeSelectChange();
    ASSERT_EQ(main.state.ExamTypeFilter, exam->Type);
    keeps("type");
    l.GradeSelect->setCurrentIndex(0);
    l.GradeSelectChange();
    keeps("all grades");

    l.GradeSelect->setCurrentIndex(GradeComboIndex(7));
    l.GradeSelectChange();
    EXPECT_EQ(RowOfExam(l, exam->EID), -1);
    EXPECT_EQ(l.CurrentExam, nullptr);
    EXPECT_EQ(l.CurrentInstance, nullptr);
    EXPECT_TRUE(l.SelectedExamLbl->text().isEmpty());
}

TEST_F(ListsTest, FiltersByGradeTypeAndCourse)
{
    CatalogueLists& l = Filled();
    l.GradeSelect->setCurrentIndex(7); // grade code 9
    l.GradeSelectChange();
    EXPECT_EQ(l.examRows().size(), 2U);
    EXPECT_TRUE(l.CourseSelect->isHidden());
    l.ETypeSelect->setCurrentIndex(3); // "Soru Bankası"
    l.ETypeSelectChange();
    ASSERT_EQ(l.examRows().size(), 1U);
    EXPECT_FALSE(l.CourseSelect->isHidden());
    EXPECT_EQ(l.CourseSelect->count(), 7);
    l.CourseSelect->setCurrentIndex(2); // Matematik: none
    l.CourseSelectChange();
    EXPECT_TRUE(l.examRows().empty());
    EXPECT_EQ(main.grid("ExamListGrid")->model().rowCount(), 2); // one empty row
    EXPECT_EQ(l.ExamCountLbl->text(), "0");
    l.CourseSelect->setCurrentIndex(1); // Türkçe
    l.CourseSelectChange();
    EXPECT_EQ(l.examRows().size(), 1U);
    // A new type resets the course filter.
    l.ETypeSelect->setCurrentIndex(1);
    l.ETypeSelectChange();
    EXPECT_EQ(main.state.ExamCourseFilter, 0);
    EXPECT_EQ(l.CourseSelect->currentIndex(), 0);
    EXPECT_EQ(l.examRows().size(), 1U);
}

TEST_F(ListsTest, StudentUsersSeePublishedExamsAndTheirOwnRowOnly)
{
    CatalogueLists& l = Filled(4, 1);
    EXPECT_EQ(l.examRows().size(), 6U); // one exam is unpublished
    EXPECT_EQ(l.SchoolSelect->count(), 1);
    ASSERT_NE(l.CurrentSchool, nullptr);
    // UserID 1 names no student of the demo: the list stays empty.
    EXPECT_TRUE(l.studentRows().empty());

    FreeDatabase(Lists());
    CatalogueLists& missing = Filled(5, 42, 9);
    EXPECT_EQ(missing.SchoolSelect->count(), 0);
    EXPECT_EQ(missing.CurrentSchool, nullptr);
    EXPECT_TRUE(missing.studentRows().empty());
    EXPECT_FALSE(missing.GradeSelect->isEnabled());
    EXPECT_EQ(missing.GradeSelect->currentText(), QStringLiteral("7. Sınıf"));
    EXPECT_EQ(missing.ExamGradeFilter, 9);
}

TEST_F(ListsTest, NewAndDeletedSittings)
{
    CatalogueLists& l = Filled();
    ChooseSchool(l, 1);
    l.ExamListGridSelectCell(RowOfExam(l, 3));
    Exam* exam = l.CurrentExam;
    ASSERT_NE(exam, nullptr);
    const int last = exam->instances.tail->InstanceID;
    EXPECT_FALSE(l.NewExamInstBtn->isEnabled()); // it has a sitting already

    l.NewExamInstBtnClick();
    ASSERT_EQ(exam->instances.count, 2);
    EXPECT_EQ(l.CurrentInstance, exam->instances.tail);
    EXPECT_EQ(l.CurrentInstance->InstanceID, last + 1);
    EXPECT_EQ(DateCellText(DateCellValue(QString::fromStdU16String(l.CurrentInstance->ITS.str()))),
              QString::fromStdU16String(l.CurrentInstance->ITS.str()));
    EXPECT_EQ(main.tabs()->currentWidget()->objectName(), "ScansTab");

    // Declined: nothing goes.
    l.DeleteSelectedBtnClick();
    EXPECT_EQ(exam->instances.count, 2);
    ASSERT_EQ(dialogs.shown().size(), 1U);
    EXPECT_TRUE(dialogs.shown()[0].question);
    // Accepted, twice: the exam has no sitting left and may get a new one.
    dialogs.answer(true);
    l.DeleteSelectedBtnClick();
    EXPECT_EQ(exam->instances.count, 1);
    EXPECT_EQ(l.CurrentExam, exam);
    l.InstanceListGridSelectCell(1);
    dialogs.answer(true);
    l.DeleteSelectedBtnClick();
    EXPECT_EQ(exam->instances.count, 0);
    EXPECT_EQ(l.CurrentInstance, nullptr);
    EXPECT_TRUE(l.NewExamInstBtn->isEnabled());
    EXPECT_FALSE(l.wantsEnabled("StartScanBtn"));
    EXPECT_EQ(l.examRows()[static_cast<std::size_t>(RowOfExam(l, 3) - 1)].cells[6], "");
}

TEST_F(ListsTest, DeletingASheetEmptiesTheRowAndStampsTheSitting)
{
    CatalogueLists& l = Filled();
    ChooseSchool(l, 1);
    l.ExamListGridSelectCell(RowOfExam(l, 1));
    int row = 0;
    for (std::size_t i = 0; i < l.studentRows().size() && row == 0; ++i)
        if (!l.studentRows()[i].cells[10].isEmpty()) row = static_cast<int>(i) + 1;
    l.StudentList1SelectCell(row);
    const int sid = l.CurrentStudent->SID;
    ExamInstance* instance = l.CurrentInstance;
    const int sheets = instance->scans.count;
    instance->LastModified = 5;
    dialogs.answer(true);
    l.DeleteResultBtnClick();
    EXPECT_EQ(instance->scans.count, sheets - 1);
    EXPECT_EQ(FindScan(instance, sid), nullptr);
    EXPECT_GT(instance->LastModified, 5U);
    for (const ListRow& r : l.studentRows())
        if (r.id == sid) {
            EXPECT_TRUE(r.cells[10].isEmpty());
        }
}

// Each refill of the pupil list leaves no row selected: "Delete result" is
// then off, never aimed at the pupil chosen before the refill.
TEST_F(ListsTest, ARefilledPupilListLeavesNoSheetToDelete)
{
    CatalogueLists& l = Filled();
    ChooseSchool(l, 1);
    l.ExamListGridSelectCell(RowOfExam(l, 1));
    const auto choosePupilWithSheet = [&] {
        int row = 0;
        for (std::size_t i = 0; i < l.studentRows().size() && row == 0; ++i)
            if (!l.studentRows()[i].cells[10].isEmpty()) row = static_cast<int>(i) + 1;
        ASSERT_GT(row, 0);
        l.StudentList1SelectCell(row);
        ASSERT_TRUE(l.DeleteResultBtn->isEnabled());
    };
    const struct {
        const char* refill;
        std::function<void()> run;
    } refills[] = {
        {"class", [&] { l.ClassSelect->setCurrentIndex(1), l.ClassSelectChange(); }},
        {"all classes", [&] { l.ClassSelect->setCurrentIndex(0), l.ClassSelectChange(); }},
        {"grade", [&] { l.StGradeSelectChange(); }},
        {"school", [&] { ChooseSchool(l, 1); }},
        {"roster",
         [&] {
             const int school = l.CurrentSchool->ScID;
             l.FillStudentList(school, 0);
         }},
    };
    const int sheets = l.CurrentInstance->scans.count;
    for (const auto& r : refills) {
        choosePupilWithSheet();
        r.run();
        EXPECT_LE(main.grid("StudentList1")->selectedRow(), 0) << r.refill;
        EXPECT_FALSE(l.DeleteResultBtn->isEnabled()) << r.refill;
        const std::size_t asked = dialogs.shown().size();
        dialogs.answer(true);
        l.DeleteResultBtn->click();
        EXPECT_EQ(dialogs.shown().size(), asked) << r.refill << ": " << dialogs.shown().back().text.toStdString();
    }
    EXPECT_EQ(l.CurrentInstance->scans.count, sheets);
}

// A pupil's later sheet in the sitting does not count: the Reading tab says
// so under the selectors, naming that sheet and the one that counts, and
// beside his answers when he is chosen, in either language. Deleting the
// counted sheet lets the later one count, and his row shows its score.
TEST_F(ListsTest, APupilsSheetThatDoesNotCountIsNamedBesideTheOneThatDoes)
{
    struct Language {
        const char* code;
        QString header, more, item;
    };
    const Language languages[] = {
        {"tr", QStringLiteral("Bu oturumda %1 form sayılmıyor; öğrencisinin sayılan başka bir formu var."),
         QStringLiteral("%1 form daha var."),
         QStringLiteral("%1 %2 (%3): 2. form (B kitapçığı) sayılmıyor; 1. form (A kitapçığı) sayılıyor.")},
        {"en", QStringLiteral("%1 sheet does not count: its pupil has another sheet in this sitting that counts."),
         QStringLiteral("And %1 more."),
         QStringLiteral("%1 %2 (%3): sheet 2 (booklet B) does not count; sheet 1 (booklet A) counts.")},
    };
    for (const Language& language : languages) {
        SCOPED_TRACE(language.code);
        ASSERT_TRUE(LoadLanguageFile(kData / "db" / (std::string("Language_") + language.code + ".xml")));
        FreeDatabase(Lists());
        CatalogueLists& l = Filled();
        ChooseSchool(l, 1);
        l.ExamListGridSelectCell(RowOfExam(l, 1));
        ExamInstance* sitting = l.CurrentInstance;
        ASSERT_NE(sitting, nullptr);
        ASSERT_GE(l.CurrentExam->answerKeys.count, 2);
        EXPECT_TRUE(l.UncountedSheetsLbl->isHidden());

        // The first listed pupil with a score is read a second time, booklet B.
        int row = 0;
        for (std::size_t i = 0; i < l.studentRows().size() && row == 0; ++i)
            if (!l.studentRows()[i].cells[10].isEmpty()) row = static_cast<int>(i) + 1;
        ASSERT_GT(row, 0);
        const int sid = l.studentRows()[static_cast<std::size_t>(row - 1)].id;
        Scan* counted = FindScan(sitting, sid);
        counted->Set = 1;
        Scan* later = NewScan();
        later->SID = sid;
        later->Set = 2;
        later->Answers = counted->Answers;
        AppendScan(sitting, later);
        l.ShowStudentScores(l.CurrentExam, sitting);
        const Student* pupil = FindStudent(Lists(), sid);
        const QString item = language.item.arg(toQString(pupil->Name), toQString(pupil->Last)).arg(pupil->ZembrikID);
        EXPECT_FALSE(l.UncountedSheetsLbl->isHidden());
        EXPECT_EQ(l.UncountedSheetsLbl->text(), language.header.arg(1) + QLatin1Char(' ') + item);
        row = RowOfId(l.studentRows(), sid);
        l.StudentList1SelectCell(row);
        EXPECT_FALSE(l.PupilSheetsLbl->isHidden());
        EXPECT_EQ(l.PupilSheetsLbl->text(), item);
        // Another pupil's row says nothing of it.
        l.StudentList1SelectCell(row == 1 ? 2 : 1);
        EXPECT_TRUE(l.PupilSheetsLbl->isHidden());

        // Six such sheets: five are named, then how many more.
        int added = 1;
        for (const ListRow& r : l.studentRows()) {
            Scan* first = FindScan(sitting, r.id);
            if (first == nullptr || r.id == sid || added == 6) continue;
            Scan* again = NewScan();
            again->SID = r.id;
            AppendScan(sitting, again);
            ++added;
        }
        ASSERT_EQ(added, 6);
        l.ShowStudentScores(l.CurrentExam, sitting);
        EXPECT_TRUE(l.UncountedSheetsLbl->text().endsWith(QLatin1Char(' ') + language.more.arg(1)))
            << l.UncountedSheetsLbl->text().toStdString();
        for (Scan* s = sitting->scans.head; s != nullptr;) {
            Scan* next = s->next;
            if (s->SID != sid && FindScan(sitting, s->SID) != s) RemoveScan(sitting, s);
            s = next;
        }

        // The counted sheet deleted, the later one counts and is scored.
        l.ShowStudentScores(l.CurrentExam, sitting);
        row = RowOfId(l.studentRows(), sid);
        l.StudentList1SelectCell(row);
        dialogs.answer(true);
        l.DeleteResultBtnClick();
        EXPECT_EQ(FindScan(sitting, sid), later);
        const QString score = l.studentRows()[static_cast<std::size_t>(RowOfId(l.studentRows(), sid) - 1)].cells[10];
        EXPECT_FALSE(score.isEmpty()) << "the row shows the sheet that counts now";
        EXPECT_TRUE(l.UncountedSheetsLbl->isHidden());
        EXPECT_TRUE(l.PupilSheetsLbl->isHidden());
    }
}

// Every list grid moves its selection by these keys: by one, by ten, to
// either end, never past them, and from no selection onto the list.
TEST(GridKeyRow, MovesWithinTheRows)
{
    struct Case {
        int key, at, rows;
        std::optional<int> row;
    };
    const Case cases[] = {
        {Qt::Key_Down, 0, 7, 1},
        {Qt::Key_Down, -1, 7, 1},
        {Qt::Key_Down, 3, 7, 4},
        {Qt::Key_Down, 7, 7, 7},
        {Qt::Key_Up, 3, 7, 2},
        {Qt::Key_Up, 1, 7, 1},
        {Qt::Key_Up, 0, 7, 1},
        {Qt::Key_PageDown, 0, 30, 10},
        {Qt::Key_PageDown, 5, 30, 15},
        {Qt::Key_PageDown, 25, 30, 30},
        {Qt::Key_PageUp, 25, 30, 15},
        {Qt::Key_PageUp, 4, 30, 1},
        {Qt::Key_Home, 12, 30, 1},
        {Qt::Key_End, 2, 30, 30},
        {Qt::Key_End, 0, 0, 1},
        {Qt::Key_Down, 0, 0, 1},
        {Qt::Key_Left, 3, 7, std::nullopt},
        {Qt::Key_Return, 3, 7, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridKeyRow(c.key, c.at, c.rows), c.row) << c.key << " at " << c.at << " of " << c.rows;
}

TEST_F(ListsTest, ListsWorkFromTheKeyboard)
{
    CatalogueLists& l = Filled();
    ChooseSchool(l, 1);
    CellGridView* exams = main.grid("ExamListGrid");
    auto press = [](QWidget* w, int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    press(exams, Qt::Key_Down);
    EXPECT_EQ(exams->selectedRow(), 1);
    ASSERT_NE(l.CurrentExam, nullptr);
    EXPECT_EQ(l.CurrentExam->EID, l.examRows()[0].id);
    press(exams, Qt::Key_End);
    EXPECT_EQ(exams->selectedRow(), 7);
    EXPECT_EQ(l.CurrentExam->EID, l.examRows()[6].id);
    press(exams, Qt::Key_Down); // stays on the last row
    EXPECT_EQ(exams->selectedRow(), 7);
    press(exams, Qt::Key_PageUp);
    EXPECT_EQ(exams->selectedRow(), 1);
    l.ExamListGridSelectCell(RowOfExam(l, 1));
    CellGridView* students = main.grid("StudentList1");
    press(students, Qt::Key_Home);
    EXPECT_EQ(students->selectedRow(), 1);
    EXPECT_EQ(l.CurrentStudent->SID, l.studentRows()[0].id);
    press(students, Qt::Key_Down);
    EXPECT_EQ(l.CurrentStudent->SID, l.studentRows()[1].id);
}

TEST_F(ListsTest, AnExamWithoutKeyIsReportedOncePerChoiceAndScoresNothing)
{
    CatalogueLists& l = Filled();
    ChooseSchool(l, 1);
    Exam* exam = FindExam(Lists(), 1);
    // The key goes; the sheets stay.
    while (exam->answerKeys.head != nullptr) RemoveAnswerKey(exam, exam->answerKeys.head);
    main.state.CameraFormTypeCount = 3;
    l.FillExamListGrid();
    l.ExamListGridSelectCell(RowOfExam(l, 1));
    ASSERT_EQ(l.CurrentExam, exam);
    ASSERT_EQ(dialogs.shown().size(), 1U);
    EXPECT_FALSE(dialogs.shown()[0].question);
    for (const ListRow& r : l.studentRows()) EXPECT_TRUE(r.cells[10].isEmpty());
    EXPECT_EQ(l.examRows()[static_cast<std::size_t>(RowOfExam(l, 1) - 1)].cells[5], "");
    EXPECT_EQ(main.state.CameraFormTypeCount, 3); // left as it was
    l.ExamListGridSelectCell(RowOfExam(l, 1));
    EXPECT_EQ(dialogs.shown().size(), 2U);
}

TEST_F(ListsTest, ResetLeavesNoSelection)
{
    CatalogueLists& l = Filled();
    ChooseSchool(l, 1);
    l.ExamListGridSelectCell(RowOfExam(l, 1));
    l.StudentList1SelectCell(1);
    l.ResetSelections();
    EXPECT_EQ(l.CurrentExam, nullptr);
    EXPECT_EQ(l.CurrentInstance, nullptr);
    EXPECT_EQ(l.CurrentSchool, nullptr);
    EXPECT_EQ(l.CurrentClass, nullptr);
    EXPECT_EQ(l.CurrentStudent, nullptr);
    EXPECT_TRUE(l.examRows().empty());
    EXPECT_TRUE(l.studentRows().empty());
    for (const char* g : {"ExamListGrid", "InstanceListGrid", "StudentList1"})
        EXPECT_EQ(main.grid(g)->selectedRow(), -1) << g;
    EXPECT_FALSE(l.answerView().shown);
    EXPECT_TRUE(l.SelectedExamLbl->text().isEmpty());
}

TEST_F(ListsTest, ClearingWithOwnSchoolAliasesFreesTheOwnListsOnce)
{
    // What the demo holds in its two rosters, counted apart.
    ListRegistry apart;
    apart.followsUseMySchoolInfo = false;
    datagen::Generate(apart, {datagen::Preset::Demo, 1});
    ASSERT_GT(apart.MyStudents.count, 0);
    Adjustments.UseMySchoolInfo = 1;
    AliasMySchoolLists(Lists());
    CatalogueLists& l = Filled(); // appends through the aliases to the own lists
    EXPECT_EQ(Lists().MySchools.count, apart.Schools.count + apart.MySchools.count);
    ChooseSchool(l, 1);
    l.ExamListGridSelectCell(RowOfExam(l, 1));
    l.ClearDatabaseLists();
    EXPECT_EQ(Lists().MySchools.count, 0);
    EXPECT_EQ(Lists().MyStudents.count, 0);
    EXPECT_EQ(Lists().Exams.count, 0);
    EXPECT_TRUE(Lists().plainRosterIsView);
    EXPECT_EQ(Lists().Students.head, nullptr);
    EXPECT_EQ(l.CurrentExam, nullptr);
    // The lists can be filled again through the aliases.
    datagen::Generate(Lists(), {datagen::Preset::Demo, 1});
    EXPECT_EQ(Lists().MyStudents.count, apart.Students.count + apart.MyStudents.count);
    DetachMySchoolLists(Lists());
    Adjustments.UseMySchoolInfo = 0;
    FreeDatabase(Lists());
}

// The demo user logs in offline on the shipped folder; the Exams and Scans
// tabs are drawn in both languages.
TEST_F(ListsTest, DemoLoginShowsTheListsInBothLanguages)
{
    test::TempWorkDir dir;
    std::filesystem::copy(kData, dir.path(), std::filesystem::copy_options::recursive);
    for (int lang = 0; lang < 2; ++lang) {
        const std::string code = lang == 0 ? "tr" : "en";
        // The texts sort in the user's locale.
        QLocale::setDefault(lang == 0 ? QLocale(QLocale::Turkish, QLocale::Turkey)
                                      : QLocale(QLocale::English, QLocale::UnitedKingdom));
        SplashScreenForm form(dir.path(), nullptr, nullptr);
        MainWin window(dir.path());
        test::LogInDemo(form, window, lang);
        if (HasFatalFailure()) return;
        window.resize(1280, 860);
        CatalogueLists& l = window.catalogueLists();
        EXPECT_EQ(l.examRows().size(), 7U) << code;
        EXPECT_EQ(l.ETypeSelect->itemText(0),
                  lang == 0 ? QStringLiteral("-Tüm Sınavlar-") : QStringLiteral("-All exams-"));
        l.SchoolSelect->setCurrentIndex(1);
        l.SchoolSelectChange();
        int row = -1;
        for (std::size_t i = 0; i < l.examRows().size(); ++i)
            if (l.examRows()[i].id == 1) row = static_cast<int>(i) + 1;
        l.ExamListGridSelectCell(row);
        ASSERT_NE(l.CurrentInstance, nullptr) << code;
        window.tabs()->setCurrentWidget(window.tabs()->findChild<QWidget*>(QStringLiteral("ExamsTab")));
        Grab(window, "exams_" + code);
        for (std::size_t i = 0; i < l.studentRows().size(); ++i)
            if (!l.studentRows()[i].cells[10].isEmpty()) {
                l.StudentList1SelectCell(static_cast<int>(i) + 1);
                break;
            }
        EXPECT_TRUE(l.answerView().shown) << code;
        window.tabs()->setCurrentWidget(window.tabs()->findChild<QWidget*>(QStringLiteral("ScansTab")));
        Grab(window, "scans_" + code);
        window.databaseLoaded = false; // keep the copied file as shipped
        dialogs.answer(true);
        window.close();
        FreeDatabase(Lists());
        ClearUsers(Lists());
    }
    QLocale::setDefault(QLocale::c());
}

// The demo user's Reading tab under its first school item, "all": the
// sitting of "Karma Deneme" counts 14 sheets; its 12 pupils of the exam's
// grade are listed with their scores, and a line says what the other two
// are. A replaced sheet changes neither the count nor the list. The key
// sheet of the chosen exam is made with no filter set on the Exams tab.
TEST_F(ListsTest, AllSchoolsListTheSittingAndSayWhichSheetsAreNotListed)
{
    test::TempWorkDir dir;
    std::filesystem::copy(kData, dir.path(), std::filesystem::copy_options::recursive);
    for (int lang = 0; lang < 2; ++lang) {
        const std::string code = lang == 0 ? "tr" : "en";
        SCOPED_TRACE(code);
        SplashScreenForm form(dir.path(), nullptr, nullptr);
        MainWin window(dir.path());
        test::LogInDemo(form, window, lang);
        if (HasFatalFailure()) return;
        window.resize(1280, 860);
        CatalogueLists& l = window.catalogueLists();
        ASSERT_EQ(l.SchoolSelect->currentIndex(), 0);

        // The teacher clicks the exam's row on the Exams tab, as it opens.
        window.tabs()->setCurrentWidget(window.tabs()->findChild<QWidget*>(QStringLiteral("ExamsTab")));
        CellGridView* exams = window.grid("ExamListGrid");
        const int examRow = RowOfExam(l, 1);
        emit exams->rowSelected(examRow);
        ASSERT_NE(l.CurrentInstance, nullptr);
        const ExamInstance* sitting = l.CurrentInstance;
        const int sittingRow = window.grid("InstanceListGrid")->selectedRow();
        EXPECT_EQ(window.grid("InstanceListGrid")->model().text(3, sittingRow), "14");
        window.tabs()->setCurrentWidget(window.tabs()->findChild<QWidget*>(QStringLiteral("ScansTab")));
        QCoreApplication::processEvents();

        const auto scored = [&] {
            int n = 0;
            for (const ListRow& r : l.studentRows()) n += r.cells[10].isEmpty() ? 0 : 1;
            return n;
        };
        EXPECT_EQ(l.CurrentSchool, nullptr);
        EXPECT_EQ(l.studentRows().size(), 12U);
        EXPECT_EQ(scored(), 12);
        EXPECT_EQ(l.StCount->text(), "12");
        CellGridView* students = window.grid("StudentList1");
        EXPECT_FALSE(students->model().text(10, 1).isEmpty());
        const QString both =
            lang == 0 ? QStringLiteral("Bu sınavın sınıf düzeyi dışındaki öğrencilere ait 1 form listelenmiyor. "
                                       "Kayıtlı bir öğrenciyle eşleşmeyen 1 form listelenmiyor.")
                      : QStringLiteral("1 sheet of a pupil outside this exam's grade is not listed. "
                                       "1 sheet that matches no pupil on the roster is not listed.");
        QLabel* note = window.findChild<QLabel*>(QStringLiteral("UnlistedSheetsLbl"));
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text(), both);
        Grab(window, "reading_all_schools_" + code);

        // The middle school holds the pupil of the other grade: the same line.
        ChooseSchool(l, 1);
        EXPECT_EQ(l.studentRows().size(), 12U);
        EXPECT_EQ(note->text(), both);
        // Every grade: that pupil is listed and scored, the sheet of no pupil is still said.
        l.StGradeSelect->setCurrentIndex(0);
        l.StGradeSelectChange();
        const std::size_t everyGrade = l.studentRows().size();
        EXPECT_GT(everyGrade, 13U);
        EXPECT_EQ(scored(), 13);
        EXPECT_EQ(note->text(), both.mid(both.indexOf(QLatin1Char('.')) + 2));

        // A second sheet read for a listed pupil replaces nothing he shows
        // and counts once.
        Scan* again = NewScan();
        again->SID = l.studentRows().front().id;
        AppendScan(l.CurrentInstance, again);
        l.SheetAdded(*l.CurrentInstance, again->SID);
        EXPECT_EQ(window.grid("InstanceListGrid")->model().text(3, sittingRow), "14");
        EXPECT_EQ(l.instanceRows()[static_cast<std::size_t>(sittingRow - 1)].cells[3], "14");
        EXPECT_EQ(l.studentRows().size(), everyGrade);
        EXPECT_EQ(scored(), 13);
        RemoveScan(l.CurrentInstance, again);
        ChooseSchool(l, 0);
        EXPECT_EQ(l.CurrentInstance, sitting);
        EXPECT_EQ(l.studentRows().size(), 12U);

        window.databaseLoaded = false; // keep the copied file as shipped
        dialogs.answer(true);
        window.close();
        FreeDatabase(Lists());
        ClearUsers(Lists());
    }
}

// The Reading tab lists the pupils by score; their pre-filled sheets come
// out by class and number. With "all" schools chosen every school's pupils
// who take the exam get one, also a pupil no sheet was read for yet.
TEST_F(ListsTest, PrefilledSheetsOfTheListComeByClassAndNumber)
{
    test::TempWorkDir dir;
    std::filesystem::copy(kData, dir.path(), std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(dir.path() / "log"); // as the run script lays it out
    RecordingFileOpener opener;
    SetAppFileOpener(&opener);
    SplashScreenForm form(dir.path(), nullptr, nullptr);
    MainWin window(dir.path());
    test::LogInDemo(form, window, 0);
    if (HasFatalFailure()) return;
    window.resize(1280, 860);
    CatalogueLists& l = window.catalogueLists();
    emit window.grid("ExamListGrid")->rowSelected(RowOfExam(l, 1));
    ASSERT_NE(l.CurrentInstance, nullptr);
    ChooseSchool(l, 1);
    l.SortSelect->setCurrentIndex(2); // by score
    l.OrderSelect->setCurrentIndex(1);
    l.SortSelectChange();

    // The pupils of the exam's grade the roster sends to it, by number.
    std::vector<const Student*> pupils;
    for (const Student* s = Lists().Students.head; s != nullptr; s = s->next) {
        const Class* c = FindClass(Lists(), s->CID);
        if (s->ScID == 1 && c != nullptr && c->GradeID == 10 && StudentTakesExam(s, 1)) pupils.push_back(s);
    }
    std::sort(pupils.begin(), pupils.end(),
              [](const Student* a, const Student* b) { return a->ZembrikID < b->ZembrikID; });
    ASSERT_GT(pupils.size(), 5U);
    std::vector<int> listed;
    for (const ListRow& r : l.studentRows()) listed.push_back(r.id);
    ASSERT_NE(listed.front(), pupils.front()->SID) << "the list is by score, not by number";

    // The fixture's window started the reading engine in the build folder:
    // it starts again here, as the program does in its working folder.
    release_scanner_handle();
    initialize_scanner_handle();
    FormsTab& forms = window.formsTab();
    window.tabs()->setCurrentWidget(window.tabs()->findChild<QWidget*>(QStringLiteral("FormsTab")));
    forms.FormSelect->setCurrentIndex(GetTextPosition("mainWin", "FormSelect", 10)); // the README's sheet
    forms.showDialog = [](PdfOptForm&) { return true; };
    const auto printed = [&](const char* step) {
        forms.PDFFormBtnClick();
        std::vector<std::string> pages;
        if (forms.lastRun().files.size() != 1) {
            ADD_FAILURE() << step << ": " << QString::fromStdU16String(forms.lastRun().message).toStdString();
            return pages;
        }
        std::stringstream text(test::PdfText(forms.lastRun().files[0]));
        for (std::string page; std::getline(text, page, '\f');)
            if (!page.empty()) pages.push_back(page);
        return pages;
    };
    const auto inOrder = [&](const std::vector<std::string>& pages, const char* step) {
        ASSERT_EQ(pages.size(), pupils.size()) << step;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            EXPECT_NE(pages[i].find(pupils[i]->Name.utf8()), std::string::npos) << step << " sheet " << i;
            EXPECT_NE(pages[i].find(pupils[i]->Last.utf8()), std::string::npos) << step << " sheet " << i;
            EXPECT_NE(pages[i].find("8-A"), std::string::npos) << step << " sheet " << i;
        }
    };
    inOrder(printed("school"), "school");

    // A pupil of the class whose sheets were not read yet, in either sitting.
    Exam* exam = FindExam(Lists(), 1);
    for (ExamInstance* i = exam->instances.head; i != nullptr; i = i->next)
        if (Scan* sheet = FindScan(i, pupils.front()->SID)) RemoveScan(i, sheet);
    ChooseSchool(l, 0);
    ASSERT_EQ(l.CurrentSchool, nullptr);
    inOrder(printed("all schools"), "all schools");

    window.databaseLoaded = false; // keep the copied file as shipped
    dialogs.answer(true);
    window.close();
    FreeDatabase(Lists());
    ClearUsers(Lists());
    SetAppFileOpener(nullptr);
}

} // namespace
} // namespace zembrik
