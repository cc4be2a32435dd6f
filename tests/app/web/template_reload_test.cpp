// The template worker against the loopback service: one run at a time, the
// handler's hand-over on the UI thread, the form selects, the scanner handle
// made again once per run that rewrote a store, and the texts.

#include "web/form_selects.h"
#include "web/template_reload.h"

#include "app/platform/qt_app.h"
#include "datagen/template_replies.h"
#include "model/language_file.h"
#include "model/ui_text_tables.h"
#include "support/loopback_service.h"
#include "support/temp_dir.h"

#include <QBuffer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

// A small picture that really decodes. Every template and mask in these tests names it, so a
// form's validity never depends on a missing picture here.
std::string Png()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class TemplateReloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data/db/Language_en.xml").ok);
        fs::create_directories(work.path() / "db");
        service.onPath("/media/optik/f.png", test::RawReply(Png()));
        TemplateReloadHost host;
        // The host works on the fixture's own lists and vectors through pointers and on its
        // counters through lambdas that capture the fixture. The reload object must therefore be
        // gone before any of these members.
        host.lists = &lists;
        host.forms = &forms;
        host.fillFormSelects = [this] {
            ++fills;
            FillDownloadedFormSelects(&havremont, &our, forms);
        };
        // Plays the scanner engine: while scannerBusy is set the call is stored and the test runs
        // it by hand, otherwise it runs at once. This lets a test tell a requested recreation from
        // one that has happened.
        host.withScannerEngine = [this](std::function<void()> call) {
            // A reading runs: the call waits for it.
            if (scannerBusy)
                waiting.push_back(std::move(call));
            else
                call();
        };
        host.recreateScannerHandle = [this] { ++recreated; };
        host.showStatus = [this](const std::u16string& t) { texts.push_back(t); };
        reload = std::make_unique<TemplateReload>(std::move(host));
    }
    // The reload object may still exist at this point. A test must have waited for its run to end,
    // or have dropped the object, before the lists that the host points to are freed.
    void TearDown() override { FreeDatabase(lists); }

    TemplateDownloadSettings Settings()
    {
        TemplateDownloadSettings s;
        s.context.endpoint.ServiceHost.setUtf8(service.host());
        s.context.endpoint.ServicePath = u"qb/zembrik";
        s.context.sessionId = u"secret-session";
        s.workFolder = work.path();
        s.dbFolder = work.path() / "db";
        s.mediaHost = service.host();
        return s;
    }

    // Processing events is needed, not just waiting, because the worker's results are handed over
    // on the UI thread, which is this one. The limit of 20 seconds keeps a stuck run from hanging
    // the test. The assertion leaves only this helper; the calling test goes on.
    void WaitForEnd()
    {
        QElapsedTimer t;
        t.start();
        while (reload->running() && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(reload->running());
    }

    // Picture requests are in the same log and need not carry a cmd value. The count check comes
    // first because at() throws for a missing key.
    int Gets(const std::string& cmd) const
    {
        int n = 0;
        for (const auto& r : service.log())
            if (r.query.count("cmd") && r.query.at("cmd") == cmd) ++n;
        return n;
    }

    // The order of these members matters. The application object must exist before the combo boxes
    // and outlive them, and reload stands last so that it is destroyed first, while all that its
    // callbacks use is still there.
    test::QtApp app;
    test::TempWorkDir work;
    test::LoopbackService service;
    ListRegistry lists;
    TemplateFormVectors forms;
    QComboBox havremont, our;
    int fills = 0, recreated = 0;
    bool scannerBusy = false;
    std::vector<std::function<void()>> waiting;
    std::vector<std::u16string> texts;
    std::unique_ptr<TemplateReload> reload;
};

datagen::GenericTemplateItem Template(int tid, int id)
{
    datagen::GenericTemplateItem t;
    t.TID = tid;
    t.INSTANCE_ID = 0;
    t.TEMPLATE_ID = id;
    t.TEMPLATE_MAX_QUESTIONS = 10;
    t.TEMPLATE_NAME = "Form " + std::to_string(id);
    t.TEMPLATE_FILE_HIGH_RES = "f.png";
    t.TEMPLATE_XML = "<MODE name=\"QUESTION\" id=\"1\"><ITEM id=\"1\"><CHOICE x=\"1\" y=\"1\">A</CHOICE></ITEM></MODE>";
    return t;
}

TEST_F(TemplateReloadTest, ARunHandsOverOnceAndASecondStartDoesNothing)
{
    // The delay of 300 ms keeps the first run busy in its first step, so the second start
    // certainly meets a running worker.
    auto slow = test::XmlReply(datagen::GenericTemplatesReply({Template(1, 60), Template(2, 61)}));
    slow.delay = std::chrono::milliseconds(300);
    service.onGet("generic_templates", {slow});
    service.onGet("masks", {test::XmlReply(datagen::MasksReply({{60, 1, "1,4", "Maske", "f.png", "f.png"}}))});
    service.onGet("changes", {test::XmlReply(datagen::ChangesReply({{60, 1, "1,1,2,2,0,65", "1,0,10,0"}}))});
    scannerBusy = true;
    EXPECT_TRUE(reload->StartReloadTemplatesThread(Settings()));
    EXPECT_TRUE(reload->running());
    // The second start also returns true, so the return value does not tell whether a new run
    // began. The request counts of one and the single fill below show that it did not.
    EXPECT_TRUE(reload->StartReloadTemplatesThread(Settings()));
    WaitForEnd();
    EXPECT_EQ(Gets("generic_templates"), 1);
    EXPECT_EQ(Gets("masks"), 1);
    EXPECT_EQ(fills, 1);
    // The scanner handle waits for the reading, then is made once.
    EXPECT_EQ(recreated, 0);
    ASSERT_EQ(waiting.size(), 1u);
    waiting.front()();
    EXPECT_EQ(recreated, 1);
    EXPECT_EQ(reload->scannerRecreations(), 1);
    // Both selects hold one entry ahead of the downloaded forms: two templates give three entries
    // with Form 60 at index 1, and one mask form gives two.
    EXPECT_EQ(our.count(), 3);
    EXPECT_EQ(our.itemText(1), QStringLiteral("Form 60"));
    EXPECT_EQ(havremont.count(), 2);
    EXPECT_EQ(lists.FormMasks.count, 1);
    EXPECT_EQ(lists.FormChanges.count, 1);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), GetText("NoForm", "Message", 104));
    // No text shows the session id.
    for (const std::u16string& t : texts) EXPECT_EQ(t.find(u"secret-session"), std::u16string::npos);
}

TEST_F(TemplateReloadTest, TheTextFollowsTheChangesStepAndTheHandleTheRewrittenStores)
{
    // The two expectations are independent. The final text is 104 when the changes step is done
    // and 105 otherwise, whatever the template step did; the handle is made again when at least
    // one store was rewritten, and only once.
    struct Case {
        const char* name;
        test::LoopbackReply generic, changes;
        int recreated;
        int text;
    };
    const std::vector<Case> cases = {
        {"generic failed, changes done", test::StatusReply(404),
         test::XmlReply(datagen::ChangesReply({{60, 1, "1,1,2,2,0,65", ""}})), 1, 104},
        {"generic done, changes failed", test::XmlReply(datagen::GenericTemplatesReply({Template(1, 60)})),
         test::StatusReply(404), 1, 105},
        {"nothing done", test::StatusReply(404), test::XmlReply("<ZembrikChanges><Result>0</Result></ZembrikChanges>"),
         0, 105},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.onGet("generic_templates", {c.generic});
        service.onGet("masks", {test::StatusReply(404)});
        service.onGet("changes", {c.changes});
        // One fixture serves all cases, so the counter and the texts of the previous run have to
        // be cleared before the next start.
        recreated = 0;
        texts.clear();
        reload->StartReloadTemplatesThread(Settings());
        WaitForEnd();
        EXPECT_EQ(recreated, c.recreated);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), GetText("NoForm", "Message", c.text));
    }
}

TEST_F(TemplateReloadTest, GoingAwayEndsARunningDownloadAndStartsNoOther)
{
    auto stalled = test::XmlReply(datagen::GenericTemplatesReply({Template(1, 60)}));
    stalled.delay = std::chrono::milliseconds(3000);
    service.onGet("generic_templates", {stalled});
    reload->StartReloadTemplatesThread(Settings());
    QElapsedTimer t;
    t.start();
    while (Gets("generic_templates") == 0 && t.elapsed() < 10000) QCoreApplication::processEvents();
    // The request must have reached the service, or the checks after the reset would also hold for
    // a run that never began. The reply is held back for 3 seconds, so the worker is still in its
    // first step at this moment.
    ASSERT_EQ(Gets("generic_templates"), 1);
    reload.reset(); // the window goes
    EXPECT_EQ(Gets("masks"), 0);
    EXPECT_EQ(Gets("changes"), 0);
    EXPECT_EQ(fills, 0);
    EXPECT_TRUE(texts.empty());
    EXPECT_FALSE(std::filesystem::exists(work.path() / "db/GenericTemplatesData.xml"));
}

} // namespace
} // namespace zembrik
