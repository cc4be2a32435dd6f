/*
 * Checks how the events of an HTTP exchange become status texts, first as plain strings and then
 * through a relay that writes them to a status bar. The last test runs a real transfer against a
 * loopback service and compares the collected texts with the size of the reply. The expected
 * strings are English, so each test loads the English texts first.
 */
#include "web/http_status_text.h"

#include "app/platform/qt_app.h"
#include "web_test_support.h"

#include <QMainWindow>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace zembrik {
namespace {

using Kind = HttpEvent::Kind;

HttpEvent Event(Kind kind, int status = 0, int mode = 0, std::int64_t count = 0)
{
    HttpEvent e;
    e.kind = kind;
    e.status = status;
    e.workMode = mode;
    e.count = count;
    return e;
}

TEST(HttpStatusText, OneTextPerEvent)
{
    test::LoadEnglishTexts();
    const std::u16string host = u"svc.example";
    struct Case {
        HttpEvent event;
        std::optional<std::u16string> text;
    };
    // A status without a text yields nullopt rather than an empty string. The count 9876543210
    // does not fit in 32 bits, so it must stay a 64-bit value all the way into the text.
    const Case cases[] = {
        {Event(Kind::Connected), u"'svc.example' connected"},
        {Event(Kind::Disconnected), u"Disconnected"},
        {Event(Kind::Status, 0), u"'svc.example resolving the address"},
        {Event(Kind::Status, 5), u"'svc.example status changed"},
        {Event(Kind::Status, 1), std::nullopt},
        {Event(Kind::Status, 2), std::nullopt},
        {Event(Kind::Status, 4), std::nullopt},
        {Event(Kind::Status, 8), std::nullopt},
        {Event(Kind::Work, 0, 0, 12345), u"12345 bytes read"},
        {Event(Kind::Work, 0, 1, 9876543210LL), u"9876543210 bytes sent"},
    };
    for (const Case& c : cases) EXPECT_EQ(HttpStatusText(c.event, host), c.text);
    EXPECT_EQ(WebFailureText(host, true), u"'svc.example' could not be reached, or its reply could not be read.");
    EXPECT_EQ(WebFailureText(host, false), u"'svc.example' could not be reached, or its reply could not be read");
}

TEST(StatusBarRelay, ShowsTextsAndIgnoresAGoneBar)
{
    test::QtApp app;
    test::LoadEnglishTexts();
    // On the heap, so that the window and its bar can be deleted while the relay still exists.
    auto* window = new QMainWindow;
    auto relay = StatusBarRelay(window->statusBar(), u"h");
    relay(Event(Kind::Work, 0, 0, 7));
    EXPECT_EQ(window->statusBar()->currentMessage(), "7 bytes read");
    relay(Event(Kind::Status, 3));
    EXPECT_EQ(window->statusBar()->currentMessage(), "7 bytes read");
    delete window;
    // No expectation follows, because the call only has to return without touching the deleted
    // bar.
    relay(Event(Kind::Disconnected));
}

TEST(StatusBarRelay, AfterARealTransferTheLastTextIsTheByteCount)
{
    test::QtApp app;
    test::LoadEnglishTexts();
    test::LoopbackService svc;
    const std::string body(3000, 'z');
    svc.onGet("x", {test::XmlReply("<A>" + body + "</A>")});
    QMainWindow window;
    HttpClient client(HttpClientOptions{});
    HttpRequest request;
    request.url = "http://" + svc.host() + "/qb?cmd=x";
    std::vector<std::u16string> shown;
    auto relay = StatusBarRelay(window.statusBar(), u"h");
    const HttpReply reply = client.perform(request, [&](const HttpEvent& e) {
        relay(e);
        // Disconnected comes last and would hide the byte count, so the list leaves it out. The
        // bar still gets it, which is why its final message differs from the last text in the
        // list.
        if (e.kind != Kind::Disconnected && HttpStatusText(e, u"h")) shown.push_back(*HttpStatusText(e, u"h"));
    });
    ASSERT_TRUE(reply.ok) << reply.error;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), u"'h resolving the address");
    EXPECT_EQ(shown.back(), Utf8ToUtf16(std::to_string(reply.body.size())) + u" bytes read");
    EXPECT_EQ(window.statusBar()->currentMessage(), "Disconnected");
}

} // namespace
} // namespace zembrik
