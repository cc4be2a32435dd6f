// A 200-page report through the PDF layer: 6,000 rows of six columns under a
// repeated heading row, rows shaded alternately, 3,000 links between rows.
// Building the document, laying it out and writing it are timed apart.

#include "platform/pdf_writer.h"

#include "sheetgen/sheet_renderer.h"

#include <benchmark/benchmark.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "peak_memory.h"

#include <filesystem>

using namespace zembrik::pdf;

namespace {

// Times the PDF layer on two kinds of document: a long table full of links, and a batch of
// full-page pictures. BuildReport makes the table, and the benchmarks then time building, laying
// out and rendering separately by preparing the earlier stages outside their loops. The last two
// go through WritePdf to a file in the temporary folder, read its size and remove it. Failures in
// layout, rendering or writing are reported through the benchmark state.
constexpr int kRows = 6000;
// Every second row carries a link, so 6,000 rows give 3,000.
constexpr int kLinkEvery = 2;

using zembrik::bench::PeakRssMiB;

std::unique_ptr<PdfDocument> BuildReport()
{
    auto doc = std::make_unique<PdfDocument>();
    Font title;
    title.size = 12;
    title.bold = true;
    doc->Header().AddText("Sınav Sonuç Listesi — Öğrenci Başarı Çizelgesi", title, Align::Center);
    Font plain;
    plain.size = 8;
    Font navy = plain;
    navy.color = {0, 0, 128};
    Font bold = plain;
    bold.bold = true;

    auto table = std::make_shared<RenderTable>(std::vector<double>{40, 160, 90, 90, 80, 100});
    table->hasHeader = true;
    table->border = -1;
    table->padding = {2, 7.8, 2, 7.8};
    const char* headings[] = {"Sıra", "Adı Soyadı", "Sınıf", "Doğru", "Yanlış", "Puan"};
    // The headings take row 0, so the data rows start at 1 and a row's index is also its printed
    // number.
    for (int c = 0; c < 6; ++c) table->Cell(c, 0).cell->AddText(headings[c], bold, Align::Center);
    table->Row(0)->bgColor = 0xD2FFFF;
    for (int r = 1; r <= kRows; ++r) {
        table->Row(r)->bgColor = r % 2 ? 0xFFFFFF : 0xE6E6E6;
        table->Cell(0, r).cell->AddText(std::to_string(r), plain, Align::Right);
        RenderCell& name = *table->Cell(1, r).cell;
        // Names this cell as a place that links can jump to. The links below build the same prefix
        // and number, so the two spellings must stay alike.
        name.linkName = "school_report_" + std::to_string(r);
        name.AddText("Öğrenci Şükrü Çağlar " + std::to_string(r), plain);
        // The letter runs through A to F: row 1 gets 12-B, row 6 gets 12-A.
        table->Cell(2, r).cell->AddText("12-" + std::string(1, static_cast<char>('A' + r % 6)), plain, Align::Center);
        table->Cell(3, r).cell->AddText(std::to_string(r % 40), plain, Align::Center);
        // This and the cell before it add up to 40: row 45 shows 5 and 35.
        table->Cell(4, r).cell->AddText(std::to_string(40 - r % 40), plain, Align::Center);
        if (r % kLinkEvery == 0) {
            // Scatters the links over the table while staying within rows 1 to 6,000. Row 2 gives
            // 15,838 % 6,000 = 3,838, so it points forward to row 3,839; row 6,000 gives 0 and
            // points back to row 1. The largest product, about 47.5 million, fits an int.
            const int target = 1 + (r * 7919) % kRows; // forward and backward
            table->Cell(5, r).cell->AddText(std::to_string(r * 13 % 500) + ",25", navy, Align::Right,
                                            "school_report_" + std::to_string(target));
        } else {
            table->Cell(5, r).cell->AddText(std::to_string(r * 13 % 500) + ",25", plain, Align::Right);
        }
    }
    doc->Section(0).cell->AddParagraph().AddItem(0, 0, table);
    return doc;
}

void BM_PdfBuildDocument(benchmark::State& state)
{
    // The document is also destroyed within the pass, so its release is part of the measured time.
    for (auto _ : state) benchmark::DoNotOptimize(BuildReport());
}
BENCHMARK(BM_PdfBuildDocument)->Unit(benchmark::kMillisecond);

void BM_PdfLayOut(benchmark::State& state)
{
    const auto doc = BuildReport();
    int pages = 0;
    std::size_t links = 0;
    for (auto _ : state) {
        LayoutResult laid = LayOut(*doc);
        if (!laid) state.SkipWithError(laid.error.c_str());
        pages = laid.document->pageCount();
        links = laid.document->links().size();
    }
    state.counters["pages"] = pages;
    state.counters["links"] = static_cast<double>(links);
    state.counters["peak_rss_mb"] = PeakRssMiB();
}
BENCHMARK(BM_PdfLayOut)->Unit(benchmark::kMillisecond);

void BM_PdfRender(benchmark::State& state)
{
    const auto doc = BuildReport();
    // Laid out once before the loop, so the passes measure RenderPdf alone.
    const LayoutResult laid = LayOut(*doc);
    std::size_t size = 0;
    for (auto _ : state) {
        PdfBytes pdf = RenderPdf(*laid.document);
        if (!pdf.error.empty()) state.SkipWithError(pdf.error.c_str());
        size = pdf.bytes.size();
    }
    state.counters["file_kb"] = static_cast<double>(size) / 1024.0;
    state.counters["peak_rss_mb"] = PeakRssMiB();
}
BENCHMARK(BM_PdfRender)->Unit(benchmark::kMillisecond);

// What a report writer pays: build, lay out, render and write the file.
void BM_PdfWholeReport(benchmark::State& state)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "zembrik_pdf_bench.pdf";
    for (auto _ : state) {
        const auto doc = BuildReport();
        const PdfResult written = WritePdf(*doc, path);
        if (!written) state.SkipWithError(written.error.c_str());
    }
    // Each pass writes to the same path, so this is the size of the last file. It must be read
    // before the file is removed.
    state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
    state.counters["peak_rss_mb"] = PeakRssMiB();
    std::filesystem::remove(path);
}
BENCHMARK(BM_PdfWholeReport)->Unit(benchmark::kMillisecond);

// A batch of pre-filled answer sheets, one to a page, each a JPEG of a
// 300-dpi A4 picture passed through unchanged.
void BM_PdfSheetBatch(benchmark::State& state)
{
    const int sheets = static_cast<int>(state.range(0));
    std::vector<std::shared_ptr<const RenderImage>> pictures;
    // A fixed seed draws the same pen marks in each run, which keeps the JPEG sizes comparable.
    cv::RNG rng(7);
    std::size_t jpegBytes = 0;
    for (int i = 0; i < sheets; ++i) {
        cv::Mat page = zembrik::sheetgen::renderScannerFormPage();
        zembrik::sheetgen::SheetMarks marks;
        // Twenty equal answers, with the letter changing from sheet to sheet: sheet 7 gets all C
        // and student 1007, so neighbouring pictures differ.
        marks.answers = std::string(20, "ABCDE"[i % 5]);
        marks.student = std::to_string(1000 + i);
        zembrik::sheetgen::drawScannerMarks(page, marks, zembrik::sheetgen::MarkStyle::Pen, rng);
        cv::Mat colour;
        // The page is grey; the conversion gives the JPEG three colour channels.
        cv::cvtColor(page, colour, cv::COLOR_GRAY2BGR);
        std::vector<uchar> jpeg;
        cv::imencode(".jpg", colour, jpeg);
        jpegBytes += jpeg.size();
        pictures.push_back(RenderImage::FromJpeg(std::string(jpeg.begin(), jpeg.end()), Pixels300ToPoints(page.cols)));
    }
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "zembrik_pdf_sheets.pdf";
    for (auto _ : state) {
        PdfDocument doc;
        // Each picture goes into a section of its own, which puts it on its own page. The document
        // is new in each pass but shares the pictures by pointer, so drawing and JPEG encoding
        // stay outside the timing.
        for (int i = 0; i < sheets; ++i)
            doc.Section(i).cell->AddParagraph().AddItem(0, 6, pictures[static_cast<std::size_t>(i)]);
        const PdfResult written = WritePdf(doc, path);
        if (!written) state.SkipWithError(written.error.c_str());
    }
    // Set beside file_kb, this shows how much the PDF adds to the pictures themselves.
    state.counters["jpeg_kb"] = static_cast<double>(jpegBytes) / 1024.0;
    state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
    state.counters["peak_rss_mb"] = PeakRssMiB();
    std::filesystem::remove(path);
}
BENCHMARK(BM_PdfSheetBatch)->Arg(25)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
