// The My School tab's file commands, driven through the main window.

#include "imports/roster_file_commands.h"

// GCC 12 reports short string literals copied into strings as overlapping
// copies of huge sizes (a known false -Wrestrict).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "app/platform/qt_app.h"
#include "app/support/edited_sheet.h"
#include "support/temp_dir.h"

#include "datagen/datagen.h"
#include "datagen/own_school.h"
#include "editors/my_student_edit_form.h"
#include "editors/roster_editor_host.h"
#include "imports/exam_file_texts.h"
#include "imports/roster_table.h"
#include "lists/catalogue_lists.h"
#include "lists/own_school_lists.h"
#include "model/database_load.h"
#include "model/database_save.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/lookup_texts.h"
#include "model/message_texts.h"
#include "model/number_text.h"
#include "model/own_list_counts.h"
#include "model/roster_identity.h"
#include "model/settings_records.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "model/user_store.h"
#include "model/utf.h"
#include "platform/cell_grid.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/qt_text.h"
#include "platform/spreadsheet_reader.h"
#include "platform/workbook.h"
#include "shell/main_win.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace zembrik {
namespace {

namespace fs = std::filesystem;
// Built from the source tree, not the working folder: the language files are read straight from
// the repository, while whatever the commands write goes under the temporary `work` folder.
const fs::path kData = fs::path(ZEMBRIK_SOURCE_DIR) / "data";

// Saves a picture of a widget as `<name>.png` when ZEMBRIK_SCREENSHOT_DIR is set. The result of
// save() is dropped, so a folder that cannot be written costs the picture and does not fail the
// test.
void Grab(QWidget& w, const std::string& name)
{
    const char* folder = std::getenv("ZEMBRIK_SCREENSHOT_DIR");
    // Runs with or without a picture folder, so pending layout and paint events are handled at the
    // same point in both kinds of run.
    QCoreApplication::processEvents();
    if (folder != nullptr) w.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// "number first last" of the own students, in list order.
std::vector<std::string> Students(const ListRegistry& r)
{
    // Order counts when two results are compared, and so do numbers and names; classes are not
    // part of the text. A student without a last name leaves a trailing blank, as in "0 Ece ".
    std::vector<std::string> out;
    for (const Student* s = r.MyStudents.head; s != nullptr; s = s->next)
        out.push_back(std::to_string(s->ZembrikID) + " " + s->Name.utf8() + " " + s->Last.utf8());
    return out;
}

// The lists, the adjustments, the text tables and the installed dialogs and opener outlive a
// single test, so SetUp and TearDown both reset them. A test calls Window() before Own(),
// Commands() or Status(), because these dereference `main`, which is null until then.
class RosterFileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before a window exists, so the file choices and questions of the commands
        // reach the scripted answers instead of a box that would wait for a person.
        SetAppDialogs(&dialogs);
        SetAppFileOpener(&opener);
        FreeDatabase(Lists());
        ClearUsers(Lists());
        Adjustments.UseMySchoolInfo = 0;
        ASSERT_TRUE(LoadLanguageFile(kData / "db" / "Language_tr.xml").ok);
        // The tests rely on these folders being there: an output stream does not create a missing
        // folder, and fs::is_empty throws on a path that does not exist.
        for (const char* f : {"db", "log", "backup", "in"}) fs::create_directories(work.path() / f);
    }
    void TearDown() override
    {
        // The installed pointers refer to members of this fixture, which are destroyed right after
        // TearDown, so they are taken back here.
        SetAppDialogs(nullptr);
        SetAppFileOpener(nullptr);
        // The window goes before the lists are freed, because its state holds pointers to records
        // in them, such as the current exam and the current student.
        main.reset();
        FreeDatabase(Lists());
        ClearUsers(Lists());
        InstallTextTables(nullptr);
        ResetLookupTexts();
        Adjustments.UseMySchoolInfo = 0;
    }
    // Brings the window to the state after a login without running one: lists filled, two stored
    // users, a logged-in user, then texts, lists and rights applied. The data must be in place
    // before FillListsAfterLogin. A second call would replace `main` and invalidate references
    // taken from the first.
    MainWin& Window()
    {
        main = std::make_unique<MainWin>(work.path());
        datagen::Generate(Lists(), {datagen::Preset::Demo, 1});
        // Seed 3 and 40 students. The number matters to the test that cuts the roster to 20 and
        // expects more than ten lost students.
        datagen::OwnRosterSchool(Lists(), 3, 40);
        for (int id : {1, 2}) {
            User* u = NewUser();
            u->UserID = id;
            u->UserName.setUtf8(std::to_string(id));
            u->UserType = 8;
            u->ExamAuthorized = u->ScannerAuthorized = 1;
            AppendUser(Lists(), u);
        }
        // A separate record from the stored user with the same id 1. An import has to update both,
        // and their rights differ: MyExamAuthorized is set here but not on the stored users, so a
        // mix-up of the two would show.
        user.UserID = 1;
        user.UserType = 8;
        // A marker value: the tests of refused files expect to find 77 again, and a successful
        // import replaces it with the id of the own school.
        user.ScID = 77;
        user.MyExamAuthorized = 1;
        user.ExamAuthorized = 1;
        // The window keeps the address of the fixture's member, so `user` has to outlive `main`.
        main->loggedInUser = &user;
        main->databaseLoaded = true;
        main->ApplyTexts();
        main->FillListsAfterLogin(user, nullptr);
        main->ApplyUserRights();
        return *main;
    }
    OwnSchoolLists& Own() { return main->ownSchoolLists(); }
    RosterFileCommands& Commands() { return Own().fileCommands(); }
    QString Status() { return main->statusBar1()->currentMessage(); }
    // Looks the text up at the moment of the call, so an expectation follows whichever language
    // file was loaded last.
    static QString T(const UiTextRef& ref) { return toQString(GetText(ref)); }
    // Goes through UTF-16 rather than the narrow encoding, so Turkish letters in a path arrive
    // unchanged on each platform.
    static QString Q(const fs::path& p) { return QString::fromStdU16String(p.u16string()); }
    // A roster of `students` written by the export into the "in" folder.
    fs::path RosterSheet(std::uint64_t seed, int students, ListRegistry& from)
    {
        // Fills the registry passed in, which the caller keeps apart from Lists(), so the sheet
        // can hold a roster the window does not have yet.
        datagen::OwnRosterSchool(from, seed, students);
        // A fixed time keeps the export independent of the clock. tm_year counts from 1900, and
        // tm_mon stays 0, which is January.
        std::tm t{};
        t.tm_year = 126;
        t.tm_mday = 1;
        const RosterExport e = WriteRosterWorkbook(from, LoadRosterTexts(), u"liste", work.path() / "in", t);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // be used in a function that returns a path.
        EXPECT_TRUE(e.written) << e.error;
        return e.path;
    }
    // The own roster as it stands, written by the export into the "in" folder.
    fs::path LiveRosterSheet()
    {
        // Importing this sheet must give back the same Students() text, which lets a test tell a
        // true replacement from a lost or altered row. It reflects the roster at the time of the
        // call, so later changes are not in it.
        std::tm t{};
        t.tm_year = 126;
        t.tm_mday = 2;
        const RosterExport e = WriteRosterWorkbook(Lists(), LoadRosterTexts(), u"okulum", work.path() / "in", t);
        EXPECT_TRUE(e.written) << e.error;
        return e.path;
    }
    // A school's first roster: nothing of its own yet.
    static void EmptyOwnRoster()
    {
        // The record in MySchools stays; classes, students and teachers go. With no students left,
        // a small file cannot be refused for dropping some.
        ClearMyClasses(Lists());
        ClearMyStudents(Lists());
        ClearMyTeachers(Lists());
    }
    fs::path WriteText(const char* name, const std::string& utf8)
    {
        // Binary mode writes the bytes as given, without line end translation, so the same helper
        // serves UTF-16 content with zero bytes. The temporary stream closes at the end of its
        // statement, so the file is complete before the path is returned.
        fs::path path = work.path() / "in" / name;
        std::ofstream(path, std::ios::binary) << utf8;
        return path;
    }

    // Members are destroyed in reverse order: Qt widgets need a live application, so `app` comes
    // first and `main` last. `user`, to which the window points, also stands before `main`.
    test::QtApp app;
    test::TempWorkDir work;
    ScriptedDialogs dialogs;
    RecordingFileOpener opener;
    User user{};
    std::unique_ptr<MainWin> main;
};

// Imports the roster onto itself with an editor open. Names and numbers must come out equal, so
// what is left to see is the effect of the replacement: selection dropped, editor closed, users
// moved to the own school.
TEST_F(RosterFileCommandsTest, ASheetReplacesTheRosterClosesItsEditorsAndMovesTheUsers)
{
    Window();
    OwnSchoolLists& o = Own();
    o.MyStudentListGridSelectCell(1);
    ASSERT_NE(o.CurrentMyStudent, nullptr);
    o.EditMyStudentBtnClick();
    ASSERT_TRUE(o.rosterEditors().MyStudentEditorOpen);
    const std::vector<std::string> before = Students(Lists());
    const fs::path sheet = LiveRosterSheet();
    const QString name = Q(sheet);

    // The file choice and the answer are queued before the command, which asks for them while it
    // runs and has finished when the call returns.
    dialogs.chooseFile(name);
    dialogs.answer(true);
    Commands().LoadSchoolInfoFromExcelBtnClick();

    EXPECT_EQ(Status(), name + T(kExamFileLoadedText));
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_TRUE(dialogs.shown().back().text.contains(name));
    EXPECT_EQ(dialogs.fileChoices().back().filter, QStringLiteral("Excel Dosyaları (*.xls *.xlsx)"));
    EXPECT_EQ(Students(Lists()), before);
    EXPECT_EQ(o.studentRows().size(), before.size());
    // Although the same student is in the list again, the selection must not keep pointing at the
    // record that was replaced.
    EXPECT_EQ(o.CurrentMyStudent, nullptr);
    EXPECT_FALSE(o.rosterEditors().MyStudentEditorOpen);
    // The editor object may be gone or merely hidden after the import; the null test allows for
    // both.
    EXPECT_FALSE(o.rosterEditors().MyStudentEditor && o.rosterEditors().MyStudentEditor->isVisible());

    // Every user, the logged-in one too, now belongs to the own school, and
    // keeps the type and rights it had.
    const School* own = Lists().MySchools.head;
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(user.ScID, own->ScID);
    // Read back from disk into a registry of its own, so the checks see what was stored in
    // Users.xml and not the users in memory.
    ListRegistry stored;
    ASSERT_TRUE(ReadUsersXml(stored, work.path() / "db" / "Users.xml", main->secrets, {}).ok);
    ASSERT_EQ(stored.Users.count, 2);
    for (const User* u = stored.Users.head; u != nullptr; u = u->next) {
        EXPECT_EQ(u->UserType, 8);
        EXPECT_EQ(u->ScID, own->ScID);
        EXPECT_EQ(u->ExamAuthorized, 1);
        EXPECT_EQ(u->ScannerAuthorized, 1);
        // The logged-in record has this right set and the stored users do not, so a 0 here shows
        // that its rights were not copied over theirs.
        EXPECT_EQ(u->MyExamAuthorized, 0);
    }
}

// A teacher's roster whose student titles are not recognised: refused before
// any question, even on an empty own school, with the titles looked for;
// nothing is stored and the users stay as they were.
TEST_F(RosterFileCommandsTest, ARosterWithoutAStudentTableIsRefusedWithTheTitlesLookedFor)
{
    Window();
    EmptyOwnRoster();
    // The title numbers of the roster: 0 belongs to the school row, 1 to 4 to the teacher table
    // and 5 to 9 to the student table.
    auto title = [](int n) { return Utf16ToUtf8(GetText("NoForm", "ExcelColumnsForMySchool", n)); };
    std::string text = title(1) + "\t" + title(2) + "\t" + title(3) + "\t" + title(4) + "\n";
    text += "1\tAli\tKaya\t9A\n2\tVeli\tTan\t9B\n";
    // The student titles are replaced by words that are not in the language file. The 30 rows
    // below them look like students, so the refusal has to come from the titles and not from a
    // lack of data.
    text += "Kayıt\tKimlik\tİlk\tSon\tGrup\n";
    for (int n = 1; n <= 30; ++n) text += std::to_string(n) + "\t" + std::to_string(100 + n) + "\tEce\tAk" + "\t9A\n";
    const QString name = Q(WriteText("titles.txt", text));
    dialogs.chooseFile(name);
    // No answer is queued, as the refusal must come before a question. The two well-formed teacher
    // rows must not be stored on their own either.
    Commands().LoadSchoolInfoFromTextBtnClick();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(Lists().MyTeachers.count, 0);
    EXPECT_EQ(Lists().MyClasses.count, 0);
    EXPECT_EQ(Lists().MyStudents.count, 0);
    EXPECT_EQ(Status(), name + T(kExamFileReadFailedText) + QLatin1Char(' ') +
                            toQString(FormatUiText(GetText(kNoStudentTableText),
                                                   {StudentTitlesLookedFor(LoadRosterTexts(work.path() / "db"))})));
    // A literal title, since both sides of the comparison above are built from the same helper and
    // could agree on a wrong text.
    EXPECT_TRUE(Status().contains(QStringLiteral("Okul No"))) << Status().toStdString();
    EXPECT_FALSE(fs::exists(work.path() / "db" / "Users.xml"));
}

TEST_F(RosterFileCommandsTest, ARefusedOrDeclinedFileChangesNothing)
{
    Window();
    const std::vector<std::string> before = Students(Lists());
    std::u16string header;
    for (int n = 5; n <= 9; ++n)
        header.append(n > 5 ? u"\t" : u"").append(GetText("NoForm", "ExcelColumnsForMySchool", n));
    const fs::path bad = WriteText("bad.txt", Utf16ToUtf8(header) + "\n1\t12\tAli\tKaya\t9A\n2\t13\tEce\tTan\t9A1\n");
    const QString name = Q(bad);

    // A good file declined after its counts were shown.
    const QString good = Q(LiveRosterSheet());
    dialogs.chooseFile(good);
    dialogs.answer(false);
    Commands().LoadSchoolInfoFromExcelBtnClick();
    EXPECT_EQ(Students(Lists()), before);
    EXPECT_EQ(Status(), good + T(kRosterNotLoadedText));
    // Remembered as the base for the bad file below: the count must still be 1 afterwards, which
    // proves that it raised no question.
    ASSERT_EQ(dialogs.shown().size(), 1U);

    // A bad file is refused before any question.
    dialogs.chooseFile(name);
    Commands().LoadSchoolInfoFromTextBtnClick();
    EXPECT_EQ(dialogs.shown().size(), 1U);
    EXPECT_EQ(dialogs.fileChoices().back().filter, QStringLiteral("Optik okuyucu dosyaları (*.txt)"));
    EXPECT_EQ(Students(Lists()), before);
    // The file, the line, the field with its title and the reason.
    EXPECT_EQ(Status(), name + T(kExamFileReadFailedText) + QStringLiteral(" Satır 3, alan 5 (Öğrencinin Şubesi): ") +
                            T(kClassNotWholeText));
    EXPECT_EQ(user.ScID, 77);
    EXPECT_FALSE(fs::exists(work.path() / "db" / "Users.xml"));
}

// A file that holds no roster is refused with the titles looked for, and the
// lists, the database file and Users.xml stay; a roster that replaces the
// lists is preceded by a backup of the database.
TEST_F(RosterFileCommandsTest, AFileWithoutARosterIsRefusedAndAReplaceIsBackedUpFirst)
{
    Window();
    const fs::path dbFile = work.path() / "db" / "ZembrikData.xml";
    // Puts a database file on disk, so there is something to back up and its bytes can be compared
    // after each refusal.
    ASSERT_TRUE(SaveDatabaseXml(Lists(), dbFile, main->secrets, {}).ok);
    auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string before = bytes(dbFile);
    const std::vector<std::string> students = Students(Lists());
    ASSERT_FALSE(students.empty());
    for (const char* name : {"empty.txt", "roster_utf16le_nomark.txt"}) {
        const fs::path file = fs::path(ZEMBRIK_SOURCE_DIR) / "tests" / "fixtures" / "imports" / name;
        dialogs.chooseFile(Q(file));
        Commands().LoadSchoolInfoFromTextBtnClick();
        EXPECT_TRUE(dialogs.shown().empty()) << "refused before any question";
        // The fixture's marker titles are no titles of the Turkish file.
        EXPECT_EQ(Students(Lists()), students) << name;
        EXPECT_TRUE(Status().startsWith(Q(file) + T(kExamFileReadFailedText))) << Status().toStdString();
        // Title 5 is the first title of the student table, so its presence shows that the message
        // names what was looked for.
        EXPECT_TRUE(Status().contains(toQString(GetText("NoForm", "ExcelColumnsForMySchool", 5))))
            << Status().toStdString();
        EXPECT_EQ(bytes(dbFile), before);
        EXPECT_FALSE(fs::exists(work.path() / "db" / "Users.xml"));
        // The backup belongs to a replacement that really happens; a refused file must not leave
        // one behind.
        EXPECT_TRUE(fs::is_empty(work.path() / "backup"));
    }
    Grab(*main, "roster_refused");

    const fs::path sheet = LiveRosterSheet();
    dialogs.chooseFile(Q(sheet));
    dialogs.answer(true);
    Commands().LoadSchoolInfoFromExcelBtnClick();
    EXPECT_EQ(Students(Lists()), students);
    std::vector<fs::path> backups;
    for (const auto& e : fs::directory_iterator(work.path() / "backup")) backups.push_back(e.path());
    // Exactly one: the two refusals above added none and the accepted sheet added one.
    ASSERT_EQ(backups.size(), 1U);
    // A registry of its own, so reading the backup leaves the live lists alone. It is freed by
    // hand at the end of the test.
    ListRegistry copy;
    copy.followsUseMySchoolInfo = false;
    ASSERT_TRUE(ReadDatabaseXml(copy, backups[0], main->secrets, {}).ok);
    EXPECT_EQ(Students(copy), students);
    FreeDatabase(copy);
}

TEST_F(RosterFileCommandsTest, TheTextFormReadsUtf16WithItsMark)
{
    // The text has a school line, an empty line, the student titles and two rows, with CRLF line
    // ends and no line end after the last row, so that row must be read up to the end of the file.
    Window();
    std::u16string text;
    text += GetText("NoForm", "ExcelColumnsForMySchool", 0) + u"\tIşık Koleji\r\n\r\n";
    for (int n = 5; n <= 9; ++n)
        text.append(n > 5 ? u"\t" : u"").append(GetText("NoForm", "ExcelColumnsForMySchool", n));
    text += u"\r\n1\t0012\tİBRAHİM\tIŞIK\t9a\r\n2\t7\tayşe\tyılmaz\t10b";
    EmptyOwnRoster();
    // FF FE is the UTF-16 little-endian byte order mark, so the loop writes the low byte of each
    // unit first: İ, U+0130, becomes 30 01.
    std::string bytes("\xFF\xFE", 2);
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    const QString name = Q(WriteText("roster.txt", bytes));
    dialogs.chooseFile(name);
    dialogs.answer(true);
    Commands().LoadSchoolInfoFromTextBtnClick();
    EXPECT_EQ(Status(), name + T(kExamFileLoadedText));
    // The number "0012" loses its zeros, and the names get a capital and small letters by Turkish
    // rules: İBRAHİM becomes İbrahim, IŞIK becomes Işık. The order is that of the file, 12 before
    // 7, not by number.
    EXPECT_EQ(Students(Lists()), (std::vector<std::string>{"12 İbrahim Işık", "7 Ayşe Yılmaz"}));
    EXPECT_EQ(Lists().MySchools.head->Name, std::u16string_view(u"Işık Koleji"));
}

TEST_F(RosterFileCommandsTest, TheExportWritesTheLogFolderAndOpensTheFile)
{
    Window();
    // The demo's class names ("5-A") are ones the import refuses: a roster
    // of plain names instead.
    ClearMyClasses(Lists());
    ClearMyStudents(Lists());
    ClearMyTeachers(Lists());
    datagen::OwnRosterSchool(Lists(), 5, 60);
    Commands().ExportMyStudentInfoToNativeExcelBtnClick();
    ASSERT_EQ(opener.opened.size(), 1U);
    // The opener received a URL; going back through UTF-16 gives the path without passing the
    // narrow encoding.
    const fs::path written = fs::path(opener.opened[0].toLocalFile().toStdU16String());
    EXPECT_EQ(written.parent_path(), work.path() / "log");
    // The start of the name is checked and the rest after the underscore left open, because the
    // command, unlike the helpers above, gets no fixed time from the test.
    EXPECT_TRUE(written.filename().u16string().starts_with(u"Benim Okulum_"));
    EXPECT_EQ(Status(), Q(written) + T({"NoForm", "ImportDetails", 13}));
    // Read back, the roster is the one shown.
    RosterImport back = ReadRosterSheet(written, LoadRosterTexts());
    ASSERT_TRUE(back.ok()) << static_cast<int>(back.problem) << " row " << back.row << " " << Utf16ToUtf8(back.column);
    EXPECT_EQ(Students(*back.staged).size(), static_cast<std::size_t>(Lists().MyStudents.count));

    // From here the opener reports that no program took the file. The export itself still
    // succeeds, so the box has to be information and not an error.
    opener.answer = false;
    Commands().ExportMyStudentInfoToNativeExcelBtnClick();
    ASSERT_FALSE(dialogs.shown().empty());
    // A written file is a success: an information box says where it is.
    EXPECT_TRUE(dialogs.shown().back().information);
    EXPECT_TRUE(dialogs.shown().back().text.startsWith(T(kNoProgramOpensText)));
    EXPECT_TRUE(dialogs.shown().back().text.endsWith(
        NativePath(fs::path(opener.opened.back().toLocalFile().toStdU16String()))));
}

class SchoolFileTest : public RosterFileCommandsTest {
protected:
    // Found by object name; the result is null if the window has no such action, which the first
    // test asserts against before using it.
    QAction* LoadMySchool() { return main->findChild<QAction*>(QStringLiteral("LoadMySchool")); }
    QString SchoolFile(const char* name, const std::string& body)
    {
        return Q(WriteText(name, "<?xml version=\"1.0\"?>\n<ZembrikSchools>" + body + "</ZembrikSchools>"));
    }
};

TEST_F(SchoolFileTest, AFileWithASchoolStartsTheDatabaseAfreshAfterItsBackup)
{
    Window();
    ASSERT_NE(LoadMySchool(), nullptr);
    EXPECT_FALSE(LoadMySchool()->isVisible()); // hidden for every user
    // Points the state at an exam that the command is about to free, so the check for null below
    // proves that the pointer was cleared.
    main->state.current.CurrentExam = Lists().Exams.head;
    const QString name = SchoolFile(
        "school.xml", "<Schools><School><SchoolID>4</SchoolID><Name>Gazi Lisesi</Name></School></Schools>"
                      "<Students><Student><StudentID>40</StudentID><FirstName>Ece</FirstName></Student></Students>");
    dialogs.chooseFile(name);
    dialogs.answer(true);
    Commands().LoadMySchoolClick();

    EXPECT_EQ(Status(), name + T(kExamFileLoadedText));
    EXPECT_EQ(dialogs.fileChoices().back().filter, QStringLiteral("XML Dosyaları (*.xml)"));
    EXPECT_EQ(Lists().Exams.count, 0);
    EXPECT_EQ(Lists().MyExams.count, 0);
    EXPECT_EQ(main->state.current.CurrentExam, nullptr);
    ASSERT_EQ(Lists().MySchools.count, 1);
    // The StudentID 40 does not become the number that Students() prints, which stays 0, and the
    // missing last name leaves the trailing blank.
    EXPECT_EQ(Students(Lists()), (std::vector<std::string>{"0 Ece "}));
    EXPECT_EQ(user.ScID, 4);
    // Counts files by the start of their name, each match adding 1, so other files in the folder
    // would not disturb the result.
    int backups = 0;
    for (const auto& f : fs::directory_iterator(work.path() / "backup"))
        backups += f.path().filename().string().starts_with("ZembrikData_");
    EXPECT_EQ(backups, 1);
    EXPECT_TRUE(fs::exists(work.path() / "db" / "ZembrikData.xml"));
    EXPECT_TRUE(fs::exists(work.path() / "db" / "Users.xml"));
}

TEST_F(SchoolFileTest, AFileWithoutASchoolChangesNothingAndSaysWhere)
{
    Window();
    const int exams = Lists().Exams.count;
    const std::vector<std::string> before = Students(Lists());
    const QString name = SchoolFile("result.xml", "\n<Result>0</Result>");
    dialogs.chooseFile(name);
    // A yes is queued on purpose: if the command did ask, it would go ahead, and the checks on
    // exams and students would show the loss.
    dialogs.answer(true);
    // The menu item runs the command (the rights keep it hidden and off).
    LoadMySchool()->setEnabled(true);
    LoadMySchool()->trigger();
    EXPECT_EQ(Status(), name + T(kExamFileReadFailedText) + QStringLiteral(" Satır 3: ") + T(kResultFirstText));
    EXPECT_EQ(Lists().Exams.count, exams);
    EXPECT_EQ(Students(Lists()), before);
    EXPECT_FALSE(fs::exists(work.path() / "db" / "ZembrikData.xml"));
    EXPECT_TRUE(fs::is_empty(work.path() / "backup"));
}

// A school file that gives one student id to two pupils is refused, naming
// the id: nothing of the database goes.
TEST_F(SchoolFileTest, AFileThatRepeatsAStudentIdChangesNothing)
{
    Window();
    const int exams = Lists().Exams.count;
    const std::vector<std::string> before = Students(Lists());
    // The clash is between the first pupil's StudentID 40 and the second's StudentNo 40. The
    // second also has StudentID 41, which does not keep 40 from being reported as repeated.
    const QString name = SchoolFile(
        "twice.xml", "<Schools><School><SchoolID>4</SchoolID><Name>Gazi Lisesi</Name></School></Schools><Students>"
                     "<Student><StudentID>40</StudentID><FirstName>Ece</FirstName></Student>"
                     "<Student><StudentID>41</StudentID><StudentNo>40</StudentNo></Student></Students>");
    dialogs.chooseFile(name);
    dialogs.answer(true);
    Commands().LoadMySchoolClick();
    EXPECT_EQ(Status(), name + T(kExamFileReadFailedText) + QLatin1Char(' ') + toQString(RepeatedStudentIdsText({40})));
    EXPECT_EQ(Lists().Exams.count, exams);
    EXPECT_EQ(Students(Lists()), before);
    EXPECT_EQ(user.ScID, 77);
    EXPECT_FALSE(fs::exists(work.path() / "db" / "ZembrikData.xml"));
    EXPECT_TRUE(fs::is_empty(work.path() / "backup"));
}

TEST_F(RosterFileCommandsTest, TheSwitchMakesTheOwnSchoolTheActiveRoster)
{
    Window();
    ASSERT_GT(Lists().Schools.count, 0);
    // A student of the service roster, whose list is replaced by the switch; the pointer must not
    // survive it.
    main->state.current.CurrentStudent = Lists().Students.head;
    OwnSchoolLists& o = Own();
    // setChecked() changes the box without emitting clicked(), so the handler is called directly
    // afterwards.
    o.UseMySchoolInfoChk->setChecked(true);
    o.UseMySchoolInfoChkClick();
    EXPECT_EQ(Adjustments.UseMySchoolInfo, 1);
    // The heads are compared as pointers: the active list is the own list itself, not a copy with
    // equal contents.
    EXPECT_EQ(Lists().Schools.head, Lists().MySchools.head);
    EXPECT_EQ(Lists().Students.count, Lists().MyStudents.count);
    // Cleared before the service roster went; what the refill chose is own.
    const Student* current = main->state.current.CurrentStudent;
    // Passes for no current student or for one of the own records. A pointer into the former
    // roster matches none of them and fails.
    bool own = current == nullptr;
    for (const Student* s = Lists().MyStudents.head; s != nullptr; s = s->next) own = own || s == current;
    EXPECT_TRUE(own);
    // The selectors list the own school.
    auto* schools = main->findChild<QComboBox*>(QStringLiteral("SchoolSelect"));
    ASSERT_NE(schools, nullptr);
    EXPECT_GE(schools->findText(toQString(Lists().MySchools.head->Name)), 0);
}

// Real message boxes with the scripted answers: each question is shown,
// and saved as a picture when ZEMBRIK_SCREENSHOT_DIR names a folder.
class ShownDialogs : public ScriptedDialogs {
public:
    // Not cleared after use, so a test sets it before each question; otherwise the next one would
    // overwrite the same picture. Empty means the box is shown but not saved.
    std::string picture; // the next question's picture name
    bool askYesNo(QWidget* parent, const QString& text, const QString& caption) override
    {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
        // show() returns at once where exec() would wait for a click. The box exists just long
        // enough for the picture; the answer and the record of the question come from the base
        // class.
        box.show();
        if (!picture.empty()) Grab(box, picture);
        box.close();
        return ScriptedDialogs::askYesNo(parent, text, caption);
    }
};

// A teacher's roster sheet with a blank row and a title worded otherwise
// keeps every student; a sheet that would drop students is refused and
// says which. Pictures of the question and the status in both languages.
TEST_F(RosterFileCommandsTest, AGappedRetitledRosterKeepsEveryStudentAndALossIsRefused)
{
    ShownDialogs shown;
    SetAppDialogs(&shown);
    // As in a working folder: the language files beside the database, so a
    // sheet titled in one language reads in the other.
    for (const char* f : {"Language_tr.xml", "Language_en.xml"})
        fs::copy_file(kData / "db" / f, work.path() / "db" / f);
    MainWin& w = Window();
    w.resize(1280, 860);
    QTabWidget* tabs = w.tabs();
    QWidget* page = tabs->findChild<QWidget*>(QStringLiteral("MySchoolTab"));
    // The user's rights hide this tab, and a hidden page would not appear in the pictures.
    tabs->setTabVisible(tabs->indexOf(page), true);
    tabs->setCurrentWidget(page);
    const std::vector<std::string> before = Students(Lists());
    const int students = Lists().MyStudents.count, teachers = Lists().MyTeachers.count;
    ASSERT_GT(students, 30);
    // Exported once, while the Turkish texts from SetUp are loaded. The second pass of the loop
    // therefore reads a sheet with Turkish titles under the English language.
    const fs::path exported = LiveRosterSheet();
    // The export: the school row, a row, the teacher titles and rows, a row,
    // the student titles; the blank row comes after the 20th student.
    const int firstStudentRow = 3 + teachers + 3;
    for (const char* lang : {"tr", "en"}) {
        SCOPED_TRACE(lang);
        ASSERT_TRUE(LoadLanguageFile(kData / "db" / (std::string("Language_") + lang + ".xml")).ok);
        w.ApplyTexts();
        // The row numbers count from 1. With 4 teachers the titles are in row 3, the teachers in
        // rows 4 to 7, a blank row 8, the student titles in 9 and the first student in 10. The
        // 20th student is then in row 29 and the inserted blank row is 30, which the status names
        // as firstStudentRow + 20.
        const fs::path gapped =
            test::EditedSheet(exported, work.path() / "in" / (std::string("gapped_") + lang + ".xlsx"),
                              firstStudentRow + 19, 0, {u"Öğrenci Numarası", u"Öğrenci No"});
        shown.chooseFile(Q(gapped));
        shown.answer(true);
        shown.picture = std::string("roster_question_") + lang;
        Commands().LoadSchoolInfoFromExcelBtnClick();
        EXPECT_EQ(Students(Lists()), before);
        ASSERT_FALSE(shown.shown().empty());
        // Nothing is lost by the blank row, so the count before and the count after are the same
        // in each entry.
        const std::vector<OwnListShrink> counts{
            {1, Lists().MyClasses.count, Lists().MyClasses.count}, {3, teachers, teachers}, {2, students, students}};
        EXPECT_EQ(shown.shown().back().text, toQString(FormatUiText(GetText(kRosterReplaceQuestionText),
                                                                    {toU16(Q(gapped)), OwnListCountsText(counts)})));
        EXPECT_EQ(Status(),
                  Q(gapped) + T(kExamFileLoadedText) +
                      toQString(FormatUiText(GetText(kBlankRowsSkippedText), {FormatIntU(firstStudentRow + 20)})));
        Grab(w, std::string("roster_blank_row_loaded_") + lang);

        // The first 20 students only: refused, and no question.
        const std::size_t asked = shown.shown().size();
        // Row firstStudentRow + 19 is the last one kept, which leaves 20 students.
        const fs::path cut = test::EditedSheet(exported, work.path() / "in" / (std::string("cut_") + lang + ".xlsx"), 0,
                                               firstStudentRow + 19, {});
        shown.chooseFile(Q(cut));
        Commands().LoadSchoolInfoFromExcelBtnClick();
        EXPECT_EQ(shown.shown().size(), asked);
        EXPECT_EQ(Students(Lists()), before);
        // The students the file lacks, the first 10 of them by number.
        std::u16string lost;
        // Positions count from 0, so 20 to 29 are the first ten students missing from the file.
        // With 40 students the message gives 20 as the number lost, lists ten and ends with the
        // ellipsis.
        int n = 0;
        for (const Student* x = Lists().MyStudents.head; x != nullptr; x = x->next, ++n)
            if (n >= 20 && n < 30) lost += (lost.empty() ? u"" : u", ") + FormatIntU(x->ZembrikID);
        if (students > 30) lost += u", …";
        EXPECT_EQ(Status(), Q(cut) + toQString(FormatUiText(GetText(kRosterRemovesStudentsText),
                                                            {std::int64_t{students - 20}, lost})));
        Grab(w, std::string("roster_loss_refused_") + lang);
    }
    // `shown` is local to this test, so the fixture's dialogs are put back before it goes out of
    // scope.
    SetAppDialogs(&dialogs);
}

// A pupil's row written twice: the first is taken, the number named.
TEST_F(RosterFileCommandsTest, ARepeatedNumberIsNamed)
{
    Window();
    const std::vector<std::string> before = Students(Lists());
    auto title = [](int n) { return Utf16ToUtf8(GetText("NoForm", "ExcelColumnsForMySchool", n)); };
    // Dereferences the class without a check, so each own student must belong to a class that
    // exists.
    auto className = [](const Student* s) { return Utf16ToUtf8(FindMyClass(Lists(), s->CID)->ClassName.view()); };
    std::string text = title(1) + "\t" + title(2) + "\t" + title(3) + "\t" + title(4) + "\n";
    for (const Teacher* t = Lists().MyTeachers.head; t != nullptr; t = t->next)
        text += "1\t" + Utf16ToUtf8(t->Name.view()) + "\t" + Utf16ToUtf8(t->Last.view()) + "\t\n";
    text += title(5) + "\t" + title(6) + "\t" + title(7) + "\t" + title(8) + "\t" + title(9) + "\n";
    // The whole roster is written out, because a file that lacks students would be refused before
    // the repeated number could matter.
    const Student* first = Lists().MyStudents.head;
    const int repeated = first->ZembrikID;
    for (const Student* x = first; x != nullptr; x = x->next) {
        const std::string line = "1\t" + std::to_string(x->ZembrikID) + "\t" + Utf16ToUtf8(x->Name.view()) + "\t" +
                                 Utf16ToUtf8(x->Last.view()) + "\t" + className(x) + "\n";
        // The second row with the same number follows at once under another name, İkinci Satır.
        // Had it been taken instead of the first, or in addition, the comparison with `before`
        // would fail.
        text += line;
        if (x == first) text += "2\t" + std::to_string(x->ZembrikID) + "\tİkinci\tSatır\t" + className(x) + "\n";
    }
    const QString name = Q(WriteText("repeated.txt", text));
    dialogs.chooseFile(name);
    dialogs.answer(true);
    Commands().LoadSchoolInfoFromTextBtnClick();
    EXPECT_EQ(Students(Lists()), before);
    EXPECT_EQ(Status(), name + T(kExamFileLoadedText) +
                            toQString(FormatUiText(GetText(kRepeatedNumbersText), {FormatIntU(repeated)})));
}

// The tab is hidden by the rights; shown here to look at it after an import.
TEST_F(RosterFileCommandsTest, TheMySchoolTabAfterARosterImportInBothLanguages)
{
    MainWin& w = Window();
    // The generated sheet holds other students than the 40 of the window; emptying the roster
    // first keeps the import from being refused for removing them.
    EmptyOwnRoster();
    ListRegistry source;
    const QString name = Q(RosterSheet(21, 120, source));
    QTabWidget* tabs = w.tabs();
    QWidget* page = tabs->findChild<QWidget*>(QStringLiteral("MySchoolTab"));
    tabs->setTabVisible(tabs->indexOf(page), true);
    // A disabled page disables its children, and click() on a disabled button does nothing, so
    // making the tab visible is not enough here.
    tabs->setTabEnabled(tabs->indexOf(page), true);
    tabs->setCurrentWidget(page);
    // The button runs the import.
    dialogs.chooseFile(name);
    dialogs.answer(true);
    Own().LoadSchoolInfoFromExcelBtn->click();
    ASSERT_EQ(Status(), name + T(kExamFileLoadedText));
    w.resize(1280, 860);
    for (const char* lang : {"tr", "en"}) {
        ASSERT_TRUE(LoadLanguageFile(kData / "db" / (std::string("Language_") + lang + ".xml")).ok);
        w.ApplyTexts();
        // As after a login in that language: the lists show its grade names.
        LoadLookupTexts();
        // Comes after the lookup texts are loaded, so that the rows are filled again with the
        // grade names of the new language.
        Own().ResetForUser();
        // The message in the status bar was put together in the earlier language, so it is set
        // again for the picture.
        main->ShowStatus(name + T(kExamFileLoadedText));
        // `lang` is a C string; wrapping "tr" in a std::string compares the letters and not the
        // addresses.
        EXPECT_EQ(Own().LoadSchoolInfoFromExcelBtn->text(),
                  lang == std::string("tr") ? QStringLiteral("Excel'den Yükle") : QStringLiteral("Load from Excel"));
        Grab(w, std::string("myschool_roster_") + lang);
    }
    // Filling the lists again for each language must neither drop nor double a row of the 120
    // imported.
    EXPECT_EQ(Own().studentRows().size(), 120U);
}

} // namespace
} // namespace zembrik
