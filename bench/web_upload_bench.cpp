// Through the loopback service: an own exam of 10,000 sheets sent in 67
// chunks (build, encipher, post, read; goal 1 s on one core), and the
// answer-sheet model download of 100 templates, 200 masks and 300 pictures
// (reported).

#include "datagen/own_service_replies.h"
#include "datagen/template_replies.h"
#include "model/own_exam_upload.h"
#include "platform/http_client.h"
#include "support/loopback_service.h"
#include "web/template_downloads.h"
#include "web/upload_actions.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>

#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace zembrik;

// CPU seconds of every thread of the process (client, worker and the
// loopback service together): the machine is shared, so wall time says
// little about what one core needs.
double ProcessCpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    // User and system time are added, seconds and microseconds apart: 2 s + 1 s and 300,000 +
    // 400,000 µs give 3.7.
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::filesystem::path Scratch(const char* name)
{
    // The process ID in the name keeps benchmarks that run at the same time out of each other's
    // folders. The caller removes the folder.
    auto p = std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p;
}

void BM_OwnExamUpload10000Sheets(benchmark::State& state)
{
    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    Exam* exam = datagen::SharedOwnExam(lists, 1, 900, 100, 10000, 1);
    AppendMyExam(lists, exam);
    test::LoopbackService service;
    std::vector<test::LoopbackReply> replies;
    // One acknowledgement per chunk, with results 1 to 67 in sending order: 66 chunks of 150 hold
    // 9,900 sheets and the last one holds 100. A change to the sheet count or the chunk size needs
    // a new count here.
    for (int k = 1; k <= 67; ++k)
        replies.push_back(
            test::XmlReply("<ZembrikExamResult><Result>" + std::to_string(k) + "</Result></ZembrikExamResult>"));
    HttpClient client(ResultsHttpOptions());
    UploadContext context;
    context.endpoint.ServiceHost.setUtf8(service.host());
    context.endpoint.ServicePath = u"qb/zembrik";
    context.sessionId = u"S1";
    const auto log = Scratch("zembrik_upload_bench_");
    int chunks = 0;
    // Taken after the exam and the replies are made, so their cost stays out of the counter.
    // PauseTiming stops only the benchmark's own clock: the CPU time of registering the replies in
    // the loop is still in process_cpu_s.
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) {
        state.PauseTiming();
        service.onPost("ExamResults", replies); // each run is acknowledged anew
        state.ResumeTiming();
        // Set anew for each run, so that a size changed by the call can't carry over to the next
        // one.
        int size = 150;
        // Building the chunks is timed together with sending them, as the goal covers both.
        OwnExamUpload upload = BuildMyExamChunks(lists, *exam, false, exam->instances.head, size, log);
        chunks = static_cast<int>(upload.texts.size());
        const UploadOutcome out = RunUpload(client, upload.texts, MyExamResultsRules(), context);
        benchmark::DoNotOptimize(out.acknowledged);
        if (!out.acknowledged) state.SkipWithError("not acknowledged");
    }
    state.counters["chunks"] = chunks;
    state.counters["process_cpu_s"] = (ProcessCpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
    std::filesystem::remove_all(log);
    // The exam was appended to this registry, so it must not be used after this call.
    FreeDatabase(lists);
}
BENCHMARK(BM_OwnExamUpload10000Sheets)->Unit(benchmark::kMillisecond);

std::string Picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage has undefined pixels; filling it makes the PNG the same in every run.
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage::save writes to an open device, and the buffer passes what it gets on to bytes.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

void BM_TemplateDownload(benchmark::State& state)
{
    const std::string markup = "<MODE name=\"QUESTION\" id=\"1\"><ITEM id=\"1\"><CHOICE x=\"3\" y=\"4\">A</CHOICE>"
                               "</ITEM></MODE><CROP qid=\"1\"><x1>1</x1><y1>2</y1><x2>3</x2><y2>4</y2></CROP>";
    const datagen::TemplateCatalogue c = datagen::MakeTemplateCatalogue(5, 100, 200, 300, markup);
    test::LoopbackService service;
    service.onGet("generic_templates", {test::XmlReply(datagen::GenericTemplatesReply(c.templates))});
    service.onGet("masks", {test::XmlReply(datagen::MasksReply(c.masks))});
    service.onGet("changes", {test::XmlReply(datagen::ChangesReply(c.changes))});
    // One picture is encoded once and served under every name in the catalogue, so the client
    // fetches each name while the service does no image work.
    const std::string png = Picture(248, 351);
    for (const std::string& name : c.pictures) service.onPath("/media/optik/" + name, test::RawReply(png));
    const auto work = Scratch("zembrik_template_bench_");
    // The settings name this subfolder as the database folder, so it is made before the first run.
    std::filesystem::create_directories(work / "db");
    TemplateDownloadSettings settings;
    settings.context.endpoint.ServiceHost.setUtf8(service.host());
    settings.context.endpoint.ServicePath = u"qb/zembrik";
    settings.context.sessionId = u"S1";
    settings.workFolder = work;
    settings.dbFolder = work / "db";
    // Pictures are asked from the same loopback host, where the /media/optik/ paths were
    // registered above.
    settings.mediaHost = service.host();
    // Two clients, one for the service requests and one for the pictures. The lambdas below hold
    // them by reference, so both must live until RunTemplateDownloads returns.
    HttpClient main(LoginHttpOptions("TemplatesHTTP"));
    HttpClient pictures(LoginHttpOptions("PicturesHTTP"));
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) {
        TemplateDownloads d = RunTemplateDownloads(
            settings, [&](const HttpRequest& r) { return main.perform(r); },
            [&](const HttpRequest& r) { return pictures.perform(r); });
        // A run counts only if the changes came through and at least one mask was read.
        if (d.changes.result != DownloadResult::Done || d.masks.data.masks.empty()) state.SkipWithError("not done");
        benchmark::DoNotOptimize(d.anyWritten());
    }
    state.counters["process_cpu_s"] = (ProcessCpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
    // The folder is removed only after the last run, so the second and third runs work in a folder
    // that already holds what the first one wrote.
    std::filesystem::remove_all(work);
}
BENCHMARK(BM_TemplateDownload)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
