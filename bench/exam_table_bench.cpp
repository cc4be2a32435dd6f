// The exam table: 1,000 own exams of eight sections and four booklets of 100
// questions, with orders, booklets typed on their own and every per-question
// list, written as a workbook and read back into fresh exams. Each command
// should stay under a second on one core.

#include "datagen/datagen.h"
#include "imports/exam_export.h"
#include "imports/exam_import.h"
#include "model/list_registry.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <filesystem>

namespace {

using namespace zembrik;

const std::filesystem::path kFolder = std::filesystem::temp_directory_path() / "zembrik_exam_table_bench";

struct Table {
    ListRegistry lists;
    std::vector<int> ids;
    ExamTableTexts texts;

    Table()
    {
        datagen::Generate(lists, {datagen::Preset::OwnExamTable, 1});
        for (const Exam* e = lists.MyExams.head; e != nullptr; e = e->next) ids.push_back(e->EID);
        for (int n = 0; n < kExamSheetColumns; ++n) {
            std::u16string& title = texts.titles[static_cast<std::size_t>(n)];
            title = u"Title ";
            title += static_cast<char16_t>(u'A' + n % 26);
            title += static_cast<char16_t>(u'a' + n / 26);
        }
        texts.words = {u"Lise Hz.", u"Yüksek Hz.", u"Ü"};
        texts.unnamedExam = u"Sınav";
        texts.sectionWord = u"Bölüm";
    }
};

Table& Shared()
{
    static Table table;
    return table;
}

void BM_ExportExamTable(benchmark::State& state)
{
    Table& t = Shared();
    for (auto _ : state) {
        const ExamExport written = WriteExamWorkbook(t.lists, t.ids, t.texts, u"Benim Sınavlarım", kFolder, std::tm{});
        if (!written.written || written.rows != 1000) state.SkipWithError("export failed");
    }
}
BENCHMARK(BM_ExportExamTable)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ImportExamTable(benchmark::State& state)
{
    Table& t = Shared();
    const ExamExport written = WriteExamWorkbook(t.lists, t.ids, t.texts, u"Benim Sınavlarım", kFolder, std::tm{});
    for (auto _ : state) {
        const ExamImport read = ReadExamSheet(written.path, t.texts);
        if (!read.ok() || read.exams.size() != 1000) state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_ImportExamTable)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // The workbook measures texts with Qt's fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(kFolder);
    return 0;
}
