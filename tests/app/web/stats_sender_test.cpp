// The statistics upload against the loopback service: a start posts the
// snapshot once, a start while one runs or with nothing to report does
// nothing, an unreachable host ends silently and exit ends a running post.

#include "web/stats_sender.h"

#include "app/platform/qt_app.h"
#include "support/loopback_service.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace zembrik {
namespace {

class StatsTest : public ::testing::Test {
protected:
    ServiceStatsHost Host(const std::string& host)
    {
        ServiceStatsHost h;
        h.snapshot = [] {
            StatsSnapshot s;
            s.UserID = 42;
            s.ZembrikVersion = u"1.0";
            return s;
        };
        h.counters = &counters;
        h.logFolder = work.path();
        h.context = [host] {
            UploadContext c;
            c.endpoint.ServiceHost.setUtf8(host);
            c.endpoint.ServicePath = u"qb/zembrik";
            c.sessionId = u"S77";
            return c;
        };
        return h;
    }
    void WaitWhileRunning(const ServiceStats& stats)
    {
        QElapsedTimer t;
        t.start();
        while (stats.running() && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(stats.running());
    }
    int Posts() const
    {
        int n = 0;
        for (const auto& r : service.log())
            if (r.method == "POST") ++n;
        return n;
    }

    test::QtApp app;
    test::TempWorkDir work;
    test::LoopbackService service;
    ReadingCounters counters;
};

TEST_F(StatsTest, AStartPostsTheSnapshotOnceAndOnlyWithReadingsToReport)
{
    ServiceStats stats(Host(service.host()));
    EXPECT_EQ(stats.StartSendStatsThread(), 1);
    EXPECT_FALSE(stats.running());
    EXPECT_EQ(Posts(), 0);

    auto slow = test::XmlReply("<ZembrikStats><Result>1</Result></ZembrikStats>");
    slow.delay = std::chrono::milliseconds(300);
    service.onPost("StatsData", {slow});
    counters.scanner.AverageReadTime = 1.5;
    counters.scanner.ReadCount = 4;
    EXPECT_EQ(stats.StartSendStatsThread(), 1);
    EXPECT_TRUE(stats.running());
    EXPECT_EQ(counters.scanner.ReadCount, 0);
    // A reading during the post, and a second start that does nothing.
    counters.camera.AverageReadTime = 2;
    counters.camera.ReadCount = 1;
    EXPECT_EQ(stats.StartSendStatsThread(), 1);
    WaitWhileRunning(stats);
    ASSERT_EQ(Posts(), 1);
    const test::LoopbackRequest post = service.log().back();
    EXPECT_EQ(post.path, "/qb/zembrik/S77");
    EXPECT_NE(post.plainBody.find("<ScannerReadCount>4</ScannerReadCount>"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(work.path() / "StatsData.xml"));
    // The reading made during the post waits for the next one.
    EXPECT_EQ(counters.camera.ReadCount, 1);
    EXPECT_EQ(stats.StartSendStatsThread(), 1);
    WaitWhileRunning(stats);
    EXPECT_EQ(Posts(), 2);
}

TEST_F(StatsTest, AnUnreachableHostEndsSilently)
{
    ServiceStats stats(Host("127.0.0.1:" + std::to_string(test::RefusingPort())));
    counters.camera.AverageReadTime = 1;
    counters.camera.ReadCount = 3;
    stats.StartSendStatsThread();
    WaitWhileRunning(stats);
    EXPECT_EQ(counters.camera.ReadCount, 0);
    EXPECT_TRUE(std::filesystem::exists(work.path() / "StatsData.xml"));
}

TEST_F(StatsTest, ExitEndsARunningPost)
{
    auto stalled = test::XmlReply("<ZembrikStats/>");
    stalled.delay = std::chrono::milliseconds(3000);
    service.onPost("StatsData", {stalled});
    {
        ServiceStats stats(Host(service.host()));
        counters.camera.AverageReadTime = 1;
        stats.StartSendStatsThread();
        EXPECT_TRUE(stats.running());
        // Wait until the request is out, then leave as the program does.
        QElapsedTimer t;
        t.start();
        while (Posts() == 0 && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(Posts(), 1);
    }
    // The destructor returned: the worker was ended and joined. A new
    // window starts afresh.
    ServiceStats next(Host(service.host()));
    EXPECT_FALSE(next.running());
}

} // namespace
} // namespace zembrik
