// The usage statistics text, its file and the one-at-a-time upload.

#include "db_test_support.h"
#include "model/usage_statistics.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <deque>
#include <future>

namespace zembrik {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// Fixture shared by the text, file and upload tests. GoldenText repeats nearly all of these values
// as literals, and the later tests compare against counts such as 7 and 10, so a change here has
// to be carried through to them.
StatsSnapshot Sample()
{
    StatsSnapshot s;
    s.UserID = 412;
    s.ReadOnce = 2;
    s.ZembrikVersion = u"4.9.2.6";
    SetDefaultAdjustments(s.adjustments);
    SetDefaultScannerAdjustments(s.adjustments);
    // The initialisers are positional: average and total service time, create count, last thread
    // time, average and total read time, read count. 3.14159 and 0.999 have more than two
    // decimals, so the text must show 3.14 and 1.00.
    s.counters.camera = {3.14159, 12.5, 4, 1700000000, 0.999, 7.0, 7};
    // 2.005 has no exact double; the nearest one lies slightly below it, so two decimals give 2.00
    // and not 2.01.
    s.counters.scanner = {0, 0, 0, 0, 2.005, 20.05, 10};
    s.counters.LastCameraReadTime = 1700000100;
    // Two processor blocks give a processor count of 2. Model 158 and stepping 10 combine to the
    // revision 158 * 256 + 10 = 40458. The system text must come from PRETTY_NAME and not from
    // NAME, and the kernel release supplies major 6 and minor 1.
    s.system = SystemFactsFrom("processor\t: 0\ncpu family\t: 6\nmodel\t\t: 158\nstepping\t: 10\n"
                               "processor\t: 1\ncpu family\t: 6\nmodel\t\t: 158\nstepping\t: 10\n",
                               "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "x86_64",
                               "6.1.0-13-amd64", 0x3);
    return s;
}

TEST(UsageStatistics, GoldenText)
{
    // The comparison is byte for byte, so element order, tabs, line ends and the final newline are
    // all fixed by it. LastCameraReadTime is set in the sample but has no element in this text.
    EXPECT_EQ(BuildStatsDataXml(Sample()),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<StatsData>\n"
              "\t<User>\n"
              "\t\t<UserID>412</UserID>\n"
              "\t\t<ReadOnce>2</ReadOnce>\n"
              "\t\t<ZembrikVersion>4.9.2.6</ZembrikVersion>\n"
              "\t\t<BrightPos>50</BrightPos>\n"
              "\t\t<BrightPosBase>25</BrightPosBase>\n"
              "\t\t<ScannerBrightPos>50</ScannerBrightPos>\n"
              "\t\t<ScannerKValue>47</ScannerKValue>\n"
              "\t\t<OpenEndedKVal>20</OpenEndedKVal>\n"
              "\t\t<DupDifference>10</DupDifference>\n"
              "\t\t<MinThMultPos>90</MinThMultPos>\n"
              "\t\t<AllowMaxStudentSent>150</AllowMaxStudentSent>\n"
              "\t</User>\n"
              "\t<ThreadStats>\n"
              "\t\t<AverageThreadServiceTime>3.14</AverageThreadServiceTime>\n"
              "\t\t<TotalThreadServiceTime>12.50</TotalThreadServiceTime>\n"
              "\t\t<ThreadCreateCount>4</ThreadCreateCount>\n"
              "\t\t<LastThreadTime>1700000000</LastThreadTime>\n"
              "\t\t<AverageReadTime>1.00</AverageReadTime>\n"
              "\t\t<TotalReadTime>7.00</TotalReadTime>\n"
              "\t\t<ReadCount>7</ReadCount>\n"
              "\t</ThreadStats>\n"
              "\t<ScannerThreadStats>\n"
              "\t\t<AverageScannerThreadServiceTime>0.00</AverageScannerThreadServiceTime>\n"
              "\t\t<TotalScannerThreadServiceTime>0.00</TotalScannerThreadServiceTime>\n"
              "\t\t<ScannerThreadCreateCount>0</ScannerThreadCreateCount>\n"
              "\t\t<LastScannerThreadTime>0</LastScannerThreadTime>\n"
              "\t\t<AverageScannerReadTime>2.00</AverageScannerReadTime>\n"
              "\t\t<TotalScannerReadTime>20.05</TotalScannerReadTime>\n"
              "\t\t<ScannerReadCount>10</ScannerReadCount>\n"
              "\t</ScannerThreadStats>\n"
              "\t<CPU>\n"
              "\t\t<dwActiveProcessorMask>3</dwActiveProcessorMask>\n"
              "\t\t<dwNumberOfProcessors>2</dwNumberOfProcessors>\n"
              "\t\t<dwProcessorType>8664</dwProcessorType>\n"
              "\t\t<wProcessorLevel>6</wProcessorLevel>\n"
              "\t\t<wProcessorRevision>40458</wProcessorRevision>\n"
              "\t</CPU>\n"
              "\t<OS>\n"
              "\t\t<dwMajorVersion>6</dwMajorVersion>\n"
              "\t\t<dwMinorVersion>1</dwMinorVersion>\n"
              "\t\t<dwBuildNumber>0</dwBuildNumber>\n"
              "\t\t<dwPlatformId>2</dwPlatformId>\n"
              "\t\t<szCSDVersion>Debian GNU/Linux 12 (bookworm)</szCSDVersion>\n"
              "\t</OS>\n"
              "</StatsData>\n");
}

// Reads the machine the test runs on, so apart from the platform id only bounds can be checked.
TEST(UsageStatistics, ThisMachinesFactsAreFilled)
{
    SystemFacts f = ReadSystemFacts();
    EXPECT_GT(f.dwNumberOfProcessors, 0);
    EXPECT_NE(f.dwActiveProcessorMask, 0);
    EXPECT_GT(f.dwMajorVersion, 0);
    EXPECT_EQ(f.dwPlatformId, 2);
}

TEST(UsageStatistics, SavedCountersComeBackWithTwoDecimals)
{
    test::TempWorkDir dir;
    ReadingCounters live = Sample().counters;
    // The snapshot supplies the numbers for the text, while live is passed separately because it
    // is reset once the file is written. Both start with equal counts here.
    PreparedStats p = PrepareStatsData(Sample(), live, dir.path());
    ASSERT_TRUE(p.result);
    // The returned text and the file must be the same bytes, because the uploader sends the text
    // and a later start can read the file.
    EXPECT_EQ(ReadBytes(dir.path() / "StatsData.xml"), p.text);
    EXPECT_EQ(live.camera.ReadCount, 0);
    EXPECT_EQ(live.LastCameraReadTime, 0);

    ReadingCounters back;
    // The file has no element for this time, so the reader must leave it alone. The 5 would turn
    // to 0 if the reader cleared the struct first.
    back.LastCameraReadTime = 5;
    ASSERT_TRUE(ReadThreadStats(back, dir.path() / "StatsData.xml"));
    // The rounding is permanent: 3.14159 was written as 3.14, and that is what comes back.
    EXPECT_DOUBLE_EQ(back.camera.AverageThreadServiceTime, 3.14);
    EXPECT_DOUBLE_EQ(back.camera.TotalThreadServiceTime, 12.5);
    EXPECT_EQ(back.camera.ThreadCreateCount, 4);
    EXPECT_EQ(back.camera.LastThreadTime, 1700000000);
    EXPECT_DOUBLE_EQ(back.camera.AverageReadTime, 1.0);
    EXPECT_EQ(back.camera.ReadCount, 7);
    EXPECT_DOUBLE_EQ(back.scanner.AverageReadTime, 2.0);
    EXPECT_DOUBLE_EQ(back.scanner.TotalReadTime, 20.05);
    EXPECT_EQ(back.scanner.ReadCount, 10);
    EXPECT_EQ(back.LastCameraReadTime, 5);
}

TEST(UsageStatistics, ReadingBackSetsOnlyWhatTheFileHoldsAndOnlyWhenItIsWhole)
{
    test::TempWorkDir dir;
    const auto path = dir.path() / "StatsData.xml";
    ReadingCounters start;
    // The 9s mark untouched counters: a field that still holds 9 after a read was not written by
    // it.
    start.scanner.ReadCount = 9;
    start.camera.ReadCount = 9;

    // The root is called Other and is still accepted, so only the group and element names below it
    // matter. A decimal that is no number reads as 0 and does not fail the file.
    WriteBytes(path, "<Other><ThreadStats><ReadCount>3</ReadCount><AverageReadTime>abc</AverageReadTime>"
                     "</ThreadStats></Other>");
    ReadingCounters c = start;
    // Starting from 8 tells a written 0 apart from a field that was skipped.
    c.camera.AverageReadTime = 8;
    ASSERT_TRUE(ReadThreadStats(c, path));
    EXPECT_EQ(c.camera.ReadCount, 3);
    EXPECT_EQ(c.camera.AverageReadTime, 0.0);
    EXPECT_EQ(c.scanner.ReadCount, 9);

    // In the first text the camera count 3 is valid, but the scanner count after it is no integer.
    // The call must fail without letting the 3 through, so values may reach the caller's struct
    // only after the whole file has been read. The second text stops before its closing tags.
    for (const char* bad : {"<S><ThreadStats><ReadCount>3</ReadCount></ThreadStats><ScannerThreadStats>"
                            "<ScannerReadCount>x</ScannerReadCount></ScannerThreadStats></S>",
                            "<S><ThreadStats>"}) {
        WriteBytes(path, bad);
        c = start;
        EXPECT_FALSE(ReadThreadStats(c, path)) << bad;
        EXPECT_EQ(c.camera.ReadCount, 9) << bad;
    }
    c = start;
    EXPECT_FALSE(ReadThreadStats(c, dir.path() / "missing.xml"));
}

// Tasks for the UI thread wait here until the test runs them.
struct UiQueue {
    // Guards tasks, which the uploader can fill from its worker while the test thread takes from
    // it.
    std::mutex m;
    std::deque<std::function<void()>> tasks;
    std::condition_variable cv;

    // The returned function keeps a pointer to this queue, so the queue must outlive the uploader.
    // The tests declare it first, which destroys it last.
    StatsUploader::RunOnUiThread runner()
    {
        return [this](std::function<void()> task) {
            std::lock_guard lock(m);
            tasks.push_back(std::move(task));
            cv.notify_all();
        };
    }
    void runOne()
    {
        std::unique_lock lock(m);
        // The predicate also covers a task queued before the wait began. On a time-out the
        // assertion leaves only runOne, and the calling test goes on.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return !tasks.empty(); }));
        auto task = std::move(tasks.front());
        tasks.pop_front();
        // The lock is released before the task runs, so a task that queues another one does not
        // block on the same mutex.
        lock.unlock();
        task();
    }
};

TEST(StatsUploader, StartsOneUploadAtATimeAndKeepsReadingsMadeDuringAPost)
{
    test::TempWorkDir dir;
    UiQueue ui;
    // The cipher function returns only the length of its input, which lets the test check below
    // how much text reached it.
    StatsUploader up(ui.runner(), [](const std::string& text) { return "enc(" + std::to_string(text.size()) + ")"; });
    ReadingCounters counters = Sample().counters;

    // Nothing connected yet: nothing starts and the counters stay.
    EXPECT_EQ(up.StartSendStatsThread(Sample(), counters, dir.path()), 1);
    // The call returns 1 whether or not an upload starts, so running() and the counters have to
    // tell the two apart.
    EXPECT_FALSE(up.running());
    EXPECT_EQ(counters.camera.ReadCount, 7);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "StatsData.xml"));

    // Holds the first post open until set_value, so the checks in between see a running upload
    // without relying on timing. Once released, the second upload's wait returns at once.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::string> posted;
    std::mutex postedLock;
    up.setPost([&](const std::string& cipher) {
        released.wait();
        std::lock_guard lock(postedLock);
        posted.push_back(cipher);
    });
    EXPECT_EQ(up.StartSendStatsThread(Sample(), counters, dir.path()), 1);
    EXPECT_TRUE(up.running());
    // The snapshot, file and reset happened before the worker ran.
    EXPECT_EQ(counters.camera.ReadCount, 0);
    const std::string file = ReadBytes(dir.path() / "StatsData.xml");
    EXPECT_NE(file.find("<ReadCount>7</ReadCount>"), std::string::npos);

    // A second start while one runs starts nothing.
    counters.camera.ReadCount = 2;
    EXPECT_EQ(up.StartSendStatsThread(Sample(), counters, dir.path()), 1);
    // Preparing another snapshot would have reset this to 0, so the 2 shows that the refused start
    // stopped before that step.
    EXPECT_EQ(counters.camera.ReadCount, 2);

    release.set_value();
    // The worker hands its end to the UI queue, and running() turns false only when that task is
    // run here.
    ui.runOne(); // the end handler
    EXPECT_FALSE(up.running());
    // A reading made during the post is kept for the next one.
    EXPECT_EQ(counters.camera.ReadCount, 2);
    {
        std::lock_guard lock(postedLock);
        ASSERT_EQ(posted.size(), 1u);
        // Equal lengths tie the posted text to the file read earlier.
        EXPECT_EQ(posted[0], "enc(" + std::to_string(file.size()) + ")");
    }
    // After the end handler a start starts a new upload.
    EXPECT_EQ(up.StartSendStatsThread(Sample(), counters, dir.path()), 1);
    EXPECT_TRUE(up.running());
    ui.runOne();
    EXPECT_FALSE(up.running());
    std::lock_guard lock(postedLock);
    EXPECT_EQ(posted.size(), 2u);
}

TEST(StatsUploader, AFailedPostEndsWithTheCountersResetAndAnUnwrittenFileKeepsThem)
{
    test::TempWorkDir dir;
    UiQueue ui;
    StatsUploader up(ui.runner(), [](const std::string&) { return std::string("c"); });
    int posts = 0;
    // The exception must stay inside the uploader's worker: leaving a thread function would end
    // the whole process. The end task still arrives, as runOne below needs it.
    up.setPost([&](const std::string&) {
        ++posts;
        throw std::runtime_error("no route to host");
    });
    ReadingCounters counters = Sample().counters;
    up.StartSendStatsThread(Sample(), counters, dir.path());
    ui.runOne();
    EXPECT_EQ(posts, 1);
    // The counters were reset when the file was written, before the post, and a failed post does
    // not put them back.
    EXPECT_EQ(counters.scanner.ReadCount, 0);

    // The file cannot be written: nothing is posted and the counters stay
    // for the next start.
    counters = Sample().counters;
    // The subfolder was never created, so writing the file fails.
    up.StartSendStatsThread(Sample(), counters, dir.path() / "no-log-folder");
    EXPECT_EQ(counters.scanner.ReadCount, 10);
    // An end task is queued even when nothing was posted, and it has to be run before another
    // start can succeed.
    ui.runOne();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(counters.scanner.ReadCount, 10);
}

} // namespace
} // namespace zembrik
