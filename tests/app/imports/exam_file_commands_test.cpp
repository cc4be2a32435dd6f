/*
 * Drives the import, export and clearing commands of the own exams through a real main window,
 * over generated lists in a temporary work folder. The fixture installs scripted dialogs and a
 * recording file opener; Window() then generates the lists, sets up a logged-in user and fills the
 * tabs, and has to run before Own(), Commands() or Status(). Lists and text tables are global, so
 * a test that builds a second window drops the first and frees the lists in between. Exported
 * workbooks are checked by reading them back and by a Python script that reports the type of each
 * cell.
 */
#include "imports/exam_file_commands.h"

// GCC 12 reports short string literals copied into strings as overlapping
// copies of huge sizes (a known false -Wrestrict).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "app/platform/qt_app.h"
#include "support/temp_dir.h"

#include "datagen/datagen.h"
#include "imports/exam_export.h"
#include "imports/exam_file_texts.h"
#include "imports/exam_import.h"
#include "lists/catalogue_lists.h"
#include "lists/own_exam_lists.h"
#include "model/database_load.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/message_texts.h"
#include "model/settings_records.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/qt_text.h"
#include "shell/main_win.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

namespace zembrik {
namespace {

namespace fs = std::filesystem;
const fs::path kData = fs::path(ZEMBRIK_SOURCE_DIR) / "data";

// Saves a picture of the widget when ZEMBRIK_SCREENSHOT_DIR is set. Pending events are processed
// either way, so the widget is laid out and painted first and the tests run the same with or
// without pictures.
void Grab(QWidget& w, const std::string& name)
{
    const char* folder = std::getenv("ZEMBRIK_SCREENSHOT_DIR");
    QCoreApplication::processEvents();
    if (folder != nullptr) w.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// Returns what the command writes to its standard output. A command that cannot be started gives
// an empty string, which Dump turns into an empty object.
std::string Run(const std::string& command)
{
    std::string out;
    // The tools print numbers as the locale does.
    FILE* pipe = ::popen(("LC_ALL=C.UTF-8 " + command).c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// Finds a booklet by its Set number and not by its place, so the comparison does not depend on the
// order of the keys. Returns null when the exam has no such booklet.
const AnswerKey* Key(const Exam& e, int set)
{
    for (const AnswerKey* k = e.answerKeys.head; k != nullptr; k = k->next)
        if (k->Set == set) return k;
    return nullptr;
}

// What the table carries of an exam, compared field by field.
void ExpectSameInTable(const Exam& was, const Exam& now)
{
    SCOPED_TRACE(was.ExamName.utf8());
    // A type of 0 comes back as 1; higher types return unchanged.
    EXPECT_EQ(now.MyType, std::max<int>(was.MyType, 1));
    EXPECT_EQ(now.GradeID, was.GradeID);
    EXPECT_EQ(now.ExamName, was.ExamName);
    EXPECT_EQ(now.Info, was.Info);
    EXPECT_EQ(now.CrsID, was.CrsID);
    EXPECT_EQ(now.Evaluation, was.Evaluation);
    EXPECT_EQ(now.NumWPT, was.NumWPT);
    EXPECT_EQ(now.SUC, was.SUC);
    ASSERT_EQ(now.sections.count, was.sections.count);
    // Both lists are walked in step. The count asserted above keeps b from running out before a
    // does.
    for (const Section *a = was.sections.head, *b = now.sections.head; a != nullptr; a = a->next, b = b->next) {
        EXPECT_EQ(b->SectionID, a->SectionID);
        EXPECT_EQ(b->Name, a->Name);
        EXPECT_EQ(b->NumQS, a->NumQS);
        // The weight may differ by half a unit of the fourth decimal.
        EXPECT_NEAR(b->Weight, a->Weight, 5e-5);
        EXPECT_EQ(b->ScholarshipWeight, a->ScholarshipWeight);
    }
    ASSERT_EQ(now.answerKeys.count, was.answerKeys.count);
    // Dereferenced without a check from here on, so an exam passed in needs at least one answer
    // key.
    const AnswerKey* firstWas = was.answerKeys.head;
    const AnswerKey* firstNow = now.answerKeys.head;
    if (firstWas->TEs != 0) {
        EXPECT_EQ(now.ATTID, was.ATTID);
    }
    for (const AnswerKey* a = firstWas; a != nullptr; a = a->next) {
        const AnswerKey* b = Key(now, a->Set);
        ASSERT_NE(b, nullptr) << a->Set;
        EXPECT_EQ(b->Len, a->Len);
        EXPECT_EQ(b->Answers, a->Answers);
        // The first booklet comes back with an order even if it had none; the others just when
        // they had one.
        EXPECT_EQ(b->OEs != 0, a->OEs != 0 || a == firstWas);
        // Tells whose topic, subsection and weight lists a booklet should return with: its own if
        // it is the first or SUC is set, else the first booklet's. In the second case, Order[0] =
        // 3 means that question 0 must carry the first booklet's entry 3.
        const bool own = a == firstWas || was.SUC != 0;
        for (int i = 0; i < KeyLength(*a); ++i) {
            if (a->OEs != 0) {
                EXPECT_EQ(b->Order[i], a->Order[i]);
            }
            // Booklets with an order take booklet A's lists in their order.
            const int at = own ? i : a->Order[i];
            const AnswerKey& from = own ? *a : *firstWas;
            if (firstWas->TEs != 0 && from.TEs != 0) {
                EXPECT_EQ(b->Topics[i], from.Topics[at]) << i;
            }
            if (firstWas->SEs != 0 && from.SEs != 0) {
                EXPECT_EQ(b->Subsects[i], from.Subsects[at]) << i;
            }
            if (firstWas->QWs != 0 && from.QWs != 0) {
                EXPECT_NEAR(b->Qweights[i], from.Qweights[at], 1e-8) << i;
            }
        }
        // A booklet that borrows the first one's topics is marked as having topics even if it had
        // none itself.
        if (firstWas->TEs != 0 && (own ? a->TEs != 0 : true)) {
            EXPECT_EQ(b->TEs, 1);
        }
    }
    (void)firstNow;
}

class ExamFileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppDialogs(&dialogs);
        SetAppFileOpener(&opener);
        // The lists are global and may still hold an earlier test's data, so they are emptied
        // before the window fills them again.
        FreeDatabase(Lists());
        Adjustments.UseMySchoolInfo = 0;
        // Several expected texts below are Turkish literals, so this language has to be loaded
        // before a window takes its texts.
        ASSERT_TRUE(LoadLanguageFile(kData / "db" / "Language_tr.xml").ok);
        for (const char* f : {"db", "log", "backup"}) fs::create_directories(work.path() / f);
    }
    void TearDown() override
    {
        // The dialogs and the opener are members of the fixture, so the global pointers to them
        // are taken back before they are destroyed. The window goes before the lists it shows.
        SetAppDialogs(nullptr);
        SetAppFileOpener(nullptr);
        main.reset();
        FreeDatabase(Lists());
        ClearUsers(Lists());
        InstallTextTables(nullptr);
    }
    // Builds the window, generates the lists and sets the user up by hand in place of a login. The
    // lists must exist before FillListsAfterLogin, and the rights are applied last, to the filled
    // window. The user type decides which commands are offered.
    MainWin& Window(int userType = 8, datagen::Preset preset = datagen::Preset::Demo)
    {
        main = std::make_unique<MainWin>(work.path());
        datagen::Generate(Lists(), {preset, 1});
        // New exams are numbered on from the last one in the list: a tail with EID 12 gives 13, an
        // empty list gives 1.
        Lists().NextMyExamId = Lists().MyExams.tail != nullptr ? Lists().MyExams.tail->EID + 1 : 1;
        user.UserID = 1;
        user.UserType = static_cast<std::int8_t>(userType);
        user.MyExamAuthorized = 1;
        user.ExamAuthorized = 1;
        // The window keeps a pointer to the fixture's user, so changes to that member would be
        // seen by it.
        main->loggedInUser = &user;
        main->databaseLoaded = true;
        main->ApplyTexts();
        main->FillListsAfterLogin(user, nullptr);
        main->ApplyUserRights();
        return *main;
    }
    OwnExamLists& Own() { return main->ownExamLists(); }
    ExamFileCommands& Commands() { return Own().fileCommands(); }
    QString Status() { return main->statusBar1()->currentMessage(); }
    static QString T(const UiTextRef& ref) { return toQString(GetText(ref)); }
    // Writes the text as UTF-16 with the low byte first, opened by the byte order mark FF FE. An
    // "A" becomes the bytes 41 00. The file is opened in binary mode so that no line end is
    // converted.
    fs::path Write(const char* name, const std::u16string& text)
    {
        std::string bytes("\xFF\xFE", 2);
        for (char16_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        fs::path path = work.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::vector<int> Ids()
    {
        std::vector<int> ids;
        for (const Exam* e = Lists().MyExams.head; e != nullptr; e = e->next) ids.push_back(e->EID);
        return ids;
    }

    // Declared first and therefore destroyed last: Qt widgets need the application object for as
    // long as they live, and the window is the last member for the same reason.
    test::QtApp app;
    test::TempWorkDir work;
    ScriptedDialogs dialogs;
    RecordingFileOpener opener;
    User user{};
    std::unique_ptr<MainWin> main;
};

TEST_F(ExamFileCommandsTest, CommandsFollowTheRights)
{
    Window(8);
    OwnExamLists& o = Own();
    for (QPushButton* b : {o.LoadExamsFromExcelBtn, o.LoadMyExamsFromTextBtn, o.ExportExamsToExcel}) {
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        // The window is not shown in this test, so isVisible() would be false for any of its
        // buttons. isHidden() tells whether the button itself was hidden.
        EXPECT_FALSE(b->isHidden()) << b->objectName().toStdString();
    }
    EXPECT_TRUE(o.ZeroizeMyExamsBtn->isHidden());
    EXPECT_FALSE(o.ZeroizeMyExamsBtn->isEnabled());
    EXPECT_FALSE(o.CreateFromCSV->isVisible());
    EXPECT_TRUE(o.CreateFromExcelFile->isVisible());
    EXPECT_TRUE(o.CreateFromExcelFile->isEnabled());
    EXPECT_TRUE(o.ZeroizeMyExams->isEnabled());
    // The language file names the menu and its items.
    EXPECT_EQ(o.MyExamsMenu->title(), QStringLiteral("Benim Sınavlarım"));

    // The old window has to go before the lists are freed and generated anew for the second user
    // type.
    main.reset();
    FreeDatabase(Lists());
    Window(4);
    EXPECT_TRUE(Own().LoadExamsFromExcelBtn->isHidden());
    EXPECT_TRUE(Own().ExportExamsToExcel->isHidden());
    EXPECT_FALSE(Own().CreateFromExcelFile->isVisible());
    EXPECT_FALSE(Own().LoadMyExamsFromTextBtn->isHidden());
    EXPECT_TRUE(Own().LoadMyExamsFromTextBtn->isEnabled());
}

TEST_F(ExamFileCommandsTest, TextImportAsksAddsAndShowsTheTab)
{
    MainWin& w = Window();
    // The titles come from the loaded text table, joined by tabs, so the file matches the language
    // in use.
    std::u16string header;
    for (int n = 0; n < kExamTextColumns; ++n)
        header.append(n ? u"\t" : u"").append(GetText("NoForm", "ExcelColumnsForExams", n));
    const fs::path file =
        Write("exams.txt", header + u"\r\n1\t7\tİçe Alınan\tDeneme\tABCDE\r\n1\tLise Hz.\t\t\tAB\r\n");
    const QString name = QString::fromStdU16String(file.u16string());
    const std::vector<int> before = Ids();
    // Starts on the first tab, so that the check for MyExamsTab further down shows what the import
    // brought to the front.
    w.tabs()->setCurrentIndex(0);

    dialogs.chooseFile(name);
    // This answers the question asked after the file is chosen. No leaves the list as it was.
    dialogs.answer(false);
    Commands().LoadMyExamsFromTextBtnClick();
    EXPECT_EQ(Ids(), before);
    ASSERT_EQ(dialogs.shown().size(), 1U);
    EXPECT_TRUE(dialogs.shown()[0].text.contains(name));
    EXPECT_EQ(dialogs.shown()[0].caption, T(kQuestionCaptionText));
    EXPECT_EQ(dialogs.fileChoices().back().filter, QStringLiteral("Optik okuyucu dosyaları (*.txt)"));

    dialogs.chooseFile(name);
    dialogs.answer(true);
    Commands().LoadMyExamsFromTextBtnClick();
    ASSERT_EQ(Lists().MyExams.count, static_cast<int>(before.size()) + 2);
    const Exam* added = Lists().MyExams.tail->prev;
    EXPECT_EQ(added->EID, before.back() + 1);
    // The grade column holds a text and not the stored code: "7" becomes GradeID 9 and "Lise Hz."
    // becomes 11.
    EXPECT_EQ(added->GradeID, 9);
    EXPECT_EQ(Lists().MyExams.tail->GradeID, 11);
    // The second row has no name and is given this one. Reading the file again yields the same
    // name, which is why it counts as already held below.
    EXPECT_EQ(Lists().MyExams.tail->ExamName, std::u16string_view(u"Sınav-003"));
    EXPECT_EQ(Status(), name + T(kExamFileLoadedText));
    EXPECT_EQ(w.tabs()->currentWidget()->objectName(), QStringLiteral("MyExamsTab"));
    bool listed = false;
    for (const ListRow& r : Own().examRows()) listed |= r.id == added->EID;
    EXPECT_TRUE(listed);
    Grab(w, "imports_after_text_import_tr");

    // The same file again: the exams My Exams hold by name are asked
    // about; No leaves them out and names them, Yes adds copies.
    const QString names = QStringLiteral("%1, Sınav-003").arg(toQString(added->ExamName.view()));
    dialogs.chooseFile(name);
    dialogs.answer(true);
    // Answers are used in the order given: Yes to the import, then No to adding exams whose names
    // are already held.
    dialogs.answer(false);
    Commands().LoadMyExamsFromTextBtnClick();
    EXPECT_EQ(Lists().MyExams.count, static_cast<int>(before.size()) + 2);
    ASSERT_GE(dialogs.shown().size(), 2U);
    EXPECT_EQ(dialogs.shown().back().text, toQString(FormatUiText(GetText(kHeldExamsQuestionText), {toU16(names)})));
    // With both exams left out nothing is imported, so the status joins the message for no exam
    // found with the names left out.
    EXPECT_EQ(Status(), name + T(kNoExamFoundText) + QLatin1Char(' ') +
                            toQString(FormatUiText(GetText(kHeldExamsLeftOutText), {toU16(names)})).trimmed());
    dialogs.chooseFile(name);
    dialogs.answer(true);
    dialogs.answer(true);
    Commands().LoadMyExamsFromTextBtnClick();
    // Yes to both questions adds the two exams once more, now as copies: two from the first import
    // and two from this one.
    EXPECT_EQ(Lists().MyExams.count, static_cast<int>(before.size()) + 4);

    // Cancelled: nothing asked.
    const std::size_t asked = dialogs.shown().size();
    // No file is scripted this time, which stands for a cancelled file dialog.
    Commands().LoadMyExamsFromTextBtnClick();
    EXPECT_EQ(dialogs.shown().size(), asked);
}

TEST_F(ExamFileCommandsTest, FaultsAreNamedAndChangeNothing)
{
    Window();
    std::u16string header;
    for (int n = 0; n < kExamTextColumns; ++n)
        header.append(n ? u"\t" : u"").append(GetText("NoForm", "ExcelColumnsForExams", n));
    const fs::path bad = Write("bad.txt", header + u"\n1\t7\ta\t\tABC\n1\t9. Sınıf\tb\t\tABC\n");
    const std::vector<int> before = Ids();
    const QString name = QString::fromStdU16String(bad.u16string());
    EXPECT_EQ(Commands().LoadMyExamsFromUnicodeText(name), 0);
    EXPECT_EQ(Ids(), before);
    EXPECT_EQ(Status(), name + T(kExamFileReadFailedText) + QStringLiteral(" Satır 3, alan 2 (Sınıf Düzeyi): ") +
                            T(kGradeNotWholeText));

    // The ending says workbook but the content is plain text, so the content has to decide.
    const fs::path notBook = work.path() / "not.xlsx";
    std::ofstream(notBook) << "plain text";
    const QString bookName = QString::fromStdU16String(notBook.u16string());
    EXPECT_EQ(Commands().LoadMyExamsFromNativeExcel(bookName), 0);
    EXPECT_EQ(Status(), bookName + T(kExamFileReadFailedText) + QLatin1Char(' ') + T(kNotWorkbookText));

    const fs::path noHeader = Write("plain.csv", u"Sinifi;Ad\n9;a;b;ABC\n");
    const QString csv = QString::fromStdU16String(noHeader.u16string());
    EXPECT_EQ(Commands().CreateMyExamsFromCSV(csv), 0);
    // Just the start of the status is compared, which leaves the reason given after it open.
    EXPECT_TRUE(Status().startsWith(csv + T(kExamFileReadFailedText)));
    EXPECT_EQ(Ids(), before);

    // A table without rows is read, and says so.
    const fs::path empty = Write("empty.txt", header + u"\n");
    dialogs.chooseFile(QString::fromStdU16String(empty.u16string()));
    dialogs.answer(true);
    Commands().LoadMyExamsFromTextBtnClick();
    EXPECT_EQ(Status(), QString::fromStdU16String(empty.u16string()) + T(kNoExamFoundText));
}

TEST_F(ExamFileCommandsTest, SemicolonFileAddsSimpleExams)
{
    Window();
    // A full row may end in an extra semicolon, and a row of two fields is read as grade and
    // answers. As in the tab-separated file, a 7 is stored as GradeID 9.
    const fs::path file =
        Write("list.csv", u"Sınıfı;Adı;Açıklama;Cevaplar\r\n9;Deneme;Birinci sınav;ABCDE;\r\n7;ABCD\r\n");
    const int before = Lists().MyExams.count;
    dialogs.chooseFile(QString::fromStdU16String(file.u16string()));
    dialogs.answer(true);
    Commands().CreateFromCSVClick();
    EXPECT_EQ(dialogs.fileChoices().back().filter, QStringLiteral("CSV Dosyaları (*.csv)"));
    ASSERT_EQ(Lists().MyExams.count, before + 2);
    EXPECT_EQ(Lists().MyExams.tail->GradeID, 9);
    EXPECT_EQ(Lists().MyExams.tail->prev->ExamName, std::u16string_view(u"Deneme"));
    EXPECT_TRUE(Status().endsWith(T(kExamFileLoadedText)));
}

// Returns the sheet's name and its rows as the script read them, each cell being its column
// number, its type and its value. The path is quoted because the file name contains a blank. If
// the script prints nothing usable, the object is empty.
QJsonObject Dump(const fs::path& file)
{
    const std::string out = Run("/usr/bin/python3 " + std::string(ZEMBRIK_SOURCE_DIR) +
                                "/tests/app/imports/scripts/dump_exam_sheet.py '" + file.string() + "'");
    return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
}

TEST_F(ExamFileCommandsTest, ExportWritesTheListedExamsAndOpensTheFile)
{
    Window();
    // The demo's exam removed from the service is listed but gets no row.
    int removed = 0;
    for (const Exam* e = Lists().MyExams.head; e != nullptr; e = e->next) removed += e->DeletedFromInternet != 0;
    ASSERT_EQ(removed, 1);
    Own().MyStatusSelect->setCurrentIndex(0);
    std::vector<int> listed;
    // Read after the status filter is set, so this is the selection the export is expected to
    // write, in its order.
    for (const ListRow& r : Own().examRows()) listed.push_back(r.id);

    // A result of 1 means that the file was written, and 3 that it could not be, as the last part
    // of this test shows.
    EXPECT_EQ(Commands().ExportMyExamsToNativeExcel(), 1);
    ASSERT_EQ(opener.opened.size(), 1U);
    const fs::path file = fs::path(opener.opened[0].toLocalFile().toStdU16String());
    EXPECT_EQ(file.parent_path(), work.path() / "log");
    EXPECT_TRUE(file.filename().string().starts_with("Benim Sınavlarım_"));
    EXPECT_EQ(file.extension(), ".xlsx");
    EXPECT_EQ(Status(), QString::fromStdU16String(file.u16string()) + T(kWorkbookWrittenText));

    const QJsonObject dump = Dump(file);
    ASSERT_FALSE(dump.isEmpty());
    EXPECT_EQ(dump["sheet"].toString(), QStringLiteral("Benim Sınavlarım"));
    const QJsonArray rows = dump["rows"].toArray();
    const QJsonArray titles = rows[0].toArray();
    ASSERT_EQ(titles.size(), kExamSheetColumns);
    EXPECT_EQ(titles[55].toArray()[2].toString(), toQString(GetText("NoForm", "ExcelColumnsForExams", 55)));
    int written = 0;
    // The exam removed from the service is taken off the count; the 1 added below is for the title
    // row.
    for (int id : listed) written += FindMyExam(Lists(), id)->DeletedFromInternet == 0;
    ASSERT_EQ(rows.size(), written + 1);
    // Row 2 is the first listed exam: its cells and their types.
    const Exam& first = *FindMyExam(Lists(), listed[0]);
    // Keyed by column number, counted from 1, because empty cells do not appear in the dump and a
    // cell's position in the array says nothing about its column.
    std::map<int, QJsonArray> cells;
    for (const QJsonValue v : rows[1].toArray()) cells[v.toArray()[0].toInt()] = v.toArray();
    EXPECT_EQ(cells[1][1].toString(), QStringLiteral("int"));
    EXPECT_EQ(cells[1][2].toInt(), first.MyType);
    EXPECT_EQ(cells[2][1].toString(), QStringLiteral("str"));
    EXPECT_EQ(cells[3][2].toString(), toQString(first.ExamName.str()));
    EXPECT_EQ(cells[5][2].toString(), toQString(first.answerKeys.head->Answers.str()));
    EXPECT_EQ(cells[10][1].toString(), QStringLiteral("int"));
    EXPECT_EQ(cells[29][1].toString(), QStringLiteral("str")); // booklet A's topics
    EXPECT_FALSE(cells.contains(37));                          // a weight of 0 stays empty

    // Read back, the exams return as they were.
    const ExamImport back = ReadExamSheet(file, LoadExamTableTexts());
    ASSERT_TRUE(back.ok());
    // Moves on only for exams that were written, so it stays in step with those read back while
    // the list is walked whole. At the end it must have used up each of them.
    std::size_t i = 0;
    for (int id : listed) {
        const Exam* e = FindMyExam(Lists(), id);
        if (e->DeletedFromInternet != 0) continue;
        ASSERT_LT(i, back.exams.size());
        ExpectSameInTable(*e, *back.exams[i++]);
    }
    EXPECT_EQ(i, back.exams.size());

    // With no program for the file, the user is told so.
    opener.answer = false;
    EXPECT_EQ(Commands().ExportMyExamsToNativeExcel(), 1);
    ASSERT_FALSE(dialogs.shown().empty());
    // A written file is a success: an information box says where it is.
    EXPECT_TRUE(dialogs.shown().back().information);
    EXPECT_TRUE(dialogs.shown().back().text.startsWith(T(kNoProgramOpensText)));
    EXPECT_TRUE(dialogs.shown().back().text.endsWith(
        NativePath(fs::path(opener.opened.back().toLocalFile().toStdU16String()))));

    // A log folder that cannot take the file: the path and message 10, nothing opened.
    fs::remove_all(work.path() / "log");
    std::ofstream(work.path() / "log") << "a file in the way";
    // The opener's record grows over the whole test, so its size is noted to show that the failed
    // export adds nothing.
    const std::size_t opened = opener.opened.size();
    EXPECT_EQ(Commands().ExportMyExamsToNativeExcel(), 3);
    EXPECT_EQ(opener.opened.size(), opened);
    EXPECT_TRUE(
        Status().startsWith(QStringLiteral("'") + QString::fromStdU16String((work.path() / "log").u16string())));
    EXPECT_TRUE(Status().endsWith(T(kExamFileServiceFailedText) + QLatin1Char('.')));
}

TEST_F(ExamFileCommandsTest, GeneratedExamsComeBackThroughTheTable)
{
    Window(8, datagen::Preset::OwnExamTable);
    // A large generated set brings far more combinations of booklets, orders and weights through
    // the table than the demo exams do.
    ASSERT_EQ(Lists().MyExams.count, 1000);
    std::vector<int> ids = Ids();
    const ExamExport written =
        WriteExamWorkbook(Lists(), ids, LoadExamTableTexts(), u"Tablo", work.path() / "log", std::tm{});
    ASSERT_TRUE(written.written) << written.error;
    const ExamImport back = ReadExamSheet(written.path, LoadExamTableTexts());
    ASSERT_TRUE(back.ok());
    ASSERT_EQ(back.exams.size(), ids.size());
    std::size_t i = 0;
    int suc = 0;
    for (const Exam* e = Lists().MyExams.head; e != nullptr; e = e->next) {
        suc += e->SUC;
        ExpectSameInTable(*e, *back.exams[i++]);
        // Stops at the first exam that differs, as the same fault would otherwise be reported for
        // hundreds more.
        if (::testing::Test::HasFailure()) break;
    }
    // Enough exams must have SUC set for the comparison to have covered booklets with lists of
    // their own as well as those that take the first booklet's.
    EXPECT_GT(suc, 300);

    // An independent reader finds numbers and texts where the table puts them.
    const ExamExport few =
        WriteExamWorkbook(Lists(), {ids[0], ids[1], ids[2]}, LoadExamTableTexts(), u"Tablo", work.path(), std::tm{});
    ASSERT_TRUE(few.written);
    const QJsonArray rows = Dump(few.path)["rows"].toArray();
    ASSERT_EQ(rows.size(), 4);
    // The columns expected to hold text, even where the content looks like a number. The loop
    // below adds every second column from 7 + 2 = 9 up to 7 + 16 = 23.
    std::set<int> texts{2, 3, 4, 5, 25, 26, 27, 29, 30, 31, 32, 33, 34, 35, 36, 53, 54, 55, 56};
    for (int i = 1; i <= 8; ++i) texts.insert(7 + 2 * i);
    for (int r = 1; r < rows.size(); ++r) {
        for (const QJsonValue v : rows[r].toArray()) {
            const QJsonArray cell = v.toArray();
            const int column = cell[0].toInt();
            const QString type = cell[1].toString();
            if (texts.contains(column)) {
                EXPECT_EQ(type, QStringLiteral("str")) << r << " " << column;
            } else {
                // Outside the text columns a cell must be a whole number. Columns 37 to 44 hold
                // the section weights and may be fractions, though a whole weight may also be read
                // as an integer.
                EXPECT_TRUE(type == QStringLiteral("int") || (column >= 37 && column <= 44 && type == "float"))
                    << r << " " << column << " " << type.toStdString();
            }
        }
    }
    // Section weights are reals: 0.25 steps.
    const Exam& first = *FindMyExam(Lists(), ids[0]);
    // The cell is searched for rather than indexed, because a weight of 0 is written as an empty
    // cell and would be absent here.
    for (const QJsonValue v : rows[1].toArray()) {
        if (v.toArray()[0].toInt() == 37) {
            EXPECT_DOUBLE_EQ(v.toArray()[2].toDouble(), first.sections.head->Weight);
        }
    }
}

TEST_F(ExamFileCommandsTest, ClearingAsksBacksUpAndSaves)
{
    Window();
    Commands();
    const int count = Lists().MyExams.count;
    ASSERT_GT(count, 0);
    // An exam is selected first, so that the null CurrentMyExam after clearing shows that the
    // selection was dropped with the list.
    Own().MyExamListGridSelectCell(1);
    ASSERT_NE(Own().CurrentMyExam, nullptr);

    dialogs.answer(false);
    Commands().ZeroizeMyExamsClick();
    EXPECT_EQ(Lists().MyExams.count, count);
    // The question comes before the backup: after a No there is no backup file either.
    EXPECT_TRUE(fs::is_empty(work.path() / "backup"));
    EXPECT_EQ(dialogs.shown().back().text, T(kClearOwnExamsQuestionText));

    // A backup that cannot be written: nothing is cleared, and its path is shown.
    fs::remove_all(work.path() / "backup");
    std::ofstream(work.path() / "backup") << "a file in the way";
    dialogs.answer(true);
    Commands().ZeroizeMyExamsClick();
    EXPECT_EQ(Lists().MyExams.count, count);
    EXPECT_TRUE(Status().startsWith(T(kClearBackupFailedText)));
    EXPECT_TRUE(Status().contains(QString::fromStdU16String((work.path() / "backup").u16string())));
    // Clears the way again, since the folder cannot be created while a file has its name.
    fs::remove(work.path() / "backup");
    fs::create_directories(work.path() / "backup");

    dialogs.answer(true);
    // The button's handler is used here and the menu item's in the other steps, so both ways into
    // the command are tried.
    Commands().ZeroizeMyExamsBtnClick();
    EXPECT_EQ(Lists().MyExams.count, 0);
    // The numbering starts over with the empty list.
    EXPECT_EQ(Lists().NextMyExamId, 1);
    EXPECT_EQ(Own().CurrentMyExam, nullptr);
    EXPECT_TRUE(Own().examRows().empty());
    EXPECT_EQ(main->tabs()->currentWidget()->objectName(), QStringLiteral("MyExamsTab"));
    // The backup holds the exams; the database file holds none.
    ASSERT_FALSE(fs::is_empty(work.path() / "backup"));
    // The folder was made anew just before, so its first entry is the backup of this clearing.
    const fs::path backup = fs::directory_iterator(work.path() / "backup")->path();
    EXPECT_TRUE(Status().contains(QString::fromStdU16String(backup.u16string())));
    // Both files are read into registries of their own, which leaves the lists behind the window
    // untouched.
    ListRegistry saved;
    ASSERT_TRUE(ReadDatabaseXml(saved, backup, main->secrets, {}).ok);
    EXPECT_EQ(saved.MyExams.count, count);
    ListRegistry cleared;
    ASSERT_TRUE(ReadDatabaseXml(cleared, work.path() / "db" / "ZembrikData.xml", main->secrets, {}).ok);
    EXPECT_EQ(cleared.MyExams.count, 0);
    EXPECT_GT(cleared.Exams.count, 0); // the catalogue stays

    // An empty list: still a backup and a saved file.
    fs::remove_all(work.path() / "backup");
    fs::create_directories(work.path() / "backup");
    dialogs.answer(true);
    Commands().ZeroizeMyExamsClick();
    EXPECT_FALSE(fs::is_empty(work.path() / "backup"));
}

TEST_F(ExamFileCommandsTest, ScreensInBothLanguages)
{
    for (const char* lang : {"tr", "en"}) {
        // The language is loaded before the window is built, because Window() applies the texts.
        // T() reads the same tables, so the comparisons hold in either language.
        ASSERT_TRUE(LoadLanguageFile(kData / "db" / ("Language_" + std::string(lang) + ".xml")).ok);
        MainWin& w = Window();
        std::u16string header;
        for (int n = 0; n < kExamTextColumns; ++n)
            header.append(n ? u"\t" : u"").append(GetText("NoForm", "ExcelColumnsForExams", n));
        const fs::path file =
            Write("exams.txt", header + u"\n1\t7\tİçe Alınan Sınav\tDeneme\tABCDE\n1\t12\t\t\tABCDEABCDE\n");
        const QString name = QString::fromStdU16String(file.u16string());
        w.resize(1180, 760);
        w.show();
        dialogs.chooseFile(name);
        dialogs.answer(true);
        Commands().LoadMyExamsFromTextBtnClick();
        EXPECT_TRUE(Status().endsWith(T(kExamFileLoadedText)));
        Grab(w, std::string("imports_my_exams_") + lang);
        // popup() returns at once, where exec() would wait for a choice and stop the test. The
        // message box below is opened with show() for the same reason.
        Own().MyExamsMenu->popup(w.mapToGlobal(QPoint(0, 0)));
        EXPECT_EQ(Own().MyExamsMenu->title(), T({"mainWin", "MyExamsMenu", 0}));
        Grab(*Own().MyExamsMenu, std::string("imports_menu_") + lang);
        Own().MyExamsMenu->hide();
        QMessageBox question(QMessageBox::Question, T(kQuestionCaptionText),
                             toQString(FormatUiText(GetText(kImportQuestionText), {name.toStdU16String()})),
                             QMessageBox::Yes | QMessageBox::No);
        question.show();
        Grab(question, std::string("imports_question_") + lang);
        // The next pass builds a new window and generates the lists again, so both are dropped
        // here in that order.
        main.reset();
        FreeDatabase(Lists());
    }
}

// Titles are found by containment in text headers, grade words in grade
// texts: neither may stand inside another of its kind.
TEST(ExamFileLanguageTest, TitlesAndGradeWordsStandAlone)
{
    for (const char* lang : {"tr", "en"}) {
        ASSERT_TRUE(LoadLanguageFile(kData / "db" / ("Language_" + std::string(lang) + ".xml")).ok);
        const ExamTableTexts t = LoadExamTableTexts();
        for (std::size_t a = 0; a < t.titles.size(); ++a) {
            // An empty title has to be ruled out first: find() reports an empty text at position 0
            // of any string. As each pair is tried both ways round, two equal titles fail as well.
            ASSERT_FALSE(t.titles[a].empty()) << lang << " " << a;
            for (std::size_t b = 0; b < t.titles.size(); ++b)
                if (a != b) {
                    EXPECT_EQ(t.titles[b].find(t.titles[a]), std::u16string::npos) << lang << " " << a << " in " << b;
                }
        }
        // These words are told apart by searching a grade text for them, so a word inside another
        // would make the reading ambiguous.
        const std::vector<std::u16string> words{t.words.preparatory, t.words.universityPreparatory, t.words.university};
        for (std::size_t a = 0; a < words.size(); ++a) {
            ASSERT_FALSE(words[a].empty());
            for (std::size_t b = 0; b < words.size(); ++b)
                if (a != b) {
                    EXPECT_EQ(words[b].find(words[a]), std::u16string::npos) << lang;
                }
        }
        // University years read back, so their word is one character.
        EXPECT_EQ(t.words.university.size(), 1U) << lang;
        // Each code is turned into its text and back and must return unchanged. Code 11 is the one
        // that "Lise Hz." gave in the text import.
        for (int code : {11, 16, 17, 20})
            EXPECT_EQ(GradeFromTableText(GradeText(code, t.words), t.words).code, code) << lang << " " << code;
        EXPECT_FALSE(t.unnamedExam.empty());
    }
    // This test has no fixture to clean up after it, so it takes the loaded texts out itself.
    InstallTextTables(nullptr);
}

} // namespace
} // namespace zembrik
