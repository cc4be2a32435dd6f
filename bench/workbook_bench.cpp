// The workbook layer: a styled 10,000 x 30 report sheet written with one
// autofit of every column; a 10,000-row sheet that autofits two columns
// after every row; the first file read back; 1,000 sheets added by their
// default names. Run one benchmark per process
// (--benchmark_filter) to see each one's peak memory.

#include "platform/spreadsheet_reader.h"
#include "platform/workbook.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <sys/resource.h>

#include <filesystem>
#include <string>

namespace {

// Measures writing, autofitting and reading of workbooks. WriteStyledSheet makes the large report
// sheet from Name and StyleFor; one benchmark times it, and the reading benchmark uses it untimed
// to get its input. The other two stress an autofit after every row and the adding of many sheets.
// main creates the Qt application that the autofit needs for its fonts before any benchmark runs,
// and prints the peak memory of the whole process at the end.
constexpr int kRows = 10000;
constexpr int kCols = 30;

std::filesystem::path BenchFile(const char* name) { return std::filesystem::temp_directory_path() / name; }

// Eight looks, as a report uses them: header, zebra rows, bold totals...
void StyleFor(zembrik::Range cell, int look)
{
    switch (look) {
    case 0:
        cell.setBold(true).setFillColor(0xD9E1F2).setBorder(true);
        break;
    case 1:
        cell.setFillColor(0xF2F2F2);
        break;
    case 2:
        cell.setHorizontalAlignment(-4108);
        break;
    case 3:
        cell.setFontColor(0xC00000);
        break;
    case 4:
        cell.setItalic(true);
        break;
    case 5:
        cell.setBorder(true);
        break;
    case 6:
        cell.setFontSize(9).setHorizontalAlignment(-4152);
        break;
    // Callers pass a remainder of 8, so this is look 7.
    default:
        cell.setWrapText(true);
        break;
    }
}

std::u16string Name(int r, int c)
{
    static const std::u16string first[] = {u"Ayşe", u"Mehmet", u"Zeynep", u"Çağrı", u"Ömer", u"Işıl", u"Ali"};
    static const std::u16string last[] = {u"Yılmaz", u"Kaya", u"Demir", u"Şahin", u"Öztürk", u"Aydın"};
    // Row 1, column 1 gives first[2] and last[8 % 6 = 2], Zeynep Demir. As 7 leaves 1 when divided
    // by 6, both picks depend on r + c alone, and a column repeats its names after 42 rows.
    std::u16string s = first[static_cast<std::size_t>(r + c) % std::size(first)];
    s += u' ';
    s += last[static_cast<std::size_t>(r * 7 + c) % std::size(last)];
    return s;
}

void WriteStyledSheet(const std::filesystem::path& path)
{
    zembrik::Workbook book;
    zembrik::Worksheet& s = book.addWorksheet();
    // The sheet's font comes before the cells, so that the size 9 of look 6 is applied on top of
    // it.
    s.allCells().setFontName(u"Verdana").setFontSize(10);
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kCols; ++c) {
            zembrik::Range cell = s.cell(r, c);
            if (c % 2 == 1) {
                cell.setText(Name(r, c));
            } else {
                // Odd columns hold text and even ones numbers: row 3, column 2 gets 3 * 0.25 + 2 =
                // 2.75.
                cell.setNumber(r * 0.25 + c);
            }
            // The look moves on by one with each row and column, so neighbouring cells differ in
            // style.
            StyleFor(cell, (r + c) % 8);
        }
    }
    s.allCells().autofitColumns();
    if (!book.save(path)) throw std::runtime_error("save failed");
}

void BM_StyledSheetWithAutofitAndSave(benchmark::State& state)
{
    const auto path = BenchFile("zembrik_bench_styled.xlsx");
    for (auto _ : state) WriteStyledSheet(path);
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_StyledSheetWithAutofitAndSave)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_AutofitAfterEveryRowAndSave(benchmark::State& state)
{
    const auto path = BenchFile("zembrik_bench_rows.xlsx");
    for (auto _ : state) {
        zembrik::Workbook book;
        zembrik::Worksheet& s = book.addWorksheet();
        s.allCells().setFontName(u"Verdana").setFontSize(10);
        for (int r = 1; r <= kRows; ++r) {
            s.cell(r, 1).setText(Name(r, 1));
            s.cell(r, 2).setInteger(r * 13);
            s.cell(r, 3).setText(Name(r, 3));
            // Only columns 1 and 2 of the row just written are fitted. Done 10,000 times, this
            // becomes very slow if each call measures the earlier rows again.
            s.range(r, 1, r, 2).autofitColumns();
        }
        if (!book.save(path)) throw std::runtime_error("save failed");
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
// CPU time is taken for all threads of the process, and wall time decides how many iterations run.
BENCHMARK(BM_AutofitAfterEveryRowAndSave)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_ReadStyledSheet(benchmark::State& state)
{
    const auto path = BenchFile("zembrik_bench_read.xlsx");
    // The benchmark writes its own input, so it also works when a filter runs it alone.
    WriteStyledSheet(path);
    double sum = 0;
    for (auto _ : state) {
        auto opened = zembrik::OpenSpreadsheet(path);
        if (!opened.reader) throw std::runtime_error(opened.error);
        // openSheet returns an error text; an empty one means that the sheet was opened.
        if (!opened.reader->openSheet(0).empty()) throw std::runtime_error("sheet failed");
        // Column 2 is even, so each of its cells holds a number to add. The sum keeps the reads
        // from being optimised away.
        for (int r = 1; r <= kRows; ++r) sum += opened.reader->cell(0, r, 2).number;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_ReadStyledSheet)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_AddSheets(benchmark::State& state)
{
    for (auto _ : state) {
        // A new workbook each time, so the default names start over and every run adds the same
        // sheets.
        zembrik::Workbook book;
        for (int i = 0; i < state.range(0); ++i) book.addWorksheet();
        benchmark::DoNotOptimize(book.sheetCount());
    }
}
BENCHMARK(BM_AddSheets)->Arg(1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt is shown only the program name, so the benchmark flags stay in argv for Initialize.
    // QGuiApplication keeps a reference to this count, which must live as long as app.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv); // fonts for autofit
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB, so 204,800 prints as 200 MB.
    std::fprintf(stderr, "peak RSS: %ld MB\n", usage.ru_maxrss / 1024);
    return 0;
}
