// Start-up to the login window, and the offline login of the demo user to
// the main window on a large school's database (the generator's bench
// preset: 10,000 students).

#include "shell/main_win.h"
#include "shell/splash_screen_form.h"

#include "datagen/datagen.h"
#include "datagen/demo_user.h"
#include "model/list_registry.h"
#include "model/settings_records.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace zembrik;

std::filesystem::path WorkFolder()
{
    static const std::filesystem::path work = [] {
        auto w = std::filesystem::temp_directory_path() / "zembrik_shell_bench";
        std::filesystem::remove_all(w);
        std::filesystem::copy(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data", w,
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(w / "backup");
        datagen::Options options;
        options.preset = datagen::Preset::Bench;
        if (!datagen::WriteDatabase(w / "db" / "ZembrikData.xml", options).empty()) std::abort();
        return w;
    }();
    return work;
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
        form.setMainWin(&main);
        form.FormShow();
        form.findChild<QLineEdit*>(QStringLiteral("UserName"))->setText(QStringLiteral("demo"));
        form.findChild<QLineEdit*>(QStringLiteral("PassWord"))
            ->setText(QString::fromStdU16String(std::u16string(datagen::kDemoPassword)));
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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
