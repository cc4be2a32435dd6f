/*
 * Runs a small schools command through the service download code and checks the result, the status
 * text and what ends up in the list. Most tests script a reply in a loopback service and call
 * RunDownload with a client, a context and a fresh ListRegistry. Two of them build an HttpReply by
 * hand and pass it to WalkDownloadReply, one going on to ApplyDownload, so parsing is tested
 * without a network. The last test goes through StartDownload and needs a running Qt event loop,
 * because the outcome is delivered on the owner's thread.
 */
#include "web/service_download.h"

#include "app/platform/qt_app.h"
#include "model/cipher_text.h"
#include "support/temp_dir.h"
#include "web_test_support.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zembrik {
namespace {

using test::LoopbackReply;
using test::LoopbackService;

// A small command of the tests' own: schools with their id, type and name.
DownloadCommand SchoolsCommand(ResultRule rule = ResultRule::None)
{
    ItemFields<School> fields;
    fields.number("ScID", &School::ScID).number("GbID", &School::GbID).text("Name", &School::Name);
    DownloadCommand c;
    c.cmd = "testschools";
    c.debugCopyName = "TestSchools_%s.xml";
    c.root = "ZembrikSchools";
    // The id member given here is what decides whether a record is taken: the table below expects
    // records whose ScID is missing, 0 or negative to be left out.
    c.lists.push_back(
        MakeListWalker<School>("Schools", "School", fields, &School::ScID, NewSchool, AppendSchool, FreeSchool));
    c.resultRule = rule;
    return c;
}

// Both values go in unescaped, which lets a row pass markup as an id: "<i>3</i>" gives ScID a
// child element instead of a number.
std::string SchoolXml(const std::string& id, const std::string& name)
{
    return "<School><ScID>" + id + "</ScID><Name>" + name + "</Name></School>";
}

// Follows the next pointers from the head, so comparing the result checks the order of the records
// as well as their presence.
std::vector<std::string> Names(const ListRegistry& lists)
{
    std::vector<std::string> names;
    for (const School* s = lists.Schools.head; s; s = s->next) names.push_back(s->Name.utf8());
    return names;
}

// Sends a good reply in pieces of the given size with a pause between them. Small pieces with long
// pauses trip the low-speed limit; larger ones with short pauses keep moving and run into the
// total deadline instead.
LoopbackReply Slow(std::string xml, std::size_t piece, int pauseMs)
{
    LoopbackReply r = test::XmlReply(std::move(xml));
    r.trickleBytes = piece;
    r.pause = std::chrono::milliseconds(pauseMs);
    return r;
}

// The XML handed in is complete, so a Failed result comes from the broken transfer and not from
// the parser.
LoopbackReply Dropped(std::string xml)
{
    LoopbackReply r = test::XmlReply(std::move(xml));
    r.drop = true;
    r.dropAfter = 20;
    return r;
}

// One row: the scripted reply, the rule for its Result element and what must come out. Rows that
// leave out the last members expect no status text, use no result rule and set no proxy.
struct DownloadCase {
    std::string name;
    LoopbackReply reply;
    DownloadResult result;
    std::vector<std::string> names; // appended, in order
    // True expects the message that names the host, false expects an empty text. In the table it
    // is true for the Failed rows only; Refused and Done leave the text empty.
    bool statusText = false;
    ResultRule rule = ResultRule::None;
    // When empty, the context gets no proxy at all; otherwise this text becomes the port of an
    // enabled proxy on the loopback address.
    std::u16string proxyPort = {};
};

TEST(ServiceDownload, RepliesTable)
{
    // The undecipherable reply's line of the engine's cipher log lands here.
    test::TempWorkDir dir;
    // The expected status texts are written out in English below, so the English texts have to be
    // loaded before the first download.
    test::LoadEnglishTexts();
    const std::string a = SchoolXml("1", "A"), b = SchoolXml("2", "B");
    const std::string wrap = "<ZembrikSchools><Schools>";
    // The first 10 characters are "</Schools>", so end.substr(10) leaves "</ZembrikSchools>". The
    // "result 0" row uses that to put a Result element between the two closing tags.
    const std::string end = "</Schools></ZembrikSchools>";
    // An unusable id and an unreadable one differ. A missing id, 0 or -3 skips that record and the
    // walk goes on, so B is still taken. An empty id or one with child elements ends the walk as
    // Failed: A, read before it, stays in the list, and B, which follows the empty id, is not
    // reached. A reply from which nothing is taken counts as Refused. With BeforeRecordRefuses the
    // same Result of 1 refuses ahead of the records and does no harm after them.
    const DownloadCase cases[] = {
        {"done", test::XmlReply(wrap + a + b + end), DownloadResult::Done, {"A", "B"}},
        {"wrong root", test::XmlReply("<Other><Schools>" + a + "</Schools></Other>"), DownloadResult::Refused, {}},
        {"id missing or 0",
         test::XmlReply(wrap + "<School><Name>X</Name></School>" + SchoolXml("0", "Y") + SchoolXml("-3", "Z") + b +
                        end),
         DownloadResult::Done,
         {"B"}},
        {"nothing taken", test::XmlReply(wrap + SchoolXml("0", "Y") + end), DownloadResult::Refused, {}},
        {"empty number", test::XmlReply(wrap + a + SchoolXml("", "E") + b + end), DownloadResult::Failed, {"A"}, true},
        {"number with children",
         test::XmlReply(wrap + a + SchoolXml("<i>3</i>", "E") + end),
         DownloadResult::Failed,
         {"A"},
         true},
        {"result 0",
         test::XmlReply("<ZembrikSchools><Schools>" + a + "</Schools><Result>0</Result>" + end.substr(10)),
         DownloadResult::Refused,
         {"A"},
         false,
         ResultRule::ZeroRefuses},
        {"result before records",
         test::XmlReply("<ZembrikSchools><Result>1</Result><Schools>" + a + end),
         DownloadResult::Refused,
         {},
         false,
         ResultRule::BeforeRecordRefuses},
        {"result after records",
         test::XmlReply(wrap + a + "</Schools><Result>1</Result></ZembrikSchools>"),
         DownloadResult::Done,
         {"A"},
         false,
         ResultRule::BeforeRecordRefuses},
        {"http 500", test::StatusReply(500), DownloadResult::Failed, {}, true},
        {"undecipherable", test::RawReply("%%% not a cipher text %%%"), DownloadResult::Failed, {}, true},
        {"empty reply", test::RawReply(""), DownloadResult::Failed, {}, true},
        {"dropped", Dropped(wrap + a + end), DownloadResult::Failed, {}, true},
        {"stalled", Slow(wrap + a + end, 1, 400), DownloadResult::Failed, {}, true},
        {"proxy port no number",
         test::XmlReply(wrap + a + end),
         DownloadResult::Failed,
         {},
         true,
         ResultRule::None,
         u"80a"},
    };
    for (const DownloadCase& c : cases) {
        // Service, context, client and lists are new for each row, so a proxy or a limit from one
        // row cannot affect the next.
        LoopbackService svc;
        svc.onGet("testschools", {c.reply});
        DownloadContext context;
        context.endpoint = test::LoopbackEndpoint(svc);
        context.sessionId = u"S1";
        context.fullStop = true;
        if (!c.proxyPort.empty()) {
            context.proxy.emplace();
            context.proxy->ProxyEnabled = 1;
            context.proxy->ProxyServer = u"127.0.0.1";
            context.proxy->ProxyPort = c.proxyPort;
        }
        HttpClient client(HttpClientOptions{});
        // The stalled row sends one byte every 400 ms, about 2.5 bytes a second, which is slow
        // enough to fall under this limit.
        client.setLowSpeed(10, 1);
        ListRegistry lists;
        lists.followsUseMySchoolInfo = false;
        // A school that is in the list before the download. It must come first in every row, which
        // shows that a download appends behind existing records and that a refused or failed one
        // does not clear them.
        School* kept = NewSchool();
        kept->ScID = 99;
        kept->Name = u"Kept";
        AppendSchool(lists, kept);
        // Errors come back inside the outcome. Even the unusable proxy port must end as Failed
        // here, since an exception would break off the whole table.
        const DownloadOutcome out = RunDownload(client, SchoolsCommand(c.rule), context, lists);
        EXPECT_EQ(out.result, c.result) << c.name << ": " << out.error;
        std::vector<std::string> expected{"Kept"};
        expected.insert(expected.end(), c.names.begin(), c.names.end());
        EXPECT_EQ(Names(lists), expected) << c.name;
        // The stalled reply names the limit that ended it.
        const std::u16string limit = c.name == "stalled" ? u" (the reply stopped coming)" : u"";
        if (c.statusText)
            EXPECT_EQ(out.statusText, u"'" + context.endpoint.ServiceHost.str() +
                                          u"' could not be reached, or its reply could not be read." + limit)
                << c.name;
        else
            EXPECT_TRUE(out.statusText.empty()) << c.name;
    }
    // Only the undecipherable row is meant to produce this log, but it is checked after the loop
    // while the temporary directory still exists.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "decryptString.txt"));
}

// An element of blanks only keeps them; the blanks that lay the reply out
// between elements, in comments, CDATA and quoted values stay as they are.
TEST(ServiceDownload, AnElementOfBlanksOnlyKeepsItsText)
{
    struct Case {
        const char* name;
        std::string xml;
        std::vector<std::string> names;
    };
    // The line ends and indentation here sit between elements. They must not turn into text of a
    // record or disturb the parse.
    const std::string head = "<ZembrikSchools>\n  <Schools>\n    ";
    const std::string tail = "\n  </Schools>\n</ZembrikSchools>\n";
    // The second row shows XML line-end handling: "\r\n" and a lone "\r" each become "\n", so
    // "\t\r\n \r" is read as "\t\n \n". In the row with the comment, the Name inside the comment
    // must not count, and the '>' inside the quoted attribute must not end the tag early.
    const Case cases[] = {
        {"three blanks", head + SchoolXml("1", "   ") + tail, {"   "}},
        {"tab and line ends", head + SchoolXml("1", "\t\r\n \r") + tail, {"\t\n \n"}},
        {"text keeps its blanks", head + SchoolXml("1", " A B ") + tail, {" A B "}},
        {"empty and self-closed",
         head + SchoolXml("1", "") + "<School><ScID>2</ScID><Name/></School>" + tail,
         {"", ""}},
        {"a quoted '>' and a comment",
         head + "<School kind=\"a>b\"><ScID>3</ScID><!-- <Name> </Name> --><Name> </Name></School>" + tail,
         {" "}},
        {"CDATA", head + "<School><ScID>4</ScID><Name><![CDATA[ x ]]></Name></School>" + tail, {" x "}},
    };
    for (const Case& c : cases) {
        HttpReply fake;
        fake.ok = true;
        // The walk expects an enciphered body, as the service sends it, so the XML is converted to
        // UTF-16 and encrypted first.
        fake.body = EncryptText(Utf8ToUtf16(c.xml));
        // The walk is not given the lists. Records reach them only through ApplyDownload, which is
        // why the names are checked after that call.
        DownloadWalk walk = WalkDownloadReply(fake, SchoolsCommand(), DownloadContext{});
        ListRegistry lists;
        EXPECT_EQ(ApplyDownload(walk, DownloadContext{}, lists).result, DownloadResult::Done) << c.name;
        EXPECT_EQ(Names(lists), c.names) << c.name;
    }
}

TEST(ServiceDownload, RequestCarriesCommandAndSession)
{
    LoopbackService svc;
    svc.onGet("testschools", {test::XmlReply("<ZembrikSchools/>")});
    DownloadContext context;
    context.endpoint = test::LoopbackEndpoint(svc);
    // The '&' and the blank need escaping in the URL. Sent raw, the '&' would end the value after
    // "a" and start a new parameter.
    context.sessionId = u"a&b c";
    DownloadCommand command = SchoolsCommand();
    command.query = {{"update_students", "1"}};
    HttpClient client(HttpClientOptions{});
    ListRegistry lists;
    // An empty root holds no records, hence Refused. The request has still been made, and the
    // service's log of it is what this test is after.
    EXPECT_EQ(RunDownload(client, command, context, lists).result, DownloadResult::Refused);
    const auto log = svc.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].path, "/qb/zembrik");
    EXPECT_EQ(log[0].query.at("session_id"), "a&b c");
    EXPECT_EQ(log[0].query.at("update_students"), "1");
    // "/qb/zembrik?" is 12 characters long, so position 12 means that cmd comes directly after the
    // question mark, followed by the command's own parameters and then the session.
    EXPECT_EQ(log[0].target.find("cmd=testschools&update_students=1&session_id="), 12u);
}

TEST(ServiceDownload, RefusedHostFailsWithTheHostInQuotes)
{
    test::LoadEnglishTexts();
    DownloadContext context;
    // The port travels inside ServiceHost as "host:port"; there is no separate field for it here.
    context.endpoint.ServiceHost.setUtf8("127.0.0.1:" + std::to_string(test::RefusingPort()));
    context.endpoint.ServicePath = u"qb/zembrik";
    HttpClient client(HttpClientOptions{});
    ListRegistry lists;
    const DownloadOutcome out = RunDownload(client, SchoolsCommand(), context, lists);
    EXPECT_EQ(out.result, DownloadResult::Failed);
    EXPECT_EQ(out.statusText,
              u"'" + context.endpoint.ServiceHost.str() + u"' could not be reached, or its reply could not be read");
}

// A reply that trickles on past the total deadline, or grows past the size
// cap, fails with the limit in the status text and appends nothing.
TEST(ServiceDownload, TheClientsLimitsEndADownloadAndSaySo)
{
    test::LoadEnglishTexts();
    LoopbackService svc;
    std::string many = "<ZembrikSchools><Schools>";
    // Each record has at least 48 characters, so the XML runs to more than 140,000. That is far
    // above the 4096-byte cap below and far more than the slow reply can deliver before its
    // deadline.
    for (int i = 1; i <= 3000; ++i) many += SchoolXml(std::to_string(i), "Okul");
    many += "</Schools></ZembrikSchools>";
    // The replies are used in order: the first download gets the trickle, the second the same XML
    // at full speed. At 16 bytes every 50 ms, about 256 bytes arrive in 800 ms.
    svc.onGet("testschools", {Slow(many, 16, 50), test::XmlReply(many)});
    DownloadContext context;
    context.endpoint.ServiceHost.setUtf8(svc.host());
    context.endpoint.ServicePath = u"qb/zembrik";
    HttpClient client(HttpClientOptions{});
    ListRegistry lists;
    // The limits come with the download's settings, as InternetConnections.xml gives them.
    context.endpoint.limits.totalTimeoutMs = 800;
    const DownloadOutcome slow = RunDownload(client, SchoolsCommand(), context, lists);
    EXPECT_EQ(slow.result, DownloadResult::Failed);
    EXPECT_TRUE(slow.statusText.ends_with(u"(no reply within the time limit)")) << Utf16ToUtf8(slow.statusText);
    // Back to the defaults first, so that the short deadline is gone and only the size cap can end
    // the second download.
    context.endpoint.limits = NetworkLimits{};
    context.endpoint.limits.maxReplyBytes = 4096;
    const DownloadOutcome big = RunDownload(client, SchoolsCommand(), context, lists);
    EXPECT_EQ(big.result, DownloadResult::Failed);
    EXPECT_TRUE(big.statusText.ends_with(u"(the reply is larger than the size limit)")) << Utf16ToUtf8(big.statusText);
    EXPECT_TRUE(Names(lists).empty());
}

TEST(ServiceDownload, DebugCopyStaysDespiteAFailedParseUnderACleanName)
{
    test::TempWorkDir dir;
    LoopbackService svc;
    // The reply deciphers correctly but its elements are never closed, so the copy can be written
    // although the parse fails.
    svc.onGet("testschools", {test::XmlReply("<ZembrikSchools><Schools>")});
    DownloadContext context;
    context.endpoint = test::LoopbackEndpoint(svc);
    context.logFolder = std::filesystem::current_path() / "log";
    std::filesystem::create_directories(context.logFolder);
    context.debugMode = 1;
    HttpClient client(HttpClientOptions{});
    ListRegistry lists;
    EXPECT_EQ(RunDownload(client, SchoolsCommand(), context, lists).result, DownloadResult::Failed);
    // The host replaces the %s of debugCopyName, and the ':' before the port becomes '_'.
    const auto copy = context.logFolder / ("TestSchools_127.0.0.1_" + std::to_string(svc.port()) + ".xml");
    ASSERT_TRUE(std::filesystem::exists(copy));
    std::ifstream in(copy);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "<ZembrikSchools><Schools>");

    // A host that tries to leave the folder stays a plain name inside it.
    const std::string reply = "<ZembrikSchools/>";
    HttpReply fake;
    fake.ok = true;
    fake.body = EncryptText(Utf8ToUtf16(reply));
    context.endpoint.ServiceHost = u"../../etc/x";
    // Called only for the debug copy it writes; the returned walk is not needed.
    WalkDownloadReply(fake, SchoolsCommand(), context);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(context.logFolder)) {
        ++files;
        EXPECT_EQ(entry.path().parent_path(), context.logFolder);
    }
    // The copy from the failed parse and the one for the odd host. A copy written elsewhere would
    // leave the count at 1.
    EXPECT_EQ(files, 2u);
    EXPECT_FALSE(std::filesystem::exists(context.logFolder.parent_path().parent_path() / "etc"));
}

TEST(ServiceDownload, WorkerKeepsTheUiResponsiveAndAppendsOnIt)
{
    // Timers and the event loop need a Qt application object, so it is created before them.
    test::QtApp app;
    LoopbackService svc;
    LoopbackReply slow =
        test::XmlReply("<ZembrikSchools><Schools>" + SchoolXml("5", "W") + "</Schools></ZembrikSchools>");
    // With a 20 ms timer, half a second leaves room for about 25 ticks while the reply is pending.
    slow.delay = std::chrono::milliseconds(500);
    svc.onGet("testschools", {slow});
    DownloadContext context;
    context.endpoint = test::LoopbackEndpoint(svc);
    HttpClient client(HttpClientOptions{});
    ListRegistry lists;
    // Lives on this thread, which stands in for the UI thread. The callback compares its own
    // thread with the owner's.
    QObject owner;
    QEventLoop loop;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    DownloadOutcome got;
    bool onUi = false;
    ASSERT_TRUE(StartDownload(client, SchoolsCommand(), context, lists, &owner, [&](const DownloadOutcome& o) {
        got = o;
        onUi = QThread::currentThread() == owner.thread();
        loop.quit();
    }));
    // The first download is still running, so a second start is turned down by returning false.
    EXPECT_FALSE(StartDownload(client, SchoolsCommand(), context, lists, &owner, [](const DownloadOutcome&) {}));
    // Nothing may be appended yet: that happens on this thread, and its event loop has not
    // started.
    EXPECT_TRUE(lists.Schools.empty());
    // Ends the loop after 5 seconds if the callback never comes, so the test fails on its checks
    // instead of hanging.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(got.result, DownloadResult::Done);
    EXPECT_TRUE(onUi);
    // A UI thread blocked for the slow reply would see one tick at most; a loaded machine sees fewer than the ideal.
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(Names(lists), std::vector<std::string>{"W"});
}

} // namespace
} // namespace zembrik
