// Pre-filled answer sheets of model 'D' drawn and written as PDF: 40 and
// 1,500 sheets each into one file, and the 1,500 as the run writes them (60
// files of 25). The template is decoded once; each page carries it by
// reference and draws its student as vectors.

#include "sheets/sheet_pages.h"
#include "sheets/sheet_run.h"

#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/pdf_writer.h"

#include "datagen/sheet_rosters.h"
#include "model/list_registry.h"

#include <benchmark/benchmark.h>
#include <zembrik/zembrik_web_engine.h>

#include <QApplication>

#include "peak_memory.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using namespace zembrik;

// Both benchmarks draw from one Setup, built on first use: it fills a scratch folder, makes it the
// working directory, and loads the answer key, students, exam and sheet picture. The single-file
// run records each student on a canvas, places the recording on a page and writes the document at
// the end, while the batch run hands the same context to RunSheetBatches. Since both ask for the
// Setup before their loops, its cost stays out of the timings. main deletes the folder after the
// last run.
struct Setup {
    fs::path work;
    ListRegistry lists;
    datagen::SheetRoster roster;
    Exam* exam = nullptr;
    std::string jpeg;
    QImage templ;
    std::shared_ptr<const pdf::RenderImage> image;
    const answer_key* key = nullptr;

    Setup()
    {
        const fs::path data = fs::path(ZEMBRIK_SOURCE_DIR) / "data";
        work = fs::temp_directory_path() / ("sheets_bench_" + std::to_string(::getpid()));
        fs::create_directories(work / "templates");
        fs::create_directories(work / "forms");
        fs::create_directories(work / "log");
        fs::copy_file(data / "templates/templeyt.tmt", work / "templates/templeyt.tmt",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(data / "forms" / FindSheetModel(1)->picture, work / "forms" / FindSheetModel(1)->picture,
                      fs::copy_options::overwrite_existing);
        // The two calls below are given no folder, so any relative path they open resolves here;
        // the copies above must be in place first.
        fs::current_path(work);
        initialize_scanner_handle();
        key = returnAnswerKeyViaKeyNo('D');
        roster = datagen::SheetSchool(lists, 1500, 321, 1500);
        exam = datagen::SheetExam(lists, 1501, 4567, 6, 2);
        // The picture's bytes are read once and used twice: templ supplies the pixel width and
        // height, image is what the PDF pages share.
        std::ifstream in(work / "forms" / FindSheetModel(1)->picture, std::ios::binary);
        jpeg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        templ = QImage::fromData(reinterpret_cast<const uchar*>(jpeg.data()), static_cast<int>(jpeg.size()));
        image = pdf::RenderImage::FromJpeg(jpeg);
    }

    // The exam and key are passed on as pointers held by the Setup, not as copies. Entry 1 is also
    // the one whose picture the constructor copied, so layout and background belong together.
    SheetContext Context() const
    {
        const SheetModel* model = FindSheetModel(1);
        SheetContext c;
        c.SheetFormType = model->code;
        c.SheetLayoutNo = model->layoutNo;
        c.frame = model->frame;
        c.fonts = FontSizesFor(model->code);
        c.options.session = 1;
        c.CurrentSchool = roster.school;
        c.CurrentExam = exam;
        c.key = key;
        return c;
    }
};

// A function-local static, so it is built at the first call, by which time main has made the
// QApplication.
Setup& Shared()
{
    static Setup setup;
    return setup;
}

void BM_SheetsOneFile(benchmark::State& state)
{
    Setup& s = Shared();
    const int n = static_cast<int>(state.range(0));
    const SheetContext context = s.Context();
    const pdf::PdfFontSet fonts = pdf::CreatePdfFonts();
    const fs::path out = s.work / "log" / ("one_" + std::to_string(n) + ".pdf");
    const int widthPt = SheetWidthPoints(s.templ.width());
    // Overwritten in each pass, so the counter below describes the last one; with Iterations(1)
    // that is the only one.
    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A new document for each pass, otherwise the pages of earlier passes would be written
        // again.
        SheetPages pages('D', false, 0, 0, fonts);
        for (int i = 0; i < n; ++i) {
            SheetRecords records;
            records.student = FindStudent(s.lists, s.roster.studentIds[static_cast<std::size_t>(i)]);
            // School and class are looked up through the student's own ids, so the student has to
            // be found first.
            records.school = FindSchool(s.lists, records.student->ScID);
            records.cls = FindClass(s.lists, records.student->CID);
            // One canvas per student: its recording must hold this sheet's strokes and no earlier
            // student's.
            SheetCanvas canvas(s.templ.width(), s.templ.height());
            PrepareSheetCanvas(canvas, context);
            DrawSheet(canvas, context, records);
            pages.PlaceSheetOnPage(SheetDrawing(canvas.recording(), s.image, widthPt), widthPt, {});
        }
        // The write lies inside the measured span, so ms_per_sheet covers drawing and output
        // together.
        const pdf::PdfResult written = pdf::WritePdf(pages.document(), out);
        if (!written) state.SkipWithError(written.error.c_str());
        spent = std::chrono::steady_clock::now() - start;
    }
    // For example, 3 s spent on 1,500 sheets is 3,000 / 1,500 = 2 ms per sheet.
    state.counters["ms_per_sheet"] = std::chrono::duration<double, std::milli>(spent).count() / n;
    state.counters["file_MiB"] = static_cast<double>(fs::file_size(out)) / (1024.0 * 1024.0);
    state.counters["peak_rss_MiB"] = bench::PeakRssMiB();
}
// The largest argument must not exceed the 1,500 students asked of the roster, as the loop indexes
// studentIds without a check.
BENCHMARK(BM_SheetsOneFile)->Arg(40)->Arg(1500)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SheetRunInBatches(benchmark::State& state)
{
    Setup& s = Shared();
    RecordingFileOpener opener;
    ScriptedDialogs dialogs;
    SheetRunInputs in;
    in.context = s.Context();
    in.formEntry = 1;
    in.formsFolder = s.work / "forms";
    in.logFolder = s.work / "log";
    in.lists = &s.lists;
    in.studentIds = s.roster.studentIds;
    in.opener = &opener;
    in.dialogs = &dialogs;
    int run = 0;
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        // The counter goes into the last field, so each pass has a moment of its own: 0 for the
        // first, 1 for the second.
        in.moment = {2026, 1, 1, 0, 0, run++};
        const SheetRunResult result = RunSheetBatches(in);
        // 1,500 students at 25 a file make 60 files; any other number means a different amount of
        // work was timed.
        if (result.files.size() != 60) state.SkipWithError("not 60 files");
        // Cleared in each pass, so the total is that of one run and not a sum over passes.
        bytes = 0;
        for (const fs::path& f : result.files) bytes += fs::file_size(f);
    }
    state.counters["file_MiB_total"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["peak_rss_MiB"] = bench::PeakRssMiB();
}
BENCHMARK(BM_SheetRunInBatches)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // If a filter selected no benchmark, this call is the first to build the Setup, which is then
    // removed at once.
    fs::remove_all(Shared().work);
    return 0;
}
