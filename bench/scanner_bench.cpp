// One scanned 300-dpi A4 JPEG read by the scanner engine from file to
// answers (evaluate_scanner_image's work), beside the plain decode of the
// same file to grey; with a QR code and without any code (both also at 150
// dpi, and without a code also lying straight), with a QR code blurred past
// reading (300 and 150 dpi), as a colour JPEG, upside down, and with each of
// the other symbologies; and the barcode step alone. The file is put back
// outside the timing, since a reading may rewrite it. Each reading also
// prints itself in grey decodes of its file ("decodes"), as do the decode
// to half size, the write-back and the two together: the figures the
// README quotes. Run on one core (taskset -c N); OpenCV threads are set
// to 1.
//
// bench_scanner --benchmark_filter=readSheet/beside takes the blurred and
// turned sheets' readings and their grey decodes in turn, for a ratio that
// the load of a shared machine moves less.
//
// bench_scanner --benchmark_filter=readNoisySheets reads a hundred seeded
// noisy sheets without a code at 300 and at 150 dpi, lying straight and
// skewed (which adds the straightened page's write-back), beside the grey
// decode of the same files; its `beside_` runs take each sheet's decode just
// before its reading.
//
// bench_scanner --accuracy N reads N seeded degraded sheets instead, then
// the spoils once read wrong on the '@' model for every model and our
// sheet, and prints right / rejected / wrong per degradation; --outputs N prints each
// sheet's result, reading, barcode and a digest of the file it leaves, to
// compare two builds sheet by sheet; --symbologies N (0: all) prints the
// code read from each sheet of the symbology set; --noisy DPI [straight|skewed
// [PASSES]] prints so the hundred noisy sheets of readNoisySheets, each read
// PASSES times (for a profiler).

#include "run_folder.h"
#include "scan_accuracy.h"

#include "analysis/image_file.h"
#include "evaluate/barcode_info.h"
#include "evaluate/evaluate_scanner_track.h"
#include "sheetgen/scan_request.h"
#include "sheetgen/sheet_geometry.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
namespace sheetgen = zembrik::sheetgen;

namespace {

void enterWorkFolder()
{
    static const zembrik::bench::RunFolder work("zembrik_scanner_bench");
    static bool done = false;
    if (done) return;
    zembrik::test::prepareWorkFolder(fs::path(ZEMBRIK_SOURCE_DIR) / "data");
    cv::setNumThreads(1);
    done = true;
}

enum class Variant {
    Qr,
    Qr150,
    QrBlurred,
    QrBlurred150,
    NoQr,
    NoQr150,
    NoQrStraight,
    NoQrStraight150,
    Colour,
    Turned,
    Code128,
    Ean13,
    DataMatrix,
    Pdf417
};

std::vector<char> fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<char> sheetBytes(Variant variant)
{
    sheetgen::ScanRequest request;
    request.marks.answers = "ABCDEABCDEABCDEABCDEABCDEABCDE_ABCDE";
    request.marks.student = "4071";
    request.marks.booklet = 'B';
    request.marks.session = 1;
    request.marks.instanceId = 4321;
    request.dpi = variant == Variant::NoQr150 || variant == Variant::Qr150 || variant == Variant::NoQrStraight150 ||
                          variant == Variant::QrBlurred150
                      ? 150
                      : 300;
    // A QR code blurred past reading: the answers still read from the marks.
    if (variant == Variant::QrBlurred) request.degradations.blurSigma = 3;
    if (variant == Variant::QrBlurred150) request.degradations.blurSigma = 2.5;
    // A straight sheet's corners lie where the layout puts them, so its page
    // is neither straightened nor written back.
    const bool straight = variant == Variant::NoQrStraight || variant == Variant::NoQrStraight150;
    request.degradations.rotateDegrees = straight ? 0 : 0.7;
    request.degradations.jpegQuality = 90;
    const std::string code = sheetgen::sheet::codeString(1, 4321, sheetgen::sheet::kTemplateId, 4071, 1);
    if (variant == Variant::Qr || variant == Variant::Qr150 || variant == Variant::Colour ||
        variant == Variant::Turned || variant == Variant::QrBlurred || variant == Variant::QrBlurred150)
        request.qrText = code;
    request.upsideDown = variant == Variant::Turned;
    const std::map<Variant, sheetgen::Symbology> others = {{Variant::Code128, sheetgen::Symbology::Code128},
                                                           {Variant::Ean13, sheetgen::Symbology::Ean13},
                                                           {Variant::DataMatrix, sheetgen::Symbology::DataMatrix},
                                                           {Variant::Pdf417, sheetgen::Symbology::Pdf417}};
    if (const auto other = others.find(variant); other != others.end()) {
        request.code.symbology = other->second;
        request.code.text = variant == Variant::Ean13 ? "4006381333931" : code;
        request.code.centre = {480, 1020};
    }
    const std::string name = "model.jpg";
    if (variant == Variant::Colour) {
        cv::Mat grey = sheetgen::renderScan(request), colour;
        cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
        // Scanners tint the paper a little.
        colour.forEach<cv::Vec3b>([](cv::Vec3b& p, const int*) { p[0] = cv::saturate_cast<uchar>(p[0] - 6); });
        cv::imwrite(name, colour, {cv::IMWRITE_JPEG_QUALITY, 90});
    } else {
        sheetgen::writeScan(name, request);
    }
    return fileBytes(name);
}

void putBack(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Processor seconds the calling thread has spent: every figure here is
// timed so, as other work on a shared machine disturbs it less than the
// clock on the wall.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds of one grey decode of the file, the unit every "decodes" figure
// counts in: measured beside the figure, whatever the machine's speed.
double greyDecodeSeconds(const std::string& path)
{
    constexpr int kDecodes = 10;
    const double start = threadSeconds();
    for (int i = 0; i < kDecodes; ++i) {
        cv::Mat grey = cv::imread(path, cv::IMREAD_GRAYSCALE);
        benchmark::DoNotOptimize(grey.data);
    }
    return (threadSeconds() - start) / kDecodes;
}

// `spent` over the benchmark's iterations, in grey decodes of `path`.
void countDecodes(benchmark::State& state, const char* name, double spent, const std::string& path)
{
    const double decode = greyDecodeSeconds(path);
    if (state.iterations() > 0 && decode > 0)
        state.counters[name] = spent / static_cast<double>(state.iterations()) / decode;
}

// `beside`: the grey decode of the file is taken before each reading, and
// "decodes" is the readings' time over the decodes': both see the same load
// of a shared machine, so the ratio holds steadier than the one of decodes
// timed after all the readings.
void readSheet(benchmark::State& state, Variant variant, bool beside = false)
{
    enterWorkFolder();
    const std::vector<char> bytes = sheetBytes(variant);
    zembrik::engine::EvaluateScannerTrack engine;
    // A blurred 150-dpi page is small enough to be set aside unread.
    zembrik::test::openSizeGate(engine);
    const std::string path = "sheet.jpg";
    int result = 0;
    std::string output, barcode;
    double reading = 0, decoding = 0;
    for (auto _ : state) {
        state.PauseTiming();
        putBack(path, bytes);
        state.ResumeTiming();
        if (beside) {
            const double start = threadSeconds();
            const cv::Mat grey = cv::imread(path, cv::IMREAD_GRAYSCALE);
            decoding += threadSeconds() - start;
            benchmark::DoNotOptimize(grey.data);
        }
        const double start = threadSeconds();
        result = engine.evaluateFile(path, output, barcode);
        reading += threadSeconds() - start;
        benchmark::DoNotOptimize(output.data());
    }
    // The reading in grey decodes of the same file: the figure to quote.
    putBack(path, bytes);
    if (!beside)
        countDecodes(state, "decodes", reading, path);
    else if (decoding > 0)
        state.counters["decodes"] = reading / decoding;
    state.counters["result"] = result;
    state.counters["straightened"] = engine.getPerspectiveCorrectedFlag();
    // A sheet whose code is not read pays every search there is.
    state.counters["read"] = !barcode.empty();
}

// A hundred seeded noisy sheets without a code at one resolution, straight
// or skewed, read one after another, beside the grey decode of the same
// hundred files in the same run: "decodes" is the reading's time over the
// decode's, the figure a school's batch of scans sees; "read" counts the
// sheets read whole. Both are timed in the thread's processor time, which
// other work on a shared machine disturbs less than the clock on the wall.
// `beside`: each sheet's grey decode is taken just before its reading, as
// readSheet's `beside` does, so that both see the same load; "decodes" is
// then the readings' time over those decodes'.
void readNoisySheets(benchmark::State& state, double dpi, bool skewed, bool beside = false)
{
    enterWorkFolder();
    constexpr int kSheets = 100;
    const auto cases = zembrik::test::noisyCases(kSheets, dpi, 20261216, skewed);
    std::vector<std::string> paths;
    std::vector<std::vector<char>> files;
    fs::create_directories("noisy");
    for (int i = 0; i < kSheets; ++i) {
        paths.push_back("noisy/sheet" + std::to_string(i) + ".jpg");
        sheetgen::writeScan(paths.back(), cases[i].request);
        files.push_back(fileBytes(paths.back()));
    }
    zembrik::engine::EvaluateScannerTrack engine;
    zembrik::test::openSizeGate(engine);
    int read = 0;
    double reading = 0, decoding = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kSheets; ++i) putBack(paths[i], files[i]);
        state.ResumeTiming();
        read = 0;
        if (beside) {
            for (const std::string& path : paths) {
                const double decodeStart = threadSeconds();
                const cv::Mat grey = cv::imread(path, cv::IMREAD_GRAYSCALE);
                decoding += threadSeconds() - decodeStart;
                benchmark::DoNotOptimize(grey.data);
                std::string output, barcode;
                const double start = threadSeconds();
                read += engine.evaluateFile(path, output, barcode) == 0;
                reading += threadSeconds() - start;
                benchmark::DoNotOptimize(output.data());
            }
            continue;
        }
        const double start = threadSeconds();
        for (const std::string& path : paths) {
            std::string output, barcode;
            read += engine.evaluateFile(path, output, barcode) == 0;
            benchmark::DoNotOptimize(output.data());
        }
        reading += threadSeconds() - start;
    }
    state.counters["read"] = read;
    if (beside) {
        if (decoding > 0) state.counters["decodes"] = reading / decoding;
        return;
    }
    for (int i = 0; i < kSheets; ++i) putBack(paths[i], files[i]);
    constexpr int kDecodes = 3;
    const double start = threadSeconds();
    for (int pass = 0; pass < kDecodes; ++pass)
        for (const std::string& path : paths) {
            cv::Mat grey = cv::imread(path, cv::IMREAD_GRAYSCALE);
            benchmark::DoNotOptimize(grey.data);
        }
    const double decode = (threadSeconds() - start) / kDecodes;
    if (state.iterations() > 0 && decode > 0)
        state.counters["decodes"] = reading / static_cast<double>(state.iterations()) / decode;
}

void decodeGrey(benchmark::State& state, Variant variant)
{
    enterWorkFolder();
    putBack("decode.jpg", sheetBytes(variant));
    for (auto _ : state) {
        cv::Mat grey = cv::imread("decode.jpg", cv::IMREAD_GRAYSCALE);
        benchmark::DoNotOptimize(grey.data);
    }
}

// The two steps every skewed 300-dpi sheet pays before any reading: the
// decode to the half-size page the reading works on, and writing the
// straightened page back over the file. Together they set how close a
// reading can come to the plain decode. A 150-dpi sheet pays the same
// write-back on a page of the same size.
// Each prints itself in grey decodes of the 300-dpi sheet ("decodes"), the
// write-back also in those of a 150-dpi sheet without a code
// ("decodes_150dpi").
void decodeHalf(benchmark::State& state)
{
    enterWorkFolder();
    putBack("half.jpg", sheetBytes(Variant::Qr));
    double spent = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        cv::Mat grey = cv::imread("half.jpg", cv::IMREAD_REDUCED_GRAYSCALE_2);
        benchmark::DoNotOptimize(grey.data);
        spent += threadSeconds() - start;
    }
    countDecodes(state, "decodes", spent, "half.jpg");
}

void writePage(benchmark::State& state)
{
    enterWorkFolder();
    putBack("page.jpg", sheetBytes(Variant::Qr));
    const cv::Mat page = cv::imread("page.jpg", cv::IMREAD_REDUCED_GRAYSCALE_2);
    bool written = true;
    double spent = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        written = written && zembrik::engine::saveGreyAsColourOver("page.jpg", page);
        spent += threadSeconds() - start;
    }
    state.counters["written"] = written;
    putBack("sheet.jpg", sheetBytes(Variant::Qr));
    countDecodes(state, "decodes", spent, "sheet.jpg");
    putBack("small.jpg", sheetBytes(Variant::NoQr150));
    countDecodes(state, "decodes_150dpi", spent, "small.jpg");
}

// Both steps, as a skewed 300-dpi sheet pays them.
void decodeAndWrite(benchmark::State& state)
{
    enterWorkFolder();
    putBack("sheet.jpg", sheetBytes(Variant::Qr));
    bool written = true;
    double spent = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        const cv::Mat half = cv::imread("sheet.jpg", cv::IMREAD_REDUCED_GRAYSCALE_2);
        written = written && zembrik::engine::saveGreyAsColourOver("page.jpg", half);
        spent += threadSeconds() - start;
    }
    state.counters["written"] = written;
    countDecodes(state, "decodes", spent, "sheet.jpg");
}

// The coding of that page alone, without the file: most of the write-back.
void encodePage(benchmark::State& state)
{
    enterWorkFolder();
    putBack("page.jpg", sheetBytes(Variant::Qr));
    const cv::Mat page = cv::imread("page.jpg", cv::IMREAD_REDUCED_GRAYSCALE_2);
    std::vector<unsigned char> bytes;
    bool encoded = true;
    for (auto _ : state) {
        encoded = encoded && zembrik::engine::encodeGreyAsColour(".jpg", page, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["encoded"] = encoded;
}

// The barcode step alone on the page the reading hands it (half size, or a
// 150-dpi page whole): what a page without any code costs beyond the
// reading of one with a QR code. `Near` takes it as the reading first does:
// a code seen at its place but not read is left there ("left").
void barcodeStep(benchmark::State& state, Variant variant,
                 zembrik::engine::barcode_info::Reach reach = zembrik::engine::barcode_info::Reach::Whole)
{
    enterWorkFolder();
    putBack("step.jpg", sheetBytes(variant));
    // A 150-dpi page is read at its own size.
    const bool whole = variant == Variant::NoQr150 || variant == Variant::Qr150 || variant == Variant::QrBlurred150;
    const cv::Mat page = cv::imread("step.jpg", whole ? cv::IMREAD_GRAYSCALE : cv::IMREAD_REDUCED_GRAYSCALE_2);
    std::string text;
    bool left = false;
    for (auto _ : state) {
        zembrik::engine::barcode_info barcode;
        text = barcode.readFromPicture("step.jpg", page, whole ? 1 : 0.5, reach);
        left = barcode.searchLeft;
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["read"] = !text.empty();
    if (reach == zembrik::engine::barcode_info::Reach::Near) state.counters["left"] = left;
}

BENCHMARK_CAPTURE(readNoisySheets, no_qr_100, 300.0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readNoisySheets, no_qr_100_150dpi, 150.0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readNoisySheets, no_qr_100_skewed, 300.0, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readNoisySheets, no_qr_100_skewed_150dpi, 150.0, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readNoisySheets, beside_no_qr_100, 300.0, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readNoisySheets, beside_no_qr_100_150dpi, 150.0, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeHalf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(barcodeStep, qr, Variant::Qr)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(barcodeStep, no_qr, Variant::NoQr)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(barcodeStep, no_qr_150dpi, Variant::NoQr150)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(barcodeStep, qr_blurred, Variant::QrBlurred)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(barcodeStep, qr_blurred_150dpi, Variant::QrBlurred150)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(barcodeStep, near_qr_150dpi, Variant::Qr150, zembrik::engine::barcode_info::Reach::Near)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(barcodeStep, near_qr_blurred_150dpi, Variant::QrBlurred150,
                  zembrik::engine::barcode_info::Reach::Near)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(barcodeStep, code128, Variant::Code128)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(barcodeStep, datamatrix, Variant::DataMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(writePage)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(encodePage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeGrey, qr, Variant::Qr)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, qr, Variant::Qr)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeGrey, qr_150dpi, Variant::Qr150)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, qr_150dpi, Variant::Qr150)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeGrey, no_qr, Variant::NoQr)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, no_qr, Variant::NoQr)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeGrey, no_qr_150dpi, Variant::NoQr150)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, no_qr_150dpi, Variant::NoQr150)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeGrey, no_qr_straight, Variant::NoQrStraight)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, no_qr_straight, Variant::NoQrStraight)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeGrey, no_qr_straight_150dpi, Variant::NoQrStraight150)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, no_qr_straight_150dpi, Variant::NoQrStraight150)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeGrey, qr_blurred, Variant::QrBlurred)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, qr_blurred, Variant::QrBlurred)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeGrey, qr_blurred_150dpi, Variant::QrBlurred150)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, qr_blurred_150dpi, Variant::QrBlurred150)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, beside_qr_blurred, Variant::QrBlurred, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, beside_qr_blurred_150dpi, Variant::QrBlurred150, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, beside_turned, Variant::Turned, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeGrey, colour, Variant::Colour)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, colour, Variant::Colour)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeGrey, turned, Variant::Turned)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, turned, Variant::Turned)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeGrey, code128, Variant::Code128)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, code128, Variant::Code128)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeGrey, ean13, Variant::Ean13)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, ean13, Variant::Ean13)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeGrey, datamatrix, Variant::DataMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, datamatrix, Variant::DataMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeGrey, pdf417, Variant::Pdf417)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSheet, pdf417, Variant::Pdf417)->Unit(benchmark::kMillisecond);

int accuracyRun(int count)
{
    enterWorkFolder();
    zembrik::engine::EvaluateScannerTrack engine;
    zembrik::test::openSizeGate(engine);
    auto cases = zembrik::test::accuracyCases(count, 20261213, 3.0);
    // The spoils once read wrong on the '@' model, on every model and our sheet.
    std::uint64_t spoilSeed = 20261215;
    for (const int model : {int('@'), int('D'), int(':'), int('<'), 0}) {
        const auto spoiled = zembrik::test::modelSpoilCases(model, 10, spoilSeed++);
        cases.insert(cases.end(), spoiled.begin(), spoiled.end());
    }
    std::map<std::string, zembrik::test::Tally> tally;
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
        std::string why;
        const auto o = zembrik::test::readCase(engine, "accuracy", cases[i], i, why);
        auto& t = tally[cases[i].kind];
        const auto& r = cases[i].request;
        (o == zembrik::test::Outcome::Right ? t.right : o == zembrik::test::Outcome::Rejected ? t.rejected : t.wrong)++;
        if (o != zembrik::test::Outcome::Right)
            std::printf("sheet %d %s dpi %.0f landmarks %d qr %d rotation %.2f perspective %.3f upside-down %d: %s%s\n",
                        i, cases[i].kind.c_str(), r.dpi, static_cast<int>(r.landmarks), !r.qrText.empty(),
                        r.degradations.rotateDegrees, r.degradations.perspective, r.upsideDown,
                        o == zembrik::test::Outcome::Wrong ? "WRONG" : "refused", why.c_str());
    }
    int wrong = 0;
    std::printf("%-26s %6s %9s %6s\n", "degradation", "right", "rejected", "wrong");
    for (const auto& [kind, t] : tally) {
        std::printf("%-26s %6d %9d %6d\n", kind.c_str(), t.right, t.rejected, t.wrong);
        wrong += t.wrong;
    }
    return wrong == 0 ? 0 : 1;
}

// FNV-1a of a file's bytes: a rewrite of the scan shows as another digest.
unsigned long long fileDigest(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned long long h = 1469598103934665603ULL;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
        h ^= static_cast<unsigned char>(*it);
        h *= 1099511628211ULL;
    }
    return h;
}

int outputsRun(int count)
{
    enterWorkFolder();
    zembrik::engine::EvaluateScannerTrack engine;
    zembrik::test::openSizeGate(engine);
    const auto cases = zembrik::test::accuracyCases(count, 20261213, 3.0);
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
        const fs::path file = "outputs/sheet" + std::to_string(i) + ".jpg";
        fs::create_directories("outputs");
        sheetgen::writeScan(file, cases[i].request);
        std::string output, barcode;
        const int result = engine.evaluateFile(file.string(), output, barcode);
        std::printf("%d %s result %d marker %d straightened %d barcode [%s] output [%s] file %016llx\n", i,
                    cases[i].kind.c_str(), result, engine.getMarkerState(), engine.getPerspectiveCorrectedFlag(),
                    barcode.c_str(), output.c_str(), fileDigest(file));
    }
    return 0;
}

// The hundred noisy sheets of readNoisySheets at `dpi`, straight or
// skewed, each read `passes` times from the file as written (for a
// profiler); the first reading of each is printed as --outputs prints it.
int noisyRun(int dpi, bool skewed, int passes)
{
    enterWorkFolder();
    zembrik::engine::EvaluateScannerTrack engine;
    zembrik::test::openSizeGate(engine);
    const auto cases = zembrik::test::noisyCases(100, dpi, 20261216, skewed);
    fs::create_directories("noisy");
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
        const std::string file = "noisy/sheet" + std::to_string(i) + ".jpg";
        sheetgen::writeScan(file, cases[i].request);
        const std::vector<char> bytes = fileBytes(file);
        for (int pass = 0; pass < std::max(passes, 1); ++pass) {
            putBack(file, bytes);
            std::string output, barcode;
            const int result = engine.evaluateFile(file, output, barcode);
            if (pass == 0)
                std::printf("%d result %d marker %d straightened %d barcode [%s] output [%s] file %016llx\n", i, result,
                            engine.getMarkerState(), engine.getPerspectiveCorrectedFlag(), barcode.c_str(),
                            output.c_str(), fileDigest(file));
        }
    }
    return 0;
}

// Each sheet of the symbology set with the code text the engine read and
// whether it turned the page, to compare two builds sheet by sheet.
int symbologiesRun(int count)
{
    enterWorkFolder();
    zembrik::engine::EvaluateScannerTrack engine;
    zembrik::test::openSizeGate(engine);
    const auto cases = zembrik::test::symbologyCases(count, 20261214);
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
        const auto read = zembrik::test::readCode(engine, "symbologies", cases[i], i);
        std::printf("%d %s barcode [%s] upside-down %d\n", i, cases[i].kind.c_str(), read.text.c_str(),
                    read.upsideDown);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--accuracy") == 0) return accuracyRun(std::atoi(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--outputs") == 0) return outputsRun(std::atoi(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--symbologies") == 0) return symbologiesRun(std::atoi(argv[2]));
    if (argc >= 3 && std::strcmp(argv[1], "--noisy") == 0) {
        // Whole numbers, read alike under every desktop locale.
        const auto whole = [](const char* text, int& value) {
            const char* end = text + std::strlen(text);
            const auto [stop, error] = std::from_chars(text, end, value);
            return error == std::errc{} && stop == end && value > 0;
        };
        int dpi = 0, passes = 1;
        if (!whole(argv[2], dpi) || (argc >= 5 && !whole(argv[4], passes))) {
            std::fprintf(stderr, "usage: --noisy DPI [straight|skewed [PASSES]], DPI and PASSES whole numbers\n");
            return 2;
        }
        return noisyRun(dpi, argc >= 4 && std::strcmp(argv[3], "skewed") == 0, passes);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
