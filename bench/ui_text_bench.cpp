// UI text lookups: every caption, message and column title of the program
// goes through GetText, several hundred call sites, some of them per row of
// a report. Goal: 100,000 lookups in a 3,000-table language file in 20 ms.

#include "model/language_file.h"
#include "model/ui_text_tables.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace zembrik;

// Times text lookups against a generated language file, and the parsing of that file. One
// benchmark installs the parsed tables for the whole program and asks the free GetText; another
// asks the set directly, with no installation. Both draw their keys from Keys, which makes their
// times comparable. The third parses the same text over and over.
constexpr int kForms = 60;
constexpr int kObjectsPerForm = 50; // 3,000 tables
constexpr int kEntries = 8;
constexpr int kLookups = 100000;

std::string LanguageText()
{
    // The whole file is built in memory, so no disk access enters the parse times.
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Zembrik><Language>\n";
    for (int f = 0; f < kForms; ++f) {
        text += "<Form><Name>Form" + std::to_string(f) + "</Name><Caption>Pencere başlığı</Caption>\n";
        for (int o = 0; o < kObjectsPerForm; ++o) {
            text += "<Object><Name>Object" + std::to_string(o) + "</Name><Type>TLabel</Type>";
            for (int e = 0; e < kEntries; ++e)
                text += "<Caption>Öğrenci başarı listesi, sütun " + std::to_string(e) + "</Caption>";
            text += "</Object>\n";
        }
        text += "</Form>\n";
    }
    return text + "</Language></Zembrik>\n";
}

// One lookup, with its names already built, so that joining strings is not part of the measured
// loop.
struct Key {
    std::string form, object;
    int number;
};

std::vector<Key> Keys()
{
    // The fixed seed gives the same sequence of keys in every benchmark and every run.
    std::mt19937 random(20261213);
    std::vector<Key> keys;
    keys.reserve(kLookups);
    for (int i = 0; i < kLookups; ++i) {
        int f = static_cast<int>(random() % kForms), o = static_cast<int>(random() % kObjectsPerForm);
        // The number runs from 0 to 8, nine values for the eight captions of each object.
        keys.push_back({"Form" + std::to_string(f), "Object" + std::to_string(o), static_cast<int>(random() % 9)});
    }
    return keys;
}

void BM_GetText100k(benchmark::State& state)
{
    std::shared_ptr<TextTableSet> set;
    if (!ParseLanguageText(LanguageText(), set)) state.SkipWithError("the language text did not parse");
    InstallTextTables(set);
    const std::vector<Key> keys = Keys();
    for (auto _ : state) {
        // Adding up the lengths uses every result, so the compiler can't drop the lookups.
        std::size_t total = 0;
        for (const Key& k : keys) total += GetText(k.form, k.object, k.number).size();
        benchmark::DoNotOptimize(total);
    }
    // The installed tables are shared by the program; they are cleared so that later benchmarks
    // don't run with them.
    ClearTextTables();
}
BENCHMARK(BM_GetText100k)->Unit(benchmark::kMillisecond);

// A worker that holds a set and reads from it directly, without copying.
void BM_GetTextView100k(benchmark::State& state)
{
    std::shared_ptr<TextTableSet> set;
    if (!ParseLanguageText(LanguageText(), set)) state.SkipWithError("the language text did not parse");
    const std::vector<Key> keys = Keys();
    for (auto _ : state) {
        std::size_t total = 0;
        for (const Key& k : keys) total += set->GetText(k.form, k.object, k.number).size();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_GetTextView100k)->Unit(benchmark::kMillisecond);

void BM_ParseLanguageFile3000Tables(benchmark::State& state)
{
    const std::string text = LanguageText();
    for (auto _ : state) {
        // A new set for each pass, so a parse never adds to tables that are already filled.
        std::shared_ptr<TextTableSet> set;
        benchmark::DoNotOptimize(ParseLanguageText(text, set).ok);
    }
}
BENCHMARK(BM_ParseLanguageFile3000Tables)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
