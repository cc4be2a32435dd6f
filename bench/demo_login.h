#pragma once
// The login window shown over the main window and filled in with the demo
// user's name and password, as a user types them; the caller presses Login.

#include "shell/main_win.h"
#include "shell/splash_screen_form.h"

#include "datagen/demo_user.h"

#include <QLineEdit>
#include <QString>

#include <string>

namespace zembrik::bench {

inline void FillDemoLogin(SplashScreenForm& form, MainWin& main)
{
    form.setMainWin(&main);
    form.FormShow();
    form.findChild<QLineEdit*>(QStringLiteral("UserName"))->setText(QStringLiteral("demo"));
    form.findChild<QLineEdit*>(QStringLiteral("PassWord"))
        ->setText(QString::fromStdU16String(std::u16string(datagen::kDemoPassword)));
}

} // namespace zembrik::bench
