// Topic imports: a 5,000-row topic list read from a sheet and from a
// UTF-16 text under one course (goal: 0.5 s), and the header search over a
// 499 x 499 sheet of texts that hold no title (goal: 100 ms), on one core.

#include "imports/topic_list_import.h"
#include "imports/topic_tree_table.h"

#include "model/number_text.h"
#include "model/topic_trees.h"
#include "platform/spreadsheet_reader.h"
#include "platform/workbook.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace zembrik;

// Measures two importers on the same 5,000 topics, and a header search that has to fail. The list
// files are made by static initialisers, once per process, because the library may enter a
// benchmark function several times while it settles the iteration count. Each import pass starts
// from a new Course and checks the number of nodes added, so a quick import that drops rows is
// reported as an error. The titles written to the files and those given to the importers come from
// the same Texts(), which is what makes the columns match.
const std::filesystem::path kFolder = std::filesystem::temp_directory_path() / "zembrik_topic_imports_bench";
constexpr int kRows = 5000;

TopicTableTexts Texts()
{
    TopicTableTexts t;
    const char16_t* titles[] = {u"Düzey Adı",    u"Ders Adı", u"Kazanım Kodu", u"Kısa Metin", u"Konu Türü", u"Açıklama",
                                u"Konu Başlığı", u"Notlar",   u"Ünite",        u"Başlık",     u"Ayrıntı",   u"Kazanım"};
    // Entries 11 to 22 take the twelve titles in order: 11 is "Düzey Adı", 19 is "Ünite" and 22 is
    // "Kazanım".
    for (int n = 11; n <= 22; ++n) t.titles[static_cast<std::size_t>(n)] = titles[n - 11];
    t.titles[23] = u"Kimlik No";
    t.titles[24] = u"Sınıf Düzeyi";
    t.words = {u"Lise Hz.", u"Yüksek Hz.", u"Ü"};
    return t;
}

// Unit, heading, detail, objective in turn.
const std::u16string& TypeOfRow(const TopicTableTexts& t, int row) { return t.title(19 + row % 4); }

const std::filesystem::path& ListSheet()
{
    static const std::filesystem::path path = [] {
        std::filesystem::create_directories(kFolder);
        const TopicTableTexts t = Texts();
        Workbook book;
        Worksheet& s = book.addWorksheet();
        // Titles 13 to 18 head columns 1 to 6, so the topic's text under title 17 belongs in
        // column 5. Columns 4 and 6 stay empty below their headings.
        for (int c = 13; c <= 18; ++c) s.cell(1, c - 12).setText(t.title(c));
        // Row 1 holds the headings, so r = 0 lands in row 2 and the last topic in row 5,001.
        for (int r = 0; r < kRows; ++r) {
            s.cell(r + 2, 1).setInteger(r + 1);
            s.cell(r + 2, 2).setText(u"kısa metin");
            s.cell(r + 2, 3).setText(TypeOfRow(t, r));
            s.cell(r + 2, 5).setText(u"Doğal sayılarla işlemler " + FormatIntU(r));
        }
        std::filesystem::path p = kFolder / "list.xlsx";
        if (!book.save(p).ok) std::abort();
        return p;
    }();
    return path;
}

// Holds the same topics as ListSheet, so the two import timings differ by format and not by
// content.
const std::filesystem::path& ListText()
{
    static const std::filesystem::path path = [] {
        std::filesystem::create_directories(kFolder);
        const TopicTableTexts t = Texts();
        std::u16string all = u"\xFEFF";
        for (int c = 13; c <= 18; ++c) all += t.title(c) + (c < 18 ? u"\t" : u"\r\n");
        // The doubled tab leaves column 4 empty and the tab before the line end leaves column 6
        // empty, as in the sheet.
        for (int r = 0; r < kRows; ++r)
            all += FormatIntU(r + 1) + u"\tkısa metin\t" + TypeOfRow(t, r) + u"\t\tDoğal sayılarla işlemler " +
                   FormatIntU(r) + u"\t\r\n";
        std::filesystem::path p = kFolder / "list.txt";
        std::ofstream f(p, std::ios::binary);
        // Low byte first, whatever the machine's own order: the leading U+FEFF becomes FF FE, and
        // "ı" (U+0131) becomes 31 01. Binary mode keeps the bytes from being translated.
        for (char16_t c : all) {
            f.put(static_cast<char>(c & 0xFF));
            f.put(static_cast<char>(c >> 8));
        }
        // The stream is closed as the lambda returns, so the file is complete before its path is
        // used.
        return p;
    }();
    return path;
}

// A level 1 grade with one level 2 course under it, the place the imports add to. The course
// pointer leads into the tree and is dead once the destructor has freed it.
struct Course {
    TopicTree* tree = NewTopicTree();
    Topic* course = nullptr;
    Course()
    {
        Topic* grade = NewTopicNode();
        grade->ID = 1;
        grade->Level = 1;
        AppendTopicRoot(tree, grade);
        course = NewTopicNode();
        course->ID = 2;
        course->Level = 2;
        AppendTopicChild(grade, course);
    }
    ~Course() { FreeTopicTree(tree); }
};

void BM_TopicListSheet(benchmark::State& state)
{
    const TopicTableTexts t = Texts();
    const std::filesystem::path& path = ListSheet();
    for (auto _ : state) {
        // Built and freed within the timed loop; a tree kept between passes would grow by 5,000
        // topics each time.
        Course c;
        const TopicImport read = LoadTopicInfoFromSheet(path, c.tree, c.course, t);
        if (read.nodesAdded != kRows) state.SkipWithError("rows lost");
    }
}
BENCHMARK(BM_TopicListSheet)->Unit(benchmark::kMillisecond);

void BM_TopicListText(benchmark::State& state)
{
    const TopicTableTexts t = Texts();
    const std::filesystem::path& path = ListText();
    for (auto _ : state) {
        Course c;
        const TopicImport read = LoadTopicInfo(path, c.tree, c.course, t);
        if (read.nodesAdded != kRows) state.SkipWithError("rows lost");
    }
}
BENCHMARK(BM_TopicListText)->Unit(benchmark::kMillisecond);

void BM_HeaderSearchWithoutMatch(benchmark::State& state)
{
    std::filesystem::create_directories(kFolder);
    const std::filesystem::path path = kFolder / "no_titles.xlsx";
    {
        Workbook book;
        Worksheet& s = book.addWorksheet();
        // Every cell of the search area is filled, so neither a match nor a blank cell shortens
        // the search.
        for (int r = 1; r <= kHeaderSearchRows; ++r)
            for (int c = 1; c <= kHeaderSearchColumns; ++c) s.cell(r, c).setText(u"hücre metni");
        if (!book.save(path).ok) std::abort();
    }
    SpreadsheetOpenResult opened = OpenSpreadsheet(path);
    if (!opened.reader) std::abort();
    const int sheet = opened.reader->activeSheet();
    // An empty return text means the sheet was opened. Opening comes before the loop, so only the
    // search is timed.
    if (!opened.reader->openSheet(sheet).empty()) std::abort();
    const TopicTableTexts t = Texts();
    for (auto _ : state) {
        const TopicSheetHeader h = FindTopicSheetHeader(*opened.reader, sheet, t);
        // Row 0 stands for no header found, since sheet rows count from 1.
        if (h.row != 0) state.SkipWithError("a title was found");
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_HeaderSearchWithoutMatch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
