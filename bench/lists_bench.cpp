// The student result list of one school of 2,000 students for a 120-question
// sitting in which every student has a sheet: filling and scoring the list,
// and one re-sort by score. Offscreen window, no coefficient tables needed
// (the exam is of the weighted kind).

#include "lists/catalogue_lists.h"

#include "datagen/datagen.h"
#include "model/list_registry.h"
#include "model/roster_records.h"
#include "platform/dialogs.h"
#include "shell/main_win.h"

#include <QApplication>
#include <QComboBox>
#include <QLocale>

#include <benchmark/benchmark.h>

namespace {

using namespace zembrik;

struct Fixture {
    ScriptedDialogs dialogs;
    MainWin main{std::filesystem::path{}};
    CatalogueLists& lists = main.catalogueLists();

    Fixture()
    {
        SetAppDialogs(&dialogs);
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {datagen::Preset::ListBench, 1});
        // Every student sits the exam.
        for (Student* s = Lists().Students.head; s != nullptr; s = s->next)
            while (s->includes.head != nullptr) RemoveIncludeEntry(s, s->includes.head);
        User u{};
        u.UserType = 8;
        main.FillListsAfterLogin(u, nullptr);
        lists.SchoolSelect->setCurrentIndex(1);
        lists.SchoolSelectChange();
        lists.ExamListGridSelectCell(1);
    }
};

Fixture* shared = nullptr;

Fixture& Shared() { return *shared; }

void BM_FillAndScoreStudentList(benchmark::State& state)
{
    Fixture& f = Shared();
    if (f.lists.CurrentInstance == nullptr) state.SkipWithError("no sitting");
    for (auto _ : state) {
        f.lists.FillStudentList(1, 0);
        f.lists.SortSelectChange();
    }
    state.counters["rows"] = static_cast<double>(f.lists.studentRows().size());
    state.counters["questions"] = f.lists.CurrentExam != nullptr ? f.lists.CurrentExam->answerKeys.head->Len : 0;
}
BENCHMARK(BM_FillAndScoreStudentList)->Unit(benchmark::kMillisecond);

// The whole handler a click on the exam runs: the sitting, the grade filter,
// the student list filled and scored (more than once on the way), the sort.
void BM_SelectExamRow(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        f.lists.ExamListGridSelectCell(-1);
        state.ResumeTiming();
        f.lists.ExamListGridSelectCell(1);
    }
    if (f.lists.CurrentInstance == nullptr) state.SkipWithError("no sitting");
}
BENCHMARK(BM_SelectExamRow)->Unit(benchmark::kMillisecond);

void BM_ResortStudentListByScore(benchmark::State& state)
{
    Fixture& f = Shared();
    f.lists.SortSelect->setCurrentIndex(2);
    int order = 0;
    for (auto _ : state) {
        f.lists.OrderSelect->setCurrentIndex(order);
        f.lists.SortSelectChange();
        order = 1 - order;
    }
    state.counters["rows"] = static_cast<double>(f.lists.studentRows().size());
}
BENCHMARK(BM_ResortStudentListByScore)->Unit(benchmark::kMillisecond);

void BM_ResortStudentListByName(benchmark::State& state)
{
    Fixture& f = Shared();
    f.lists.SortSelect->setCurrentIndex(3);
    int order = 0;
    for (auto _ : state) {
        f.lists.OrderSelect->setCurrentIndex(order);
        f.lists.SortSelectChange();
        order = 1 - order;
    }
}
BENCHMARK(BM_ResortStudentListByName)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    // Names sort as a Turkish desktop sorts them.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    benchmark::Initialize(&argc, argv);
    shared = new Fixture;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete shared;
    SetAppDialogs(nullptr);
    FreeDatabase(Lists());
    return 0;
}
