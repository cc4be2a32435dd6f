// Start-up to the login window, and the offline login of the demo user to
// the main window on a large school's database (the generator's bench
// preset: 10,000 students). Then the login and a click on the exam and its
// sitting on the Exams tab at 1,000 and 10,000 pupils ("bench-small",
// "bench"), each with its CPU seconds and their ratio to the smaller size;
// bench_shell_large adds 100,000 ("bench-large", a long run left out of CI).
// `--click-rows N` (or a preset's name) prints, instead of timing, what the
// Exams tab shows after each step of those clicks at N pupils (rows, grid,
// notes), to compare two builds' output.

#include "lists/catalogue_lists.h"
#include "platform/cell_grid.h"
#include "shell/main_win.h"
#include "shell/splash_screen_form.h"

#include "datagen/datagen.h"
#include "datagen/demo_user.h"
#include "model/list_registry.h"
#include "model/settings_records.h"
#include "platform/dialogs.h"

#include "bench/demo_login.h"
#include "bench/size_ratios.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRegion>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace zembrik;

// A working folder whose database holds the preset's data, made once.
std::filesystem::path WorkFolder(datagen::Preset preset = datagen::Preset::Bench)
{
    static std::map<datagen::Preset, std::filesystem::path> made;
    const auto found = made.find(preset);
    if (found != made.end()) return found->second;
    auto w =
        std::filesystem::temp_directory_path() / ("zembrik_shell_bench_" + std::to_string(static_cast<int>(preset)));
    std::filesystem::remove_all(w);
    std::filesystem::copy(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data", w,
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(w / "backup");
    datagen::Options options;
    options.preset = preset;
    if (!datagen::WriteDatabase(w / "db" / "ZembrikData.xml", options).empty()) std::abort();
    made.emplace(preset, w);
    return w;
}

using bench::PresetOfSize;

void SizeArgs(benchmark::internal::Benchmark* b)
{
    for (std::int64_t size : bench::RollSizes()) b->Arg(size);
}

void BM_StartToLoginWindow(benchmark::State& state)
{
    const auto work = WorkFolder();
    for (auto _ : state) {
        UserSettings = UserSettingsRecord{};
        SplashScreenForm form(work, nullptr, nullptr);
        MainWin main(work);
        form.setMainWin(&main);
        if (!form.FormShow()) state.SkipWithError("no language file");
        form.show();
        QApplication::processEvents();
        state.PauseTiming();
        form.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToLoginWindow)->Unit(benchmark::kMillisecond);

void BM_OfflineLoginToMainWindow(benchmark::State& state)
{
    const auto work = WorkFolder();
    ScriptedDialogs dialogs;
    SetAppDialogs(&dialogs);
    for (auto _ : state) {
        state.PauseTiming();
        UserSettings = UserSettingsRecord{};
        FreeDatabase(Lists());
        ClearUsers(Lists());
        SplashScreenForm form(work, nullptr, nullptr);
        MainWin main(work);
        bench::FillDemoLogin(form, main);
        // Each login writes a backup slot; keep them from piling up.
        std::filesystem::remove_all(work / "backup");
        std::filesystem::create_directories(work / "backup");
        state.ResumeTiming();
        form.LoginBtnClick();
        QApplication::processEvents();
        state.PauseTiming();
        if (!main.isVisible()) state.SkipWithError("the demo user did not log in");
        main.databaseLoaded = false;
        main.hide();
        state.ResumeTiming();
    }
    SetAppDialogs(nullptr);
}
BENCHMARK(BM_OfflineLoginToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

// Arg: pupils. The demo user's offline login to the main window: the
// database read and the lists filled. s_loadN: the CPU seconds of each
// thing the login box names (LoginLoad's order), up to the next.
void BM_LoginAtSize(benchmark::State& state)
{
    const auto work = WorkFolder(PresetOfSize(state.range(0)));
    ScriptedDialogs dialogs;
    SetAppDialogs(&dialogs);
    for (auto _ : state) {
        state.PauseTiming();
        UserSettings = UserSettingsRecord{};
        FreeDatabase(Lists());
        ClearUsers(Lists());
        auto form = std::make_unique<SplashScreenForm>(work, nullptr, nullptr);
        auto main = std::make_unique<MainWin>(work);
        bench::FillDemoLogin(*form, *main);
        std::filesystem::remove_all(work / "backup");
        std::filesystem::create_directories(work / "backup");
        // CPU seconds from each thing the login box names to the next.
        auto& loading = form->session().environment().loading;
        std::optional<std::pair<LoginLoad, std::clock_t>> since;
        const auto lap = [&](std::optional<LoginLoad> next) {
            const std::clock_t now = std::clock();
            if (since)
                state.counters["s_load" + std::to_string(static_cast<int>(since->first))] +=
                    static_cast<double>(now - since->second) / CLOCKS_PER_SEC;
            since.reset();
            if (next) since.emplace(*next, now);
        };
        loading = [&lap, show = loading](LoginLoad what) {
            lap(what);
            show(what);
        };
        state.ResumeTiming();
        form->LoginBtnClick();
        QApplication::processEvents();
        state.PauseTiming();
        lap(std::nullopt);
        if (!main->isVisible()) state.SkipWithError("the demo user did not log in");
        main->databaseLoaded = false;
        main->hide();
        form.reset();
        main.reset();
        FreeDatabase(Lists());
        state.ResumeTiming();
    }
    state.counters["pupils"] = static_cast<double>(state.range(0));
    SetAppDialogs(nullptr);
}
BENCHMARK(BM_LoginAtSize)->Apply(SizeArgs)->Unit(benchmark::kMillisecond)->Iterations(1);

// The Exams tab's row of the generated trial exam with sittings (0: none).
int TrialExamRow(const CatalogueLists& lists)
{
    int row = 0;
    for (std::size_t r = 0; r < lists.examRows().size(); ++r) {
        const Exam* e = FindExam(Lists(), lists.examRows()[r].id);
        if (e != nullptr && e->instances.count > 0 && e->Info.utf8() == "Kapsamlı Deneme")
            row = static_cast<int>(r) + 1;
    }
    return row;
}

// The preset's data generated and a main window over it, its lists filled
// as for an administrator.
std::unique_ptr<MainWin> AdminWindow(datagen::Preset preset)
{
    FreeDatabase(Lists());
    datagen::Generate(Lists(), {preset, 24});
    auto main = std::make_unique<MainWin>(std::filesystem::path{});
    User u{};
    u.UserType = 8;
    main->FillListsAfterLogin(u, nullptr);
    return main;
}

// Arg: pupils. Times `step` on the window's lists filled for an
// administrator; `ready` sets them up once. Counts the rows listed last.
void TimeListsStep(benchmark::State& state, const std::function<void(CatalogueLists&, int examRow)>& ready,
                   const std::function<void(CatalogueLists&, int examRow)>& untimed,
                   const std::function<void(CatalogueLists&, int examRow)>& step)
{
    ScriptedDialogs dialogs;
    SetAppDialogs(&dialogs);
    int rows = 0;
    {
        const std::unique_ptr<MainWin> main = AdminWindow(PresetOfSize(state.range(0)));
        CatalogueLists& lists = main->catalogueLists();
        const int examRow = TrialExamRow(lists);
        ready(lists, examRow);
        for (auto _ : state) {
            state.PauseTiming();
            untimed(lists, examRow);
            state.ResumeTiming();
            step(lists, examRow);
        }
        if (examRow == 0 || lists.CurrentInstance == nullptr) state.SkipWithError("no sitting");
        rows = static_cast<int>(lists.studentRows().size());
    }
    state.counters["rows"] = rows;
    FreeDatabase(Lists());
    SetAppDialogs(nullptr);
}

// Arg: pupils. With every school's pupils listed, a click on the exam (its
// last sitting becomes current) and one on its first sitting: the list is
// scored both times.
void BM_SittingClickAtSize(benchmark::State& state)
{
    TimeListsStep(
        state, [](CatalogueLists&, int) {}, [](CatalogueLists& lists, int) { lists.ExamListGridSelectCell(-1); },
        [](CatalogueLists& lists, int examRow) {
            lists.ExamListGridSelectCell(examRow);
            lists.InstanceListGridSelectCell(1);
        });
}
BENCHMARK(BM_SittingClickAtSize)->Apply(SizeArgs)->Unit(benchmark::kMillisecond)->Iterations(1);

// Arg: pupils. With the exam's sitting shown for one school, the Scans
// tab's choice of every school: the whole list is scored.
void BM_SchoolChoiceAtSize(benchmark::State& state)
{
    const auto choose = [](CatalogueLists& lists, int item) {
        lists.SchoolSelect->setCurrentIndex(item);
        lists.SchoolSelectChange();
    };
    TimeListsStep(
        state, [](CatalogueLists& lists, int examRow) { lists.ExamListGridSelectCell(examRow); },
        [&](CatalogueLists& lists, int) { choose(lists, 1); }, [&](CatalogueLists& lists, int) { choose(lists, 0); });
}
BENCHMARK(BM_SchoolChoiceAtSize)->Apply(SizeArgs)->Unit(benchmark::kMillisecond)->Iterations(1);

// Arg: rows. A screenful of the pupil list painted: only the rows in view
// are drawn, however long the list.
void BM_GridPaintAtSize(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    CellGridView grid;
    CellGridModel& m = grid.model();
    m.setColumnCount(12);
    m.setRowCount(rows + 1);
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c < 12; ++c) m.cell(c, r).text = QString::number(r * 12 + c);
    grid.refresh();
    grid.resize(grid.sizeHint());
    QImage screen(1200, 600, QImage::Format_ARGB32);
    for (auto _ : state) grid.render(&screen, QPoint(), QRegion(0, 0, 1200, 600));
}
BENCHMARK(BM_GridPaintAtSize)->Apply(SizeArgs)->Unit(benchmark::kMillisecond);

// Everything a step left on the window's lists, one line a row or note.
void PrintLists(QTextStream& out, const QString& step, MainWin& main)
{
    CatalogueLists& lists = main.catalogueLists();
    out << "== " << step << "\n";
    out << "exam " << (lists.CurrentExam != nullptr ? lists.CurrentExam->EID : 0) << " sitting "
        << (lists.CurrentInstance != nullptr ? lists.CurrentInstance->InstanceID : 0) << "\n";
    for (const char* name : {"StCount", "UnlistedSheetsLbl", "UncountedSheetsLbl", "SelectedExamLbl", "InstanceCntLbl"})
        if (const auto* label = main.findChild<QLabel*>(QLatin1String(name)))
            out << name << (label->isVisibleTo(&main) ? " shown: " : " hidden: ") << label->text() << "\n";
    const auto printRows = [&out](const char* kind, const std::vector<ListRow>& rows) {
        for (const ListRow& row : rows) {
            out << kind << ' ' << row.id << ' ' << row.colour.name() << ' ' << row.grade << ' ' << row.sortKey;
            for (const QString& cell : row.cells) out << '|' << cell;
            out << "\n";
        }
    };
    const AnswerViewContent& view = lists.answerView();
    out << "answers " << view.shown << ' ' << QString::fromStdU16String(view.name) << ' '
        << QString::fromStdU16String(view.resultText) << ' ' << QString::fromStdU16String(view.booklet) << "\n";
    printRows("instance", lists.instanceRows());
    printRows("pupil", lists.studentRows());
    for (const char* name : {"InstanceListGrid", "StudentList1"}) {
        const auto* grid = main.findChild<CellGridView*>(QLatin1String(name));
        if (grid == nullptr) continue;
        const CellGridModel& m = grid->model();
        out << name << " rows " << m.rowCount() << " selected " << grid->selectedRow() << "\n";
        for (int r = 0; r < m.rowCount(); ++r) {
            out << r;
            for (int c = 0; c < m.columnCount(); ++c) {
                const GridCell& cell = m.cell(c, r);
                out << '|' << cell.text;
                if (cell.color) out << '~' << cell.color->name();
                if (cell.background) out << '^' << cell.background->name();
            }
            out << "\n";
        }
    }
    out.flush();
}

// The clicks the benchmarks time, each step's lists printed: at a size of
// the roll on its trial exam, or on every exam with sittings of a named
// preset (one with odd sheets: doubled, unknown, of another grade).
int ClickRowsRun(const char* what)
{
    datagen::Preset preset{};
    const bool named = datagen::PresetFromName(what, preset);
    if (!named) preset = PresetOfSize(std::atoll(what));
    ScriptedDialogs dialogs;
    SetAppDialogs(&dialogs);
    QTextStream out(stdout);
    int result = 1;
    {
        const std::unique_ptr<MainWin> window = AdminWindow(preset);
        MainWin& main = *window;
        CatalogueLists& lists = main.catalogueLists();
        std::vector<int> examRows;
        if (!named) {
            if (const int row = TrialExamRow(lists)) examRows.push_back(row);
        } else {
            for (std::size_t r = 0; r < lists.examRows().size(); ++r) {
                const Exam* e = FindExam(Lists(), lists.examRows()[r].id);
                if (e != nullptr && e->instances.count > 0) examRows.push_back(static_cast<int>(r) + 1);
            }
        }
        for (int examRow : examRows) {
            const QString exam = QStringLiteral("exam %1").arg(examRow);
            lists.ExamListGridSelectCell(examRow);
            PrintLists(out, exam, main);
            for (int sitting = static_cast<int>(lists.instanceRows().size()); sitting >= 1; --sitting) {
                lists.InstanceListGridSelectCell(sitting);
                PrintLists(out, exam + QStringLiteral(" sitting %1").arg(sitting), main);
            }
            for (int item : {1, 0}) {
                lists.SchoolSelect->setCurrentIndex(item);
                lists.SchoolSelectChange();
                PrintLists(out, exam + QStringLiteral(" school %1").arg(item), main);
            }
            lists.SortSelect->setCurrentIndex(2);
            lists.SortSelectChange();
            PrintLists(out, exam + QStringLiteral(" sorted"), main);
            lists.StudentList1SelectCell(3);
            PrintLists(out, exam + QStringLiteral(" pupil 3"), main);
            lists.SortSelect->setCurrentIndex(0);
            lists.SortSelectChange();
            lists.ExamListGridSelectCell(-1);
            PrintLists(out, exam + QStringLiteral(" none"), main);
            result = 0;
        }
    }
    FreeDatabase(Lists());
    SetAppDialogs(nullptr);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--click-rows") == 0) return ClickRowsRun(argv[2]);
    benchmark::Initialize(&argc, argv);
    zembrik::bench::SizeRatioReporter ratios;
    benchmark::RunSpecifiedBenchmarks(&ratios);
    benchmark::Shutdown();
    return 0;
}
