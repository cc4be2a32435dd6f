// The own exam list of 5,000 own exams: one rebuild with its sort (by grade),
// and one re-sort by the first sitting's time. Offscreen window.

#include "lists/own_exam_lists.h"

#include "datagen/datagen.h"
#include "model/list_registry.h"
#include "model/roster_records.h"
#include "platform/dialogs.h"
#include "shell/main_win.h"

#include <QApplication>
#include <QComboBox>

#include <benchmark/benchmark.h>

namespace {

using namespace zembrik;

// Fills a main window with generated own exams after a simulated login, then times its exam list.
// One benchmark rebuilds the grid under a fixed sort, the other re-sorts the rows in alternating
// order. Both use the one fixture that main creates.
struct Fixture {
    ScriptedDialogs dialogs;
    MainWin main{std::filesystem::path{}};
    OwnExamLists& lists = main.ownExamLists();

    Fixture()
    {
        SetAppDialogs(&dialogs);
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {datagen::Preset::OwnListBench, 1});
        User u{};
        u.UserType = 8;
        main.FillListsAfterLogin(u, nullptr);
    }
};

Fixture* shared = nullptr;

void BM_FillMyExamListGrid(benchmark::State& state)
{
    Fixture& f = *shared;
    f.lists.MyExamSortSelect->setCurrentIndex(1);
    for (auto _ : state) f.lists.FillMyExamListGrid();
    state.counters["rows"] = static_cast<double>(f.lists.examRows().size());
}
BENCHMARK(BM_FillMyExamListGrid)->Unit(benchmark::kMillisecond);

void BM_SortMyExamsByFirstSitting(benchmark::State& state)
{
    Fixture& f = *shared;
    f.lists.MyExamSortSelect->setCurrentIndex(6);
    for (auto _ : state) {
        // Turns the order round on each pass, so the sort does not meet rows already in the order
        // it is asked for.
        f.lists.MyExamOrderSelect->setCurrentIndex(f.lists.MyExamOrderSelect->currentIndex() == 0 ? 1 : 0);
        f.lists.MyExamSortSelectChange();
    }
    state.counters["rows"] = static_cast<double>(f.lists.examRows().size());
}
BENCHMARK(BM_SortMyExamsByFirstSitting)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Comes after the QApplication, which Qt needs before any widget, and as the later local it is
    // destroyed before it.
    Fixture fixture;
    shared = &fixture;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
