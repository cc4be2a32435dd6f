#pragma once
// The demo user logging in through the real login dialog beside a main
// window: what the lists' window tests start from.

#include "datagen/demo_user.h"
#include "shell/main_win.h"
#include "shell/splash_screen_form.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace zembrik::test {

// Shows the dialog in language `lang` (0 Turkish, 1 English), types the
// demo user's name and password and presses the login button. Callers
// check HasFatalFailure() afterwards.
inline void LogInDemo(SplashScreenForm& form, MainWin& window, int lang)
{
    form.setMainWin(&window);
    ASSERT_TRUE(form.FormShow());
    form.LangSelectChange(lang);
    form.findChild<QLineEdit*>(QStringLiteral("UserName"))->setText(QStringLiteral("demo"));
    form.findChild<QLineEdit*>(QStringLiteral("PassWord"))
        ->setText(QString::fromStdU16String(std::u16string(datagen::kDemoPassword)));
    form.LoginBtnClick();
    ASSERT_EQ(form.session().LoggedIn, 1) << "language " << lang;
}

} // namespace zembrik::test
