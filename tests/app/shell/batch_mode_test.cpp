/*
 * Checks the command-line run from reading the switches to the exit code, mostly by calling
 * RunBatch in-process on a temporary work folder and then comparing console text, run log, exit
 * code and the files left behind. The BatchRun fixture supplies that folder, a fake login service
 * and helpers that build users, settings and scans. A test first lays out its files, then runs,
 * and reads the results last. The user list, the run log and the text tables are shared by the
 * whole process, so the tests empty, close or reset them between runs. Two tests use loopback
 * services over HTTP instead of relying on the fake alone.
 */
#include "shell/batch_args.h"
#include "shell/batch_mode.h"

#include "platform/http_client.h"
#include "support/loopback_service.h"
#include "web/service_endpoint.h"

#include "shell_test_support.h"
#include "support/temp_dir.h"

#include "model/run_log.h"
#include "model/settings_files.h"
#include "model/ui_text_tables.h"
#include "model/user_store.h"
#include "sheetgen/scan_folder.h"
#include "sheetgen/scan_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace zembrik {
namespace {

TEST(BatchSwitches, LaterSwitchWinsAndTheLastArgumentIsOnlyAValue)
{
    // Expected texts are what ReadBatchSwitches returns, and check is what CheckBatchArgs then
    // makes of them. Reading does not judge: the 40-character user comes back whole and only the
    // check calls it TooLong. In "switch last" the closing -d has nothing after it, so folder
    // stays empty and the check gives Missing, although the line has as many words as a complete
    // one.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::u16string user, password, folder;
        BatchArgsCheck check;
    } cases[] = {
        {"all three", {"Z", "-u", "ali", "-p", "pw", "-d", "/in"}, u"ali", u"pw", u"/in", BatchArgsCheck::Ok},
        {"repeated user",
         {"Z", "-u", "a", "-p", "pw", "-d", "/in", "-u", "b"},
         u"b",
         u"pw",
         u"/in",
         BatchArgsCheck::Ok},
        {"no folder", {"Z", "-u", "a", "-p", "pw"}, u"a", u"pw", u"", BatchArgsCheck::Missing},
        {"switch last", {"Z", "-u", "a", "-p", "pw", "x", "-d"}, u"a", u"pw", u"", BatchArgsCheck::Missing},
        {"other words ignored",
         {"Z", "x", "-u", "a", "y", "-p", "pw", "-d", "f"},
         u"a",
         u"pw",
         u"f",
         BatchArgsCheck::Ok},
        {"user too long",
         {"Z", "-u", std::string(40, 'a'), "-p", "pw", "-d", "f"},
         std::u16string(40, u'a'),
         u"pw",
         u"f",
         BatchArgsCheck::TooLong},
    };
    for (const Case& c : cases) {
        BatchArgs a = ReadBatchSwitches(c.args);
        EXPECT_EQ(a.user, c.user) << c.name;
        EXPECT_EQ(a.password, c.password) << c.name;
        EXPECT_EQ(a.folder, c.folder) << c.name;
        EXPECT_EQ(CheckBatchArgs(a), c.check) << c.name;
    }
    // The count includes the program's own name, as argc does, so 3 means two arguments and 4 is
    // the smallest count taken as a batch run.
    EXPECT_FALSE(IsBatchCommandLine(3)) << "two arguments start the program";
    EXPECT_TRUE(IsBatchCommandLine(4));
}

// Holds what a run needs around it. The user list behind Lists() outlives a single test, so it is
// emptied both before and after each one; otherwise a user cached by one test could log in offline
// in the next.
class BatchRun : public ::testing::Test {
protected:
    void SetUp() override { ClearUsers(Lists()); }
    void TearDown() override
    {
        // The log is closed here because the fixture's members, the work folder among them, are
        // destroyed only after TearDown.
        CloseRunLog();
        ClearUsers(Lists());
    }

    // Caches a user in Users.xml of the working folder.
    void CacheUser(int scanner, int advanced, int days)
    {
        // The login time is fixed and days sets how long the cached login holds from it: with 1
        // the offline login is refused as expired, with 36500, about a hundred years, it is
        // accepted.
        test::AddCachedUser(u"ali", u"pw", 1'700'000'000, days, scanner, advanced);
        std::filesystem::create_directories(dir.path() / "db");
        UserStoreOptions o;
        o.hashIterations = test::kFastIterations;
        ASSERT_TRUE(SaveUsersXml(Lists(), dir.path() / "db" / "Users.xml", DefaultStoreSecrets(), o));
        // The user must now exist only in the file. Left in memory, he could let a run log in
        // without ever loading Users.xml.
        ClearUsers(Lists());
    }

    // Runs the batch once and replaces out with that run's console text. The arguments are taken
    // by value because RunBatch writes into them when it blanks the password, and the caller's
    // list must not change.
    int Run(std::vector<std::string> args, std::string& out)
    {
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        // The pointers lead into the strings of args, so args must stay alive and unresized until
        // RunBatch returns. The closing null pointer follows main's convention and is not part of
        // the count passed as argc.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        BatchEnvironment env;
        env.workFolder = dir.path();
        // The fake transport answers the login, so the host is never looked up; names under
        // .invalid are reserved and resolve nowhere.
        env.transport = service.transport();
        env.serviceHost = u"svc.invalid";
        env.servicePath = u"login";
        std::ostringstream o;
        const int code = RunBatch(static_cast<int>(args.size()), argv.data(), o, env);
        out = o.str();
        // Read back after the run, from the same memory RunBatch was given. Index 4 is the
        // password only when the arguments start as program, -u, user, -p, password; a test that
        // orders them otherwise would look at the wrong word.
        passwordSeen = args.size() > 4 ? args[4] : "";
        return code;
    }

    // A cached scanner user who chose English, with the layouts and the
    // language files the reading needs.
    void PrepareReadingInEnglish() { PrepareReading("en"); }
    void PrepareReading(const char* language)
    {
        const std::filesystem::path data = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data";
        // Must come before the copying, since it creates the db folder that copy_file needs.
        // copy_file also throws when the target exists, so this helper can be called once per work
        // folder.
        CacheUser(1, 1, 36500);
        for (const char* name : {"Language_tr.xml", "Language_en.xml", "GenericTemplatesData.xml"})
            std::filesystem::copy_file(data / "db" / name, dir.path() / "db" / name);
        std::filesystem::create_directories(dir.path() / "templates");
        std::filesystem::copy_file(data / "templates" / "templeyt.tmt", dir.path() / "templates" / "templeyt.tmt");
        UserSettingsRecord settings;
        settings.DefaultLanguage.setUtf8(language);
        ASSERT_TRUE(SaveSettings(settings, dir.path() / "db" / "Settings.xml", nullptr));
    }

    // `count` readable generated scans in `folder`.
    static void WriteScans(const std::filesystem::path& folder, int count)
    {
        sheetgen::FolderRequest request;
        request.count = count;
        // No rejects are mixed in, so the number of .jpg files in the folder equals count and the
        // tests can reckon with it.
        request.rejects = 0;
        request.jpeg = true;
        request.dpi = 150;
        sheetgen::writeScanFolder(folder, request);
    }

    // Returns the whole log as it stands on disk, with the entries of every run so far. A log that
    // does not exist gives an empty string.
    std::string RunLog() const
    {
        std::ifstream in(dir.path() / kRunLogName);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The run log's entries, without their time stamps and run headers.
    std::vector<std::string> RunLogEntries() const
    {
        std::vector<std::string> entries;
        std::istringstream in(RunLog());
        for (std::string line; std::getline(in, line);) {
            // The text begins three characters after the start of the first " : ", so "stamp : a :
            // b" gives "a : b". Lines without the separator and run headers are left out.
            const std::size_t at = line.find(" : ");
            if (at == std::string::npos || line.find(kRunLogHeader) != std::string::npos) continue;
            entries.push_back(line.substr(at + 3));
        }
        return entries;
    }

    test::TempWorkDir dir;
    test::FakeService service;
    // What stood in the password's place in the argument list after the latest Run.
    std::string passwordSeen;
};

TEST_F(BatchRun, EachLoginOutcomeGivesItsLinesAndExitCode)
{
    // A row sets the service's answer and the cached user, and names the code and the last console
    // line they must lead to. A clear refusal counts even when a valid cached user exists, while
    // an unreachable service or an unreadable reply falls back to the cache. Either way the
    // advanced right is needed as well.
    struct Case {
        const char* name;
        bool reachable;
        std::string reply;
        int cachedScanner, cachedAdvanced, cachedDays; // -1: no cached user
        int exitCode;
        const char* lastLine;
    } cases[] = {
        {"accepted online", true, test::AcceptedReply(), -1, 0, 0, kBatchNoImage, "No image found !!! exiting\n"},
        {"online without advanced right", true, test::AcceptedReply(1, 0), -1, 0, 0, kBatchLoginFailed,
         "Login failed !!!, exiting\n"},
        {"refused", true, "<ZembrikSession><Result>0</Result></ZembrikSession>", 1, 1, 36500, kBatchLoginFailed,
         "Login failed !!!, exiting\n"},
        {"offline advanced scanner user", false, "", 1, 1, 36500, kBatchNoImage, "No image found !!! exiting\n"},
        {"offline without advanced right", false, "", 1, 0, 36500, kBatchLoginFailed, "Login failed !!!, exiting\n"},
        {"offline expired", false, "", 1, 1, 1, kBatchLoginFailed, "Login failed !!!, exiting\n"},
        {"undecipherable reply falls back offline", true, "not xml", 1, 1, 36500, kBatchNoImage,
         "No image found !!! exiting\n"},
    };
    for (const Case& c : cases) {
        // Removing db and emptying the list takes away the previous row's user from disk and from
        // memory. CacheUser has to follow both steps, or its file would be deleted again.
        std::filesystem::remove_all(dir.path() / "db");
        // Each case reads its own run's log.
        std::filesystem::remove(dir.path() / kRunLogName);
        ClearUsers(Lists());
        if (c.cachedScanner >= 0) CacheUser(c.cachedScanner, c.cachedAdvanced, c.cachedDays);
        // The folder is left empty on purpose: a run that gets past the login then ends with
        // kBatchNoImage, which makes that code the sign of a successful login without any sheet
        // being read.
        std::filesystem::create_directories(dir.path() / "in");
        service.reachable = c.reachable;
        service.xml = c.reply;
        std::string out;
        EXPECT_EQ(Run({"Zembrik", "-u", "ali", "-p", "pw", "-d", "in"}, out), c.exitCode) << c.name;
        // rfind with position 0 can match only at the very start, so this asks whether the output
        // begins with the text.
        EXPECT_EQ(out.rfind("Starting processing command ... \n", 0), 0u) << c.name << ": " << out;
        EXPECT_TRUE(out.ends_with(c.lastLine)) << c.name << ": " << out;
        const std::string log = RunLog();
        EXPECT_NE(log.find("Starting processing command ..."), std::string::npos) << c.name;
        EXPECT_EQ(log.find("Login Successful ...") != std::string::npos, c.exitCode == kBatchNoImage) << c.name;
        // The blanking keeps the length: the two characters of "pw" become "xx".
        EXPECT_EQ(passwordSeen, "xx") << "the password is blanked in the argument list";
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "db" / "Settings.xml")) << c.name;
    }
    // The URLs pile up over all rows, so the first belongs to "accepted online". The assertion
    // guards front(), which needs a non-empty list.
    ASSERT_FALSE(service.urls.empty());
    EXPECT_EQ(service.urls.front().find("pw"), std::string::npos) << "never a clear password in the URL";
    EXPECT_NE(service.urls.front().find("cmd=login&params="), std::string::npos);
}

TEST_F(BatchRun, ReadsTheFolderAndPrintsProgress)
{
    const std::filesystem::path data = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data";
    std::filesystem::create_directories(dir.path() / "templates");
    std::filesystem::copy_file(data / "templates" / "templeyt.tmt", dir.path() / "templates" / "templeyt.tmt");
    // Creates db, so it has to precede the copy into that folder. No language file or settings are
    // put there, and the lines expected below are the English ones.
    CacheUser(1, 1, 36500);
    std::filesystem::copy_file(data / "db" / "GenericTemplatesData.xml",
                               dir.path() / "db" / "GenericTemplatesData.xml");
    sheetgen::FolderRequest request;
    request.count = 3;
    request.rejects = 3; // one of them a .jpg that is no picture
    request.jpeg = true;
    request.dpi = 150;
    sheetgen::writeScanFolder(dir.path() / "in", request);
    service.reachable = false;
    std::string out;
    // The .jpg that is no picture was set aside by the size limit.
    EXPECT_EQ(Run({"Zembrik", "-u", "ali", "-p", "pw", "-d", "in"}, out), kBatchScansLeft) << out;
    // Four files are counted, so one done is 1/4 = 25.0 percent and three are 3/4 = 75.0 percent.
    // The expected time stops before its last digit, which leaves any estimate under ten seconds
    // acceptable.
    EXPECT_NE(out.find("Login Successful ... \nStarting image processing 4 files found \n"), std::string::npos) << out;
    EXPECT_NE(out.find("Processed so far 1 files - (25.0 percent)"), std::string::npos) << out;
    EXPECT_NE(out.find("Processed so far 3 files - (75.0 percent), approx. 00:00:0"), std::string::npos) << out;
    // A progress text ends in a carriage return so that the next can overwrite it on the console;
    // the line feed after the last one keeps it from being overwritten by the closing line.
    EXPECT_TRUE(out.ends_with(" left\r\nFinished image processing, exiting ... \n")) << out;
    const std::string log = RunLog();
    EXPECT_NE(log.find("Starting image processing 4 files found"), std::string::npos);
    EXPECT_NE(log.find("Processed so far 3 files"), std::string::npos);
    EXPECT_NE(log.find("Finished image processing, exiting ..."), std::string::npos);
    // The job's lines went into the record it started in the folder.
    int records = 0;
    // Adds one for each name with the record's prefix, so a second record started by the same run
    // would fail the test.
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "in"))
        records += e.path().filename().string().starts_with("TaramaSonucu_2");
    EXPECT_EQ(records, 1);
}

// Batch lines speak the language the user chose at the last login, the
// engine's note in the result file is UTF-8 as the program's lines are, and
// every run's lines stay in the run log under a header of their own.
TEST_F(BatchRun, LinesInTheUsersLanguageAndEveryRunInTheLog)
{
    PrepareReadingInEnglish();
    std::filesystem::create_directories(dir.path() / "in");
    // The two files are turned away for different reasons: page.png by its extension, so it stays
    // where it is, and fake.jpg by its 100 bytes, so it moves to junk. Nothing is left to read,
    // yet the run ends with kBatchScansLeft.
    std::ofstream(dir.path() / "in" / "page.png") << "png";
    std::ofstream(dir.path() / "in" / "fake.jpg") << std::string(100, 'x');
    service.reachable = false;
    std::string out;
    EXPECT_EQ(Run({"Zembrik", "-u", "ali", "-p", "pw", "-d", "in"}, out), kBatchScansLeft) << out;
    // The run installs the user's text tables for the whole process. Taking them out again keeps
    // this language from reaching later tests.
    InstallTextTables(nullptr);
    EXPECT_NE(out.find("1 files in the folder were passed over, for only .jpg and .jpeg scans are read: page.png\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("fake.jpg was set aside in the junk folder unread: at 100 bytes it is under the size limit of "
                       "110 KiB"),
              std::string::npos)
        << out;
    std::string record;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "in"))
        if (e.path().filename().string().starts_with("TaramaSonucu_2")) {
            // Opened as binary so that the UTF-8 bytes are compared exactly as they were written.
            std::ifstream in(e.path(), std::ios::binary);
            record.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    // The comparison covers the whole file: page.png leaves no line in it, and the note is in
    // Turkish although the console spoke English.
    EXPECT_EQ(record, "# junk/fake.jpg: 100 bayt, boyut s\u0131n\u0131r\u0131 110 KiB (scannerFileK) alt\u0131nda; "
                      "okunmad\u0131\n");
    // Every line of the console, in the run log once, in its order.
    std::vector<std::string> printed;
    // Splits at carriage returns as well as line feeds, because progress texts end in the former.
    // A "\r\n" pair gives an empty piece, which is dropped, and spaces at both ends are cut: "  ab
    // " has its first letter at 2 and its last at 3, so 3 - 2 + 1 = 2 characters are kept.
    for (std::size_t at = 0; at < out.size();) {
        std::size_t end = out.find_first_of("\r\n", at);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(at, end - at);
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos) printed.push_back(line.substr(first, line.find_last_not_of(' ') - first + 1));
        at = end + 1;
    }
    EXPECT_EQ(RunLogEntries(), printed) << RunLog();

    const std::string firstRun = RunLog();
    // Nothing was put back: fake.jpg now lies in junk and page.png is no scan, so the same command
    // finds no image.
    EXPECT_EQ(Run({"Zembrik", "-u", "ali", "-p", "pw", "-d", "in"}, out), kBatchNoImage) << out;
    InstallTextTables(nullptr);
    const std::string both = RunLog();
    // The first run's text must still open the log unchanged, which shows that the second run
    // appended. The search for its last line starts behind that text, so an older entry cannot
    // satisfy it.
    EXPECT_TRUE(both.starts_with(firstRun)) << both;
    std::size_t headers = 0;
    for (std::size_t at = both.find(kRunLogHeader); at != std::string::npos; at = both.find(kRunLogHeader, at + 1))
        ++headers;
    EXPECT_EQ(headers, 2u) << both;
    EXPECT_NE(both.find("No image found !!! exiting", firstRun.size()), std::string::npos) << both;
}

// A scan that is no readable sheet is named with its reason on the console,
// in the run log and in the result file, and set aside: the run ends with
// a code of its own, and the next one finds nothing left to read.
TEST_F(BatchRun, AScanLeftUnreadIsNamedSetAsideAndEndsWithItsOwnCode)
{
    PrepareReadingInEnglish();
    WriteScans(dir.path() / "in", 1);
    // 1754 by 1240 pixels is an A4 page at 150 dpi, the resolution of the generated scans. The
    // fixed seed gives the same noise each time. Such noise compresses badly, so the file clears
    // the size limit and reaches the reader instead of the junk folder.
    cv::Mat noise(1754, 1240, CV_8UC1);
    cv::RNG(5).fill(noise, cv::RNG::UNIFORM, 0, 256);
    sheetgen::writeImage(dir.path() / "in" / "noise.jpg", noise, 0);
    service.reachable = false;
    std::string out;
    EXPECT_EQ(Run({"Zembrik", "-u", "ali", "-p", "pw", "-d", "in"}, out), kBatchScansLeft) << out;
    InstallTextTables(nullptr);
    const std::string line = "noise.jpg could not be read: no answer sheet corner marks on the page. It was set aside "
                             "as unread/noise.jpg so that later runs do not read it again.";
    // The line feeds on both sides require the message to stand as a line of its own, not run on
    // from a progress text.
    EXPECT_NE(out.find("\n" + line + "\n"), std::string::npos) << out;
    const std::vector<std::string> entries = RunLogEntries();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), line), 1) << RunLog();
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "in" / "unread" / "noise.jpg"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "in" / "noise.jpg"));
    std::string record;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "in"))
        if (e.path().filename().string().starts_with("TaramaSonucu_2")) {
            std::ifstream in(e.path(), std::ios::binary);
            record.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    EXPECT_NE(record.find("# unread/noise.jpg: okunamad\u0131 ("), std::string::npos) << record;

    // The noise page now lies in the unread subfolder and the good sheet has been filed away, so
    // the folder itself holds no scan.
    EXPECT_EQ(Run({"Zembrik", "-u", "ali", "-p", "pw", "-d", "in"}, out), kBatchNoImage) << out;
    InstallTextTables(nullptr);
}

// Notes when the last text was written.
class StampedBuffer : public std::stringbuf {
public:
    // Stays at the clock's zero point until something is written.
    std::chrono::steady_clock::time_point last{};

protected:
    // Both virtual functions are needed: strings normally arrive through xsputn, and a character
    // that finds no free space goes through overflow. A single character that fits is stored
    // without either call, so the stamp can be earlier than the true last write, which only makes
    // the measured wait longer and the test stricter.
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        last = std::chrono::steady_clock::now();
        return std::stringbuf::xsputn(s, n);
    }
    int overflow(int c) override
    {
        last = std::chrono::steady_clock::now();
        return std::stringbuf::overflow(c);
    }
};

TEST_F(BatchRun, TheRunsEndStartsTheStatisticsPostAndTheExitEndsIt)
{
    const std::filesystem::path data = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data";
    std::filesystem::create_directories(dir.path() / "templates");
    std::filesystem::create_directories(dir.path() / "log");
    std::filesystem::copy_file(data / "templates" / "templeyt.tmt", dir.path() / "templates" / "templeyt.tmt");
    // Creates db for the copy that follows. The login itself is answered by the fake service,
    // which is reachable here.
    CacheUser(1, 1, 36500);
    std::filesystem::copy_file(data / "db" / "GenericTemplatesData.xml",
                               dir.path() / "db" / "GenericTemplatesData.xml");
    sheetgen::FolderRequest request;
    request.count = 2;
    request.jpeg = true;
    request.dpi = 150;
    sheetgen::writeScanFolder(dir.path() / "in", request);
    service.reachable = true;
    service.xml = test::AcceptedReply();
    // The statistics service answers only after a long while.
    test::LoopbackService stats;
    test::LoopbackReply stalled = test::XmlReply("<ZembrikStats/>");
    // Twice the 4000 ms allowed below, so a run that waited for this reply could not pass, while a
    // slow machine still has room.
    stalled.delay = std::chrono::milliseconds(8000);
    stats.onPost("StatsData", {stalled});

    // The argument list is built here because Run fixes the environment and the stream, and this
    // test needs its own host, clock and buffer.
    std::vector<std::string> args{"Zembrik", "-u", "ali", "-p", "pw", "-d", "in"};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    BatchEnvironment env;
    env.workFolder = dir.path();
    env.transport = service.transport();
    // The login goes through the fake transport, but the statistics post uses this host and so
    // reaches the loopback service. The counter of the clock below sits in a shared pointer, so
    // copies of the function go on from the same time.
    env.serviceHost = Utf8ToUtf16(stats.host());
    env.servicePath = u"qb/zembrik";
    // Every reading takes two seconds, so the run has readings to report.
    env.clock = [t = std::make_shared<long long>(1'700'000'000)] { return *t += 2; };
    StampedBuffer buffer;
    std::ostream out(&buffer);
    ASSERT_EQ(RunBatch(static_cast<int>(args.size()), argv.data(), out, env), 0) << buffer.str();
    // Taken directly after the return, before any file is read, so that the interval covers only
    // the run's own ending.
    const auto returned = std::chrono::steady_clock::now();
    EXPECT_TRUE(buffer.str().ends_with("Finished image processing, exiting ... \n")) << buffer.str();

    // The post was started with the run's counters...
    std::ifstream in(dir.path() / "log" / "StatsData.xml");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("<UserID>42</UserID>"), std::string::npos) << text.str();
    // The count equals request.count: both scans were read.
    EXPECT_NE(text.str().find("<ScannerReadCount>2</ScannerReadCount>"), std::string::npos) << text.str();
    // ...and the exit did not wait for the stalled reply: the worker was
    // ended and joined at once.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(returned - buffer.last).count(), 4000);
    // The worker may be ended before its post arrives, so an empty log is as good as one entry;
    // the loop checks only what did arrive.
    for (const auto& r : stats.log()) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_NE(r.plainBody.find("<StatsData>"), std::string::npos);
    }
    EXPECT_LE(stats.log().size(), 1u);
}

// A -d that names no folder is said so, with an exit code of its own; a
// folder without a scan is the other answer.
TEST_F(BatchRun, AMissingFolderIsNamedAndEndsWithItsOwnCode)
{
    CacheUser(1, 1, 36500);
    std::filesystem::create_directories(dir.path() / "empty");
    std::ofstream(dir.path() / "plain.txt") << "x";
    service.reachable = false;
    // lastLine is the text after the login line. The folder appears in it as typed after -d, not
    // as a full path, and a plain file is answered like a missing folder.
    struct Case {
        const char* folder;
        int exitCode;
        std::string lastLine;
    } cases[] = {
        {"missing", kBatchNoFolder, "BatchRunTexts.0 missing\n"},
        {"plain.txt", kBatchNoFolder, "BatchRunTexts.0 plain.txt\n"},
        {"empty", kBatchNoImage, "No image found !!! exiting\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::filesystem::remove(dir.path() / kRunLogName);
        // The marker language's line, with the folder for its %s.
        test::WriteText(dir.path() / "db" / "Language_tr.xml",
                        "<Zembrik><Language><Form><Encoding>utf-8</Encoding><Name>NoForm</Name><Caption/>"
                        "<Object><Name>BatchRunTexts</Name><Caption>BatchRunTexts.0 %s</Caption></Object>"
                        "</Form></Language></Zembrik>");
        // No settings were saved, so the Turkish file is the one used. It holds just this one
        // caption, which is why the login and no-image lines are still expected in English.
        std::string out;
        EXPECT_EQ(Run({"Zembrik", "-u", "ali", "-p", "pw", "-d", c.folder}, out), c.exitCode) << out;
        InstallTextTables(nullptr);
        // The two lines must follow each other directly, so the run has announced no image
        // processing in between.
        EXPECT_TRUE(out.ends_with("Login Successful ... \n" + c.lastLine)) << out;
        const std::vector<std::string> entries = RunLogEntries();
        ASSERT_FALSE(entries.empty()) << RunLog();
        EXPECT_EQ(entries.back() + "\n", c.lastLine) << RunLog();
    }
    EXPECT_NE(kBatchNoFolder, kBatchNoImage);
}

// Every fixed line of a run is in the language of the user's last login.
TEST_F(BatchRun, EveryFixedLineIsInTheUsersLanguage)
{
    PrepareReading("tr");
    WriteScans(dir.path() / "in", 1);
    service.reachable = false;
    std::string read, empty;
    // Two runs are needed to see all the lines: the first reads and files away the only scan, so
    // the second ends at the no-image line.
    EXPECT_EQ(Run({"Zembrik", "-u", "ali", "-p", "pw", "-d", "in"}, read), 0) << read;
    EXPECT_EQ(Run({"Zembrik", "-u", "ali", "-p", "pw", "-d", "in"}, empty), kBatchNoImage) << empty;
    InstallTextTables(nullptr);
    const std::string both = read + empty;
    for (const char* english : {"Starting processing", "Login Successful", "Starting image processing",
                                "Processed so far", "percent", "Finished image processing", "No image found"})
        EXPECT_EQ(both.find(english), std::string::npos) << english << ": " << both;
    for (const char* turkish :
         {"\u0130\u015flem komutu ba\u015flat\u0131l\u0131yor ...", "Giri\u015f ba\u015far\u0131l\u0131 ...",
          "Resim i\u015fleme ba\u015fl\u0131yor: 1 dosya bulundu", "\u015eu ana kadar i\u015flenen: 1 dosya",
          "Resim i\u015fleme bitti, \u00e7\u0131k\u0131l\u0131yor ...",
          "Resim bulunamad\u0131 !!! \u00e7\u0131k\u0131l\u0131yor"})
        EXPECT_NE(both.find(turkish), std::string::npos) << turkish << ": " << both;
}

// A run that cannot take its folder's lock reads nothing and says why, with
// a code of its own; where the file system takes no flock, or a folder
// stands at the lock's name, the run reads as always.
TEST_F(BatchRun, AFolderThatCannotBeLockedIsNotRead)
{
    PrepareReadingInEnglish();
    service.reachable = false;
    // EIO is a real failure and refuses the folder, whereas ENOLCK says that locks are not to be
    // had and the reading goes on without one.
    const struct Case {
        const char* folder;
        int flockErrno; // 0: flock as the system gives it
        bool folderAtLockName;
        int exitCode;
    } cases[] = {
        {"flock_failing", EIO, false, kBatchFolderUnusable},
        {"no_flock", ENOLCK, false, 0},
        {"folder_at_lock", 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::filesystem::path folder = dir.path() / c.folder;
        WriteScans(folder, 1);
        // The inner folder keeps the one at the lock's name from being empty, so a plain remove
        // cannot clear it out of the way.
        if (c.folderAtLockName) std::filesystem::create_directories(folder / ".zembrik-reading.lock" / "inner");
        if (c.flockErrno != 0) ::setenv("ZEMBRIK_TEST_FLOCK_ERRNO", std::to_string(c.flockErrno).c_str(), 1);
        std::string out;
        // The code is kept in a variable so that the environment variable is unset before anything
        // is checked and cannot reach the next row's run.
        const int code = Run({"Zembrik", "-u", "ali", "-p", "pw", "-d", c.folder}, out);
        ::unsetenv("ZEMBRIK_TEST_FLOCK_ERRNO");
        InstallTextTables(nullptr);
        EXPECT_EQ(code, c.exitCode) << out;
        const std::string refusal =
            std::string("The folder ") + c.folder + " cannot be locked against a second reading run";
        EXPECT_EQ(out.find(refusal) != std::string::npos, c.exitCode != 0) << out;
        EXPECT_EQ(RunLog().find(refusal) != std::string::npos, c.exitCode != 0);
        int scans = 0;
        // The iterator does not enter subfolders, so this counts the scans still waiting: 1 when
        // the folder was refused, 0 when its sheet was read and filed.
        for (const auto& e : std::filesystem::directory_iterator(folder)) scans += e.path().extension() == ".jpg";
        EXPECT_EQ(scans, c.exitCode != 0 ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(folder / "success"), c.exitCode == 0);
    }
}

// A side folder that read sheets cannot be filed into (a file, a link)
// stops the run with a code of its own and its name; no scan is lost, and
// nothing is written where the link leads.
TEST_F(BatchRun, ASideFolderThatCannotBeUsedStopsTheRun)
{
    PrepareReadingInEnglish();
    service.reachable = false;
    std::filesystem::create_directories(dir.path() / "elsewhere");
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link" : "a file");
        const std::string name = link ? "in_link" : "in_file";
        const std::filesystem::path folder = dir.path() / name;
        // Each round has a folder of its own with two scans, and both must still be there at the
        // end, even though the trouble shows only when a sheet is to be filed.
        WriteScans(folder, 2);
        if (link)
            std::filesystem::create_directory_symlink(dir.path() / "elsewhere", folder / "success");
        else
            std::ofstream(folder / "success") << "a file";
        std::string out;
        EXPECT_EQ(Run({"Zembrik", "-u", "ali", "-p", "pw", "-d", name}, out), kBatchFolderUnusable) << out;
        InstallTextTables(nullptr);
        const std::string said = name + "/success cannot be used";
        EXPECT_NE(out.find(said), std::string::npos) << out;
        EXPECT_NE(RunLog().find(said), std::string::npos);
        int scans = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder)) scans += e.path().extension() == ".jpg";
        EXPECT_EQ(scans, 2);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "elsewhere"));
    }
}

// The run log is never appended through a link planted at its name.
TEST_F(BatchRun, TheRunLogIsNeverWrittenThroughALink)
{
    CacheUser(1, 1, 36500);
    // An empty folder is enough, since the run writes its log lines before it finds no image.
    std::filesystem::create_directories(dir.path() / "empty");
    std::ofstream(dir.path() / "elsewhere.txt") << "kept";
    std::filesystem::create_symlink(dir.path() / "elsewhere.txt", dir.path() / kRunLogName);
    service.reachable = false;
    std::string out;
    EXPECT_EQ(Run({"Zembrik", "-u", "ali", "-p", "pw", "-d", "empty"}, out), kBatchNoImage) << out;
    // Closes the log first, so that both files are read in their final state.
    CloseRunLog();
    std::ifstream in(dir.path() / "elsewhere.txt");
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "kept");
    // A regular file must have taken the link's place, and the run's lines must be in it.
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / kRunLogName));
    EXPECT_NE(RunLog().find("No image found !!! exiting"), std::string::npos) << RunLog();
}

TEST_F(BatchRun, MissingSwitchEndsBeforeTheRunLog)
{
    std::string out;
    // Five words pass as a batch command line, but without -d the check fails. The output is
    // compared whole, so not even the starting line may appear, and the login service must not
    // have been asked.
    EXPECT_EQ(Run({"Zembrik", "-u", "ali", "-p", "pw"}, out), kBatchParametersMismatch);
    EXPECT_EQ(out, "Parameters mismatch !!!, exiting\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / kRunLogName));
    EXPECT_TRUE(service.urls.empty());
}

// Host and path are left unset in the environment, so they have to come from
// InternetConnections.xml. No user is cached either, so only an online login can bring the run as
// far as kBatchNoImage.
TEST_F(BatchRun, RealClientUsesTheEndpointOfTheDbFolder)
{
    test::LoopbackService svc;
    svc.onGet("login", {test::XmlReply(test::AcceptedReply())});
    test::WriteText(dir.path() / "db" / "InternetConnections.xml",
                    "<InternetConnections><Site>" + svc.host() + "</Site><URL>qb/zembrik</URL></InternetConnections>");
    std::vector<std::string> args{"Zembrik", "-u", "ali", "-p", "pw", "-d", "in"};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::filesystem::create_directories(dir.path() / "in");
    // Declared before env so that it is destroyed after the transport built on it.
    HttpClient client(LoginHttpOptions());
    BatchEnvironment env;
    env.workFolder = dir.path();
    env.transport = BlockingHttpTransport(client);
    std::ostringstream out;
    EXPECT_EQ(RunBatch(static_cast<int>(args.size()), argv.data(), out, env), kBatchNoImage) << out.str();
    const auto log = svc.log();
    // Guards the index below and shows that the login took a single request.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].path, "/qb/zembrik");
    EXPECT_EQ(log[0].query.at("cmd"), "login");
    // User and password travel only inside the encrypted params value; decrypted, it must begin
    // with these two fields in this order.
    EXPECT_EQ(Utf16ToUtf8(DecryptText(log[0].query.at("params"))).rfind("username=ali&password=pw&", 0), 0u);
}

} // namespace
} // namespace zembrik
