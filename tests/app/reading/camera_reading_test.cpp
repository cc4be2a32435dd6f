/*
 * Drives camera reading through a whole main window: a drawn card picture is evaluated, its read
 * queued, and a timer tick turns queued reads into a stored sheet, with sounds, memo texts, lists
 * and counters checked along the way. The base fixture builds a work folder, a marker language and
 * a small roster, and derived fixtures add records before the window opens. Tests call the click
 * and timer handlers themselves, so a frame has to be handed in before the tick that is to take
 * its result. Replaceable `evaluate` and `clock` hooks let a test fix what a frame yields and
 * when. The record lists, adjustments, text tables, dialogs and sounds are shared by the process,
 * which is why setup fills them and teardown empties or detaches them.
 */
#include "reading/camera_reading.h"

#include "app/platform/qt_app.h"
#include "support/temp_dir.h"

#include "editors/my_exam_edit_form.h"
#include "lists/catalogue_lists.h"
#include "lists/own_exam_lists.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/refusal_texts.h"
#include "model/settings_records.h"
#include "model/ui_text_tables.h"
#include "platform/camera_frames.h"
#include "platform/cell_grid.h"
#include "platform/dialogs.h"
#include "platform/export_worker.h"
#include "platform/qt_text.h"
#include "platform/sound_player.h"
#include "reading/key_capture.h"
#include "reading/read_gauge.h"
#include "reading/reading_dialogs.h"
#include "reading/student_view.h"
#include "scanning/scanner_sheet_store.h"
#include "sheetgen/scan_request.h"
#include "shell/main_win.h"

#include <zembrik/zembrik_scan_folder.h>
#include <zembrik/zembrik_web_engine.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <QTest>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <tuple>

namespace zembrik {
namespace {

namespace fs = std::filesystem;
namespace sheetgen = zembrik::sheetgen;

// Root of the source tree, fixed at build time, so the template and the shipped language files are
// found whatever folder the test runs in.
const fs::path kSource(ZEMBRIK_SOURCE_DIR);

// Saves a picture of a widget as `name`.png, but just when the environment variable names a
// folder. Without it the call still runs the pending events, so both kinds of run pass through the
// same event handling.
void Grab(QWidget& w, const std::string& name)
{
    // Pending layout and paint events have to run first, or the picture would show the widget
    // before its latest changes.
    QCoreApplication::processEvents();
    if (const char* folder = std::getenv("ZEMBRIK_SCREENSHOT_DIR"))
        w.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// Marker texts for what the reading shows: message n is "m<n>", the
// blank-sheet question "BLANK?".
std::string MarkerLanguage()
{
    // The captions carry no number of their own; their position in the object is what identifies
    // them, so one added or dropped in the middle shifts the later ones.
    std::string messages;
    // Gives 55 captions, 0 to 54. The tests compare whole status texts with them, for example
    // "m28" and "m32", and only number 12 gets a readable text. The two student view sentences
    // that follow take positions 55 and 56.
    for (int i = 0; i <= 54; ++i) {
        std::string caption = "m";
        caption += std::to_string(i);
        messages += "<Caption>";
        messages += i == 12 ? std::string("BLANK?") : caption;
        messages += "</Caption>";
    }
    // The student view's sentences, with the booklet letter and without.
    messages += "<Caption>%s %s %d %d %d %d %.1f [%s]</Caption><Caption>%s %s %d %d %d %d %.1f</Caption>";
    // The placeholders have to match in kind and order what the program formats into them.
    // "%d|%s|%s|%s", for example, becomes "201|Ada|Kaya|11-B" in the test of another grade.
    return R"(<?xml version="1.0" encoding="utf-8"?><Zembrik><Language>
<Form><Name>NoForm</Name>
<Object><Name>Message</Name>)" +
           messages + R"(</Object>
<Object><Name>MessageHdr</Name><Caption>HDR</Caption></Object>
<Object><Name>MemoMessage</Name><Caption>OTHER-GRADE</Caption><Caption>READ:</Caption>
<Caption>%d|%s|%s|%s</Caption><Caption>CHECK</Caption></Object>
<Object><Name>ReadingMessages</Name><Caption>NOT-A-PICTURE</Caption><Caption>NOT-FOUND</Caption>
<Caption>r2</Caption><Caption>r3</Caption><Caption>r4</Caption><Caption>r5</Caption><Caption>r6</Caption>
<Caption>r7</Caption><Caption>FROM-FILE %s</Caption></Object>
<Object><Name>ReadingNoticeTexts</Name><Caption>SHARED %d</Caption></Object>
<Object><Name>CameraPictureTexts</Name><Caption>NO-PICTURE</Caption><Caption>SAVED %s %s</Caption>
<Caption>NOTHING-READ %s|%s|%s</Caption></Object>
</Form>
<Form><Name>mainWin</Name><Caption>Z</Caption>
<Object><Name>DeekMemo</Name><Caption>DEEK-1</Caption><Caption>DEEK-2</Caption></Object>
<Object><Name>SirenMemo</Name><Caption>SIREN</Caption></Object>
<Object><Name>ReadGuidanceMsg</Name><Caption>HOLD STILL</Caption></Object>
</Form></Language></Zembrik>)";
}

// Fixture with a logged-in main window on the Scans tab, school 1 and exam 1 chosen, and
// evaluation running inline. A derived fixture adds its records in AddMoreData, because the window
// is built right after it.
class CameraReadingTest : public ::testing::Test {
protected:
    // The order matters: files and texts first, then dialogs and sounds, then the records, and
    // only then the window, whose lists are filled from those records at login. The selections at
    // the end go through the same handlers a user's clicks reach.
    void SetUp() override
    {
        fs::create_directories(work.path() / "templates");
        fs::create_directories(work.path() / "log");
        fs::create_directories(work.path() / "db");
        fs::copy_file(kSource / "data/templates/templeyt.tmt", work.path() / "templates/templeyt.tmt");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // when the next line loads it.
        std::ofstream(work.path() / "lang.xml") << MarkerLanguage();
        // A failure here skips the test body, but TearDown still runs, with `main` still empty.
        ASSERT_TRUE(LoadLanguageFile(work.path() / "lang.xml").ok);
        SetAppDialogs(&dialogs);
        SetAppSounds(&sounds);
        // The lists belong to the process, not to the fixture, so they are emptied before the
        // roster goes in.
        FreeDatabase(Lists());
        Adjustments.UseMySchoolInfo = 0;
        AddData();
        AddMoreData();
        main = std::make_unique<MainWin>(work.path());
        User u{};
        u.UserID = 1;
        u.UserType = 8;
        main->FillListsAfterLogin(u, nullptr);
        CatalogueLists& l = main->catalogueLists();
        // Entry 0 of the box stands for every school, so entry 1 is school 1. The change handler
        // is then called directly.
        l.SchoolSelect->setCurrentIndex(1);
        l.SchoolSelectChange();
        // The exam is looked up by its id, not by a fixed place in the list. List index i is grid
        // row i + 1, as row 0 holds no record.
        for (std::size_t i = 0; i < l.examRows().size(); ++i)
            if (l.examRows()[i].id == 1) l.ExamListGridSelectCell(static_cast<int>(i) + 1);
        // The tab counts for the reading: outside key reading, frames are read for the reading
        // tabs, and leaving those ends a replay.
        main->tabs()->setCurrentWidget(main->tabs()->findChild<QWidget*>(QStringLiteral("ScansTab")));
        // Inline evaluation has finished when the frame call returns, so a test can look at the
        // result at once. Tests that switch it off have to call waitForEvaluation before they
        // check.
        reading().setEvaluateInline(true);
    }
    // Undoes SetUp in an order that leaves no pointer to something already gone: the window, then
    // the dialogs and sounds, then the records.
    void TearDown() override
    {
        // The window goes first because its state points at records, such as the current sitting,
        // that FreeDatabase releases below.
        main.reset();
        // `dialogs` and `sounds` are members and die after TearDown, so the process-wide pointers
        // to them are cleared while both still exist.
        SetAppDialogs(nullptr);
        SetAppSounds(nullptr);
        FreeDatabase(Lists());
        // Drops the loaded texts, so that the next test does not start with the language of this
        // one.
        InstallTextTables(nullptr);
    }

    // School 1: class 10-A (grade 10) with students 101-140, class 11-B
    // (grade 11) with student 201; exam 1 of grade 10, one section of 10
    // questions, one sitting.
    static void AddData()
    {
        // Pupil ids start at 1 and run on through both classes: numbers 101 to 140 get ids 1 to 40
        // and number 201 gets id 41. Pupil 126 is therefore id 26, which a derived fixture relies
        // on.
        AddRoster(1, u"Deneme Okulu", 1, {{1, 10, u"10-A", 101, 40}, {2, 11, u"11-B", 201, 1}});
        Exam* exam = NewExam();
        exam->EID = 1;
        exam->GradeID = 10;
        exam->Evaluation = 13;
        exam->ExamName.assign(u"Kamera Deneme");
        Section* s = NewSection();
        s->SectionID = 1;
        s->NumQS = 10;
        s->Name.assign(u"Matematik");
        AppendSection(exam, s);
        AnswerKey* key = NewAnswerKey();
        // Set 1 is booklet A.
        key->Set = 1;
        key->Len = 10;
        key->Answers.assign(u"ABCDEABCDE");
        // The plain order, counted from 1: place i of the booklet holds question i + 1. Answers
        // can then be compared with the key letter by letter.
        for (int i = 0; i < 10; ++i) key->Order[i] = i + 1;
        AppendAnswerKey(exam, key);
        ExamInstance* instance = NewExamInstance();
        instance->InstanceID = 1;
        AppendExamInstance(exam, instance);
        // From here on the exam belongs to the lists and is released with them by FreeDatabase,
        // not by the fixture.
        AppendExam(Lists(), exam);
    }

    // A class: its id, grade and name, and its pupils' numbers, `count` of
    // them from `first`.
    struct RosterClass {
        int cid;
        int grade;
        const char16_t* name;
        int first;
        int count;
    };
    // A school with its classes; pupil ids run on from `sid`.
    static void AddRoster(int schoolId, const char16_t* schoolName, int sid, std::initializer_list<RosterClass> classes)
    {
        School* school = NewSchool();
        school->ScID = schoolId;
        school->Name.assign(schoolName);
        AppendSchool(Lists(), school);
        for (const RosterClass& rc : classes) {
            Class* c = NewClass();
            c->CID = rc.cid;
            c->GradeID = rc.grade;
            c->ScID = schoolId;
            c->ClassName.assign(rc.name);
            AppendClass(Lists(), c);
            for (int k = 0; k < rc.count; ++k) {
                Student* s = NewStudent();
                // The id runs on across the classes of one call. The caller picks the start so
                // that schools do not collide: school 1 uses 1 to 41, the second school 500 and
                // 501.
                s->SID = sid++;
                // The number marked on the card. Unlike the id it may occur in more than one
                // school, which the shared-number test makes use of.
                s->ZembrikID = rc.first + k;
                s->CID = rc.cid;
                s->ScID = schoolId;
                // Every pupil has the same name, so tests tell pupils apart by id or number, and
                // the texts they expect can hold "Ada Kaya" for any of them.
                s->Name.assign(u"Ada");
                s->Last.assign(u"Kaya");
                AppendStudent(Lists(), s);
            }
        }
    }

    // Records a fixture adds before the window opens.
    virtual void AddMoreData() {}

    CameraReading& reading() { return main->cameraReading(); }
    // The sitting chosen in the window at the moment of the call, null when none is. It follows
    // the selection, so two calls around a change of sitting may give different records.
    ExamInstance* instance() { return main->state.current.CurrentInstance; }
    // Looks in school 1: with two schools loaded, number 101 gives the pupil with id 1, not the
    // one with id 501. Null for a number the school does not have.
    Student* StudentNumbered(int number) { return FindStudentByNumber(Lists(), number, 1); }

    std::string Frame(const std::string& name, const std::string& student, const std::string& answers,
                      const sheetgen::Degradations& d = {})
    {
        // The picture is drawn from the marks asked for, so a test knows exactly what a correct
        // read must give. An underscore stands for a question left unmarked, and a camera read
        // stores it as an underscore too.
        sheetgen::CameraRequest request;
        request.marks.answers = answers;
        request.marks.student = student;
        request.degradations = d;
        // A request with no degradation still gets a turn of 2 degrees, so even the plain card is
        // not perfectly straight. A request that names any degradation keeps its own values, a
        // turn of 0 included.
        if (!d.any()) request.degradations.rotateDegrees = 2;
        // The name becomes the file name and shows up again in texts such as "FROM-FILE pupil
        // 126.png".
        const fs::path path = work.path() / "log" / (name + ".png");
        sheetgen::writeCameraFrame(path, request);
        return path.string();
    }

    // Chooses the file with "read picture from disk" (one read), then
    // replays it; a timer event after each read. Returns the read at which
    // the student's sheet appeared, 0 when none did.
    int Replay(const std::string& path, int studentNumber, int reads)
    {
        // The number must be one of school 1's pupils, since the result is used without a check. A
        // card with an unknown number, such as 999, is therefore driven by hand in its test.
        return ReplayFor(path, StudentNumbered(studentNumber)->SID, reads);
    }
    // The same for the pupil of id `sid`.
    int ReplayFor(const std::string& path, int sid, int reads)
    {
        // Queues the answer of the file dialog that the first read opens; the later reads go on
        // with the same file and ask nothing.
        dialogs.chooseFile(QString::fromStdString(path));
        for (int i = 1; i <= reads; ++i) {
            // The press both chooses the file and takes the first frame, so the replay timer's
            // handler is called for read 2 onwards. With 4 reads that is one press and three
            // ticks.
            if (i == 1)
                reading().ReadPictBtnClick();
            else
                reading().ReadFromDiskTimerTimer();
            // The evaluation only queues its result; this tick takes it from the queue and may
            // store the sheet. Without it no read would ever reach the sitting.
            reading().ReadScansTimerTimer();
            // Tells that a sheet exists, not that this read made it: for a pupil who already has
            // one the answer is 1. Tests that want the true count start with a pupil without a
            // sheet.
            if (FindScan(instance(), sid) != nullptr) return i;
        }
        return 0;
    }

    // Members are destroyed in reverse order, so the window goes before the Qt application it
    // needs and the work folder goes last. TearDown has normally released the window by then.
    test::TempWorkDir work;
    test::QtApp app;
    ScriptedDialogs dialogs;
    ScriptedSoundPlayer sounds;
    std::unique_ptr<MainWin> main;
};

// Five cards, from clean to skewed, each for another pupil, so each case starts without a sheet
// and the fifth leaves the sitting with five.
TEST_F(CameraReadingTest, ReplayedFramesAreStoredAtTheFourthRead)
{
    ASSERT_NE(instance(), nullptr);
    // The expected read number below holds for this setting, so it is checked first. With 2, reads
    // 1 to 3 store nothing and read 4 stores the sheet.
    ASSERT_EQ(main->state.SuccReadCount, 2);
    struct Case {
        const char* name;
        const char* student;
        const char* answers;
        // As the case names show, the first values are noise, blur, degrees of turn and skew: {0,
        // 1.2, 2, 0, 0} is a blur of 1.2 with a turn of 2 degrees.
        sheetgen::Degradations degradations;
    } cases[] = {
        {"clean", "101", "ABCDEABCDE", {}},
        {"noisy", "102", "EDCBAEDCBA", {6, 0, 2, 0, 0}},
        {"blurred", "103", "AABBCCDDEE", {0, 1.2, 2, 0, 0}},
        {"turned 3 degrees", "104", "ABCDE_BCDE", {0, 0, 3, 0, 0}},
        {"skewed", "105", "BCDEABCDEA", {0, 0, -2, 0.03, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A cue asked for while another plays is dropped, so the last case's sound is ended before
        // the list is cleared; otherwise this case's blip could be missing.
        sounds.finish();
        sounds.clear();
        const std::string path = Frame(c.name, c.student, c.answers, c.degradations);
        const int number = std::atoi(c.student);
        // Six reads are allowed but the fourth must store: a later store means a degraded frame
        // was not read, an earlier one that a sheet was taken on too few reads.
        EXPECT_EQ(Replay(path, number, 6), 4);
        const Scan* sheet = FindScan(instance(), StudentNumbered(number)->SID);
        ASSERT_NE(sheet, nullptr);
        std::u16string expected;
        // The stored answers are 16-bit text. The letters are plain ASCII, so widening them one by
        // one is enough.
        for (const char* p = c.answers; *p; ++p) expected.push_back(static_cast<char16_t>(*p));
        EXPECT_EQ(sheet->Answers.view(), expected);
        // Compares the whole list: one blip for the store and no other cue during the reads before
        // it.
        EXPECT_EQ(sounds.played(), std::vector<std::string>{"blip.wav"});
        EXPECT_EQ(reading().ReadVisual->foreColor(), QColor(0, 128, 0));
        EXPECT_EQ(reading().ReadVisual->progress(), 100);
        // The student's row carries a score now.
        const auto& rows = main->catalogueLists().studentRows();
        // Looked up by id, because the place in the list is not tied to the pupil's number.
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const ListRow& r) { return r.id == StudentNumbered(number)->SID; });
        ASSERT_NE(row, rows.end());
        // Cell 10 is the score column of the student list.
        EXPECT_FALSE(row->cells[10].isEmpty());
        // Storing a sheet also stamps the sitting as changed.
        EXPECT_GT(instance()->LastModified, 0u);
    }
    // The sitting's row counts the stored sheets, and their export is asked for.
    CellGridView* sittings = main->grid("InstanceListGrid");
    ASSERT_GT(sittings->selectedRow(), 0);
    // The arguments are column, then row: column 3 of the sitting's row holds the number of its
    // sheets, one from each of the five cases.
    EXPECT_EQ(sittings->model().text(3, sittings->selectedRow()), QStringLiteral("5"));
    EXPECT_TRUE(main->catalogueLists().wantsEnabled("ExportOpticalBtn"));
    // The stored reads count in the statistics (each after an earlier result).
    EXPECT_GE(main->readingCounters.camera.ReadCount, 5);
    EXPECT_GT(main->readingCounters.camera.LastThreadTime, 0);
    Grab(*main, "camera_scans_tab");
}

TEST_F(CameraReadingTest, BlankSheetFollowsTheAnswerAndAnotherGradeIsRefused)
{
    // With 1 the decision comes early enough for three reads to show it, for the blank question as
    // well as for the refusal.
    main->state.SuccReadCount = 1;
    // Students of another grade are not listed for this exam: list all.
    const std::string blank = Frame("blank", "106", "__________");
    // The answer to the blank-sheet question: no, so nothing is stored for pupil 106.
    dialogs.answer(false);
    EXPECT_EQ(Replay(blank, 106, 3), 0);
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown().front().text, "BLANK?");
    // The count after the first replay is kept, and the second replay of the same card must not
    // raise it: the refusal is remembered for that card.
    const std::size_t asked = dialogs.shown().size();
    EXPECT_EQ(Replay(blank, 106, 3), 0);
    EXPECT_EQ(dialogs.shown().size(), asked); // not asked again
    EXPECT_EQ(reading().ReadVisual->foreColor(), QColor(Qt::red));

    const std::string other = Frame("unknown", "999", "ABCDEABCDE");
    sounds.finish();
    sounds.clear();
    // Driven without Replay, because no pupil has number 999 and Replay needs one. Two reads, each
    // followed by its tick.
    dialogs.chooseFile(QString::fromStdString(other));
    reading().ReadPictBtnClick();
    reading().ReadScansTimerTimer();
    reading().ReadFromDiskTimerTimer();
    reading().ReadScansTimerTimer();
    // Two reads of the unknown card give a single warning, not one for each read.
    EXPECT_EQ(sounds.played(), std::vector<std::string>{"deek.wav"});
    EXPECT_TRUE(main->catalogueLists().SectionMemo->toPlainText().contains(QStringLiteral("DEEK-2")));
    EXPECT_EQ(reading().ReadVisual->foreColor(), QColor(Qt::red));
}

TEST_F(CameraReadingTest, AnotherGradeShowsTheStudentInTheMemo)
{
    // Student 201 is of grade 11; listed here by widening the list's grade.
    main->catalogueLists().ApplyStudentGrade(0);
    // Makes sure pupil 201 is in the list. Otherwise the refusal below could come from the pupil
    // not being listed, and not from the grade.
    bool listed = false;
    for (const ListRow& r : main->catalogueLists().studentRows()) listed |= r.id == StudentNumbered(201)->SID;
    ASSERT_TRUE(listed);
    main->state.SuccReadCount = 1;
    EXPECT_EQ(Replay(Frame("grade", "201", "ABCDEABCDE"), 201, 3), 0);
    const QString memo = main->catalogueLists().SectionMemo->toPlainText();
    EXPECT_TRUE(memo.contains(QStringLiteral("OTHER-GRADE")));
    // The memo line is filled in the order number, first name, last name, class.
    EXPECT_TRUE(memo.contains(QStringLiteral("201|Ada|Kaya|11-B")));
    // Only the first cue is checked here: the refusal must be what sounds first.
    EXPECT_EQ(sounds.played().front(), "deek.wav");
}

// A second school of grade 10: pupil 301, and a pupil 101 as school 1 has.
class EverySchoolReadingTest : public CameraReadingTest {
protected:
    void AddMoreData() override
    {
        // Ids 500 and 501 lie clear of school 1's. Both classes are of grade 10, the exam's grade,
        // so the grade is no reason to refuse either pupil.
        AddRoster(2, u"İkinci Okul", 500, {{3, 10, u"10-C", 301, 1}, {4, 10, u"10-D", 101, 1}});
    }

    // "-Tümü-": the pupils of both schools are listed.
    void ChooseEverySchool()
    {
        CatalogueLists& l = main->catalogueLists();
        l.SchoolSelect->setCurrentIndex(0);
        l.SchoolSelectChange();
        // No current school is how the state expresses "every school"; the sitting must stay
        // chosen, or no frame would have a place to go.
        ASSERT_EQ(main->state.current.CurrentSchool, nullptr);
        ASSERT_NE(instance(), nullptr);
    }
};

TEST_F(EverySchoolReadingTest, TheReadNumberNamesThePupilAndSoTheSchool)
{
    ChooseEverySchool();
    // The id is given directly, since looking up a number searches school 1 alone. The count is
    // the usual four reads, so the wider list does not slow the store.
    ASSERT_EQ(ReplayFor(Frame("second school", "301", "ABCDEABCDE"), 500, 6), 4);
    EXPECT_EQ(FindScan(instance(), 500)->Answers.view(), u"ABCDEABCDE");
    EXPECT_EQ(sounds.played().back(), "blip.wav");
    EXPECT_GT(reading().threadStarts.count, 0) << "the reading counters move";
    const auto& rows = main->catalogueLists().studentRows();
    const auto row = std::find_if(rows.begin(), rows.end(), [](const ListRow& r) { return r.id == 500; });
    ASSERT_NE(row, rows.end());
    EXPECT_FALSE(row->cells[10].isEmpty()) << "the pupil's row shows the score";

    // Number 101 names a pupil of each school: neither gets the sheet.
    sounds.finish();
    sounds.clear();
    EXPECT_EQ(ReplayFor(Frame("shared", "101", "EDCBAEDCBA"), 501, 6), 0);
    // Both candidates are checked: the replay shows that id 501 got nothing, this line that school
    // 1's pupil did not either.
    EXPECT_EQ(FindScan(instance(), StudentNumbered(101)->SID), nullptr);
    EXPECT_TRUE(main->catalogueLists().SectionMemo->toPlainText().contains(QStringLiteral("SHARED 101")));
    EXPECT_EQ(sounds.played().front(), "deek.wav");
    EXPECT_EQ(reading().ReadVisual->foreColor(), QColor(Qt::red));

    // Chosen, school 1 reads its own pupil 101.
    CatalogueLists& l = main->catalogueLists();
    l.SchoolSelect->setCurrentIndex(1);
    l.SchoolSelectChange();
    // The card is still under the camera: its reads count on.
    EXPECT_GT(ReplayFor(Frame("shared", "101", "EDCBAEDCBA"), StudentNumbered(101)->SID, 6), 0);
    // With school 1 chosen the same number is no longer shared, and the sheet must go to school
    // 1's pupil, not to id 501.
    EXPECT_EQ(FindScan(instance(), 501), nullptr);
}

// An own exam's list scores one school's pupils: with none chosen the
// status bar asks for one, and no frame is read.
TEST_F(EverySchoolReadingTest, AnOwnExamAsksForASchool)
{
    ChooseEverySchool();
    // An own exam with one sitting and no sections or key; the check for a school comes before
    // anything of it is read.
    Exam* own = NewExam();
    own->EID = 9;
    own->GradeID = 10;
    ExamInstance* sitting = NewExamInstance();
    sitting->InstanceID = 1;
    AppendExamInstance(own, sitting);
    AppendMyExam(Lists(), own);
    // The state is set directly instead of through the own exam list, which leaves "every school"
    // chosen.
    main->state.current.CurrentMyExam = own;
    main->state.current.CurrentMyInstance = sitting;
    main->statusBar1()->clearMessage();
    dialogs.chooseFile(QString::fromStdString(Frame("own", "301", "ABCDEABCDE")));
    reading().ReadPictBtnClick();
    EXPECT_EQ(main->statusBar1()->currentMessage(), QStringLiteral("m28"));
    // The time of the last evaluation start is still 0, so the press was turned down before a
    // frame was evaluated, not after.
    EXPECT_EQ(reading().threadStarts.previous, 0) << "no frame was read";
    // Cleared so that the window is not taken down with the own exam still chosen.
    main->state.current.CurrentMyExam = nullptr;
    main->state.current.CurrentMyInstance = nullptr;
}

// A second sitting of the exam in which pupil 126 has a sheet already.
class TwoSittingsReadingTest : public CameraReadingTest {
protected:
    // Differs from the answers on the card the tests replay, so a sheet that was overwritten can
    // be told from one left alone.
    static constexpr std::u16string_view kKept = u"EDCBAEDCBA";
    void AddMoreData() override
    {
        // Joined to exam 1, which the base fixture has already put in the lists when this runs.
        ExamInstance* later = NewExamInstance();
        later->InstanceID = 2;
        Scan* sheet = NewScan();
        sheet->SID = 26; // number 126
        sheet->Set = 1;
        sheet->Answers.assign(kKept);
        AppendScan(later, sheet);
        AppendExamInstance(FindExam(Lists(), 1), later);
    }
    // Chooses a sitting the way a click in the grid does, by its id, and confirms that the
    // window's state followed.
    void ChooseSitting(int id)
    {
        CatalogueLists& l = main->catalogueLists();
        for (std::size_t i = 0; i < l.instanceRows().size(); ++i)
            if (l.instanceRows()[i].id == id) l.InstanceListGridSelectCell(static_cast<int>(i) + 1);
        ASSERT_NE(instance(), nullptr);
        ASSERT_EQ(instance()->InstanceID, id);
    }
    void ShowTab(const char* name)
    {
        main->tabs()->setCurrentWidget(main->tabs()->findChild<QWidget*>(QString::fromLatin1(name)));
    }
    // Taken from the lists and not from the selection, so both sittings can be examined whichever
    // one is chosen.
    static ExamInstance* Sitting(int id) { return FindExamInstance(FindExam(Lists(), 1), id); }
};

// One press reads the picture once, into the sitting chosen at the press:
// what is chosen afterwards is never written, and leaving the reading tabs
// or choosing another sitting ends the replay.
TEST_F(TwoSittingsReadingTest, APictureFromDiskIsReadOnceIntoTheSittingOfThePress)
{
    const std::string picture = Frame("pupil 126", "126", "ABCDEABCDE");
    const int sid = StudentNumbered(126)->SID;
    QTimer* replayTimer = main->timer("ReadFromDiskTimer");
    struct Case {
        // The first case changes the sitting after the sheet was stored, the other two after a
        // single read, when its result is still short of a store. The third also passes through a
        // tab that is not a reading tab.
        const char* name;
        int readsFirst;     // replayed frames before the change
        bool viaExamsTab;   // the sitting is chosen on the Exams tab
        bool storedInFirst; // the press's read was taken before the change
    } cases[] = {
        {"after its read was stored", 6, true, true},
        {"chosen while it still replays", 1, false, false},
        {"chosen on the Exams tab while it still replays", 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case stores a sheet for this pupil. It is removed so that the later cases can
        // prove that none was written.
        if (Scan* old = FindScan(Sitting(1), sid)) RemoveScan(Sitting(1), old);
        ChooseSitting(1);
        ShowTab("ScansTab");
        dialogs.chooseFile(QString::fromStdString(picture));
        // One read for the press, the rest from the replay timer's handler. Six go past the fourth
        // read, where the sheet is stored; one stays well short of it.
        for (int i = 1; i <= c.readsFirst; ++i) {
            if (i == 1)
                reading().ReadPictBtnClick();
            else
                reading().ReadFromDiskTimerTimer();
            reading().ReadScansTimerTimer();
        }
        // The screen says where the frames come from.
        EXPECT_TRUE(reading().ReadFromDiskLbl->isVisibleTo(reading().ReadFromDiskLbl->parentWidget()));
        EXPECT_EQ(reading().ReadFromDiskLbl->text(), QStringLiteral("FROM-FILE pupil 126.png"));
        EXPECT_EQ(FindScan(Sitting(1), sid) != nullptr, c.storedInFirst);
        // The number of evaluation starts so far; if it is unchanged at the end, the ticks after
        // the change read no frame.
        const int startsBefore = reading().threadStarts.count;

        if (c.viaExamsTab) ShowTab("ExamsTab");
        ChooseSitting(2);
        ShowTab("ScansTab");
        // Twelve ticks are three times the four reads a store takes, so a replay that was still
        // running would have had ample chance to write into sitting 2.
        for (int i = 0; i < 12; ++i) {
            reading().ReadFromDiskTimerTimer();
            reading().ReadScansTimerTimer();
        }
        ASSERT_NE(FindScan(Sitting(2), sid), nullptr);
        EXPECT_EQ(FindScan(Sitting(2), sid)->Answers.view(), kKept);
        // Counts as well as compares: a second sheet next to the kept one would not show in the
        // answers alone.
        EXPECT_EQ(Sitting(2)->scans.count, 1);
        EXPECT_EQ(FindScan(Sitting(1), sid) != nullptr, c.storedInFirst);
        EXPECT_FALSE(reading().replaying());
        EXPECT_FALSE(replayTimer->isActive());
        EXPECT_FALSE(reading().ReadFromDiskLbl->isVisibleTo(reading().ReadFromDiskLbl->parentWidget()));
        EXPECT_EQ(reading().threadStarts.count, startsBefore) << "no frame was read after the change";
    }
}

// Exam 1 in three sections: Türkçe, Matematik, Fen.
class BySectionsReadingTest : public CameraReadingTest {
protected:
    void AddMoreData() override
    {
        Exam* exam = FindExam(Lists(), 1);
        // The exam's one section of 10 questions is cut to 4 and two of 3 are added, 4 + 3 + 3 =
        // 10, so the key of 10 answers still fits the exam.
        exam->sections.head->NumQS = 4;
        exam->sections.head->Name.assign(u"Türkçe");
        for (auto [id, count, name] : {std::tuple{2, 3, u"Matematik"}, std::tuple{3, 3, u"Fen"}}) {
            Section* s = NewSection();
            s->SectionID = id;
            s->NumQS = count;
            s->Name.assign(name);
            AppendSection(exam, s);
        }
    }
};

// "Tamam" in the section dialog sets the sections every reading road reads
// for; opened again it shows them, "İptal" keeps them and "Tümü" reads all.
TEST_F(BySectionsReadingTest, TheSectionDialogSetsTheSectionsReadsAreFor)
{
    const Exam* exam = FindExam(Lists(), 1);
    // A reference to the live state, so each check below sees what the dialog has just written.
    ReadSections& chosen = main->state.current.SectionChoice;
    reading().ScanBySectsBtnClick();
    ScanBySectsForm* dialog = reading().sectionDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->SectChk[1]->text(), QStringLiteral("Matematik"));
    dialog->SectsRadio->click();
    // Choosing "by sections" without a ticked section would be an empty choice, so OK stays off
    // until a box is ticked.
    EXPECT_FALSE(dialog->OKButton->isEnabled()) << "no section ticked";
    dialog->SectChk[1]->setChecked(true);
    ASSERT_TRUE(dialog->OKButton->isEnabled());
    dialog->OKButton->click();
    // One bit for each section, the first section in bit 0: the second box alone gives binary 10.
    // The exam is part of the value, so a choice belongs to the exam it was made for.
    EXPECT_EQ(chosen, (ReadSections{exam, 0b10}));

    reading().ScanBySectsBtnClick();
    // Fetched again after each opening, so nothing here depends on one dialog object living on.
    dialog = reading().sectionDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->SectsRadio->isChecked());
    EXPECT_TRUE(dialog->SectChk[1]->isChecked());
    EXPECT_FALSE(dialog->SectChk[0]->isChecked());
    // Changes the choice and then cancels: the stored sections must stay as they were, which shows
    // the dialog writes them on OK and not while it is being used.
    dialog->AllSectsRadio->click();
    dialog->CancelButton->click();
    EXPECT_EQ(chosen, (ReadSections{exam, 0b10}));

    reading().ScanBySectsBtnClick();
    dialog = reading().sectionDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->AllSectsRadio->click();
    dialog->OKButton->click();
    // "All sections" is the default value, without an exam, and not a mask with all three bits
    // set.
    EXPECT_EQ(chosen, ReadSections{});
}

// A build's progress dialog lets the window's events run: a read that
// comes due meanwhile waits, and the first tick after the build stores it.
TEST_F(CameraReadingTest, ReadsWaitWhileABuildReadsTheSittings)
{
    const int sid = StudentNumbered(108)->SID;
    dialogs.chooseFile(QString::fromStdString(Frame("during a build", "108", "ABCDEABCDE")));
    reading().ReadPictBtnClick();
    // The build below lets events run, so the real timer could fire and add frames. Stopped, it
    // leaves the number of reads to the loop.
    main->timer("ReadFromDiskTimer")->stop(); // the frames come from here only
    for (int i = 0; i < 3; ++i) reading().ReadFromDiskTimerTimer();
    // The press and three ticks give four reads, none taken yet because the queue's tick has not
    // been called.
    ASSERT_EQ(reading().readingTimer().queue.size(), 4u);
    ExportProgress progress;
    bool storedDuringBuild = false;
    // The work runs inside the build, where each queue tick must leave the queue as it is. Four
    // ticks would be enough to use up the four waiting reads.
    RunExportOnWindow(main.get(), QStringLiteral("build"), progress, [&] {
        for (int i = 0; i < 4; ++i) {
            ExportStep();
            reading().ReadScansTimerTimer();
        }
        storedDuringBuild = FindScan(instance(), sid) != nullptr;
    });
    EXPECT_FALSE(storedDuringBuild);
    EXPECT_EQ(reading().readingTimer().queue.size(), 4u) << "the reads wait";
    // All four reads are already queued, so two ticks are plenty here, where a replay needs a tick
    // after each read.
    for (int i = 0; i < 2; ++i) reading().ReadScansTimerTimer();
    ASSERT_NE(FindScan(instance(), sid), nullptr);
    EXPECT_EQ(FindScan(instance(), sid)->Answers.view(), u"ABCDEABCDE");
}

// A picture from disk that reads nothing for the chosen sitting (a card of
// another kind of sitting) says so once, with the cards the sitting reads.
TEST_F(CameraReadingTest, APictureThatReadsNothingSaysWhyOnce)
{
    int evaluations = 0;
    // Replaces the engine with one that refuses each frame for want of a sheet. The outcome holds
    // a code, the texts read, here none, and the reason.
    reading().evaluate = [&evaluations](const unsigned char*, const std::vector<int>&) {
        ++evaluations;
        return EvaluationOutcome{8, {}, SCAN_UNREAD_NO_SHEET};
    };
    main->statusBar1()->clearMessage();
    ReplayFor(Frame("card 52", "101", "ABCDEABCDE"), StudentNumbered(101)->SID, 3);
    // Three evaluations show that the later frames were read too, so the single message is not due
    // to the replay having stopped.
    EXPECT_EQ(evaluations, 3);
    // The expected card list is built from the candidates of the last evaluation, joined with ",
    // ", so the test does not fix which cards this sitting takes.
    QString cards;
    for (int card : reading().lastCandidates())
        cards += (cards.isEmpty() ? QString() : QStringLiteral(", ")) + QString::number(card);
    ASSERT_FALSE(cards.isEmpty());
    const QString said = QStringLiteral("NOTHING-READ card 52.png|") +
                         toQString(RefusalText(SCAN_UNREAD_NO_SHEET, true)) + QLatin1Char('|') + cards;
    EXPECT_EQ(main->statusBar1()->currentMessage(), said);
    // Once for the press, not at every frame.
    main->statusBar1()->showMessage(QStringLiteral("other"));
    reading().ReadFromDiskTimerTimer();
    EXPECT_EQ(main->statusBar1()->currentMessage(), QStringLiteral("other"));
    EXPECT_EQ(instance()->scans.count, 0);
}

TEST_F(CameraReadingTest, UnreadableReplayFileIsReported)
{
    // The name ends in .png but the content is plain text, so the file can only be turned down by
    // trying to decode it.
    const fs::path bad = work.path() / "log" / "notes.png";
    std::ofstream(bad) << "not a picture";
    dialogs.chooseFile(QString::fromStdString(bad.string()));
    reading().ReadPictBtnClick();
    EXPECT_TRUE(main->statusBar1()->currentMessage().startsWith(QStringLiteral("NOT-A-PICTURE")));
    // A file that cannot be decoded must not leave an empty read in the queue.
    EXPECT_TRUE(reading().readingTimer().queue.empty());
}

// A frame as a camera hands it over: BGRA bytes of the picture.
QVideoFrame VideoFrameOf(const QImage& picture)
{
    // ARGB32 pixels are 32-bit numbers; on a little-endian machine their bytes lie in memory as
    // blue, green, red, alpha, which is the layout the video format asks for.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QVideoFrame frame(QVideoFrameFormat(argb.size(), QVideoFrameFormat::Format_BGRA8888));
    // The frame's memory may be used only between map and unmap.
    frame.map(QVideoFrame::WriteOnly);
    // Copied row by row because a video frame may pad its rows: its bytes per line need not equal
    // width x 4.
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(frame.bits(0) + static_cast<std::ptrdiff_t>(y) * frame.bytesPerLine(0), argb.constScanLine(y),
                    static_cast<std::size_t>(argb.width()) * 4);
    frame.unmap();
    return frame;
}

TEST_F(CameraReadingTest, SinkFramesReachTheEngineAs640x480Bgr)
{
    struct Seen {
        int width = 0;
        std::array<unsigned char, 3> topLeft{}, bottomRight{};
    };
    std::vector<Seen> seen;
    // Evaluates off the calling thread, as with a live camera, which is why each case waits before
    // it looks at `seen`.
    reading().setEvaluateInline(false);
    // Copies the corner pixels out during the call, so nothing later depends on how long the frame
    // buffer lives.
    reading().evaluate = [&seen](const unsigned char* bgr, const std::vector<int>&) {
        Seen s;
        s.width = 640;
        std::copy(bgr, bgr + 3, s.topLeft.begin());
        // Start of the last pixel in a packed buffer of 3 bytes a pixel: (480 x 640 - 1) x 3 =
        // 921597, of 921600 bytes in all.
        const std::size_t last = (std::size_t{480} * 640 - 1) * 3;
        std::copy(bgr + last, bgr + last + 3, s.bottomRight.begin());
        seen.push_back(s);
        return EvaluationOutcome{7, {}};
    };
    struct Case {
        QSize size;
        bool rotate;
        std::array<unsigned char, 3> topLeft, bottomRight;
    } cases[] = {
        // Red patch top left, blue bottom right; blue-green-red bytes.
        {{640, 480}, false, {0, 0, 255}, {255, 0, 0}},
        {{1280, 720}, false, {0, 0, 255}, {255, 0, 0}},
        {{1280, 720}, true, {255, 0, 0}, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width()) + (c.rotate ? " turned" : ""));
        QImage picture(c.size, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // The 4:3 centre cut keeps the middle: patches inside it.
        const QRect cut = CentreCut43(c.size);
        QPainter p(&picture);
        p.fillRect(QRect(cut.topLeft(), QSize(cut.width() / 8, cut.height() / 8)), Qt::red);
        // QRect's bottomRight is the last pixel inside the rectangle, so the blue patch reaches
        // the very corner the test samples.
        p.fillRect(QRect(cut.bottomRight() - QPoint(cut.width() / 8, cut.height() / 8), cut.bottomRight()), Qt::blue);
        // Painting has to end before the picture is converted.
        p.end();
        reading().ImageRotateChk->setChecked(c.rotate);
        // Setting the box from code emits no click, so its handler is called by hand to pass the
        // setting on.
        reading().ImageRotateChkClick();
        seen.clear();
        // Enters where a camera delivers its frames, so the path from video frame to picture is
        // tested as well.
        reading().camera().sink()->setVideoFrame(VideoFrameOf(picture));
        ASSERT_TRUE(reading().waitForEvaluation(5000));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(reading().lastEvaluatedFrame().size(), QSize(640, 480));
        // A turned picture is rotated by 180 degrees: red moves from the top left to the bottom
        // right and blue the other way.
        EXPECT_EQ(seen[0].topLeft, c.topLeft);
        EXPECT_EQ(seen[0].bottomRight, c.bottomRight);
    }
}

// A wide camera picture keeps the card: the 4:3 middle of a 1280 x 720
// picture made from a card frame comes back close to that frame.
TEST_F(CameraReadingTest, WidePicturesKeepTheCard)
{
    const QImage card = LoadFramePicture(QString::fromStdString(Frame("wide", "101", "ABCDEABCDE")));
    QImage wide(1280, 720, QImage::Format_RGB32);
    wide.fill(Qt::black);
    QPainter p(&wide);
    // Draws the card at one and a half times its size, 960 x 720, with black bands of 160 pixels
    // at both sides; these are what the cut has to remove.
    p.drawImage(QRect(160, 0, 960, 720), card);
    p.end();
    for (bool rotate : {false, true}) {
        const QImage back = ToEngineFrame(wide, rotate);
        ASSERT_EQ(back.size(), QSize(640, 480));
        long long diff = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                // A turned result is read back from the opposite corner: pixel (0, 0) of the card
                // is compared with (639, 479) of the frame.
                const QRgb a = back.pixel(rotate ? 639 - x : x, rotate ? 479 - y : y);
                diff += std::abs(qGreen(a) - qGreen(card.pixel(x, y)));
            }
        // The mean difference of the green channel must stay below 6 of 255. The card was enlarged
        // and reduced again, so an exact match cannot be expected, while a wrong cut or a shift
        // would give far more.
        EXPECT_LT(static_cast<double>(diff) / (640 * 480), 6.0);
    }
}

TEST_F(CameraReadingTest, OneEvaluationAtATimeAndTheWholeCandidateList)
{
    // Holds the evaluation open until the test releases it, so the second frame and the settings
    // change surely fall within it.
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    int calls = 0;
    std::size_t candidates = 0;
    reading().setEvaluateInline(false);
    // The shared future is captured by copy. The counters are written on the evaluating thread and
    // read here only after the wait.
    reading().evaluate = [&, gate](const unsigned char*, const std::vector<int>& types) {
        ++calls;
        candidates = types.size();
        gate.wait();
        return EvaluationOutcome{7, {}};
    };
    // A list of 30 types, 1 to 30, all of which must reach the engine without being cut short.
    main->state.CameraFormTypeCount = 30;
    for (int i = 0; i < 30; ++i) main->state.CameraFormTypes[static_cast<std::size_t>(i)] = i + 1;
    const QImage picture = LoadFramePicture(QString::fromStdString(Frame("f", "101", "ABCDEABCDE")));
    reading().MainVideoViewDShowNewFrame(picture);
    // A frame during the evaluation is shown, not read; a settings change waits.
    const int before = getAdjustmentInfoZembrik().BrightRulerPos;
    // The value must differ from the present one, since a slider set to the value it has emits no
    // change: 60 becomes 61, anything else becomes 60.
    reading().MinimumDelta->setValue(before == 60 ? 61 : 60);
    reading().MainVideoViewDShowNewFrame(picture);
    // The engine's settings must not change under a running evaluation, so the new value is held
    // back.
    EXPECT_EQ(getAdjustmentInfoZembrik().BrightRulerPos, before);
    // Has to come before the wait, which would otherwise run into its 5 seconds.
    release.set_value();
    ASSERT_TRUE(reading().waitForEvaluation(5000));
    // One call in all: the frame that arrived during the evaluation was dropped, not queued for
    // later.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(candidates, 30u);
    // The change that waited is applied when the evaluation completes.
    EXPECT_EQ(getAdjustmentInfoZembrik().BrightRulerPos, reading().MinimumDelta->value());
}

TEST_F(CameraReadingTest, GuardIsReleasedAfterAFailureInTheResultHandler)
{
    int ticks = 0;
    reading().clock = [&ticks]() -> long long {
        // The third tick is the completion's (after the reading conditions
        // and the thread start): it fails.
        if (++ticks == 3) throw std::runtime_error("clock");
        return 1000 + ticks;
    };
    reading().evaluate = [](const unsigned char*, const std::vector<int>&) { return EvaluationOutcome{8, {}}; };
    const QImage picture(640, 480, QImage::Format_RGB32);
    reading().MainVideoViewDShowNewFrame(picture);
    // The flag and the running count must both be cleared even though the handler threw; left set,
    // they would keep every later frame from being read.
    EXPECT_FALSE(reading().CameraThread);
    EXPECT_EQ(reading().CameraThreadsRunning, 0);
    EXPECT_EQ(main->statusBar1()->currentMessage(), QStringLiteral("m32"));
}

// A reading that throws is logged with what it threw and shown as a fault,
// not counted as a frame with nothing on it.
QStringList caughtWarnings;
// Qt takes a plain function as message handler, which can capture nothing, so the warnings go to a
// variable at namespace level. While it is installed, messages of other kinds are swallowed.
void KeepWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg) caughtWarnings << text;
}

TEST_F(CameraReadingTest, AReadingThatThrowsIsLoggedAndShownAsAFault)
{
    struct Case {
        const char* name;
        std::function<void()> fail;
        const char* logged;
    } cases[] = {
        {"std::exception", [] { throw std::runtime_error("engine broke"); }, "Camera reading failed: engine broke"},
        {"anything else", [] { throw 42; }, "Camera reading failed: unknown exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main->statusBar1()->clearMessage();
        reading().RejectedFrameCount = 0;
        // The return type is written out because the body throws before it reaches a value, and
        // `{}` alone gives the compiler no type to deduce.
        reading().evaluate = [&c](const unsigned char*, const std::vector<int>&) -> EvaluationOutcome {
            c.fail();
            return {};
        };
        caughtWarnings.clear();
        const QtMessageHandler before = qInstallMessageHandler(KeepWarning);
        const QImage picture(640, 480, QImage::Format_RGB32);
        EXPECT_NO_THROW(reading().MainVideoViewDShowNewFrame(picture));
        // Put back before the checks, so that messages from here on reach the usual handler again.
        qInstallMessageHandler(before);
        EXPECT_TRUE(caughtWarnings.contains(QString::fromUtf8(c.logged))) << caughtWarnings.join('|').toStdString();
        EXPECT_EQ(main->statusBar1()->currentMessage(), QStringLiteral("m32"));
        // A fault of the engine says nothing about the card in view, so it must not bring the
        // siren any nearer.
        EXPECT_EQ(reading().RejectedFrameCount, 0);
        EXPECT_FALSE(reading().CameraThread);
        EXPECT_EQ(reading().CameraThreadsRunning, 0);
    }
}

TEST_F(CameraReadingTest, SirenAfterTooManyRejectedFramesAndCuesAreNotQueued)
{
    reading().evaluate = [](const unsigned char*, const std::vector<int>&) { return EvaluationOutcome{8, {}}; };
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    // Six rejected frames stay silent; the seventh sounds the siren and sets the count back to 0,
    // so a new run of rejections is needed for the next one.
    for (int i = 1; i <= 6; ++i) reading().MainVideoViewDShowNewFrame(picture);
    EXPECT_TRUE(sounds.played().empty());
    reading().MainVideoViewDShowNewFrame(picture); // the 7th with N = 2
    EXPECT_EQ(sounds.played(), std::vector<std::string>{"siren.wav"});
    EXPECT_EQ(reading().RejectedFrameCount, 0);
    EXPECT_TRUE(main->catalogueLists().SectionMemo->toPlainText().contains(QStringLiteral("SIREN")));
    // A blip asked for while the siren plays is dropped.
    reading().PlayBlipSound();
    // The siren has not been ended here, so the list still holds that one sound.
    EXPECT_EQ(sounds.played().size(), 1u);
}

// The analysis tab says why a frame was refused, in the user's language; a
// frame without a sheet is one with no card in view.
TEST_F(CameraReadingTest, TheAnalysisTabSaysWhyAFrameWasRefused)
{
    struct Case {
        const char* language;
        // The refusal, not the code, picks the sentence: three cases share code 5 and each has a
        // different text.
        int code, refusal;
        const char* shown;
    } cases[] = {
        {"en", 5, SCAN_UNREAD_WASHED_OUT, "glare has washed out the bubbles; the marks cannot be told from the paper"},
        {"en", 8, SCAN_UNREAD_NO_SHEET, "no answer card is in view of the camera"},
        {"tr", 5, SCAN_UNREAD_DOUBTFUL_BUBBLES,
         "boş sayılan bazı daireler dolu görünüyor (gölge, kırışık ya da parlama)"},
        {"tr", 5, SCAN_UNREAD_FAINT_MARK, "bir işaret kâğıttan ayırt edilemeyecek kadar açık"},
    };
    main->tabs()->setCurrentWidget(main->tabs()->findChild<QWidget*>(QStringLiteral("AnalysisTab")));
    reading().setEvaluateInline(true);
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Uses the shipped files and not the marker texts, so the sentences users see are what is
        // checked.
        ASSERT_TRUE(LoadLanguageFile(kSource / "data/db" / (std::string("Language_") + c.language + ".xml")).ok);
        reading().evaluate = [&c](const unsigned char*, const std::vector<int>&) {
            return EvaluationOutcome{c.code, {}, c.refusal};
        };
        reading().MainVideoViewDShowNewFrame(picture);
        EXPECT_EQ(reading().RowResultsMemo->toPlainText(), QString::fromUtf8(c.shown));
    }
    InstallTextTables(nullptr);
}

TEST_F(CameraReadingTest, CountersDialog)
{
    reading().evaluate = [](const unsigned char*, const std::vector<int>&) { return EvaluationOutcome{7, {}}; };
    // The time is a variable the test moves by hand, so the averages are exact numbers.
    long long now = 100;
    reading().clock = [&now] { return now; };
    reading().CountersBtnClick();
    CountersForm* f = reading().countersForm();
    EXPECT_EQ(f->ThreadCreateCount->text(), "00000");
    EXPECT_EQ(f->AverageThreadTime->text(), "0.00 sn.");
    QImage picture(640, 480, QImage::Format_RGB32);
    // The first start, at 100, has no earlier one to measure from, so it only sets the starting
    // time.
    reading().MainVideoViewDShowNewFrame(picture);
    now = 103;
    reading().MainVideoViewDShowNewFrame(picture);
    // The second start, at 103, completes one interval: count 1, total 3, average 3 / 1 = 3.00.
    EXPECT_EQ(f->ThreadCreateCount->text(), "00001");
    EXPECT_EQ(f->AverageThreadTime->text(), "3.00 sn.");
    // The statistics count the same starts; the empty results read nothing.
    const ReadingCounters& stats = main->readingCounters;
    EXPECT_EQ(stats.camera.ThreadCreateCount, 1);
    EXPECT_DOUBLE_EQ(stats.camera.TotalThreadServiceTime, 3);
    EXPECT_EQ(stats.camera.LastThreadTime, 103);
    // A result without texts counts as a start but not as a read.
    EXPECT_EQ(stats.camera.ReadCount, 0);
    EXPECT_EQ(stats.LastCameraReadTime, 103);
    // The scanner has counters of its own, which camera starts must not touch.
    EXPECT_EQ(stats.scanner.ThreadCreateCount, 0);
    Grab(*f, "camera_counters");
    f->OKButton->click();
    EXPECT_FALSE(reading().CountersShown);
}

TEST_F(CameraReadingTest, SettingsTabOverlayAndAdjustments)
{
    main->tabs()->setCurrentWidget(main->tabs()->findChild<QWidget*>(QStringLiteral("AnalysisTab")));
    reading().setEvaluateInline(true);
    reading().MainVideoViewDShowNewFrame(LoadFramePicture(QString::fromStdString(Frame("o", "101", "ABCDEABCDE"))));
    EXPECT_FALSE(reading().analysisPicture().isNull());
    // The memo starts with the row texts as the engine gave them, with the number 101 and the
    // answers in one string.
    EXPECT_TRUE(reading().RowResultsMemo->toPlainText().startsWith(QStringLiteral("n3101ABCDEABCDE")));
    Grab(*main, "camera_settings_tab");

    // Moving a bar to the value it has only rewrites its label.
    reading().SaveAdjustBtn->setEnabled(false);
    reading().MinimumDeltaChange(Adjustments.BrightRulerPos);
    EXPECT_FALSE(reading().SaveAdjustBtn->isEnabled());
    // Again a value that differs from the present one, or the slider would emit nothing and the
    // button would stay off.
    reading().MinimumDelta->setValue(Adjustments.BrightRulerPos == 30 ? 31 : 30);
    EXPECT_TRUE(reading().SaveAdjustBtn->isEnabled());
    // The stored setting is changed first and the button clicked after it; the click brings the
    // running state to 3.
    Adjustments.SuccReadCount = 3;
    reading().Succ3->click();
    EXPECT_EQ(main->state.SuccReadCount, 3);
    // Reset puts the values back, writes the settings file and turns the save button off, since
    // nothing is left to save. The count goes from 3 to 2.
    reading().ResetAdjBtnClick();
    EXPECT_FALSE(reading().SaveAdjustBtn->isEnabled());
    EXPECT_EQ(main->state.SuccReadCount, 2);
    EXPECT_TRUE(reading().Succ2->isChecked());
    // Read back from disk, to show that the reset was saved and not just applied to the window.
    std::ifstream in(work.path() / "db" / "Adjustments.xml");
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(xml.find("<BrightRulerPosBase>51</BrightRulerPosBase>"), std::string::npos);
    EXPECT_NE(xml.find("<DupDifference>15</DupDifference>"), std::string::npos);

    // Two captures: 0000 and low 0001, then 0002 and low 0003; the low
    // picture is the camera picture at 320 x 240. Each says where it went.
    reading().CaptureBtnClick();
    reading().CaptureBtnClick();
    EXPECT_EQ(main->statusBar1()->currentMessage(),
              QStringLiteral("SAVED %1 %2")
                  .arg(QString::fromStdString((work.path() / "log" / "Resim_0002.bmp").string()),
                       QString::fromStdString((work.path() / "log" / "Resim_low_0003.bmp").string())));
    for (const char* name : {"Resim_0000.bmp", "Resim_low_0001.bmp", "Resim_0002.bmp", "Resim_low_0003.bmp"})
        EXPECT_TRUE(fs::exists(work.path() / "log" / name)) << name;
    EXPECT_EQ(QImage(QString::fromStdString((work.path() / "log" / "Resim_low_0001.bmp").string())).size(),
              QSize(320, 240));
}

TEST_F(CameraReadingTest, SavingWithoutACameraPictureSaysSo)
{
    // The case depends on no frame having arrived, so that is checked first.
    ASSERT_TRUE(reading().currentFrame().isNull());
    reading().CaptureBtnClick();
    EXPECT_EQ(main->statusBar1()->currentMessage(), QStringLiteral("NO-PICTURE"));
    EXPECT_FALSE(fs::exists(work.path() / "log" / "Resim_0000.bmp"));
}

TEST_F(CameraReadingTest, WithoutCamerasTheNotConnectedLabelShows)
{
    // No camera here: every video timer tick searches again.
    reading().ShowVideoTimerTimer();
    EXPECT_FALSE(reading().ZembrikNotConnected->isHidden());
    // -1 stands for no camera in use.
    EXPECT_EQ(reading().CameraIndex, -1);
    EXPECT_FALSE(main->state.VideoRunning);
    EXPECT_EQ(reading().AvailableCameras->itemText(0), QStringLiteral("NOT-FOUND"));
}

// Counts frames of 640 x 480 and ignores other sizes, so a count above 0 also proves the size.
struct RecordingSink : FrameSink {
    int frames = 0;
    void showFrame(const QImage& frame) override { frames += frame.size() == QSize(640, 480) ? 1 : 0; }
};

// Keeps the keys by booklet number in a map, so the reading can be tested against the fields it
// writes to without an exam editor.
struct EditorKeys : AnswerKeyFields {
    std::map<int, std::u16string> keys;
    int EvalSelectItem() const override { return 0; }
    std::u16string KeyText(int booklet) const override
    {
        // A booklet without a key gives empty text instead of adding an entry, so asking does not
        // change the map that the test loop watches.
        const auto it = keys.find(booklet);
        return it == keys.end() ? std::u16string() : it->second;
    }
    void SetKeyText(int booklet, const std::u16string& text) override { keys[booklet] = text; }
    bool NoRelExists() const override { return false; }
    void SelectNoRelExists() override {}
};

// With the exam editor reading keys, a key card is read on any tab, its
// number is not looked at, and its answers become booklet A's key; the
// frames reach the editor's picture and the open student view.
TEST_F(CameraReadingTest, KeyCardsFillTheEditorsKey)
{
    RecordingSink editorView, studentView;
    EditorKeys keys;
    reading().setStudentView(&studentView);
    EXPECT_FALSE(reading().StudentViewBtn->isHidden());
    reading().StudentViewBtnClick();
    // Connects the editor's picture and its fields. Reading keys is a separate switch, set on the
    // next line.
    reading().setKeyEditor(&editorView, &keys);
    reading().KeyReadingEnabled = true;
    // A tab where pupils' cards are not read, so a filled key shows that key reading does not
    // depend on the tab.
    main->tabs()->setCurrentWidget(main->tabs()->findChild<QWidget*>(QStringLiteral("ExamsTab")));
    const QImage card = LoadFramePicture(QString::fromStdString(Frame("key", "999", "EDCBAEDCBA")));
    // Up to four frames, ending as soon as a key is written, so the number of reads it takes is
    // not fixed here.
    for (int i = 0; i < 4 && keys.keys.empty(); ++i) {
        reading().MainVideoViewDShowNewFrame(card);
        reading().ReadScansTimerTimer();
    }
    EXPECT_EQ(keys.KeyText(1), u"EDCBAEDCBA");
    // The candidates are those for key cards, asked for with 0, the value that EvalSelectItem
    // returns.
    EXPECT_EQ(reading().lastCandidates(), KeyFormTypes(0));
    EXPECT_GT(editorView.frames, 0);
    // Equal counts: while it is open, the student view gets the same frames as the editor.
    EXPECT_EQ(studentView.frames, editorView.frames);
    EXPECT_EQ(instance()->scans.count, 0);

    // Key reading off: the results are dropped.
    reading().KeyReadingEnabled = false;
    keys.keys.clear();
    // Four frames are again enough for a key to appear if the switch were ignored. The queue must
    // end empty too, or old results would fill a key once reading is switched on again.
    for (int i = 0; i < 4; ++i) {
        reading().MainVideoViewDShowNewFrame(card);
        reading().ReadScansTimerTimer();
    }
    EXPECT_TRUE(keys.keys.empty());
    EXPECT_TRUE(reading().readingTimer().queue.empty());
}

// The main window makes the in-class view and hands it to the reading: the
// button shows, the mirror's frames reach the view only while it is open,
// Esc in the view ends the in-class mode and a logout hides it.
TEST_F(CameraReadingTest, TheMainWindowsStudentViewFollowsTheMirrorEscAndLogout)
{
    StudentViewForm& view = main->studentView();
    EXPECT_FALSE(reading().StudentViewBtn->isHidden());
    EXPECT_FALSE(reading().StudentViewOpen);
    EXPECT_FALSE(view.isVisible());
    reading().evaluate = [](const unsigned char*, const std::vector<int>&) { return EvaluationOutcome{7, {}}; };
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(0, 200, 0));
    reading().MainVideoViewDShowNewFrame(picture);
    EXPECT_TRUE(view.shownFrame().isNull()) << "closed: no frame reaches it";

    reading().StudentViewBtnClick();
    EXPECT_TRUE(reading().StudentViewOpen);
    EXPECT_TRUE(view.isVisible());
    reading().MainVideoViewDShowNewFrame(picture);
    ASSERT_EQ(view.shownFrame().size(), QSize(640, 480));
    // The colour at the centre shows that the view holds the camera's picture and not just one of
    // the right size.
    EXPECT_EQ(view.shownFrame().pixelColor(320, 240), QColor(0, 200, 0));
    EXPECT_FALSE(view.StudentVideoView->pixmap().isNull());

    // Sent to the memo inside the view, so Esc has to work when a child control has the keyboard.
    QTest::keyClick(view.Memo1, Qt::Key_Escape);
    EXPECT_FALSE(reading().StudentViewOpen) << "the main window's leave hook clears the flag";
    EXPECT_FALSE(view.isVisible());

    reading().StudentViewBtnClick();
    ASSERT_TRUE(view.isVisible());
    main->ResetForLogout();
    EXPECT_FALSE(reading().StudentViewOpen);
    EXPECT_FALSE(view.isVisible());
}

// A sheet stored by the scanner road is selected in the student list and,
// while the in-class view is open, written into it; while it is closed the
// view is left alone.
TEST_F(CameraReadingTest, ASheetStoredByTheScannerRoadIsWrittenIntoTheOpenStudentView)
{
    StudentViewForm& view = main->studentView();
    // The read names the exam by the number its forms carry.
    main->state.current.CurrentExam->IID = 77;
    // Takes one read the whole way: it is stored in the lists, then the window is told to follow
    // it. The result comes back by value, so a test can look at the pupil and the sheet.
    const auto store = [&](int number, const char* answers) {
        ScannerParsedRead read;
        read.instanceId = 77;
        read.schoolId = 1;
        read.studentNumber = number;
        read.set = 'A';
        read.answers = answers;
        // A fixed time is passed in, so the stored sheet does not depend on when the test runs.
        ScannerStoreResult r = StoreScannerRead(Lists(), read, {nullptr, 1'800'000'000u, u"01.01.2027"});
        EXPECT_NE(r.sheet, nullptr) << number;
        FollowScannerRead(*main, r);
        return r;
    };
    store(102, "ABCDEABCDE");
    EXPECT_TRUE(view.Memo1->toPlainText().isEmpty()) << "closed: the view is not written";
    EXPECT_FALSE(view.GoodImage->isVisibleTo(&view));

    reading().StudentViewBtnClick();
    // In a scanner read a space is a blank: the last two of the ten questions are unmarked.
    const ScannerStoreResult r = store(103, "ABCDEABC  ");
    ASSERT_NE(r.student, nullptr);
    EXPECT_EQ(main->catalogueLists().answerView().name, u"Ada Kaya");
    // 10 questions: 8 right, none wrong, 2 blank; 80 per cent.
    EXPECT_EQ(view.Memo1->toPlainText(), QStringLiteral("Ada Kaya 10 8 0 2 80.0"));
    EXPECT_TRUE(view.GoodImage->isVisibleTo(&view));
    EXPECT_FALSE(view.BadImage->isVisibleTo(&view));
    EXPECT_EQ(view.StResultGrid->item(1, 0)->text(), QStringLiteral("1."));
    EXPECT_EQ(view.StResultGrid->item(10, 0)->text(), QStringLiteral("10."));
    // The section column shows the first three letters of "Matematik".
    EXPECT_EQ(view.StResultGrid->item(0, 2)->text(), QStringLiteral("Mat"));
    // Row 1 is question 1, with the marked answer in column 2 and a tick for a right one in column
    // 3. For a blank the mark in column 3 is drawn in white.
    EXPECT_EQ(view.StResultGrid->item(1, 2)->text(), QStringLiteral("A"));
    EXPECT_EQ(view.StResultGrid->item(1, 3)->text(), QString(QChar(0x2713)));
    EXPECT_EQ(view.StResultGrid->item(10, 3)->foreground().color(), QColor(Qt::white)) << "a blank";

    // A weaker sheet replaces it: the picture follows the new score.
    store(104, "A         ");
    EXPECT_EQ(view.Memo1->toPlainText(), QStringLiteral("Ada Kaya 10 1 0 9 10.0"));
    EXPECT_TRUE(view.BadImage->isVisibleTo(&view));
    EXPECT_FALSE(view.GoodImage->isVisibleTo(&view));

    // The shipped sentences take the same values.
    struct Case {
        const char* code;
        const char* line;
    } cases[] = {{"tr", "Ada Kaya   Soru: 10   Doğru: 7   Yanlış: 2   Boş: 1   Puan: 70"},
                 {"en", "Ada Kaya   Questions: 10   Right: 7   Wrong: 2   Blank: 1   Score: 70"}};
    view.resize(1280, 720);
    int number = 105;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(LoadLanguageFile(kSource / "data/db" / (std::string("Language_") + c.code + ".xml")).ok);
        // Loading a language does not rewrite controls that already exist; the window has to apply
        // the texts.
        main->ApplyTexts();
        // Against the key ABCDEABCDE the first seven answers are right, B for C and B for D are
        // wrong and the last is blank. The score is 7 of 10, 70, so a wrong answer takes nothing
        // off. Each language uses a new pupil.
        store(number++, "ABCDEABBB ");
        EXPECT_EQ(view.Memo1->toPlainText(), QString::fromUtf8(c.line));
        EXPECT_TRUE(view.NeutralImage->isVisibleTo(&view)) << "70 is not above 70";
        Grab(view, std::string("student_view_scanner_road_") + c.code);
    }
}

// The exam editor opened from the My Exams tab is the camera's key reader:
// its picture shows the frames, a ticked box lets key cards fill booklet A's
// key through the field's own handler, and closing it ends key reading.
TEST_F(CameraReadingTest, TheExamEditorReadsItsKeyByCamera)
{
    main->ownExamLists().NewMyExamBtnClick();
    MyExamEditForm* editor = main->ownExamLists().editorHost().currentExamEditor;
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(reading().KeyEditorOpen);
    // An open editor alone does not read keys; that begins with the box.
    EXPECT_FALSE(reading().KeyReadingEnabled);
    ASSERT_TRUE(editor->EnableKeyRead->isEnabled());
    editor->EnableKeyRead->click();
    EXPECT_TRUE(reading().KeyReadingEnabled);

    const QImage card = LoadFramePicture(QString::fromStdString(Frame("key", "999", "EDCBAEDCBA")));
    // Waits on the field itself, so the result has come the whole way through the reading into the
    // editor.
    for (int i = 0; i < 4 && editor->SetEdits[0]->text().isEmpty(); ++i) {
        reading().MainVideoViewDShowNewFrame(card);
        reading().ReadScansTimerTimer();
    }
    EXPECT_EQ(editor->SetEdits[0]->text(), QStringLiteral("EDCBAEDCBA"));
    // The question count follows from the length of the key, 10 letters, which shows that the
    // field's own handler ran.
    EXPECT_EQ(editor->TotalQLbl->text(), QStringLiteral("10"));
    ASSERT_NE(editor->working(), nullptr);
    ASSERT_NE(editor->working()->answerKeys.head, nullptr);
    // The editor's working exam must have the key as well, not just the text field, since that is
    // the record behind it.
    EXPECT_EQ(editor->working()->answerKeys.head->Answers.str(), u"EDCBAEDCBA");
    EXPECT_FALSE(editor->AnswerKeyView->pixmap().isNull());

    dialogs.answer(false); // the key read by camera is dropped with the editor
    editor->close();
    EXPECT_FALSE(reading().KeyEditorOpen);
    EXPECT_FALSE(reading().KeyReadingEnabled);
}

TEST_F(CameraReadingTest, LostCameraIsSearchedAgain)
{
    // Sets the state of a running camera by hand, so the loss can be tested on a machine without
    // one.
    reading().CameraIndex = 0;
    main->state.VideoRunning = true;
    emit reading().camera().cameraLost();
    // Back to "no camera", the state in which the video timer's tick searches again.
    EXPECT_EQ(reading().CameraIndex, -1);
    EXPECT_FALSE(main->state.VideoRunning);
}

TEST(SectionDialog, BoxesFollowTheExamsSections)
{
    // This test does not use the fixture, so it needs an application object of its own before it
    // makes a widget.
    test::QtApp app;
    struct Case {
        int sections;
        // Whether the boxes take the sections' names. One section leaves nothing to choose and
        // seven are more than the six boxes, so in both cases the boxes stay off with general
        // labels.
        bool named;
    } cases[] = {{1, false}, {7, false}, {3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sections);
        Exam* exam = NewExam();
        for (int i = 1; i <= c.sections; ++i) {
            Section* s = NewSection();
            s->SectionID = i;
            // A letter, one digit and the closing zero, "S1" to "S7"; this way of making the digit
            // works up to 9.
            const char16_t name[] = {u'S', static_cast<char16_t>(u'0' + i), 0};
            s->Name.assign(name);
            AppendSection(exam, s);
        }
        {
            // The dialog is given a pointer to the exam, so the inner block ends its life before
            // FreeExam below.
            ScanBySectsForm f(nullptr, exam);
            for (int i = 0; i < 6; ++i) {
                QCheckBox* box = f.SectChk[static_cast<std::size_t>(i)];
                // With three sections, boxes 0 to 2 are named and on, and boxes 3 to 5 keep the
                // general label and stay off.
                const bool named = c.named && i < c.sections;
                EXPECT_EQ(box->isEnabled(), named);
                EXPECT_EQ(box->text(),
                          named ? QStringLiteral("S%1").arg(i + 1) : QStringLiteral("Bölüm %1").arg(i + 1));
            }
            if (c.named) {
                f.SectChk[0]->setChecked(true);
                // Choosing all sections clears the ticks as well as turning the boxes off. Going
                // back turns on just the boxes that have a section and does not bring the old tick
                // back.
                f.AllSectsRadio->click();
                EXPECT_FALSE(f.SectChk[0]->isEnabled());
                EXPECT_FALSE(f.SectChk[0]->isChecked());
                f.SectsRadio->click();
                EXPECT_TRUE(f.SectChk[2]->isEnabled());
                EXPECT_FALSE(f.SectChk[3]->isEnabled());
                EXPECT_FALSE(f.SectChk[0]->isChecked());
            }
        }
        FreeExam(exam);
    }
}

} // namespace
} // namespace zembrik

namespace zembrik {
namespace {

// The reading tabs in the shipped languages: the texts reach the controls
// (pictures saved when ZEMBRIK_SCREENSHOT_DIR names a folder).
TEST_F(CameraReadingTest, ShippedLanguagesReachTheReadingControls)
{
    struct Case {
        const char* code;
        const char* readPicture;
        const char* counters;
    } cases[] = {{"tr", "Resmi Diskten Oku", "Sayaçlar"}, {"en", "Read Picture from Disk", "Counters"}};
    const std::string frame = Frame("shot", "107", "ABCDEEDCBA");
    main->resize(1280, 900);
    // The window is really shown here, at a fixed size, so the saved pictures have the same layout
    // for each language.
    main->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(LoadLanguageFile(kSource / "data/db" / (std::string("Language_") + c.code + ".xml")).ok);
        main->ApplyTexts();
        EXPECT_EQ(reading().ReadPictBtn->text(), QString::fromUtf8(c.readPicture));
        EXPECT_EQ(reading().CountersBtn->text(), QString::fromUtf8(c.counters));
        EXPECT_FALSE(reading().StopCamBtn->text().isEmpty());
        main->tabs()->setCurrentWidget(main->tabs()->findChild<QWidget*>(QStringLiteral("ScansTab")));
        // The result is not checked. In the second language pupil 107 already has a sheet, so the
        // replay returns after its first read.
        Replay(frame, 107, 4);
        Grab(*main, std::string("camera_scans_tab_") + c.code);
        main->tabs()->setCurrentWidget(main->tabs()->findChild<QWidget*>(QStringLiteral("AnalysisTab")));
        // One more frame of the same replay, now with the Analysis tab in front, so that its memo
        // is filled before the picture is taken.
        reading().ReadFromDiskTimerTimer();
        EXPECT_FALSE(reading().RowResultsMemo->toPlainText().isEmpty());
        Grab(*main, std::string("camera_settings_tab_") + c.code);
        reading().CountersBtnClick();
        Grab(*reading().countersForm(), std::string("camera_counters_") + c.code);
        // Closed so that the next language opens the dialog afresh.
        reading().countersForm()->close();
    }
}

} // namespace
} // namespace zembrik
