#include "shell/batch_args.h"
#include "shell/batch_mode.h"
#include "shell/main_win.h"
#include "shell/splash_screen_form.h"

#include "common/heap_setup.h"
#include "model/utf.h"
#include "platform/dialogs.h"
#include "platform/http_client.h"
#include "platform/keychain_secret_store.h"
#include "platform/style.h"
#include "platform/window_fit.h"
#include "web/service_endpoint.h"

#include <QApplication>
#include <QCoreApplication>

#include <clocale>
#include <exception>
#include <filesystem>
#include <iostream>

namespace {

// The application object has put the desktop's locale into the C library;
// numbers keep their point in every library the program calls. The calls
// that print or parse numbers are guarded on their own too (CLocaleScope),
// so this is a second line, not the only one.
void KeepPointInNumbers() { std::setlocale(LC_NUMERIC, "C"); }

int RunInteractive(int argc, char* argv[])
{
    QApplication app(argc, argv);
    KeepPointInNumbers();
    QApplication::setApplicationName(QStringLiteral("Zembrik"));
    zembrik::applySilverStyle(app);
    zembrik::FitWindowsToScreen(app);
    try {
        std::error_code ec;
        const std::filesystem::path work = std::filesystem::current_path(ec);
        zembrik::KeychainSecretStore keyring;
        // No transport: the dialog sends through its own LoginHTTP client.
        zembrik::KeychainSecretStore rightsKeyring(QStringLiteral("Zembrik rights"));
        zembrik::SplashScreenForm splash(work, nullptr, &keyring);
        splash.setRightsKeyring(&rightsKeyring);
        zembrik::MainWin mainWin(work);
        splash.setMainWin(&mainWin);
        mainWin.onClosed = [&splash] { splash.close(); };
        if (!splash.FormShow()) return 1;
        splash.show();
        return app.exec();
    } catch (const std::exception& e) {
        zembrik::AppDialogs().showError(nullptr, QString::fromUtf8(e.what()), QStringLiteral("Zembrik"));
        return 1;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    zembrik::PrepareHeapForLargeStores();
    if (!zembrik::IsBatchCommandLine(argc)) return RunInteractive(argc, argv);
    QCoreApplication app(argc, argv);
    KeepPointInNumbers();
    QCoreApplication::setApplicationName(QStringLiteral("Zembrik"));
    try {
        std::error_code ec;
        zembrik::BatchEnvironment env;
        env.workFolder = std::filesystem::current_path(ec);
        zembrik::HttpClient loginHttp(zembrik::LoginHttpOptions());
        env.transport = zembrik::BlockingHttpTransport(loginHttp);
        zembrik::KeychainSecretStore rightsKeyring(QStringLiteral("Zembrik rights"));
        env.rightsKeyring = &rightsKeyring;
        return zembrik::RunBatch(argc, argv, std::cout, env);
    } catch (const std::exception& e) {
        std::cout << "Error: " << e.what() << '\n';
        return 1;
    }
}
