// A 1 MB service reply: deciphered, parsed and walked into school records
// (goal: 20 ms), and the same reply fetched through the loopback service
// (reported, not a goal).

#include "support/loopback_service.h"
#include "web/service_download.h"

#include "model/cipher_text.h"
#include "model/utf.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace zembrik;

// Measures the way of a service reply from enciphered text to school records, in three growing
// stages. The first benchmark deciphers and parses, the second also walks the document into
// pending appends, and the third fetches the reply over HTTP and fills a registry. All use the
// reply built here, and the two later ones share the command from SchoolsCommand, whose element
// names must match the ones written here. The loop checks the size before each school, so the text
// ends slightly above 1,048,576 bytes.
std::string MegabyteReply()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><ZembrikSchools><Schools>";
    for (int id = 1; xml.size() < std::size_t{1} << 20; ++id)
        xml += "<School><ScID>" + std::to_string(id) + "</ScID><GbID>" + std::to_string(100000 + id) +
               "</GbID><Name>Atatürk Çok Programlı Anadolu Lisesi " + std::to_string(id) + "</Name></School>";
    return xml + "</Schools></ZembrikSchools>";
}

DownloadCommand SchoolsCommand()
{
    ItemFields<School> fields;
    fields.number("ScID", &School::ScID).number("GbID", &School::GbID).text("Name", &School::Name);
    DownloadCommand c;
    c.cmd = "schools";
    c.root = "ZembrikSchools";
    // The walker gets the field that holds a school's ID, and the functions that create, append
    // and free a record.
    c.lists.push_back(
        MakeListWalker<School>("Schools", "School", fields, &School::ScID, NewSchool, AppendSchool, FreeSchool));
    return c;
}

void BM_DecipherParse1MB(benchmark::State& state)
{
    // Enciphering is done once, ahead of the loop, and is not timed.
    const std::string cipher = EncryptText(Utf8ToUtf16(MegabyteReply()));
    for (auto _ : state) {
        const std::string plain = Utf16ToUtf8(DecryptText(cipher));
        tinyxml2::XMLDocument doc;
        if (doc.Parse(plain.data(), plain.size()) != tinyxml2::XML_SUCCESS) state.SkipWithError("not parsed");
        benchmark::DoNotOptimize(doc.RootElement());
    }
    // The rate counts enciphered bytes, not the size of the XML inside.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(cipher.size()));
}
BENCHMARK(BM_DecipherParse1MB)->Unit(benchmark::kMillisecond);

void BM_DecipherParseWalk1MB(benchmark::State& state)
{
    HttpReply reply;
    reply.ok = true;
    reply.body = EncryptText(Utf8ToUtf16(MegabyteReply()));
    const DownloadCommand command = SchoolsCommand();
    const DownloadContext context;
    for (auto _ : state) {
        // No registry is passed in: the walk only yields appends. A walk without appends counts as
        // a failure, since the reply is known to hold schools.
        DownloadWalk walk = WalkDownloadReply(reply, command, context);
        if (walk.failed || walk.appends.empty()) state.SkipWithError("the reply was not read");
        benchmark::DoNotOptimize(walk.appends.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(reply.body.size()));
}
BENCHMARK(BM_DecipherParseWalk1MB)->Unit(benchmark::kMillisecond);

void BM_Download1MBThroughLoopback(benchmark::State& state)
{
    test::LoopbackService service;
    service.onGet("schools", {test::XmlReply(MegabyteReply())});
    DownloadContext context;
    context.endpoint.ServiceHost.setUtf8(service.host());
    context.endpoint.ServicePath = u"qb/zembrik";
    context.sessionId = u"S1";
    // One client serves all runs, so its setup is not timed.
    HttpClient client(HttpClientOptions{});
    const DownloadCommand command = SchoolsCommand();
    for (auto _ : state) {
        // Each run fills an empty registry, so it doesn't have to deal with the schools of the run
        // before; releasing them is kept out of the time.
        ListRegistry lists;
        lists.followsUseMySchoolInfo = false;
        const DownloadOutcome out = RunDownload(client, command, context, lists);
        if (out.result != DownloadResult::Done) state.SkipWithError("the download failed");
        state.PauseTiming();
        FreeDatabase(lists);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Download1MBThroughLoopback)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
