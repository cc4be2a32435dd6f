#include "shell/main_win.h"
#include "shell/splash_screen_form.h"

#include "app/platform/qt_app.h"
#include "app/support/edited_sheet.h"
#include "shell_test_support.h"
#include "support/temp_dir.h"

#include "datagen/datagen.h"
#include "datagen/demo_topics.h"
#include "datagen/demo_user.h"
#include "imports/exam_file_texts.h"
#include "imports/roster_file_commands.h"
#include "imports/roster_table.h"
#include "lists/catalogue_lists.h"
#include "lists/own_school_lists.h"
#include "model/database_load.h"
#include "model/database_save.h"
#include "model/settings_records.h"
#include "model/topic_store.h"
#include "model/topic_trees.h"
#include "model/ui_text_tables.h"
#include "model/user_rights_seal.h"
#include "model/user_store.h"
#include "model/utf.h"
#include "platform/cell_grid.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "reports/frame_widget.h"
#include "reports/report_page.h"
#include "reports/reports_tab.h"
#include "scanning/scanner_reading.h"
#include "scanning/scanner_tab.h"
#include "sheetgen/scan_request.h"
#include "sheetgen/sheet_geometry.h"
#include "shell/database_menu.h"
#include "web/service_endpoint.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace zembrik {
namespace {

const std::filesystem::path kData = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data";

std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DemoFolder, DatabaseIsWhatTheGeneratorWrites)
{
    test::TempWorkDir dir;
    ASSERT_EQ(datagen::WriteDatabase(dir.path() / "ZembrikData.xml", datagen::Options{datagen::Preset::Demo, 1}), "");
    EXPECT_EQ(ReadAll(dir.path() / "ZembrikData.xml"), ReadAll(kData / "db" / "ZembrikData.xml"))
        << "regenerate with: zembrik-datagen --preset demo --out data/db/ZembrikData.xml";
}

TEST(DemoFolder, TopicTreeIsWhatTheGeneratorWrites)
{
    test::TempWorkDir dir;
    ASSERT_EQ(datagen::WriteDemoTopics(dir.path() / "Topics.xml"), "");
    EXPECT_EQ(ReadAll(dir.path() / "Topics.xml"), ReadAll(kData / "db" / "Topics.xml"))
        << "regenerate with: zembrik-datagen --demo-topics data/db/Topics.xml";
}

TEST(DemoFolder, EndpointIsWhatTheGeneratorWritesAndNamesAReservedHost)
{
    test::TempWorkDir dir;
    ASSERT_EQ(datagen::WriteDemoInternetConnections(dir.path() / "InternetConnections.xml"), "");
    const auto shipped = kData / "db" / "InternetConnections.xml";
    EXPECT_EQ(ReadAll(dir.path() / "InternetConnections.xml"), ReadAll(shipped))
        << "regenerate with: zembrik-datagen --demo-internet data/db/InternetConnections.xml";
    ServiceEndpoint endpoint;
    ListRegistry lists;
    EXPECT_EQ(ReadInternetConnections(shipped, endpoint, lists), 0);
    EXPECT_EQ(lists.CurrentInternetSettings, nullptr);
    EXPECT_EQ(endpoint.ServiceHost.utf8(), datagen::kDemoServiceHost);
    EXPECT_TRUE(endpoint.ServiceHost.utf8().ends_with(".invalid"));
    EXPECT_EQ(endpoint.ServicePath.utf8(), "qb/zembrik");
}

// Saves a picture of the window when ZEMBRIK_SCREENSHOT_DIR names a folder.
void Grab(QWidget& w, const std::string& name)
{
    const char* folder = std::getenv("ZEMBRIK_SCREENSHOT_DIR");
    if (folder != nullptr) w.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// Every shown text of a window, with its object name.
std::vector<std::pair<QString, QString>> ShownTexts(QWidget& w)
{
    std::vector<std::pair<QString, QString>> texts;
    for (QLabel* l : w.findChildren<QLabel*>())
        if (!l->isHidden() && l->pixmap().isNull()) texts.emplace_back(l->objectName(), l->text());
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        if (!b->isHidden() && !b->text().isNull() && b->objectName().endsWith(QStringLiteral("Btn")))
            texts.emplace_back(b->objectName(), b->text());
    return texts;
}

class DemoLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppDialogs(&dialogs);
        FreeDatabase(Lists());
        ClearUsers(Lists());
        UserSettings = UserSettingsRecord{};
        std::filesystem::copy(kData, dir.path(), std::filesystem::copy_options::recursive);
    }
    void TearDown() override
    {
        SetAppDialogs(nullptr);
        FreeDatabase(Lists());
        ClearUsers(Lists());
        InstallTextTables(nullptr);
        UserSettings = UserSettingsRecord{};
    }
    // The login dialog beside the main window, shown in language `lang`.
    static void ShowLogin(SplashScreenForm& form, MainWin& main, int lang)
    {
        form.setMainWin(&main);
        ASSERT_TRUE(form.FormShow());
        form.LangSelectChange(lang);
        form.show();
    }
    // The demo user's name and password typed and the login pressed.
    static void TypeAndLogIn(SplashScreenForm& form)
    {
        form.findChild<QLineEdit*>(QStringLiteral("UserName"))->setText(QStringLiteral("demo"));
        form.findChild<QLineEdit*>(QStringLiteral("PassWord"))
            ->setText(QString::fromStdU16String(std::u16string(datagen::kDemoPassword)));
        form.LoginBtnClick();
    }
    // Closes the window, keeping the copied database file as shipped.
    void Close(MainWin& main)
    {
        main.databaseLoaded = false;
        dialogs.answer(true);
        main.close();
        FreeDatabase(Lists());
        ClearUsers(Lists());
    }

    // The walk's two slips: Database → Load of the topic tree file, which is
    // refused, and the own roster loaded back from a sheet with a blank row,
    // which keeps every student. A database file loads, keeping a copy of
    // the one it replaces.
    void SlipsThatLoseNothing(MainWin& main, const std::string& code)
    {
        auto status = [&] { return main.statusBar1()->currentMessage(); };
        auto text = [](const UiTextRef& ref) { return QString::fromStdU16String(GetText(ref)); };
        auto path = [](const std::filesystem::path& p) { return QString::fromStdU16String(p.u16string()); };
        const std::string before = BuildDatabaseXml(Lists(), main.secrets, {});
        const auto topics = dir.path() / "db" / "Topics.xml";
        dialogs.chooseFile(path(topics));
        dialogs.answer(true);
        main.databaseMenu()->item("LoadDataBase")->trigger();
        EXPECT_EQ(BuildDatabaseXml(Lists(), main.secrets, {}), before) << code;
        EXPECT_EQ(status(), path(topics) + text(kNotDatabaseText)) << code;
        Grab(main, "walk_load_topics_" + code);

        const auto copy = dir.path() / "database_copy.xml";
        std::filesystem::copy_file(dir.path() / "db" / "ZembrikData.xml", copy,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove_all(dir.path() / "backup");
        std::filesystem::create_directories(dir.path() / "backup");
        dialogs.chooseFile(path(copy));
        dialogs.answer(true);
        main.databaseMenu()->item("LoadDataBase")->trigger();
        EXPECT_EQ(BuildDatabaseXml(Lists(), main.secrets, {}), before) << code;
        std::vector<std::filesystem::path> backups;
        for (const auto& e : std::filesystem::directory_iterator(dir.path() / "backup")) backups.push_back(e.path());
        ASSERT_EQ(backups.size(), 1U) << code;
        EXPECT_EQ(status(), path(copy) + text(kDatabaseLoadedText) + QLatin1Char(' ') + text(kLoadBackupWrittenText) +
                                QLatin1Char(' ') + path(backups[0]))
            << code;
        Grab(main, "walk_load_database_" + code);

        std::set<int> numbers;
        for (const Student* s = Lists().MyStudents.head; s != nullptr; s = s->next) numbers.insert(s->ZembrikID);
        const int teachers = Lists().MyTeachers.count;
        ASSERT_GT(numbers.size(), 20U);
        std::tm t{};
        t.tm_year = 126;
        const RosterExport exported = WriteRosterWorkbook(Lists(), LoadRosterTexts(), u"okulum", dir.path() / "log", t);
        ASSERT_TRUE(exported.written) << exported.error;
        // The blank row after the tenth student: the export's school row, a
        // row, the teacher titles and rows, a row, the student titles.
        const int blankAfter = 3 + teachers + 2 + 10;
        const auto gapped =
            test::EditedSheet(exported.path, dir.path() / "log" / ("okulum_" + code + ".xlsx"), blankAfter, 0, {});
        dialogs.chooseFile(path(gapped));
        dialogs.answer(true);
        main.ownSchoolLists().fileCommands().LoadSchoolInfoFromExcelBtnClick();
        std::set<int> after;
        for (const Student* s = Lists().MyStudents.head; s != nullptr; s = s->next) after.insert(s->ZembrikID);
        EXPECT_EQ(after, numbers) << code;
        EXPECT_EQ(Lists().MyTeachers.count, teachers) << code;
        EXPECT_TRUE(status().startsWith(path(gapped) + text(kExamFileLoadedText))) << status().toStdString();
        EXPECT_TRUE(status().endsWith(QString::number(blankAfter + 1) + QLatin1Char('.'))) << status().toStdString();
        QWidget* own = main.findChild<QWidget*>(QStringLiteral("MySchoolTab"));
        main.tabs()->setTabVisible(main.tabs()->indexOf(own), true);
        main.tabs()->setCurrentWidget(own);
        QCoreApplication::processEvents();
        Grab(main, "walk_roster_blank_row_" + code);
    }

    test::QtApp app;
    test::TempWorkDir dir;
    ScriptedDialogs dialogs;
};

TEST_F(DemoLogin, ShippedTextsFillBothWindowsAndTheDemoUserLogsInOffline)
{
    for (int lang = 0; lang < 2; ++lang) {
        const std::string code = lang == 0 ? "tr" : "en";
        SplashScreenForm form(dir.path(), nullptr, nullptr);
        MainWin main(dir.path());
        ShowLogin(form, main, lang);
        for (const auto& [name, text] : ShownTexts(form))
            EXPECT_FALSE(text.isEmpty()) << code << " " << name.toStdString();
        Grab(form, "login_" + code);

        TypeAndLogIn(form);
        ASSERT_EQ(form.session().LoggedIn, 1) << code;
        ASSERT_TRUE(main.isVisible());
        EXPECT_EQ(form.session().CurrentUser.UserType, 8);
        for (int i = 0; i < main.tabs()->count(); ++i)
            EXPECT_NE(main.tabs()->tabText(i), main.tabs()->widget(i)->objectName()) << code << " tab " << i;
        EXPECT_FALSE(main.grid("StudentList1")->model().text(1, 0).isEmpty());
        Grab(main, "main_" + code);

        // The demo topic tree is on its tab, every button with its text.
        QWidget* topics = main.findChild<QWidget*>(QStringLiteral("TopicsTab"));
        main.tabs()->setCurrentWidget(topics);
        const auto* trees = topics->findChild<QComboBox*>(QStringLiteral("TopicTreeListCombo"));
        ASSERT_EQ(trees->count(), 1) << code;
        EXPECT_TRUE(trees->itemText(0).startsWith(QStringLiteral("Örnek Konu Ağacı ["))) << code;
        EXPECT_EQ(topics->findChild<QTreeWidget*>(QStringLiteral("TopicTreeView"))->topLevelItemCount(), 4);
        for (const QPushButton* b : topics->findChildren<QPushButton*>())
            EXPECT_FALSE(b->text().isEmpty()) << code << " " << b->objectName().toStdString();
        // Units open, so the picture shows their topic counts.
        topics->findChild<QSlider*>(QStringLiteral("TopicShowLevel"))->setValue(3);
        QCoreApplication::processEvents();
        Grab(main, "topics_" + code);
        Close(main);
    }
}

// A Topics.xml whose topic id repeats: after the login the status bar names
// the copy of the file as it was and says what was merged, in the chosen
// language; the tree keeps every sub-topic.
TEST_F(DemoLogin, RepeatedTopicIdsAreToldOnTheStatusBar)
{
    const auto topics = dir.path() / "db" / "Topics.xml";
    std::ifstream in(topics);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    in.close();
    // "Rasyonel Sayılar" takes the id of "Tam Sayılar".
    const std::size_t six = text.find("<ID>6</ID>");
    ASSERT_NE(six, std::string::npos);
    text.replace(six, 10, "<ID>3</ID>");
    for (int lang = 0; lang < 2; ++lang) {
        const std::string code = lang == 0 ? "tr" : "en";
        std::ofstream(topics, std::ios::trunc) << text;
        SplashScreenForm form(dir.path(), nullptr, nullptr);
        MainWin main(dir.path());
        ShowLogin(form, main, lang);
        TypeAndLogIn(form);
        ASSERT_EQ(form.session().LoggedIn, 1) << code;
        const QString shown = main.statusBar1()->currentMessage();
        EXPECT_TRUE(shown.contains(QStringLiteral("Topics_repeated_ids_"))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(toQString(GetText(kTopicsRepeatedIdsKeptText)))) << shown.toStdString();
        // 59 of the 60 topics: the repeated one is merged, its sub-topics kept.
        EXPECT_EQ(CountTopicNodes(Lists().TopicTrees.head), 59) << code;
        QWidget* tab = main.findChild<QWidget*>(QStringLiteral("TopicsTab"));
        main.tabs()->setCurrentWidget(tab);
        tab->findChild<QSlider*>(QStringLiteral("TopicShowLevel"))->setValue(4);
        QCoreApplication::processEvents();
        EXPECT_EQ(main.statusBar1()->currentMessage(), shown) << code;
        Grab(main, "topics_repeated_ids_" + code);
        Close(main);
        for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "db"))
            if (entry.path().filename().string().starts_with("Topics_repeated_ids_"))
                std::filesystem::remove(entry.path());
    }
}

// On a desktop whose keyring works (and may already hold this
// installation's rights key), the shipped demo user, who carries no seal,
// still logs in: the demo folder's store was never sealed here. Its next
// save seals it, and from then on a record without a seal there is refused.
TEST_F(DemoLogin, TheDemoUserLogsInOnADesktopWithAWorkingKeyring)
{
    test::MemoryKeyring rightsKeyring;
    (void)LoadUserRightsKey(&rightsKeyring); // an earlier run made the key
    const auto users = dir.path() / "db" / "Users.xml";
    // Runs 0 and 1 log in; before run 2 the seal that run 0 made is taken off.
    for (int run = 0; run < 3; ++run) {
        if (run == 2) {
            std::ifstream in(users);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            const std::size_t seal = text.find("<Seal>");
            ASSERT_NE(seal, std::string::npos);
            text.erase(seal, text.find("</Seal>") + 7 - seal);
            std::ofstream(users, std::ios::trunc) << text;
        }
        SplashScreenForm form(dir.path(), nullptr, nullptr);
        form.setRightsKeyring(&rightsKeyring);
        MainWin main(dir.path());
        form.setMainWin(&main);
        ASSERT_TRUE(form.FormShow());
        form.show();
        TypeAndLogIn(form);
        EXPECT_EQ(form.session().LoggedIn, run < 2 ? 1 : 0) << "run " << run;
        if (run < 2) {
            EXPECT_EQ(form.session().CurrentUser.IsMasterUser, 1) << "run " << run;
        }
        // The first run's save seals the store under this installation's key.
        if (run == 0) {
            ASSERT_TRUE(SaveUsersXml(Lists(), users, DefaultStoreSecrets()));
        }
        Close(main);
    }
    SetUserRightsKey({});
}

// The README's demo walk: sheets of four pupils of 8-A for "Karma Deneme"
// (instance 1001, school 1), read on the Scanner tab, land on those pupils
// in the sitting selected when the run started (the exam's first when none
// is), all four in the same one, and show on the Reading tab; a sheet of an
// unknown school is named and counted; Qt's own texts follow the language.
TEST_F(DemoLogin, TheWalkReadsSheetsBackOntoTheirPupilsAndExam)
{
    // The sheet gives every section a field of 20: the exam's sections of
    // 12, 10 and 8 questions start at questions 1, 21 and 41. The answers
    // are booklet A's key, so the pupils' scores show they were read right.
    const std::string answers = "BAAEDCBABABB________ABEECBCACE__________DCCEDABA";
    const std::string stored = "BAAEDCBABABB"
                               "ABEECBCACE"
                               "DCCEDABA";
    const int numbers[] = {124, 125, 127, 128};
    enum class Walk { NoSitting, SecondSitting, UnknownSchool };
    for (int run = 0; run < 6; ++run) {
        const int lang = run / 3;
        const Walk walk = static_cast<Walk>(run % 3);
        const std::string code = lang == 0 ? "tr" : "en";
        const std::string name = std::string(walk == Walk::NoSitting       ? "no_sitting"
                                             : walk == Walk::SecondSitting ? "second_sitting"
                                                                           : "unknown_school") +
                                 "_" + code;
        SCOPED_TRACE(name);
        std::filesystem::remove_all(dir.path() / "db" / "ZembrikData.xml");
        std::filesystem::copy_file(kData / "db" / "ZembrikData.xml", dir.path() / "db" / "ZembrikData.xml");
        // The roster load of the last round moved every user to the own school.
        std::filesystem::copy_file(kData / "db" / "Users.xml", dir.path() / "db" / "Users.xml",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove_all(dir.path() / "scanned");
        std::filesystem::create_directories(dir.path() / "scanned");
        for (int n : numbers) {
            // The last pupil's sheet names a school the database does not hold.
            const int school = walk == Walk::UnknownSchool && n == numbers[3] ? 9 : 1;
            sheetgen::ScanRequest scan;
            scan.marks.answers = answers;
            scan.marks.student = std::to_string(n);
            scan.marks.booklet = 'A';
            scan.marks.instanceId = 1001;
            scan.dpi = 150;
            scan.seed = static_cast<std::uint64_t>(n);
            scan.degradations.noiseSigma = 3.0;
            scan.qrText = sheetgen::sheet::codeString(school, 1001, sheetgen::sheet::kTemplateId, n, 0);
            sheetgen::writeScan(dir.path() / "scanned" / ("demo_" + std::to_string(n) + ".jpg"), scan);
            // The sheet generator's default output, which the tab passes over and says so.
            if (n == numbers[0]) sheetgen::writeScan(dir.path() / "scanned" / "demo_extra.png", scan);
        }

        SplashScreenForm form(dir.path(), nullptr, nullptr);
        MainWin main(dir.path());
        ShowLogin(form, main, lang);
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"),
                  lang == 0 ? QStringLiteral("&Evet") : QStringLiteral("&Yes"));
        TypeAndLogIn(form);
        ASSERT_EQ(form.session().LoggedIn, 1) << code;
        main.resize(1280, 900);
        SlipsThatLoseNothing(main, code);

        Exam* exam = FindExamByInstanceId(Lists(), 1001);
        ASSERT_NE(exam, nullptr);
        EXPECT_EQ(exam->Info.utf8(), "Karma Deneme");
        ASSERT_EQ(exam->instances.count, 2);
        CatalogueLists& lists = main.catalogueLists();
        ExamInstance* sitting = exam->instances.head;
        if (walk != Walk::NoSitting) {
            // The teacher picks the exam's row and then its second sitting.
            sitting = exam->instances.tail;
            main.state.current.CurrentInstance = sitting;
            for (std::size_t r = 0; r < lists.examRows().size(); ++r)
                if (lists.examRows()[r].id == exam->EID) lists.ExamListGridSelectCell(static_cast<int>(r) + 1);
            ASSERT_EQ(main.state.current.CurrentInstance, sitting);
        } else {
            ASSERT_EQ(main.state.current.CurrentExam, nullptr);
        }
        ExamInstance* other = sitting == exam->instances.head ? exam->instances.tail : exam->instances.head;
        // What the other sitting holds for the pupils stays as it is.
        std::vector<std::pair<const Scan*, std::string>> before;
        for (int n : numbers) {
            const Scan* kept = FindScan(other, FindStudentByNumber(Lists(), n, 1)->SID);
            before.emplace_back(kept, kept != nullptr ? kept->Answers.utf8() : std::string());
        }

        ScannerReading& reading = main.scanner().tab->reading();
        reading.StartBtnClick();
        QElapsedTimer clock;
        clock.start();
        while ((!reading.FolderReadingStopped || reading.ScannerThread) && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(reading.FolderReadingStopped) << code;
        const int readable = walk == Walk::UnknownSchool ? 3 : 4;
        for (int i = 0; i < 4; ++i) {
            const int n = numbers[i];
            const Student* pupil = FindStudentByNumber(Lists(), n, 1);
            ASSERT_NE(pupil, nullptr) << n;
            const Scan* kept = FindScan(other, pupil->SID);
            EXPECT_EQ(kept, before[static_cast<std::size_t>(i)].first) << n;
            if (kept != nullptr) {
                EXPECT_EQ(kept->Answers.utf8(), before[static_cast<std::size_t>(i)].second) << n;
            }
            if (i >= readable) continue;
            // Into the sitting of the run, every sheet.
            const Scan* sheet = FindScan(sitting, pupil->SID);
            ASSERT_NE(sheet, nullptr) << code << " " << n;
            EXPECT_EQ(sheet->Set, 1) << n;
            // The fill-in item at question 3 keeps its own answer.
            std::string read = sheet->Answers.utf8();
            std::string wanted = stored;
            read[2] = wanted[2] = '.';
            EXPECT_EQ(read, wanted) << code << " " << n;
        }
        // Every line of the run stays on the tab: the four result lines.
        int lines = 0;
        for (const std::u16string& line : reading.tab.memo) lines += line.starts_with(u"A40");
        std::string memo;
        for (const std::u16string& line : reading.tab.memo)
            memo += QString::fromStdU16String(line).toStdString() + "\n";
        EXPECT_EQ(lines, 4) << memo;
        // The Reading tab shows the sitting the sheets went to.
        EXPECT_EQ(main.state.current.CurrentInstance, sitting);
        if (walk == Walk::UnknownSchool) {
            EXPECT_EQ(reading.tab.memo.back(), lang == 0
                                                   ? u"demo_128.jpg: okul bulunamadı, form kaydedilmedi."
                                                   : u"demo_128.jpg: school not found, the sheet was not stored.");
            EXPECT_NE(reading.tab.progress.find(lang == 0 ? ", kaydedilmeyen: 1" : ", not stored: 1"),
                      std::string::npos)
                << reading.tab.progress;
        } else {
            EXPECT_NE(reading.tab.memo.back().find(u"0128"), std::u16string::npos);
        }
        EXPECT_TRUE(reading.tab.progress.ends_with(lang == 0 ? ", atlanan (.jpg/.jpeg değil): 1"
                                                             : ", passed over (not .jpg/.jpeg): 1"))
            << reading.tab.progress;

        // The Reading tab lists the middle school's pupils with their scores.
        main.tabs()->setCurrentWidget(main.findChild<QWidget*>(QStringLiteral("ScansTab")));
        lists.SchoolSelect->setCurrentIndex(1);
        lists.SchoolSelectChange();
        QCoreApplication::processEvents();
        for (int n : {numbers[0], numbers[1], numbers[2]}) {
            bool listed = false;
            for (const ListRow& row : lists.studentRows()) listed |= row.id == FindStudentByNumber(Lists(), n, 1)->SID;
            EXPECT_TRUE(listed) << code << " " << n;
        }
        Grab(main, "walk_reading_" + name);
        main.tabs()->setCurrentWidget(main.findChild<QWidget*>(QStringLiteral("ScannersTab")));
        QCoreApplication::processEvents();
        Grab(main, "walk_scanner_" + name);
        if (walk != Walk::NoSitting) {
            Close(main);
            continue;
        }
        main.tabs()->setCurrentWidget(main.findChild<QWidget*>(QStringLiteral("ReportsTab")));
        ReportsController& reports = main.reports();
        reports.ReportTimerTimer();
        QCoreApplication::processEvents();
        Grab(main, "walk_reports_" + code);

        // The class score list of the pupils' class names each of them.
        const Student* first = FindStudentByNumber(Lists(), numbers[0], 1);
        ASSERT_TRUE(QueueReport(reports.spine, [&](ReportRequest& r) {
            r.Kind = 4;
            r.ExamID = exam->EID;
            r.InstanceID = sitting->InstanceID;
            r.MyExamID = 0;
            r.SchoolSel = first->ScID;
            r.ClassSel = first->CID;
        })) << code;
        reports.ReportTimerTimer();
        QCoreApplication::processEvents();
        std::u16string shown;
        for (const ReportFrame* frame : reports.ItemAnalysisReport->frames()) {
            for (const FrameItem& item : frame->model().items) shown += item.caption + u'\n';
            for (const GridModel& grid : frame->model().grids)
                for (int row = 0; row < grid.rowCount(); ++row)
                    for (int col = 0; col < grid.colCount(); ++col) (shown += grid.text(col, row)) += u'\n';
        }
        for (int n : numbers) {
            const Student* pupil = FindStudentByNumber(Lists(), n, 1);
            EXPECT_NE(shown.find(pupil->Name.str()), std::u16string::npos) << code << " " << n;
            EXPECT_NE(shown.find(pupil->Last.str()), std::u16string::npos) << code << " " << n;
        }
        Grab(main, "walk_class_scores_" + code);
        Close(main);
    }
}

// The walk's pupils as a teacher follows one of them: in either sitting of
// "Karma Deneme", the pupil's score on the Reading tab is the score of his
// class list row, of his report card's table and the last bar of its chart,
// and of his exam summary's row for that sitting (which carries that
// sitting's own date). The grade-level exam, which has no course weights,
// shows the Reading tab's score in the summary, not 0 ranked first.
TEST_F(DemoLogin, ThePupilShowsOneScoreOnEveryScreen)
{
    // A shown figure as a number (either decimal sign); NaN for anything else.
    const auto number = [](std::u16string_view text) {
        std::string s = Utf16ToUtf8(std::u16string(text));
        std::replace(s.begin(), s.end(), ',', '.');
        const std::size_t at = s.find_first_not_of(' ');
        if (at == std::string::npos) return std::nan("");
        double v = 0;
        const auto [end, ec] = std::from_chars(s.data() + at, s.data() + s.size(), v);
        return ec == std::errc() ? v : std::nan("");
    };
    for (int lang = 0; lang < 2; ++lang) {
        const std::string code = lang == 0 ? "tr" : "en";
        SplashScreenForm form(dir.path(), nullptr, nullptr);
        MainWin main(dir.path());
        ShowLogin(form, main, lang);
        TypeAndLogIn(form);
        ASSERT_EQ(form.session().LoggedIn, 1) << code;
        main.resize(1280, 900);
        CatalogueLists& lists = main.catalogueLists();
        ReportsController& reports = main.reports();

        // The Reading tab's score of a pupil in a sitting (row `sittingRow`) of an exam.
        const auto readingScore = [&](const Exam* exam, int sittingRow, const Student* pupil) -> std::u16string {
            for (std::size_t r = 0; r < lists.examRows().size(); ++r)
                if (lists.examRows()[r].id == exam->EID) lists.ExamListGridSelectCell(static_cast<int>(r) + 1);
            lists.InstanceListGridSelectCell(sittingRow);
            main.tabs()->setCurrentWidget(main.findChild<QWidget*>(QStringLiteral("ScansTab")));
            for (int i = 1; i < lists.SchoolSelect->count(); ++i) {
                lists.SchoolSelect->setCurrentIndex(i);
                lists.SchoolSelectChange();
                QCoreApplication::processEvents();
                for (const ListRow& row : lists.studentRows())
                    if (row.id == pupil->SID) return row.cells[10].toStdU16String();
            }
            return {};
        };
        // The frames of a report asked for as a click would.
        const auto show = [&](auto fill) {
            main.tabs()->setCurrentWidget(main.findChild<QWidget*>(QStringLiteral("ReportsTab")));
            // A report the lists' clicks asked for goes first.
            reports.ReportTimerTimer();
            QCoreApplication::processEvents();
            EXPECT_TRUE(QueueReport(reports.spine, fill));
            reports.ReportTimerTimer();
            QCoreApplication::processEvents();
            std::vector<FrameModel> frames;
            for (const ReportFrame* frame : reports.ItemAnalysisReport->frames()) frames.push_back(frame->model());
            return frames;
        };

        Exam* exam = FindExamByInstanceId(Lists(), 1001);
        ASSERT_NE(exam, nullptr);
        ASSERT_EQ(exam->instances.count, 2);
        const Student* pupil = FindStudentByNumber(Lists(), 124, 1);
        ASSERT_NE(pupil, nullptr);
        std::vector<std::u16string> dates;
        for (int sittingRow = 1; sittingRow <= 2; ++sittingRow) {
            SCOPED_TRACE(code + " sitting " + std::to_string(sittingRow));
            const std::u16string reading = readingScore(exam, sittingRow, pupil);
            ExamInstance* sitting = main.state.current.CurrentInstance;
            ASSERT_NE(sitting, nullptr);
            ASSERT_NE(FindScan(sitting, pupil->SID), nullptr);
            ASSERT_FALSE(reading.empty());
            const double score = number(reading);
            Grab(main, "one_score_reading_" + code + "_" + std::to_string(sittingRow));

            const auto request = [&](ReportRequest& r, int kind) {
                r.Kind = kind;
                r.ExamID = exam->EID;
                r.InstanceID = sitting->InstanceID;
                r.MyExamID = 0;
                r.SchoolSel = pupil->ScID;
                r.ClassSel = pupil->CID;
                r.StudentSel = kind == 4 ? 0 : pupil->SID;
            };
            bool listed = false;
            for (const FrameModel& m : show([&](ReportRequest& r) { request(r, 4); }))
                if (m.className == "TScoresFrame" && m.fields.StudentId == pupil->SID) {
                    listed = true;
                    EXPECT_NEAR(number(m.grid("ScoresGrid")->text(0, 0)), score, 0.0005);
                }
            EXPECT_TRUE(listed);
            Grab(main, "one_score_class_list_" + code + "_" + std::to_string(sittingRow));

            bool carded = false;
            int chartTop = 0;
            for (const FrameModel& m : show([&](ReportRequest& r) { request(r, 3); })) {
                if (m.className != "TShowResultsSectionedFrm") continue;
                carded = true;
                const GridModel& items = *m.grid("ItemBreakDownGrid");
                bool inTable = false;
                for (int row = 0; row < items.rowCount(); ++row)
                    for (int col = 0; col < items.colCount(); ++col) {
                        const std::u16string text(items.text(col, row));
                        inTable |= !text.empty() && text.find(u'.') != std::u16string::npos &&
                                   std::abs(number(text) - score) < 0.0005;
                    }
                EXPECT_TRUE(inTable);
                for (const ChartModel& chart : m.charts) chartTop = m.y + chart.y;
                for (const ChartModel& chart : m.charts)
                    for (const ChartSeries& series : chart.series)
                        if (series.name == "Series3") {
                            ASSERT_FALSE(series.points.empty());
                            EXPECT_EQ(series.points.back().value, std::trunc(score + 0.5));
                        }
            }
            EXPECT_TRUE(carded);
            Grab(main, "one_score_card_" + code + "_" + std::to_string(sittingRow));
            // Down to the table's score row and the chart under it.
            QScrollBar* down = reports.ItemAnalysisReport->verticalScrollBar();
            down->setValue(std::max(0, chartTop - 520));
            QCoreApplication::processEvents();
            Grab(main, "one_score_card_chart_" + code + "_" + std::to_string(sittingRow));

            bool summarised = false;
            for (const FrameModel& m : show([&](ReportRequest& r) { request(r, 7); }))
                if (m.className == "TStudentExamSummaryFrame" && m.fields.ExamId == exam->EID &&
                    m.fields.InstanceId == sitting->InstanceID) {
                    summarised = true;
                    EXPECT_NEAR(number(m.item("Score")->caption), score, 0.005);
                    dates.push_back(m.item("ExamDate")->caption);
                }
            EXPECT_TRUE(summarised);
            Grab(main, "one_score_summary_" + code + "_" + std::to_string(sittingRow));
        }
        ASSERT_EQ(dates.size(), 2u);
        EXPECT_NE(dates[0], dates[1]) << "each sitting's row carries its own date";

        // The grade-level exam: the summary shows the Reading tab's score.
        Exam* level = nullptr;
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
            if (e->Evaluation == 12) level = e;
        ASSERT_NE(level, nullptr);
        ExamInstance* levelSitting = level->instances.head;
        ASSERT_NE(levelSitting, nullptr);
        std::set<std::u16string> ranks;
        int checked = 0;
        for (const Scan* sheet = levelSitting->scans.head; sheet != nullptr && checked < 3; sheet = sheet->next) {
            const Student* taker = FindStudent(Lists(), sheet->SID);
            if (taker == nullptr) continue;
            const std::u16string reading = readingScore(level, 1, taker);
            if (reading.empty()) continue;
            for (const FrameModel& m : show([&](ReportRequest& r) {
                     r.Kind = 7;
                     r.StudentSel = taker->SID;
                 }))
                if (m.className == "TStudentExamSummaryFrame" && m.fields.ExamId == level->EID) {
                    EXPECT_NEAR(number(m.item("Score")->caption), number(reading), 0.005) << code;
                    ranks.insert(m.item("ClassOrder")->caption + u"/" + m.item("SchoolOrder")->caption);
                    ++checked;
                }
            if (checked == 1) Grab(main, "one_score_level_summary_" + code);
        }
        EXPECT_EQ(checked, 3) << code;
        EXPECT_GT(ranks.size(), 1u) << code << ": not everyone ranked first";

        // "Ders Tarama Fen" has one section of 25 questions, the sheet fields
        // of 20: its questions 21-25 sit in the next field, which no other
        // section claims, and are read from there, without a word of a cut.
        Exam* scan = nullptr;
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
            if (e->Info.utf8() == "Ders Tarama Fen") scan = e;
        ASSERT_NE(scan, nullptr);
        ASSERT_EQ(scan->sections.head->NumQS, 25);
        const Scan* had = scan->instances.head != nullptr ? scan->instances.head->scans.head : nullptr;
        ASSERT_NE(had, nullptr);
        const Student* scanned = FindStudent(Lists(), had->SID);
        ASSERT_NE(scanned, nullptr);
        std::filesystem::remove_all(dir.path() / "scanned");
        std::filesystem::create_directories(dir.path() / "scanned");
        const std::string marks = "ABCDEABCDEABCDEABCDEEDCBA";
        sheetgen::ScanRequest page;
        page.marks.answers = marks;
        page.marks.student = std::to_string(scanned->ZembrikID);
        page.marks.booklet = 'A';
        page.marks.instanceId = scan->IID;
        page.dpi = 150;
        page.qrText =
            sheetgen::sheet::codeString(scanned->ScID, scan->IID, sheetgen::sheet::kTemplateId, scanned->ZembrikID, 0);
        sheetgen::writeScan(dir.path() / "scanned" / "fen.jpg", page);
        main.tabs()->setCurrentWidget(main.findChild<QWidget*>(QStringLiteral("ScannersTab")));
        ScannerReading& reading = main.scanner().tab->reading();
        reading.StartBtnClick();
        QElapsedTimer clock;
        clock.start();
        while ((!reading.FolderReadingStopped || reading.ScannerThread) && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const Scan* read = FindScan(scan->instances.head, scanned->SID);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Answers.utf8().substr(0, 25), marks) << code;
        const std::u16string cut = GetText("NoForm", "ScannerFieldTexts", 0);
        ASSERT_FALSE(cut.empty());
        const std::u16string said = cut.substr(0, cut.find(u'%'));
        for (const std::u16string& line : reading.tab.memo) EXPECT_FALSE(line.starts_with(said)) << code;
        Grab(main, "one_score_scanner_long_section_" + code);
        Close(main);
    }
}

} // namespace
} // namespace zembrik
